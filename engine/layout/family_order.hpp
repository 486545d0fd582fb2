#pragma once
// The first left-to-right order of every generation row, found by walking the
// families outwards from the index patient: partners beside their union node,
// children after their parents' union, in-law families as whole branches.
// Also the family indexes the placement and the order search work from.

#include <optional>
#include <string>
#include <vector>

#include "base/ecma_json.hpp"
#include "document/document.hpp"
#include "document/id_map.hpp"

namespace zir {

struct GenerationRow {
  int generation = 0;
  std::vector<std::string> ids;
};
// Rows in the order in which each first received a node.
using GenerationOrder = std::vector<GenerationRow>;

// One in-law family placed during the walk: the ids placed while placing the
// parents of `anchorPersonId` (their family source `unionId`), in placement order.
struct FamilyBranch {
  std::string anchorPersonId;
  std::string unionId;
  std::vector<std::string> memberIds;
};

struct FamilyOrder {
  GenerationOrder order;
  // Union id -> partner ids, from the couple lines in order.
  IdMap<std::vector<std::string>> parentsByUnion;
  // Family source (union node or single parent) -> child ids, from the filiation lines in order.
  IdMap<std::vector<std::string>> childrenByUnion;
  // Person -> union ids, earliest union first (unions without a year last).
  IdMap<std::vector<std::string>> unionsByPerson;
  // Child -> family source; the child's last filiation line wins.
  IdMap<std::string> parentUnionOfPerson;
  // Persons placed as a child of their family.
  IdSet childOfUnion;
  // Node -> the node the walk that placed it started from.
  IdMap<std::string> rootOf;
  // The patient's own-family side: partners, descendants, the partners' families.
  IdSet mirrorSet;
  // Union id -> the couple label its lines show (none without a label).
  IdMap<std::string> libellesCouple;
  // The in-law families found by the walk, already regrouped in `order`.
  std::vector<FamilyBranch> branches;

  Json toJson() const;
};

// The earliest year of a union: from its couple lines' dates (or free label
// when no date is set), from their timelines, and from its children's birth
// keys. None when nothing gives a year (it then sorts after every dated union).
std::optional<int> cleChronologiqueUnion(const std::vector<const Edge*>& coupleLines,
                                         const std::vector<int>& childBirthKeys);

// `generations` as computeGenerations gives them; a node without one goes to
// row 0. Every node stands in exactly one row, exactly once. Relations with an
// end that is not a node are ignored.
FamilyOrder ordonnerFamilles(const std::vector<Node>& nodes, const std::vector<Edge>& relations,
                             const IdMap<int>& generations, const std::string& patientId);

// Within each row, the members of different branches are reordered so that
// the branches follow the order of their anchor persons; other nodes keep
// their places. A node that belongs to nested branches moves with the
// outermost one, so that a row stays a permutation of itself.
void regrouperBranches(GenerationOrder& order, const std::vector<FamilyBranch>& branches);

}  // namespace zir
