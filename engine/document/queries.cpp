/*
 * Answers structural questions about a genogram's node and edge lists: lookups by id, the kind of
 * a line, a person's origin and parents, union partners, direct bonds and descendants. Most
 * queries come in two forms with the same result, one scanning the lists and one going through a
 * DocumentIndex that maps ids to positions. The index keeps pointers to the lists and positions
 * within them, so it is stale once they change and must not outlive them. Parents and descendants
 * are reached through unions: couple halves lead into a union, and filiations lead out of it.
 */
#include "document/queries.hpp"

namespace zir {
namespace {

// Static, so the empty list returned for an unknown id, and the node list behind an edges-only
// index, never dangle.
const std::vector<std::size_t> kNoEdges;
const std::vector<Node> kNoNodes;

bool isBondKind(std::string_view structuralType) {
  return structuralType == "normal" || structuralType == "germain" || structuralType == "jumeaux" ||
         structuralType == "jumeaux-mono";
}

bool joins(const Edge& edge, const std::string& a, const std::string& b) {
  return (edge.source == a && edge.target == b) || (edge.source == b && edge.target == a);
}

}  // namespace

const Node* findNode(const std::string& id, const std::vector<Node>& nodes) {
  for (const Node& node : nodes) {
    if (node.id == id) return &node;
  }
  return nullptr;
}

const Node* findPerson(const std::string& id, const std::vector<Node>& nodes) {
  const Node* node = findNode(id, nodes);
  return node && node->isPerson() ? node : nullptr;
}

// Decided by the target handle alone, whatever the line's structuralType.
bool isCoupleHalf(const Edge& edge) {
  return edge.targetHandle == kHandleUnionLeft || edge.targetHandle == kHandleUnionRight;
}

bool isFiliation(const Edge& edge) { return edge.data.structuralType == "filiation"; }

bool isDirectBond(const Edge& edge) { return !isCoupleHalf(edge) && !isFiliation(edge); }

// ---- DocumentIndex -------------------------------------------------------------

DocumentIndex::DocumentIndex(const std::vector<Node>& nodes, const std::vector<Edge>& edges)
    : nodes_(&nodes), edges_(&edges) {
  // With duplicate ids, emplace keeps the first, as findNode does. Edge positions are pushed in
  // increasing order, which findDirectBond relies on.
  nodeById_.reserve(nodes.size());
  for (std::size_t i = 0; i < nodes.size(); ++i) nodeById_.emplace(nodes[i].id, i);
  for (std::size_t i = 0; i < edges.size(); ++i) {
    edgesBySource_[edges[i].source].push_back(i);
    edgesByTarget_[edges[i].target].push_back(i);
  }
}

DocumentIndex::DocumentIndex(const std::vector<Edge>& edges) : DocumentIndex(kNoNodes, edges) {}

const Node* DocumentIndex::node(const std::string& id) const {
  auto it = nodeById_.find(id);
  return it == nodeById_.end() ? nullptr : &(*nodes_)[it->second];
}

const std::vector<std::size_t>& DocumentIndex::edgesFrom(const std::string& id) const {
  auto it = edgesBySource_.find(id);
  return it == edgesBySource_.end() ? kNoEdges : it->second;
}

const std::vector<std::size_t>& DocumentIndex::edgesTo(const std::string& id) const {
  auto it = edgesByTarget_.find(id);
  return it == edgesByTarget_.end() ? kNoEdges : it->second;
}

// ---- Queries -----------------------------------------------------------------

const Edge* incomingFiliation(const std::string& personId, const std::vector<Edge>& edges) {
  // The first filiation into the person is taken as its origin; any later one is ignored.
  for (const Edge& edge : edges) {
    if (edge.target == personId && isFiliation(edge)) return &edge;
  }
  return nullptr;
}

const Edge* incomingFiliation(const std::string& personId, const DocumentIndex& index) {
  for (std::size_t i : index.edgesTo(personId)) {
    if (isFiliation(index.edges()[i])) return &index.edges()[i];
  }
  return nullptr;
}

std::vector<std::string> unionPartners(const std::string& unionId, const std::vector<Edge>& edges) {
  // Partners in edge order; a person with two couple halves to the same union appears twice.
  std::vector<std::string> out;
  for (const Edge& edge : edges) {
    if (edge.target == unionId && isCoupleHalf(edge)) out.push_back(edge.source);
  }
  return out;
}

std::vector<std::string> unionPartners(const std::string& unionId, const DocumentIndex& index) {
  std::vector<std::string> out;
  for (std::size_t i : index.edgesTo(unionId)) {
    if (isCoupleHalf(index.edges()[i])) out.push_back(index.edges()[i].source);
  }
  return out;
}

std::vector<std::string> partnerUnions(const std::string& personId,
                                       const std::vector<Edge>& edges) {
  std::vector<std::string> out;
  for (const Edge& edge : edges) {
    if (edge.source == personId && isCoupleHalf(edge)) out.push_back(edge.target);
  }
  return out;
}

std::vector<std::string> partnerUnions(const std::string& personId, const DocumentIndex& index) {
  std::vector<std::string> out;
  for (std::size_t i : index.edgesFrom(personId)) {
    if (isCoupleHalf(index.edges()[i])) out.push_back(index.edges()[i].target);
  }
  return out;
}

bool hasBothPartners(const std::string& unionId, const std::vector<Edge>& edges) {
  return unionPartners(unionId, edges).size() >= 2;
}

bool hasBothPartners(const std::string& unionId, const DocumentIndex& index) {
  return unionPartners(unionId, index).size() >= 2;
}

std::vector<const Node*> parentsOf(const std::string& personId, const std::vector<Node>& nodes,
                                   const std::vector<Edge>& edges) {
  std::vector<const Node*> out;
  const Edge* origin = incomingFiliation(personId, edges);
  if (!origin) return out;
  const Node* source = findNode(origin->source, nodes);
  if (!source) return out;
  // A filiation from a non-union node makes that node the only parent.
  if (!source->isUnion()) {
    out.push_back(source);
    return out;
  }
  // Partners whose node is missing are skipped.
  for (const std::string& partner : unionPartners(source->id, edges)) {
    if (const Node* node = findNode(partner, nodes)) out.push_back(node);
  }
  return out;
}

std::vector<const Node*> parentsOf(const std::string& personId, const DocumentIndex& index) {
  std::vector<const Node*> out;
  const Edge* origin = incomingFiliation(personId, index);
  if (!origin) return out;
  const Node* source = index.node(origin->source);
  if (!source) return out;
  if (!source->isUnion()) {
    out.push_back(source);
    return out;
  }
  for (const std::string& partner : unionPartners(source->id, index)) {
    if (const Node* node = index.node(partner)) out.push_back(node);
  }
  return out;
}

bool shareUnion(const std::string& a, const std::string& b, const std::vector<Edge>& edges) {
  const std::vector<std::string> unionsOfB = partnerUnions(b, edges);
  for (const std::string& unionId : partnerUnions(a, edges)) {
    for (const std::string& other : unionsOfB) {
      if (unionId == other) return true;
    }
  }
  return false;
}

bool shareUnion(const std::string& a, const std::string& b, const DocumentIndex& index) {
  const std::vector<std::string> unionsOfB = partnerUnions(b, index);
  for (const std::string& unionId : partnerUnions(a, index)) {
    for (const std::string& other : unionsOfB) {
      if (unionId == other) return true;
    }
  }
  return false;
}

const Edge* findDirectBond(const std::string& a, const std::string& b,
                           const std::vector<Edge>& edges) {
  for (const Edge& edge : edges) {
    if (joins(edge, a, b) && isBondKind(structuralTypeOf(edge.data))) return &edge;
  }
  return nullptr;
}

const Edge* findDirectBond(const std::string& a, const std::string& b, const DocumentIndex& index) {
  // Both directions, merged back into edge order.
  const std::vector<std::size_t>& fromA = index.edgesFrom(a);
  const std::vector<std::size_t>& fromB = index.edgesFrom(b);
  // Positions come in increasing order, so the first call finds the earliest a-to-b bond and the
  // second accepts only an earlier b-to-a one. This gives the same edge as the list scan: a b-to-a
  // bond at 3 and an a-to-b bond at 7 give the one at 3.
  const Edge* best = nullptr;
  std::size_t bestAt = 0;
  auto consider = [&](const std::vector<std::size_t>& positions, const std::string& target) {
    for (std::size_t i : positions) {
      if (best && i >= bestAt) return;
      const Edge& edge = index.edges()[i];
      if (edge.target == target && isBondKind(structuralTypeOf(edge.data))) {
        best = &edge;
        bestAt = i;
        return;
      }
    }
  };
  consider(fromA, b);
  consider(fromB, a);
  return best;
}

std::set<std::string> descendantsOf(const std::string& personId, const std::vector<Edge>& edges) {
  // A throwaway edges-only index is enough, since the descent never looks up nodes.
  return descendantsOf(personId, DocumentIndex(edges));
}

std::set<std::string> descendantsOf(const std::string& personId, const DocumentIndex& index) {
  std::set<std::string> found;
  // Walks down through unions only, from a person to each union they are a partner of, then to the
  // targets of that union's filiations. Filiations starting directly from a person are not
  // followed, and the start is included only if reached again.
  std::vector<std::string> pending{personId};
  while (!pending.empty()) {
    // Moved out before pop_back, which would leave a reference to the back element dangling.
    const std::string current = std::move(pending.back());
    pending.pop_back();
    for (const std::string& unionId : partnerUnions(current, index)) {
      for (std::size_t i : index.edgesFrom(unionId)) {
        const Edge& edge = index.edges()[i];
        // insert's result queues each descendant once, so repeated or looping lines cannot make
        // the walk run forever.
        if (isFiliation(edge) && found.insert(edge.target).second) pending.push_back(edge.target);
      }
    }
  }
  return found;
}

}  // namespace zir
