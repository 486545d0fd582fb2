/*
 * Tests for union cleanup and couple-field reconciliation over the node and edge vectors of a
 * document. removeOrphanUnions decides from a union's couple and filiation edges whether the union
 * and its remaining lines are dropped. reconcileCoupleFields compares the data carried by the two
 * couple halves joined at one union and reports retained values and disagreements.
 * applyCoupleFields writes those retained values back into copies of both halves. The helpers
 * below turn results into id lists so whole outcomes compare in one assertion.
 */
#include "document/cleanup.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zir {
namespace {

// Collects ids in vector order, so comparisons also check that removal keeps the survivors'
// original order.
std::vector<std::string> nodeIds(const std::vector<Node>& nodes) {
  std::vector<std::string> out;
  for (const Node& node : nodes) out.push_back(node.id);
  return out;
}

std::vector<std::string> edgeIds(const std::vector<Edge>& edges) {
  std::vector<std::string> out;
  for (const Edge& edge : edges) out.push_back(edge.id);
  return out;
}

// Every case runs against the same four nodes (three people and union "u"); only the edge set
// changes.
TEST(OrphanUnions, KeepsOrRemovesByPartnersAndChildren) {
  struct Case {
    const char* name;
    std::vector<Edge> edges;
    std::vector<std::string> nodesLeft;
    std::vector<std::string> edgesLeft;
  };
  // The third case shows that a union with one partner and no child counts as orphaned: "u" and
  // its couple edge h1 go, while the unrelated person-to-person line f2 stays.
  const std::vector<Case> cases = {
      {"one partner and one child survives",
       {makeCoupleEdge("h1", "a", "right", "u", "union-left"),
        makeFiliationEdge("f1", "u", "union-children", "c")},
       {"a", "b", "c", "u"},
       {"h1", "f1"}},
      {"two partners without child survive",
       {makeCoupleEdge("h1", "a", "right", "u", "union-left"),
        makeCoupleEdge("h2", "b", "left", "u", "union-right")},
       {"a", "b", "c", "u"},
       {"h1", "h2"}},
      {"one partner without child goes with its half",
       {makeCoupleEdge("h1", "a", "right", "u", "union-left"),
        makeFiliationEdge("f2", "a", "bottom", "c")},
       {"a", "b", "c"},
       {"f2"}},
      {"no partner and no line at all goes", {}, {"a", "b", "c"}, {}},
  };
  // Built once outside the loop; each call receives it unchanged, so the cases do not affect one
  // another.
  std::vector<Node> nodes = {makePerson("a", "", ""), makePerson("b", "", ""),
                             makePerson("c", "", ""), makeUnion("u")};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const OrphanRemoval result = removeOrphanUnions(nodes, c.edges);
    // changed is expected exactly when a node disappears: four nodes in, so three left means true
    // and four left means false.
    EXPECT_EQ(result.changed, c.nodesLeft.size() != nodes.size());
    EXPECT_EQ(nodeIds(result.nodes), c.nodesLeft);
    EXPECT_EQ(edgeIds(result.edges), c.edgesLeft);
  }
}

// Reproduces an editor deletion: removing the only child leaves "u" with one partner and no child,
// which the cleanup must then remove.
TEST(OrphanUnions, DeletingTheOnlyChildOfAOneParentUnion) {
  GenogramDocument doc;
  doc.nodes = {makePerson("parent", "", ""), makeUnion("u"), makePerson("child", "", ""),
               makePerson("friend", "", "")};
  // A line between two people, given a left target handle and a normal structural type, which the
  // cleanup must leave alone.
  Edge bond = makeFiliationEdge("b1", "parent", "right", "friend");
  bond.targetHandle = "left";
  bond.data.structuralType = "normal";
  doc.edges = {makeCoupleEdge("h1", "parent", "right", "u", "union-left"),
               makeFiliationEdge("f1", "u", "union-children", "child"), bond};
  // The editor deletes the child and every edge touching it, then cleans up.
  doc.nodes.erase(doc.nodes.begin() + 2);
  // Index 1 is f1, the filiation to the deleted child; h1 and the bond b1 remain.
  doc.edges.erase(doc.edges.begin() + 1);

  // The document overload edits doc in place and returns whether anything changed.
  EXPECT_TRUE(removeOrphanUnions(doc));
  EXPECT_EQ(nodeIds(doc.nodes), (std::vector<std::string>{"parent", "friend"}));
  EXPECT_EQ(edgeIds(doc.edges), std::vector<std::string>{"b1"});
  // A second pass finds nothing to remove, so the cleanup settles after one call.
  EXPECT_FALSE(removeOrphanUnions(doc));
}

// Two halves of union "u": left partner "a", right partner "b".
std::vector<Edge> couple(const Json& leftData, const Json& rightData, bool rightFirst = false) {
  // Builds the two halves of union "u": a joins on union-left and b on union-right. Their data is
  // replaced from JSON, and rightFirst only swaps their order in the returned list.
  Edge left = makeCoupleEdge("hl", "a", "right", "u", "union-left");
  Edge right = makeCoupleEdge("hr", "b", "left", "u", "union-right");
  left.data = RelationData::fromJson(leftData);
  right.data = RelationData::fromJson(rightData);
  return rightFirst ? std::vector<Edge>{right, left} : std::vector<Edge>{left, right};
}

TEST(CoupleFields, ReconcilesTheTwoHalves) {
  struct Case {
    const char* name;
    Json left;
    Json right;
    Json expected;  // reconcileCoupleFields(...).toJson()
  };
  // Taken together the cases show the rules: a value against a missing one is kept with no
  // disagreement; differing values keep the right half's and record both; values such as
  // "mariage", "auto", "" and "normale" count as missing. In the last case emotionalType
  // "distante" against "normale" gives "distante" with no disagreement, dateDivorce 1996 against
  // 1997 gives 1997 with one, and timeline is absent from the expected values.
  const std::vector<Case> cases = {
      {"divorce against missing",
       {{"structuralType", "divorce"}},
       Json::object(),
       Json::parse(R"({"valeurs": {"u": {"structuralType": "divorce"}}, "desaccords": []})")},
      {"missing against divorce",
       Json::object(),
       {{"structuralType", "divorce"}},
       Json::parse(R"({"valeurs": {"u": {"structuralType": "divorce"}}, "desaccords": []})")},
      {"divorce against separation",
       {{"structuralType", "divorce"}},
       {{"structuralType", "separation"}},
       Json::parse(R"({"valeurs": {"u": {"structuralType": "separation"}},
                       "desaccords": [{"unionId": "u", "champ": "structuralType",
                                       "gauche": "divorce", "droite": "separation",
                                       "retenu": "separation", "noeuds": ["u", "a", "b"]}]})")},
      {"explicit default equals missing",
       {{"structuralType", "mariage"}, {"consanguinity", "auto"}, {"dateUnion", ""}},
       Json::object(),
       Json::parse(R"({"valeurs": {}, "desaccords": []})")},
      {"several fields in table order",
       {{"dateDivorce", "1996"}, {"emotionalType", "distante"}, {"consanguinity", "off"}},
       {{"dateDivorce", "1997"}, {"emotionalType", "normale"}, {"timeline", {{{"date", "x"}}}}},
       Json::parse(R"({"valeurs": {"u": {"emotionalType": "distante", "consanguinity": "off",
                                         "dateDivorce": "1997"}},
                       "desaccords": [{"unionId": "u", "champ": "dateDivorce",
                                       "gauche": "1996", "droite": "1997", "retenu": "1997",
                                       "noeuds": ["u", "a", "b"]}]})")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // noeuds lists the union first, then the left partner, then the right partner.
    EXPECT_EQ(reconcileCoupleFields(couple(c.left, c.right)).toJson(), c.expected);
    // The right half is found by its handle, not by its place in the list.
    EXPECT_EQ(reconcileCoupleFields(couple(c.left, c.right, true)).toJson(), c.expected);
  }
}

// Two fallbacks: with no half on union-right, edge order picks the right half; with more than two
// halves, the union is left out entirely.
TEST(CoupleFields, OnlyUnionsWithTwoHalvesAndRightByPosition) {
  // Neither half on `union-right`: the second in edge order is the right one.
  std::vector<Edge> edges = couple({{"eventLabel", "x"}}, {{"eventLabel", "y"}});
  // Both halves now sit on union-left, so the second one in the list ("y") counts as right and its
  // value is the one retained.
  edges[1].targetHandle = "union-left";
  const CoupleReconciliation twoLeft = reconcileCoupleFields(edges);
  ASSERT_EQ(twoLeft.desaccords.size(), 1u);
  EXPECT_EQ(twoLeft.desaccords[0].retenu, "y");
  EXPECT_EQ(twoLeft.desaccords[0].noeuds, (std::vector<std::string>{"u", "a", "b"}));

  // A third half puts the union out of reach.
  edges.push_back(makeCoupleEdge("h3", "c", "left", "u", "union-right"));
  // With three couple edges on "u", no values are produced at all, not even the one disagreement
  // found above.
  EXPECT_TRUE(reconcileCoupleFields(edges).valeurs.empty());
}

// applyCoupleFields returns a new list of the same length in which both halves carry the retained
// values and every other edge is passed through.
TEST(CoupleFields, ApplyWritesRetainedValuesIntoBothHalves) {
  std::vector<Edge> edges = couple({{"structuralType", "divorce"}, {"note", 1}},
                                   {{"structuralType", "separation"}, {"dateUnion", "1985"}});
  // A filiation edge from the union, included to check that non-couple edges are kept (three edges
  // in, three out).
  edges.push_back(makeFiliationEdge("f", "u", "union-children", "c"));
  const std::vector<Edge> applied = applyCoupleFields(edges);
  ASSERT_EQ(applied.size(), 3u);
  for (std::size_t i : {0u, 1u}) {
    EXPECT_EQ(applied[i].data.structuralType, "separation");
    EXPECT_EQ(applied[i].data.dateUnion, "1985");
  }
  // Keys outside the reconciled fields, here "note", survive on the half that had them, next to
  // the retained structuralType and the dateUnion taken from the other half.
  EXPECT_EQ(applied[0].toJson()["data"],
            Json::parse(R"({"structuralType": "separation", "note": 1, "dateUnion": "1985"})"));
  // The stored halves are not touched.
  EXPECT_EQ(edges[0].data.structuralType, "divorce");

  // When the halves already agree, applying is expected to give JSON identical to the input.
  const std::vector<Edge> agreeing = couple({{"dateUnion", "1985"}}, {{"dateUnion", "1985"}});
  const std::vector<Edge> same = applyCoupleFields(agreeing);
  for (std::size_t i : {0u, 1u}) EXPECT_EQ(same[i].toJson(), agreeing[i].toJson());
}

}  // namespace
}  // namespace zir
