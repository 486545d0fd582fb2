#include "layout/family_order.hpp"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "document/generator.hpp"
#include "document/tests/family_builder.hpp"
#include "layout/checks.hpp"
#include "layout/generations.hpp"

namespace zir {
namespace {

using testing::FamilyBuilder;
using Ids = std::vector<std::string>;

FamilyOrder orderOf(const GenogramDocument& doc) {
  const std::string patient = indexPatientId(doc.nodes);
  return ordonnerFamilles(doc.nodes, doc.edges, computeGenerations(doc.nodes, doc.edges, patient),
                          patient);
}

std::map<int, Ids> rows(const FamilyOrder& order) {
  std::map<int, Ids> out;
  for (const GenerationRow& row : order.order) out[row.generation] = row.ids;
  return out;
}

// Every node in exactly one row, exactly once, in the row of its generation;
// every node has a root.
void expectCompleteRows(const GenogramDocument& doc, const FamilyOrder& order,
                        const IdMap<int>& generations) {
  EXPECT_EQ(checkRows(doc.nodes, generations, order.order), std::vector<std::string>{});
  for (const Node& node : doc.nodes) EXPECT_TRUE(order.rootOf.contains(node.id)) << node.id;
}

struct ChronologyCase {
  const char* dateUnion;
  const char* dateDivorce;
  const char* eventLabel;
  const char* timelineDate;
  std::vector<int> childKeys;
  std::optional<int> expected;
};

TEST(FamilyOrder, UnionChronologyTakesTheEarliestYear) {
  const ChronologyCase cases[] = {
      {"1990", "", "", "", {}, 1990},
      {"1990", "1985", "", "", {}, 1985},
      {"85", "", "", "", {}, 1985},
      {"12", "", "", "", {}, 2012},
      {"30", "", "", "", {}, 2030},
      {"31", "", "", "", {}, 1931},
      {"", "", "m. 85 — d. 2001", "", {}, 1985},
      {"", "", "198519", "", {}, 1985},  // cut into 1985 and 19 (2019)
      {"", "", "mariés en 123", "", {}, std::nullopt},
      {"", "", "vers 5", "", {}, std::nullopt},
      {"1990", "", "1950", "", {}, 1990},  // the free label is not shown once a date is set
      {"vers 1990", "", "", "", {}, 1990},
      {"12/05/2010", "", "", "", {}, 2010},
      {"", "", "", "1975-06-01 rencontre", {}, 1975},
      {"", "", "", "vers 1975", {}, std::nullopt},
      {"1970", "", "", "", {19680599}, 1968},
      {"", "", "", "", {20011231, 19990101}, 1999},
      {"", "", "", "", {}, std::nullopt},
  };
  for (const ChronologyCase& c : cases) {
    Edge line = makeCoupleEdge("e", "a", "right", "u", "union-right");
    line.data.dateUnion = c.dateUnion;
    line.data.dateDivorce = c.dateDivorce;
    line.data.eventLabel = c.eventLabel;
    if (*c.timelineDate)
      line.data.timeline.push_back(RelationEvent::fromJson({{"date", c.timelineDate}}));
    EXPECT_EQ(cleChronologiqueUnion({&line}, c.childKeys), c.expected)
        << c.dateUnion << "|" << c.dateDivorce << "|" << c.eventLabel << "|" << c.timelineDate;
  }
}

TEST(FamilyOrder, UnionsOfAPersonFollowTheirChronology) {
  FamilyBuilder b;
  b.patient("p").person("a").person("b").person("c").person("d").person("e").person("kid", "1968");
  b.couple("u-1990", "p", "a", "1990");
  b.couple("u-none", "p", "b");
  b.couple("u-1975", "p", "c", "1975");
  b.couple("u-1970", "p", "d", "1970");
  b.couple("u-kid", "p", "e").child("u-kid", "kid");
  const FamilyOrder order = orderOf(b.doc);
  EXPECT_EQ(*order.unionsByPerson.find("p"),
            (Ids{"u-kid", "u-1970", "u-1975", "u-1990", "u-none"}));
  EXPECT_EQ(*order.parentsByUnion.find("u-1975"), (Ids{"p", "c"}));
}

// The patient p (born 1960) with siblings and two parents; p + q have three
// children; q's mother has a second union with z.
FamilyBuilder familyAroundThePatient() {
  FamilyBuilder b;
  b.person("father").person("mother").person("sib-old", "1955").person("sib-young", "1965");
  b.patient("p", "1960").person("q").person("k1", "1990").person("k2", "1995").person("k3", "1985");
  b.person("qm").person("qf").person("z").person("qhalf", "1970");
  b.couple("u0", "father", "mother")
      .child("u0", "sib-young")
      .child("u0", "p")
      .child("u0", "sib-old");
  b.couple("u", "p", "q").child("u", "k1").child("u", "k2").child("u", "k3");
  // qm's half comes first, so that without the union count she would stand left.
  b.couple("uq", "qm", "qf").child("uq", "q");
  b.couple("uz", "qm", "z").child("uz", "qhalf");
  return b;
}

TEST(FamilyOrder, TheWalkPlacesFamiliesFromThePatientOutwards) {
  const FamilyBuilder b = familyAroundThePatient();
  const FamilyOrder order = orderOf(b.doc);
  // q's parents: qf (one union) left of uq, qm (two unions) right, then qm's
  // other union. Then the branches are regrouped by their anchors: p's
  // parents' family before q's, as p stands left of q.
  const std::map<int, Ids> expected = {
      {-1, {"father", "u0", "mother", "qf", "uq", "qm", "uz", "z"}},
      {0, {"p", "u", "q", "sib-old", "sib-young", "qhalf"}},
      // The patient's own children youngest first: mirrored, the eldest stands nearest.
      {1, {"k2", "k1", "k3"}},
  };
  EXPECT_EQ(rows(order), expected);
  // Rows stand in the order they first received a node.
  EXPECT_EQ(order.order[0].generation, 0);

  EXPECT_EQ(order.mirrorSet.ids(),
            (Ids{"u", "q", "uq", "qm", "uz", "z", "qhalf", "qf", "k1", "k2", "k3"}));
  EXPECT_FALSE(order.mirrorSet.contains("p"));
  EXPECT_FALSE(order.mirrorSet.contains("sib-old"));
  EXPECT_TRUE(order.childOfUnion.contains("k1"));
  EXPECT_TRUE(order.childOfUnion.contains("sib-old"));
  EXPECT_FALSE(order.childOfUnion.contains("p"));
  EXPECT_EQ(*order.rootOf.find("qm"), "q");
  EXPECT_EQ(*order.rootOf.find("father"), "p");
  EXPECT_EQ(*order.parentUnionOfPerson.find("q"), "uq");
  EXPECT_EQ(*order.childrenByUnion.find("u0"), (Ids{"sib-young", "p", "sib-old"}));

  ASSERT_EQ(order.branches.size(), 2u);
  EXPECT_EQ(order.branches[0].anchorPersonId, "q");
  EXPECT_EQ(order.branches[1].anchorPersonId, "p");
  EXPECT_EQ(order.branches[1].memberIds, (Ids{"father", "u0", "mother", "sib-old", "sib-young"}));
}

TEST(FamilyOrder, ChildrenWithoutABirthDateKeepTheirLineOrder) {
  FamilyBuilder b;
  b.person("a").person("b").person("c1").person("c2", "1990").person("c3", "1980").person("c4");
  b.couple("u", "a", "b").child("u", "c1").child("u", "c2").child("u", "c3").child("u", "c4");
  const FamilyOrder order = orderOf(b.doc);
  // No patient: eldest first where both keys are known, line order otherwise.
  EXPECT_EQ(rows(order).at(1), (Ids{"c1", "c3", "c2", "c4"}));
  // Same document, same order.
  EXPECT_EQ(orderOf(b.doc).toJson(), order.toJson());
}

TEST(FamilyOrder, RegroupingMovesWholeBranchesByTheirAnchors) {
  GenerationOrder order = {
      {0, {"p", "pb", "q", "pa"}},
      {-1, {"a1", "x", "b1", "a2", "b2"}},
  };
  regrouperBranches(order, {{"pa", "ua", {"a1", "a2"}}, {"pb", "ub", {"b1", "b2"}}});
  EXPECT_EQ(order[0].ids, (Ids{"p", "pb", "q", "pa"}));
  EXPECT_EQ(order[1].ids, (Ids{"b1", "x", "b2", "a1", "a2"}));

  // A branch nested in another is recorded first and moves with the outer one:
  // the row stays a permutation of itself.
  GenerationOrder nested = {
      {0, {"c", "i", "x", "o"}},
      {-1, {"n1", "o1", "c1", "o2", "n2", "c2"}},
  };
  regrouperBranches(nested, {{"i", "ui", {"n1", "n2"}},
                             {"o", "uo", {"o1", "n1", "n2", "o2"}},
                             {"c", "uc", {"c1", "c2"}}});
  EXPECT_EQ(nested[1].ids, (Ids{"c1", "c2", "n1", "o1", "o2", "n2"}));
}

TEST(FamilyOrder, EveryNodeStandsInOneRowOnceEvenInBrokenDocuments) {
  FamilyBuilder b;
  b.patient("p").person("a").person("b").person("lonely").person("self");
  b.doc.nodes.push_back(makeUnion("u-empty"));
  b.couple("u1", "p", "a").child("u1", "b");
  b.half("u1", "b", kHandleUnionRight);  // a third partner, also the union's child
  b.half("u1", "a", kHandleUnionLeft);   // a partner twice
  b.child("a", "p").child("b", "a");     // loops
  b.child("self", "self");
  b.child("ghost", "lonely").child("u1", "phantom");
  b.half("u-ghost", "p", kHandleUnionLeft);
  b.doc.nodes.push_back(b.doc.nodes.front());  // a duplicated id
  const std::string patient = indexPatientId(b.doc.nodes);
  const IdMap<int> generations = computeGenerations(b.doc.nodes, b.doc.edges, patient);
  const FamilyOrder order = ordonnerFamilles(b.doc.nodes, b.doc.edges, generations, patient);
  expectCompleteRows(b.doc, order, generations);
  EXPECT_FALSE(order.parentsByUnion.contains("u-ghost"));
}

TEST(FamilyOrder, GeneratedGenogramsAreOrderedCompletelyAndReproducibly) {
  for (const int size : {1, 2, 40, 400}) {
    for (const std::uint32_t seed : {1u, 7u, 42u}) {
      const GenogramDocument doc = genererGenogramme(size, seed);
      const IdMap<int> generations = computeGenerations(doc.nodes, doc.edges, "patient");
      const FamilyOrder order = ordonnerFamilles(doc.nodes, doc.edges, generations, "patient");
      SCOPED_TRACE(::testing::Message() << size << " persons, seed " << seed);
      expectCompleteRows(doc, order, generations);
      EXPECT_EQ(ordonnerFamilles(doc.nodes, doc.edges, generations, "patient").toJson(),
                order.toJson());
    }
  }
}

TEST(FamilyOrder, ALongLineOfDescentIsWalkedWithoutExhaustingTheStack) {
  FamilyBuilder b;
  b.patient("g0");
  std::string previous = "g0";
  for (int i = 1; i < 2000; ++i) {
    const std::string id = FamilyBuilder::numbered("g", i);
    b.person(id).child(previous, id);
    previous = id;
  }
  const FamilyOrder order = orderOf(b.doc);
  EXPECT_EQ(order.order.size(), 2000u);
  EXPECT_EQ(order.order.back().ids, Ids{"g1999"});
}

}  // namespace
}  // namespace zir
