#pragma once
// Reading the kinship structure of a document. Edge kinds are read, not
// stored: a couple half-edge ends at a union node's `union-left` or
// `union-right` handle, a filiation edge has `structuralType` `filiation`,
// every other edge is a direct bond.
//
// Each query comes in two forms: over the plain arrays (linear scans, as the
// arrays are small) and over a DocumentIndex for callers that ask many
// questions of one large document. Both give the same answers in the same
// order.

#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "document/document.hpp"

namespace zir {

bool isCoupleHalf(const Edge& edge);
bool isFiliation(const Edge& edge);
bool isDirectBond(const Edge& edge);

// Lookups by id over one document's arrays. The index refers to the arrays it
// was built from: they must outlive it and stay unchanged while it is used.
class DocumentIndex {
 public:
  DocumentIndex(const std::vector<Node>& nodes, const std::vector<Edge>& edges);
  explicit DocumentIndex(const std::vector<Edge>& edges);

  const std::vector<Node>& nodes() const { return *nodes_; }
  const std::vector<Edge>& edges() const { return *edges_; }

  // The first node with that id, as a linear search would find it.
  const Node* node(const std::string& id) const;
  // Positions in edges() of the edges leaving / reaching a node, in edge order.
  const std::vector<std::size_t>& edgesFrom(const std::string& id) const;
  const std::vector<std::size_t>& edgesTo(const std::string& id) const;

 private:
  const std::vector<Node>* nodes_;
  const std::vector<Edge>* edges_;
  std::unordered_map<std::string, std::size_t> nodeById_;
  std::unordered_map<std::string, std::vector<std::size_t>> edgesBySource_;
  std::unordered_map<std::string, std::vector<std::size_t>> edgesByTarget_;
};

// The first filiation edge ending at the person, or null.
const Edge* incomingFiliation(const std::string& personId, const std::vector<Edge>& edges);
const Edge* incomingFiliation(const std::string& personId, const DocumentIndex& index);

// Sources of the couple half-edges ending at the union node, in edge order.
std::vector<std::string> unionPartners(const std::string& unionId, const std::vector<Edge>& edges);
std::vector<std::string> unionPartners(const std::string& unionId, const DocumentIndex& index);

// Targets of the couple half-edges leaving the person, in edge order.
std::vector<std::string> partnerUnions(const std::string& personId, const std::vector<Edge>& edges);
std::vector<std::string> partnerUnions(const std::string& personId, const DocumentIndex& index);

bool hasBothPartners(const std::string& unionId, const std::vector<Edge>& edges);
bool hasBothPartners(const std::string& unionId, const DocumentIndex& index);

// The nodes the person's incoming filiation comes from: the partners of its
// union node, or the single parent of an older one-parent line. Ids that
// match no node are left out.
// Linear lookups over the plain arrays; none when the id is absent (or not a person).
const Node* findNode(const std::string& id, const std::vector<Node>& nodes);
const Node* findPerson(const std::string& id, const std::vector<Node>& nodes);

std::vector<const Node*> parentsOf(const std::string& personId, const std::vector<Node>& nodes,
                                   const std::vector<Edge>& edges);
std::vector<const Node*> parentsOf(const std::string& personId, const DocumentIndex& index);

bool shareUnion(const std::string& a, const std::string& b, const std::vector<Edge>& edges);
bool shareUnion(const std::string& a, const std::string& b, const DocumentIndex& index);

// The first `normal`, `germain`, `jumeaux` or `jumeaux-mono` edge joining the
// two persons in either direction, or null.
const Edge* findDirectBond(const std::string& a, const std::string& b,
                           const std::vector<Edge>& edges);
const Edge* findDirectBond(const std::string& a, const std::string& b, const DocumentIndex& index);

// Everyone reached from the person through the unions they are a partner of
// and the children lines leaving those unions, repeatedly. One-parent lines
// (from a person's `bottom`) are not followed. The person is included only if
// the document loops back to them.
std::set<std::string> descendantsOf(const std::string& personId, const std::vector<Edge>& edges);
std::set<std::string> descendantsOf(const std::string& personId, const DocumentIndex& index);

}  // namespace zir
