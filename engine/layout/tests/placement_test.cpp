#include "layout/placement.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include "document/generator.hpp"
#include "document/tests/family_builder.hpp"
#include "drawing/geometry.hpp"
#include "drawing/relation_geometry.hpp"
#include "drawing/symbols.hpp"
#include "layout/checks.hpp"
#include "layout/family_order.hpp"
#include "layout/generations.hpp"
#include "layout/search.hpp"

namespace zir {
namespace {

using testing::FamilyBuilder;
using Faults = std::vector<std::string>;

struct Expected {
  const char* id;
  double x;
  double y;
};

const Node& nodeOf(const std::vector<Node>& nodes, const std::string& id) {
  for (const Node& node : nodes) {
    if (node.id == id) return node;
  }
  throw std::out_of_range(id);
}

void expectAt(const std::vector<Node>& placed, const std::vector<Expected>& expected) {
  for (const Expected& e : expected) {
    const Position& at = nodeOf(placed, e.id).position;
    EXPECT_DOUBLE_EQ(at.x, e.x) << e.id;
    EXPECT_DOUBLE_EQ(at.y, e.y) << e.id;
  }
}

void pin(GenogramDocument& doc, const std::string& id, double x, double y) {
  for (Node& node : doc.nodes) {
    if (node.id != id) continue;
    node.data.metadata.pinned = true;
    node.position.x = x;
    node.position.y = y;
  }
}

// Every invariant between the stages, on one placement.
void expectInvariants(const std::vector<Node>& nodes, const IdMap<int>& generations,
                      const GenerationOrder& order, const std::vector<Node>& placed) {
  EXPECT_EQ(checkRows(nodes, generations, order), Faults{});
  EXPECT_EQ(checkGenerationsUnchanged(nodes, placed, generations), Faults{});
  EXPECT_EQ(checkSpacing(placed), Faults{});
  EXPECT_EQ(checkPinned(nodes, placed, generations), Faults{});
}

// The document laid out from its own family order (or from `rows`, a
// reordered copy), checked against every invariant.
std::vector<Node> place(const GenogramDocument& doc, const GenerationOrder* rows = nullptr) {
  const std::string patient = indexPatientId(doc.nodes);
  const IdMap<int> generations = computeGenerations(doc.nodes, doc.edges, patient);
  const FamilyOrder indexes = ordonnerFamilles(doc.nodes, doc.edges, generations, patient);
  const GenerationOrder& order = rows ? *rows : indexes.order;
  std::vector<Node> placed =
      placerNoeuds(doc.nodes, nodesByIdOf(doc.nodes), patient, generations, order, indexes);
  expectInvariants(doc.nodes, generations, order, placed);
  return placed;
}

// ---- Fixtures by feature -----------------------------------------------------

FamilyBuilder coupleAlone() {
  FamilyBuilder b;
  b.person("man", "", "homme").person("woman", "", "femme");
  b.couple("u", "man", "woman");
  return b;
}

TEST(Placement, PartnersStandAroundTheirUnionNodeMirroredOnThePatientsSide) {
  struct Case {
    bool manIsPatient;
    std::vector<Expected> expected;
  };
  const Case cases[] = {
      // Centres 30 and 168, union centre 99 midway, 46 below the row.
      {false, {{"man", 0, 0}, {"woman", 138, 0}, {"u", 87, 34}}},
      {true, {{"man", 0, 0}, {"woman", -138, 0}, {"u", -51, 34}}},
  };
  for (const Case& c : cases) {
    FamilyBuilder b = coupleAlone();
    b.doc.nodes.front().data.metadata.isPatient = c.manIsPatient;
    SCOPED_TRACE(c.manIsPatient ? "man is the patient" : "no patient");
    expectAt(place(b.doc), c.expected);
  }
}

TEST(Placement, SiblingsAreCentredUnderTheUnionAsItStoodWhenTheirRowWasPlaced) {
  FamilyBuilder b = coupleAlone();
  b.person("c1").person("c2").person("c3");
  b.child("u", "c1").child("u", "c2").child("u", "c3");
  // Centred on 90, where the union's centre stood before the final centring moved it to 99.
  expectAt(place(b.doc),
           {{"c1", -70, 230}, {"c2", 60, 230}, {"c3", 190, 230}, {"u", 87, 34}, {"woman", 138, 0}});
}

TEST(Placement, AnotherPartSlidesTowardsThePatientUntilUnrelatedSpacing) {
  // The patient p with partner q; a family a + b with their child k, not
  // related to the patient, first placed 378 from p.
  FamilyBuilder b;
  b.patient("p").person("q").person("a").person("bb").person("k");
  b.couple("upq", "p", "q");
  b.couple("uab", "a", "bb").child("uab", "k");
  expectAt(place(b.doc), {
                             {"p", 0, 0},
                             {"q", -138, 0},
                             {"upq", -51, 34},
                             {"a", 240, 0},  // 240 right of the patient, no longer 378
                             {"bb", 360, 0},
                             {"uab", 318, 34},
                             {"k", 300, 230},  // 18 off its parents: snapped under them
                         });
}

TEST(Placement, AChildlessChildCutOffFromItsMarriedSiblingJoinsItsSide) {
  // m's partner s stands between m and their childless sister l in the order.
  FamilyBuilder b;
  b.person("pa").person("ma").person("m", "1980").person("l", "1985").person("s");
  b.couple("u", "pa", "ma").child("u", "m").child("u", "l");
  b.couple("um", "m", "s");
  const std::vector<Node> placed = place(b.doc);
  // l goes to the side of the block nearer the parents: left of m.
  expectAt(placed, {{"l", -52, 230}, {"m", 78, 230}, {"s", 216, 230}, {"um", 165, 264}});
}

TEST(Placement, ChildlessSiblingsSplitByAnotherFamilyAreGatheredUnderTheirParents) {
  FamilyBuilder b;
  b.person("a").person("b").person("c").person("d").person("c1").person("c2").person("z");
  b.couple("u", "a", "b").child("u", "c1").child("u", "c2");
  b.couple("v", "c", "d").child("v", "z");
  // z's family stands between c1 and c2, as a search move may leave them;
  // placed in this order c2 would stand at 660.
  const GenerationOrder rows = {{0, {"a", "u", "b", "c", "v", "d"}}, {1, {"c1", "z", "c2"}}};
  expectAt(place(b.doc, &rows), {{"c1", -5, 230}, {"c2", 125, 230}, {"z", 438, 230}});
}

TEST(Placement, UnionNodesOfOnePersonStackWhenTheirLinesWouldOverlap) {
  // Both partners of p stand on p's right: the later union rises one level.
  FamilyBuilder b;
  b.person("p").person("a").person("c");
  b.couple("u1", "p", "a", "1980").couple("u2", "p", "c", "1990");
  expectAt(place(b.doc), {{"u1", 87, 34}, {"u2", 147, 18}, {"a", 138, 0}, {"c", 258, 0}});

  // A person between the partners of another couple: its one-partner union
  // and that couple's union land on the same x; the later one rises.
  FamilyBuilder same;
  same.person("q").person("r").person("p");
  same.couple("uqr", "q", "r");
  same.doc.nodes.push_back(makeUnion("up"));
  same.half("up", "p", kHandleUnionLeft);
  const GenerationOrder rows = {{0, {"q", "p", "r", "uqr", "up"}}};
  expectAt(place(same.doc, &rows),
           {{"q", 0, 0}, {"p", 240, 0}, {"r", 480, 0}, {"uqr", 258, 34}, {"up", 258, 18}});
}

TEST(Placement, APinnedPersonKeepsItsPlaceAndItsNeighboursMakeRoom) {
  FamilyBuilder b = coupleAlone();
  b.person("c1").person("c2").person("c3").person("c4");
  b.child("u", "c1").child("u", "c2").child("u", "c3").child("u", "c4");
  pin(b.doc, "c4", 180, 230);
  const std::vector<Node> placed = place(b.doc);
  // c3 (at 125) stood within 20 of c4: it goes to the nearer side of the
  // blocked room, c2 and c1 are pushed on 130 apart.
  expectAt(placed, {{"c1", -160, 230}, {"c2", -30, 230}, {"c3", 100, 230}});
  EXPECT_EQ(nodeOf(placed, "c4").toJson(), nodeOf(b.doc.nodes, "c4").toJson());
}

TEST(Placement, ASingleChildSnapsUnderItsParentsOnlyWithinReach) {
  // The pinned father moves the union node after the child's row was placed
  // (at 60): the child is then `off` from under its parents.
  struct Case {
    double fatherX;
    double off;
    double childX;
  };
  for (const Case& c : {Case{20, 20, 80}, Case{25, 25, 60}}) {
    FamilyBuilder b = coupleAlone();
    b.person("k").child("u", "k");
    pin(b.doc, "man", c.fatherX, 0);
    const std::vector<Node> placed = place(b.doc);
    SCOPED_TRACE(c.off);
    EXPECT_DOUBLE_EQ(nodeOf(placed, "k").position.x, c.childX);
  }
}

// The family of a patient: parents, a sister, a partner and two children.
FamilyBuilder patientFamily() {
  FamilyBuilder b;
  b.person("f").person("mo").patient("p", "1980").person("sis", "1984").person("q");
  b.person("k1", "2010").person("k2", "2012");
  b.couple("u0", "f", "mo").child("u0", "p").child("u0", "sis");
  b.couple("u", "p", "q").child("u", "k1").child("u", "k2");
  return b;
}

TEST(Placement, APinnedPatientKeepsItsPlaceWithItsFamilyAroundIt) {
  const std::vector<Node> free = place(patientFamily().doc);
  EXPECT_DOUBLE_EQ(nodeOf(free, "p").position.x, 0);

  FamilyBuilder pinned = patientFamily();
  pin(pinned.doc, "p", 500, 0);
  const std::vector<Node> placed = place(pinned.doc);
  // Laid out as around x 0, moved over to the patient's own place.
  for (std::size_t i = 0; i < placed.size(); ++i) {
    EXPECT_DOUBLE_EQ(placed[i].position.x, free[i].position.x + 500) << placed[i].id;
    EXPECT_DOUBLE_EQ(placed[i].position.y, free[i].position.y) << placed[i].id;
  }
}

TEST(Placement, NodesOutsideTheOrderAndBrokenIndexesDoNotStopIt) {
  FamilyBuilder b = patientFamily();
  b.doc.nodes.push_back(b.doc.nodes.front());  // a duplicated id
  b.doc.nodes.push_back(makeUnion("lonely"));
  b.child("k1", "k1");
  const std::string patient = indexPatientId(b.doc.nodes);
  const IdMap<int> generations = computeGenerations(b.doc.nodes, b.doc.edges, patient);
  const FamilyOrder indexes = ordonnerFamilles(b.doc.nodes, b.doc.edges, generations, patient);
  // A row with an unknown id, a node twice, and some nodes missing.
  const GenerationOrder rows = {{0, {"ghost", "p", "q", "p"}}, {1, {"k1"}}};
  const std::vector<Node> placed =
      placerNoeuds(b.doc.nodes, nodesByIdOf(b.doc.nodes), patient, generations, rows, indexes);
  ASSERT_EQ(placed.size(), b.doc.nodes.size());
  EXPECT_DOUBLE_EQ(nodeOf(placed, "p").position.x, 0);
  EXPECT_DOUBLE_EQ(nodeOf(placed, "sis").position.x, 0);  // in no row
  EXPECT_EQ(placed.back().position.y, 34);
  EXPECT_EQ(checkGenerationsUnchanged(b.doc.nodes, placed, generations), Faults{});
}

// ---- Couple labels -------------------------------------------------------------

// A father with two partners side by side, both couples dated to the day (the
// first divorced), their daughter with an undated partner, and that
// partner's parents, whom the refinement pulls together over their only child.
FamilyBuilder twoCouplesOfOneFather() {
  FamilyBuilder b;
  b.person("sylvie", "", "femme").person("jean", "", "homme").person("marie", "", "femme");
  b.person("eric", "1978").patient("camille", "1985").person("alex", "", "homme");
  b.couple("u1", "jean", "sylvie", "1976-04-03");
  RelationData& divorce = b.doc.edges.back().data;
  divorce.structuralType = "divorce";
  divorce.dateSeparation = "1979-06-01";
  divorce.dateDivorce = "1980-11-20";
  b.couple("u2", "jean", "marie", "1983-06-11");
  b.child("u1", "eric").child("u2", "camille");
  b.couple("u3", "camille", "alex");
  b.person("robert", "", "homme").person("chantal", "", "femme");
  b.couple("u4", "robert", "chantal", "1984-03-17").child("u4", "alex");
  return b;
}

struct Box {
  std::string what;
  double left, top, right, bottom;
};

bool overlap(const Box& a, const Box& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// Every label as the canvas sets it (lines 12 high, the block's bottom 4
// below the anchor, centred on it), and every person's symbol box.
std::vector<Box> labelBoxes(const std::vector<Node>& placed, const std::vector<Edge>& edges) {
  std::vector<Box> out;
  for (const GeometrieRelation& g : geometrieRelations(placed, edges, Rendu::canevas)) {
    if (!g.libelle) continue;
    double width = 0;
    for (const std::string& line : g.libelle->lignes) width = std::max(width, largeurTexte(line));
    const Point a = g.libelle->ancre;
    const double height = 12 * static_cast<double>(g.libelle->lignes.size());
    out.push_back({g.libelle->texte, a.x - width / 2, a.y + 4 - height, a.x + width / 2, a.y + 4});
  }
  return out;
}

TEST(Placement, CoupleLabelsStandBetweenThePartnersClearOfSymbolsAndOfEachOther) {
  const FamilyBuilder b = twoCouplesOfOneFather();
  const std::string patient = indexPatientId(b.doc.nodes);
  const IdMap<int> generations = computeGenerations(b.doc.nodes, b.doc.edges, patient);
  const FamilyOrder indexes = ordonnerFamilles(b.doc.nodes, b.doc.edges, generations, patient);
  const IdMap<std::size_t> byId = nodesByIdOf(b.doc.nodes);
  PlacementPrepare refined(b.doc.nodes, byId, patient, generations, indexes);
  refined.affiner(true);
  const std::pair<const char*, std::vector<Node>> layouts[] = {
      {"placed", place(b.doc)},
      {"refined", refined.placer(indexes.order)},
      {"laid out", organiserGenogramme(b.doc.nodes, b.doc.edges)},
  };
  for (const auto& [name, placed] : layouts) {
    SCOPED_TRACE(name);
    const std::vector<Box> labels = labelBoxes(placed, b.doc.edges);
    ASSERT_EQ(labels.size(), 3U);
    std::vector<Box> boxes = labels;
    for (const Node& node : placed) {
      if (!node.isPerson()) continue;
      const Position& at = node.position;
      boxes.push_back({node.id, at.x, at.y, at.x + 60, at.y + 60});
    }
    for (const Box& label : labels) {
      for (const Box& other : boxes) {
        if (&other != &label && other.what != label.what) {
          EXPECT_FALSE(overlap(label, other)) << label.what << " over " << other.what;
        }
      }
    }
    // One line for each part of a label.
    for (const GeometrieRelation& g : geometrieRelations(placed, b.doc.edges, Rendu::canevas)) {
      if (!g.libelle) continue;
      EXPECT_EQ(g.libelle->lignes.size(), partiesLibelle(g.libelle->texte).size());
    }
  }
  // The couple without a label keeps the spacing of any other couple.
  const std::vector<Node> placed = place(b.doc);
  EXPECT_DOUBLE_EQ(nodeOf(placed, "camille").position.x - nodeOf(placed, "alex").position.x, 138);
}

// ---- The corpus --------------------------------------------------------------

// Each row's nodes in a scrambled order, as a search move might leave them.
GenerationOrder scrambled(GenerationOrder order, std::uint32_t seed) {
  for (GenerationRow& row : order) {
    std::vector<std::string>& ids = row.ids;
    for (std::size_t i = ids.size(); i > 1; --i) {
      seed = seed * 1103515245u + 12345u;
      std::swap(ids[i - 1], ids[(seed >> 8) % i]);
    }
  }
  return order;
}

TEST(Placement, GeneratedGenogramsKeepEveryInvariantUnderAnyOrderAndPins) {
  for (const int size : {1, 2, 25, 100, 400}) {
    for (const std::uint32_t seed : {1u, 7u, 42u}) {
      SCOPED_TRACE(::testing::Message() << size << " persons, seed " << seed);
      GenogramDocument doc = genererGenogramme(size, seed);
      const IdMap<int> generations = computeGenerations(doc.nodes, doc.edges, "patient");
      const FamilyOrder indexes = ordonnerFamilles(doc.nodes, doc.edges, generations, "patient");
      const IdMap<std::size_t> byId = nodesByIdOf(doc.nodes);
      const std::vector<Node> placed =
          placerNoeuds(doc.nodes, byId, "patient", generations, indexes.order, indexes);
      expectInvariants(doc.nodes, generations, indexes.order, placed);
      EXPECT_DOUBLE_EQ(nodeOf(placed, "patient").position.x, 0);

      for (const std::uint32_t shuffle : {3u, 11u}) {
        const GenerationOrder rows = scrambled(indexes.order, shuffle);
        expectInvariants(doc.nodes, generations, rows,
                         placerNoeuds(doc.nodes, byId, "patient", generations, rows, indexes));
      }

      // Every fifth person pinned a little off its place (the patient too),
      // so that its neighbours have to make room.
      for (std::size_t i = 0; i < doc.nodes.size(); i += 5) {
        Node& node = doc.nodes[i];
        if (!node.isPerson()) continue;
        node.data.metadata.pinned = true;
        node.position = placed[i].position;
        node.position.x += 45;
        node.position.y += static_cast<double>(i % 3) * 25;
      }
      const std::vector<Node> pinned = placerNoeuds(doc.nodes, nodesByIdOf(doc.nodes), "patient",
                                                    generations, indexes.order, indexes);
      expectInvariants(doc.nodes, generations, indexes.order, pinned);
    }
  }
}

// The search places many orders with one preparation, whose work lists are
// kept from one order to the next: nothing of an earlier order may show in
// a later one, whether it had more rows, fewer, or other pins.
TEST(Placement, OnePreparationPlacesEveryOrderAsAFreshPlacementWould) {
  for (const bool pins : {false, true}) {
    SCOPED_TRACE(pins ? "with pins" : "without pins");
    GenogramDocument doc = genererGenogramme(100, 7);
    if (pins) {
      for (std::size_t i = 3; i < doc.nodes.size(); i += 9) {
        if (!doc.nodes[i].isPerson()) continue;
        doc.nodes[i].data.metadata.pinned = true;
        doc.nodes[i].position.x = static_cast<double>(i) * 37 - 1500;
        doc.nodes[i].position.y = 230;
      }
    }
    const IdMap<int> generations = computeGenerations(doc.nodes, doc.edges, "patient");
    const FamilyOrder indexes = ordonnerFamilles(doc.nodes, doc.edges, generations, "patient");
    const IdMap<std::size_t> byId = nodesByIdOf(doc.nodes);
    GenerationOrder fewerRows = scrambled(indexes.order, 5);
    fewerRows.pop_back();
    const std::vector<GenerationOrder> orders = {indexes.order, scrambled(indexes.order, 3),
                                                 fewerRows, scrambled(indexes.order, 11),
                                                 indexes.order};
    PlacementPrepare prepared(doc.nodes, byId, "patient", generations, indexes);
    for (std::size_t k = 0; k < orders.size(); ++k) {
      SCOPED_TRACE(::testing::Message() << "order " << k);
      const std::vector<Node> fresh =
          placerNoeuds(doc.nodes, byId, "patient", generations, orders[k], indexes);
      const std::vector<Node> reused = prepared.placer(orders[k]);
      ASSERT_EQ(reused.size(), fresh.size());
      for (std::size_t i = 0; i < fresh.size(); ++i) {
        EXPECT_EQ(reused[i].position.x, fresh[i].position.x) << fresh[i].id;
        EXPECT_EQ(reused[i].position.y, fresh[i].position.y) << fresh[i].id;
      }
    }
  }
}

}  // namespace
}  // namespace zir
