/*
 * Tests describeEdge, which turns one edge into a kind, a list of person names and an optional
 * child, and relationHeaderText, which joins that description into one header line. The fixture
 * holds people with blank or padded names, unions with and without partners, and edges whose ends
 * are missing or are not people. The description can be computed from the raw node and edge
 * vectors or through a DocumentIndex built on them, and both must agree.
 */
#include "document/describe_edge.hpp"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "i18n/catalogue.hpp"

namespace zir {
namespace {

// No TearDown here: a test that changes the language must set it back itself.
class DescribeEdge : public ::testing::Test {
 protected:
  // The language is fixed first because the placeholder name for an unnamed person is translated.
  void SetUp() override {
    setLanguage(Langue::fr);
    // "mum" has only a no-break space and an ideographic space as names, so it is shown as
    // unnamed. "kid" has surrounding white space that is expected to be trimmed to "Léa Morel".
    nodes = {makePerson("dad", "Jean", "Morel"),
             makePerson("mum", "\u00a0 ", "\u3000"),  // only white space: unnamed
             makePerson("kid", " L\u00e9a", "Morel\t"),
             makeUnion("u"),
             makeUnion("empty"),
             makePerson("aunt", "Zo\u00e9", "")};
    // Edge ends cover the awkward cases: f2 comes from a union with no partners, f3 from a person
    // rather than a union, f4 from a node that does not exist, f5 goes to a child that does not
    // exist, and b2 links a person to a union.
    edges = {makeCoupleEdge("h1", "dad", "right", "u", "union-left"),
             makeCoupleEdge("h2", "mum", "left", "u", "union-right"),
             makeFiliationEdge("f1", "u", "union-children", "kid"),
             makeFiliationEdge("f2", "empty", "union-children", "kid"),
             makeFiliationEdge("f3", "aunt", "bottom", "kid"),
             makeFiliationEdge("f4", "gone", "union-children", "kid"),
             makeFiliationEdge("f5", "u", "union-children", "nobody"),
             bond("b1", "kid", "aunt"),
             bond("b2", "aunt", "u")};
  }

  // A person-to-person line, going from the right handle to the left one with a normal structural
  // type, which describeEdge reports as kind "direct".
  static Edge bond(std::string id, std::string a, std::string b) {
    Edge edge = makeFiliationEdge(std::move(id), std::move(a), "right", std::move(b));
    edge.targetHandle = "left";
    edge.data.structuralType = "normal";
    return edge;
  }

  const Edge& edge(const std::string& id) const {
    for (const Edge& e : edges) {
      if (e.id == id) return e;
    }
    // An unknown id throws, so a mistyped case fails loudly instead of describing some other edge.
    throw std::runtime_error(id);
  }

  std::vector<Node> nodes;
  std::vector<Edge> edges;
};

TEST_F(DescribeEdge, ReadsEachKindOfLine) {
  struct Case {
    const char* edge;
    const char* json;
    const char* header;
  };
  // For a couple half (h2) the people are both partners of the union, not just the edge's own end.
  // Headers join two people with " — ", join parents with " & " and add " → child" only when a
  // child is named.
  const std::vector<Case> cases = {
      {"h2", R"({"kind": "couple", "people": ["Jean Morel", "Sans nom"]})",
       "Jean Morel — Sans nom"},
      {"f1", R"({"kind": "filiation", "people": ["Jean Morel", "Sans nom"], "child": "Léa Morel"})",
       "Jean Morel & Sans nom → Léa Morel"},
      // The union's partners were both deleted.
      {"f2", R"({"kind": "filiation", "people": [], "child": "Léa Morel"})", "→ Léa Morel"},
      {"f3", R"({"kind": "filiation", "people": ["Zoé"], "child": "Léa Morel"})",
       "Zoé → Léa Morel"},
      {"f4", R"({"kind": "filiation", "people": [], "child": "Léa Morel"})", "→ Léa Morel"},
      {"f5", R"({"kind": "filiation", "people": ["Jean Morel", "Sans nom"]})",
       "Jean Morel & Sans nom"},
      {"b1", R"({"kind": "direct", "people": ["Léa Morel", "Zoé"]})", "Léa Morel — Zoé"},
      // An end that is not a person is left out.
      {"b2", R"({"kind": "direct", "people": ["Zoé"]})", "Zoé"},
  };
  // Built once over the fixture's vectors; the loop checks that the indexed overload gives the
  // same JSON as the vector overload.
  const DocumentIndex index(nodes, edges);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.edge);
    const EdgeDescription description = describeEdge(edge(c.edge), nodes, edges);
    EXPECT_EQ(description.toJson(), Json::parse(c.json));
    EXPECT_EQ(relationHeaderText(description), c.header);
    EXPECT_EQ(describeEdge(edge(c.edge), index).toJson(), description.toJson());
  }
}

TEST_F(DescribeEdge, UnnamedFollowsTheLanguage) {
  setLanguage(Langue::en);
  EXPECT_EQ(describeEdge(edge("h1"), nodes, edges).people,
            (std::vector<std::string>{"Jean Morel", "Unnamed"}));
  // Restores French by hand, since this fixture has no TearDown.
  setLanguage(Langue::fr);
}

// With more than two names the header uses commas, one name stands alone, and no names give an
// empty string.
TEST(DescribeEdgeHeader, JoinsNamesByCount) {
  EdgeDescription three{"couple", {"A", "B", "C"}, std::nullopt};
  EXPECT_EQ(relationHeaderText(three), "A, B, C");
  EdgeDescription one{"direct", {"A"}, std::nullopt};
  EXPECT_EQ(relationHeaderText(one), "A");
  EdgeDescription none{"couple", {}, std::nullopt};
  EXPECT_EQ(relationHeaderText(none), "");
}

}  // namespace
}  // namespace zir
