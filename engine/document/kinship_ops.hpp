#pragma once
// The kinship editing operations: the only ways the genogram grows or
// shrinks. Each is pure: it reads the node and edge lists (and draws ids from
// the document counter, passed by reference) and returns what to add and
// remove; the caller applies the result in one step and keeps the counter
// only then. Every operation checks its guard (kinship_guards.hpp) again and
// raises a KinshipError before building anything.
//
// Ids are drawn in a fixed order per operation (new person first), so an
// undone addition draws the same ids again. An id already present in the
// document is skipped, so a counter left too low by a damaged record never
// gives two elements the same id.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/ecma_json.hpp"
#include "document/document.hpp"
#include "document/id_map.hpp"
#include "document/kinship_guards.hpp"

namespace zir {

// The new person's fields. `gender` is used only for `conjoint` and
// `enfant`; at most one of the choices is read, depending on the type.
struct RelativeParameters {
  std::string firstName;
  std::string lastName;
  std::string gender;
  std::string birthDate;
  std::string lifeSymbol;
  std::optional<std::string> sharedParentId;  // half-siblings
  std::optional<std::string> unionId;         // children: a union id or kNouvelleUnion

  // Reads the fields that are texts; anything else is left empty / absent.
  static RelativeParameters fromJson(const Json& value);
};

struct KinshipChange {
  std::vector<Node> newNodes;  // appended, in this order; a new person comes last
  std::vector<Edge> newEdges;  // appended, in this order
  std::vector<std::string> removedEdgeIds;
  std::optional<std::string> newPersonId;

  // {"newNodes", "newEdges", "removedEdgeIds", "newPersonId" (or null)}
  Json toJson() const;
};

// The lists after a deletion, already rid of the unions it left orphan.
struct KinshipDeletion {
  std::vector<Node> nodes;
  std::vector<Edge> edges;
  // deletePerson: edges that touched the person; deleteEdge: further edges
  // the orphan cleanup removed with the one deleted.
  int count = 0;
};

struct KeptSiblingBond {
  std::string id;
  std::string motif;  // nonDefaultFields of the bond, or empty

  Json toJson() const;
};

struct HalfSiblingLinks {
  std::vector<Edge> newEdges;               // sibship connectors
  std::vector<std::string> retirees;        // old sibling bonds they replace
  std::vector<KeptSiblingBond> conservees;  // old sibling bonds kept for their user input

  // Remove the retirees, append the connectors.
  KinshipChange asChange() const;
  // {"newEdges", "retirees", "conservees"}
  Json toJson() const;
};

// The lists after a change: removed edges taken out, new nodes and edges
// appended, the counter the operation left, then the unions the change left
// orphan removed (attachChild may leave the child's old origin so).
GenogramDocument applyKinshipChange(GenogramDocument document, const KinshipChange& change,
                                    long long nextId);

KinshipChange addRelative(std::string_view type, const std::string& personId,
                          const RelativeParameters& parameters, const std::vector<Node>& nodes,
                          const std::vector<Edge>& edges, long long& nextId);

struct BondEnds {
  std::string source;
  std::string target;
  std::string sourceHandle;
  std::string targetHandle;
};

// A bond within one generation goes from the person further left (the first
// on equal x) `right` to `left`; across generations from the older one
// `bottom` to `top`. A person without a generation counts as generation 0.
BondEnds orientBond(const Node& first, const Node& second, const IdMap<int>& generations);

// One direct bond. `structuralKind` is `normal`, `jumeaux` or `jumeaux-mono`
// (twins: same generation, `top` to `top`, quality `normale`). `direction` is
// relative to the first person (`aToB`: the first is the author); it is stored
// so that the arrow points at the person subjected to the abuse.
KinshipChange createBond(const std::string& firstId, const std::string& secondId,
                         const std::string& quality, const std::vector<Node>& nodes,
                         const std::vector<Edge>& edges, long long& nextId,
                         std::string_view structuralKind = "normal",
                         std::string_view direction = {});

// A married couple: the first person on `union-left`, the second on `union-right`.
KinshipChange createCouple(const std::string& firstId, const std::string& secondId,
                           const std::vector<Node>& nodes, const std::vector<Edge>& edges,
                           long long& nextId);

// The child leaves its current origin and hangs from a union of the parent
// (chosen as for adding a child). Apply with applyKinshipChange, which drops
// the old origin when it is left orphan.
KinshipChange attachChild(const std::string& parentId, const std::string& childId,
                          const std::optional<std::string>& unionId, const std::vector<Node>& nodes,
                          const std::vector<Edge>& edges, long long& nextId);

// One sibship connector (`germain`, `siblingClass` = the shared parent)
// between the outermost children of each parent whose children come from
// several origins, replacing old plain sibling bonds between them unless one
// carries user input.
HalfSiblingLinks linkHalfSiblings(const std::vector<Node>& nodes, const std::vector<Edge>& edges,
                                  long long& nextId);

// What the user entered on a bond beyond its kind: the names of the fields
// that differ from their defaults joined by ", ", or none.
std::optional<std::string> nonDefaultFields(const Edge& edge);

KinshipDeletion deletePerson(const std::string& personId, const std::vector<Node>& nodes,
                             const std::vector<Edge>& edges);
KinshipDeletion deleteEdge(const std::string& edgeId, const std::vector<Node>& nodes,
                           const std::vector<Edge>& edges);

// Writes one field of a line; a union-level field of a couple half goes on
// both halves. Fields: `structuralType`, `emotionalType`, `consanguinity`,
// `eventLabel`, `clinicalNotes`, `timeline`, `dateUnion`, `dateSeparation`,
// `dateDivorce` (union level); `filiationKind`, `direction` (this line only).
// A structural type must fit the kind of line (a couple kind on a couple half,
// `filiation` on a children line, a bond kind on a bond; twins within one
// generation). A field name or value of the wrong type throws
// std::invalid_argument.
std::vector<Edge> setCoupleField(const std::string& edgeId, std::string_view field,
                                 const Json& value, const std::vector<Node>& nodes,
                                 const std::vector<Edge>& edges);

// True marks the person and clears every other; false clears this one only.
std::vector<Node> setPatient(const std::string& personId, bool value,
                             const std::vector<Node>& nodes);

}  // namespace zir
