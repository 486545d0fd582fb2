/*
 * Checks the kinship engine against one four-generation family. It covers named degrees and common
 * ancestors for pairs of persons, the limit on how far up ancestors are sought, and missing
 * parents and parent loops. It also covers incest marks on sexual-abuse bonds, the consanguinity
 * setting, and how markKinship writes and clears derived edge fields. Each test gets its own copy
 * of the family from the fixture. Tests that need extra bonds copy that family into a
 * FamilyBuilder, add the bonds and take the document back.
 */
#include "document/kinship.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/tests/family_builder.hpp"
#include "i18n/catalogue.hpp"

namespace zir {
namespace {

using testing::FamilyBuilder;

// Four generations:
//   ggp ─(single parent)─ gp1 + gp2 (u-gp): dad, aunt
//   dad + mum (u-dm): patient, sister, adoptee (adopted)
//   mum + stepdad (u-ms): half
//   aunt + oncle (u-ao): cousin;   cousin + cpartner (u-cc): cousinKid
//   patient + partner (u-pp): son ─(single parent)─ grandson
//   patient + cousin (u-pc): a union of first cousins
GenogramDocument family() {
  FamilyBuilder b;
  for (const char* id :
       {"ggp", "gp1", "gp2", "dad", "aunt", "mum", "stepdad", "oncle", "patient", "sister",
        "adoptee", "half", "cousin", "cpartner", "cousinKid", "partner", "son", "grandson"}) {
    b.person(id);
  }
  // A child drawn straight from a person rather than from a union is a one-parent line, so ggp is
  // gp1's only parent.
  b.child("ggp", "gp1");
  b.couple("u-gp", "gp1", "gp2").child("u-gp", "dad").child("u-gp", "aunt");
  b.couple("u-dm", "dad", "mum").child("u-dm", "patient").child("u-dm", "sister");
  b.child("u-dm", "adoptee");
  // Marks the filiation just added for adoptee as an adoption; the degree cases still expect
  // adoptee and the patient to be siblings, so an adoption counts as a parent line.
  b.doc.edges.back().data.filiationKind = "adoption";
  b.couple("u-ms", "mum", "stepdad").child("u-ms", "half");
  b.couple("u-ao", "aunt", "oncle").child("u-ao", "cousin");
  b.couple("u-cc", "cousin", "cpartner").child("u-cc", "cousinKid");
  b.couple("u-pp", "patient", "partner").child("u-pp", "son");
  b.child("son", "grandson");
  // The patient is also in a union with cousin, which markKinship must flag as a union of first
  // cousins.
  b.couple("u-pc", "patient", "cousin");
  return b.doc;
}

class Kinship : public ::testing::Test {
 protected:
  // One test switches to English while the other expectations are French labels, so French is
  // restored after every test.
  void TearDown() override { setLanguage(Langue::fr); }
  const GenogramDocument doc = family();
};

struct DegreeCase {
  const char* a;
  const char* b;
  const char* kind;
  const char* degreeKey;
};

// Degrees follow how many generations each person sits below the closest common ancestors: aunt is
// 1 below gp1/gp2 and son is 3, giving grandOncle; son at 3 and cousin at 2 give cousinsEcart; son
// and cousinKid, both at 3, give cousinsIssus; grandson at 4 and cousinKid at 3 fall to eloignee.
TEST_F(Kinship, NamesTheRelationshipFromTheClosestCommonAncestors) {
  const DegreeCase cases[] = {
      {"dad", "patient", "directe", "lien.parente.parentEnfant"},
      {"patient", "gp1", "directe", "lien.parente.grandParent"},
      {"patient", "ggp", "directe", "lien.parente.ascendant"},
      {"patient", "sister", "collaterale", "lien.parente.fratrie"},
      {"patient", "adoptee", "collaterale", "lien.parente.fratrie"},
      {"half", "patient", "collaterale", "lien.parente.demiFratrie"},
      {"aunt", "patient", "collaterale", "lien.parente.oncleNiece"},
      {"aunt", "son", "collaterale", "lien.parente.grandOncle"},
      {"cousin", "patient", "collaterale", "lien.parente.cousins"},
      {"son", "cousin", "collaterale", "lien.parente.cousinsEcart"},
      {"son", "cousinKid", "collaterale", "lien.parente.cousinsIssus"},
      {"grandson", "cousinKid", "collaterale", "lien.parente.eloignee"},
  };
  for (const DegreeCase& c : cases) {
    const KinshipResult result = kinship(c.a, c.b, doc.nodes, doc.edges);
    EXPECT_TRUE(result.related) << c.a << " × " << c.b;
    EXPECT_EQ(result.kind, std::string(c.kind)) << c.a << " × " << c.b;
    EXPECT_EQ(result.degreeKey, std::string(c.degreeKey)) << c.a << " × " << c.b;
    // The readable degree is the catalogue text of the key in the current language.
    EXPECT_EQ(result.degree, traduire(c.degreeKey));
  }
  // When one person descends from the other, that ancestor is the only common one; for cousins the
  // list holds both grandparents first, then ggp one generation further up.
  EXPECT_EQ(kinship("patient", "ggp", doc.nodes, doc.edges).commonAncestors,
            std::vector<std::string>{"ggp"});
  EXPECT_EQ(kinship("cousin", "patient", doc.nodes, doc.edges).commonAncestors,
            (std::vector<std::string>{"gp1", "gp2", "ggp"}));

  // Spouses, a step-parent, a person with itself, an empty id and an unknown id all give the
  // default, unrelated result.
  for (const auto& [a, b] :
       std::vector<std::pair<std::string, std::string>>{{"patient", "partner"},
                                                        {"stepdad", "patient"},
                                                        {"patient", "patient"},
                                                        {"patient", ""},
                                                        {"patient", "nobody"}}) {
    EXPECT_EQ(kinship(a, b, doc.nodes, doc.edges).toJson(), KinshipResult{}.toJson())
        << a << " × " << b;
  }

  // The same key reads in English once the language changes.
  setLanguage(Langue::en);
  EXPECT_EQ(kinship("cousin", "patient", doc.nodes, doc.edges).degree, "first cousins");
}

TEST_F(Kinship, AncestorsAreSoughtTwelveGenerationsUp) {
  // Two lines of single parents from `top`: x is 12 generations below it, y 13.
  FamilyBuilder b;
  b.person("top");
  std::string x = "top";
  std::string y = "top";
  // Each pass adds one generation under both lines; the x line stops after 12, so x12 ends 12
  // below top and y13 ends 13 below.
  for (int i = 1; i <= 13; ++i) {
    const std::string nextX = "x" + std::to_string(i);
    const std::string nextY = "y" + std::to_string(i);
    if (i <= 12) b.person(nextX).child(x, nextX);
    b.person(nextY).child(y, nextY);
    if (i <= 12) x = nextX;
    y = nextY;
  }
  const auto& d = b.doc;
  // Top is found 12 generations above x12 but not 13 above y13, so y13 shares no ancestor with top
  // or x12, while y12 and x12, both 12 down, still meet at top as distant kin.
  EXPECT_EQ(*ancestorsOf("x12", d.nodes, d.edges).find("top"), 12);
  EXPECT_FALSE(ancestorsOf("y13", d.nodes, d.edges).contains("top"));
  EXPECT_TRUE(kinship("x12", "x11", d.nodes, d.edges).related);
  EXPECT_TRUE(kinship("x12", "top", d.nodes, d.edges).related);
  EXPECT_FALSE(kinship("y13", "top", d.nodes, d.edges).related);
  EXPECT_FALSE(kinship("y13", "x12", d.nodes, d.edges).related);
  EXPECT_EQ(kinship("y12", "x12", d.nodes, d.edges).degreeKey, "lien.parente.eloignee");
}

TEST_F(Kinship, BrokenAndLoopingLinesEndTheWalk) {
  FamilyBuilder b;
  b.person("orphan").person("a").person("b");
  // The filiation's source is not a node, so orphan gets no parent at all.
  b.child("ghost", "orphan");         // source missing
  b.child("a", "b").child("b", "a");  // each the parent of the other
  b.person("self").child("self", "self");
  const auto& d = b.doc;
  EXPECT_TRUE(kinshipParents("orphan", d.nodes, d.edges).empty());
  EXPECT_FALSE(kinship("orphan", "a", d.nodes, d.edges).related);
  // The two-node loop still ends, giving a plain parent-child degree.
  EXPECT_EQ(kinship("a", "b", d.nodes, d.edges).degreeKey, "lien.parente.parentEnfant");
  // A person drawn as its own parent is found as its own ancestor one generation up.
  EXPECT_EQ(*ancestorsOf("self", d.nodes, d.edges).find("self"), 1);
}

TEST_F(Kinship, SexualAbuseBetweenBloodRelativesIsIncest) {
  GenogramDocument d = doc;
  FamilyBuilder b;
  b.doc = d;
  b.bond("abuse-1", "dad", "sister", "normal", "violence-sexuelle");
  b.bond("abuse-2", "patient", "gp2", "normal", "violence-sexuelle");  // direction plays no part
  b.bond("abuse-3", "dad", "sister", "normal", "violence-physique");
  b.bond("abuse-4", "patient", "partner", "normal", "violence-sexuelle");
  b.bond("abuse-5", "dad", "u-dm", "normal", "violence-sexuelle");  // not two persons
  d = b.doc;
  // Counts from the end of the edges, so mark(5) is abuse-1 and mark(1) is abuse-5.
  const auto mark = [&](std::size_t fromEnd) {
    return incestMark(d.edges[d.edges.size() - fromEnd], d.nodes, d.edges).toJson();
  };
  // Only sexual violence between blood relatives is marked, with a French degree text; physical
  // violence, a partner and a bond to a union node get the empty mark.
  EXPECT_EQ(mark(5), (IncestMark{true, "parent × enfant"}.toJson()));
  EXPECT_EQ(mark(4), (IncestMark{true, "grand-parent × petit-enfant"}.toJson()));
  for (std::size_t i : {3u, 2u, 1u}) EXPECT_EQ(mark(i), IncestMark{}.toJson()) << i;
}

TEST_F(Kinship, ConsanguinitySettingOverridesTheDetection) {
  const KinshipResult cousins = kinship("cousin", "patient", doc.nodes, doc.edges);
  const KinshipResult none;
  struct Case {
    const char* setting;
    const KinshipResult& result;
    ConsanguinityMark expected;
  };
  // A setting other than force or off behaves as auto; force marks even without kinship, with no
  // degree and source manuelle; off hides a detected kinship with source masquee.
  const Case cases[] = {
      {"auto", cousins, {true, "cousins germains", "auto"}},
      {"auto", none, {false, std::nullopt, "auto"}},
      {"n'importe", cousins, {true, "cousins germains", "auto"}},
      {"force", cousins, {true, "cousins germains", "manuelle"}},
      {"force", none, {true, std::nullopt, "manuelle"}},
      {"off", cousins, {false, std::nullopt, "masquee"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(consanguinityMark(c.setting, c.result).toJson(), c.expected.toJson()) << c.setting;
  }
}

// Reads one key from the serialized data, telling an absent key (nullopt) apart from a key that is
// present with a null value.
std::optional<Json> dataField(const Edge& edge, const char* key) {
  const Json data = edge.toJson()["data"];
  if (!data.contains(key)) return std::nullopt;
  return data[key];
}

TEST_F(Kinship, MarkKinshipSetsAndClearsTheDerivedFields) {
  GenogramDocument d = doc;
  FamilyBuilder b;
  b.doc = d;
  b.bond("abuse", "dad", "sister", "normal", "violence-sexuelle");
  b.bond("stale", "patient", "partner", "normal", "proche");
  d = b.doc;
  // A forced union without any common ancestor, and a stale mark on a bond.
  for (Edge& edge : d.edges) {
    // Only the two couple halves point at u-pp, so both get the forced setting even though patient
    // and partner share no ancestor.
    if (edge.target == "u-pp") edge.data.consanguinity = "force";
  }
  // Plants incest fields on the stale bond through its JSON form, so markKinship has a mark to
  // remove.
  Json staleData = d.edges.back().toJson()["data"];
  staleData["incest"] = true;
  staleData["incestDegree"] = "frère/sœur";
  d.edges.back().data = RelationData::fromJson(staleData);

  const std::vector<Edge> marked = markKinship(d.edges, d.nodes);
  // markKinship returns one edge for each input edge in the same order, which lets unmarked edges
  // be compared by index.
  ASSERT_EQ(marked.size(), d.edges.size());
  for (std::size_t i = 0; i < marked.size(); ++i) {
    const Edge& edge = marked[i];
    const std::string where = edge.id + " -> " + edge.target;
    if (edge.target == "u-pc") {
      ASSERT_TRUE(dataField(edge, "consanguineous")) << where;
      EXPECT_EQ(*dataField(edge, "consanguinityDegree"), "cousins germains");
      EXPECT_EQ(edge.toJson()["data"]["structuralType"], "mariage") << "the rest of the data stays";
    } else if (edge.target == "u-pp") {
      ASSERT_TRUE(dataField(edge, "consanguineous")) << where;
      // A forced union without kinship still writes the degree key, with a null value.
      EXPECT_TRUE(dataField(edge, "consanguinityDegree")->is_null());
    } else if (edge.id == "abuse") {
      EXPECT_EQ(*dataField(edge, "incest"), true);
      EXPECT_EQ(*dataField(edge, "incestDegree"), "parent × enfant");
    } else if (edge.id == "stale") {
      // A bond that is not sexual loses both incest fields, while its own data stays.
      EXPECT_FALSE(dataField(edge, "incest"));
      EXPECT_FALSE(dataField(edge, "incestDegree"));
      EXPECT_EQ(edge.toJson()["data"]["emotionalType"], "proche");
    } else {
      // Edges with nothing to mark come back identical.
      EXPECT_EQ(edge.toJson(), d.edges[i].toJson()) << where;
    }
  }

  // The user's `off` then hides the detected kinship: the mark goes.
  std::vector<Edge> again = marked;
  for (Edge& edge : again) {
    // Feeds the already-marked edges back in with off on the first-cousin union; the second pass
    // must drop the marks but keep the setting.
    if (edge.target == "u-pc") edge.data.consanguinity = "off";
  }
  for (const Edge& edge : markKinship(again, d.nodes)) {
    if (edge.target != "u-pc") continue;
    EXPECT_FALSE(dataField(edge, "consanguineous"));
    EXPECT_FALSE(dataField(edge, "consanguinityDegree"));
    EXPECT_EQ(edge.toJson()["data"]["consanguinity"], "off");
  }
}

}  // namespace
}  // namespace zir
