#pragma once
// Coordinates of every person and union node from the generation rows and
// their left-to-right order: rows 230 apart, the index patient at x = 0,
// siblings centred under their parents' union node, partners around theirs,
// unrelated parts kept apart and slid towards the patient, pinned nodes left
// where the user put them and the others moved out of their way, union nodes
// of one person stacked when their lines would overlap.
//
// The order search places every candidate order, so placement is pure and
// deterministic: the same inputs give the same coordinates on every build.

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "document/document.hpp"
#include "document/id_map.hpp"
#include "layout/family_order.hpp"

namespace zir {

// Node id -> position in `nodes` of the first node with that id.
IdMap<std::size_t> nodesByIdOf(const std::vector<Node>& nodes);

// A new list of the nodes, in input order: pinned nodes unchanged, every other
// node with a new `position`. `order` is the family order's `order` or a
// reordered copy of it; `indexes` the family order the rows came from. Ids in
// `order` that name no node are skipped, as is any later copy of an id. A
// node in no row stands at x 0. A pinned index patient keeps its place and
// the rest is laid out around it as it would be around x 0.
std::vector<Node> placerNoeuds(const std::vector<Node>& nodes, const IdMap<std::size_t>& nodesById,
                               const std::string& patientId, const IdMap<int>& generations,
                               const GenerationOrder& order, const FamilyOrder& indexes);

// The placement of many orders of one genogram, as the order search places
// every candidate: what does not depend on the order (the family indexes as
// dense tables) is read once, and the work lists keep their memory from one
// order to the next. Keeps references to `nodes` and `nodesById`, which must
// outlive it.
class PlacementPrepare {
 public:
  PlacementPrepare(const std::vector<Node>& nodes, const IdMap<std::size_t>& nodesById,
                   const std::string& patientId, const IdMap<int>& generations,
                   const FamilyOrder& indexes);
  ~PlacementPrepare();
  PlacementPrepare(const PlacementPrepare&) = delete;
  PlacementPrepare& operator=(const PlacementPrepare&) = delete;

  // What placerNoeuds gives for `order`.
  std::vector<Node> placer(const GenerationOrder& order);
  // The same, written into `out`, a list of the same nodes (any positions):
  // only the positions of unpinned nodes are set. Nothing is written when
  // `out` does not hold as many nodes.
  void placer(const GenerationOrder& order, std::vector<Node>& out);
  // From now on, ends every placement by refining the x: each row, its order
  // kept and its spacing rules held, moved towards its families (sibships
  // packed under their parents, couples over their children). Off at first:
  // placerNoeuds never refines.
  void affiner(bool on);

  struct Tables;

 private:
  std::unique_ptr<Tables> tables_;
};

}  // namespace zir
