#include "document/queries.hpp"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace zir {
namespace {

Edge directBond(std::string id, std::string a, std::string b, std::optional<std::string> kind) {
  Edge edge = makeFiliationEdge(std::move(id), std::move(a), "right", std::move(b));
  edge.targetHandle = "left";
  edge.data.structuralType = std::move(kind);
  return edge;
}

// Grandparents gp1 + gp2 (union-3, gp2's half stored first) with children dad
// and aunt; dad + mum (union-7) with the patient; mum alone (union-9) with
// half; aunt as the single parent of cousin through an older one-parent line.
struct Family {
  std::vector<Node> nodes;
  std::vector<Edge> edges;

  Family() {
    for (const char* id : {"gp1", "gp2", "dad", "aunt", "mum", "patient", "half", "cousin"}) {
      nodes.push_back(makePerson(id, id, ""));
    }
    for (const char* id : {"union-3", "union-7", "union-9"}) nodes.push_back(makeUnion(id));
    edges = {
        makeCoupleEdge("e1", "gp2", "left", "union-3", "union-right"),
        makeCoupleEdge("e2", "gp1", "right", "union-3", "union-left"),
        makeFiliationEdge("e3", "union-3", "union-children", "dad"),
        makeFiliationEdge("e4", "union-3", "union-children", "aunt"),
        makeCoupleEdge("e5", "dad", "right", "union-7", "union-left"),
        makeCoupleEdge("e6", "mum", "left", "union-7", "union-right"),
        makeFiliationEdge("e7", "union-7", "union-children", "patient"),
        makeCoupleEdge("e8", "mum", "right", "union-9", "union-left"),
        makeFiliationEdge("e9", "union-9", "union-children", "half"),
        makeFiliationEdge("e10", "aunt", "bottom", "cousin"),
        directBond("e11", "dad", "mum", "mariage"),
        directBond("e12", "patient", "mum", std::nullopt),
        directBond("e13", "mum", "patient", "germain"),
        directBond("e14", "gp1", "patient", "jumeaux-mono"),
    };
  }
};

std::vector<std::string> ids(const std::vector<const Node*>& nodes) {
  std::vector<std::string> out;
  for (const Node* node : nodes) out.push_back(node->id);
  return out;
}

TEST(DocumentQueries, EdgeKindsAreReadFromHandlesAndTypes) {
  const Family f;
  EXPECT_TRUE(isCoupleHalf(f.edges[0]));
  EXPECT_TRUE(isFiliation(f.edges[2]));
  EXPECT_TRUE(isFiliation(f.edges[9]));  // one-parent line
  // A couple kind between two persons is still a direct bond.
  EXPECT_TRUE(isDirectBond(f.edges[10]));
  EXPECT_FALSE(isCoupleHalf(f.edges[10]));
  EXPECT_TRUE(isDirectBond(f.edges[11]));
}

TEST(DocumentQueries, AnswerOverTheFamily) {
  const Family f;
  const auto& e = f.edges;
  EXPECT_EQ(incomingFiliation("patient", e), &e[6]);
  EXPECT_EQ(incomingFiliation("cousin", e), &e[9]);
  EXPECT_EQ(incomingFiliation("gp1", e), nullptr);

  EXPECT_EQ(unionPartners("union-3", e), (std::vector<std::string>{"gp2", "gp1"}));
  EXPECT_EQ(partnerUnions("mum", e), (std::vector<std::string>{"union-7", "union-9"}));
  EXPECT_TRUE(hasBothPartners("union-7", e));
  EXPECT_FALSE(hasBothPartners("union-9", e));

  EXPECT_EQ(ids(parentsOf("patient", f.nodes, e)), (std::vector<std::string>{"dad", "mum"}));
  EXPECT_EQ(ids(parentsOf("half", f.nodes, e)), std::vector<std::string>{"mum"});
  EXPECT_EQ(ids(parentsOf("cousin", f.nodes, e)), std::vector<std::string>{"aunt"});
  EXPECT_TRUE(parentsOf("gp1", f.nodes, e).empty());

  EXPECT_TRUE(shareUnion("mum", "dad", e));
  EXPECT_FALSE(shareUnion("mum", "gp1", e));

  // The absent kind reads as `normal`; the `mariage` line between persons is no bond.
  EXPECT_EQ(findDirectBond("mum", "patient", e), &e[11]);
  EXPECT_EQ(findDirectBond("patient", "mum", e), &e[11]);
  EXPECT_EQ(findDirectBond("patient", "gp1", e), &e[13]);
  EXPECT_EQ(findDirectBond("dad", "mum", e), nullptr);

  EXPECT_EQ(descendantsOf("gp1", e), (std::set<std::string>{"dad", "aunt", "patient"}));
  EXPECT_EQ(descendantsOf("mum", e), (std::set<std::string>{"patient", "half"}));
  // The one-parent line is not followed.
  EXPECT_TRUE(descendantsOf("aunt", e).empty());
}

TEST(DocumentQueries, MissingNodesAndLoopsAreTolerated) {
  Family f;
  // A partner that is no longer a node is left out of the parents.
  f.nodes.erase(f.nodes.begin() + 2);  // dad
  EXPECT_EQ(ids(parentsOf("patient", f.nodes, f.edges)), std::vector<std::string>{"mum"});
  // A damaged document where the patient is also a partner of the grandparents' union.
  f.edges.push_back(makeCoupleEdge("e15", "patient", "right", "union-3", "union-left"));
  EXPECT_EQ(descendantsOf("patient", f.edges), (std::set<std::string>{"dad", "aunt", "patient"}));
}

TEST(DocumentQueries, IndexGivesTheSameAnswers) {
  Family f;
  // Duplicate ids: both forms must pick the first.
  f.nodes.push_back(makePerson("dad", "Other", ""));
  f.edges.push_back(makeFiliationEdge("e16", "union-9", "union-children", "patient"));
  f.edges.push_back(directBond("e17", "mum", "patient", "jumeaux"));
  const DocumentIndex index(f.nodes, f.edges);
  std::vector<std::string> all;
  for (const Node& node : f.nodes) all.push_back(node.id);
  all.push_back("nobody");

  for (const std::string& a : all) {
    SCOPED_TRACE(a);
    EXPECT_EQ(incomingFiliation(a, index), incomingFiliation(a, f.edges));
    EXPECT_EQ(unionPartners(a, index), unionPartners(a, f.edges));
    EXPECT_EQ(partnerUnions(a, index), partnerUnions(a, f.edges));
    EXPECT_EQ(hasBothPartners(a, index), hasBothPartners(a, f.edges));
    EXPECT_EQ(parentsOf(a, index), parentsOf(a, f.nodes, f.edges));
    EXPECT_EQ(descendantsOf(a, index), descendantsOf(a, f.edges));
    for (const std::string& b : all) {
      EXPECT_EQ(shareUnion(a, b, index), shareUnion(a, b, f.edges)) << b;
      EXPECT_EQ(findDirectBond(a, b, index), findDirectBond(a, b, f.edges)) << b;
    }
  }
}

}  // namespace
}  // namespace zir
