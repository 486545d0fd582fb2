#pragma once
// A layer-by-layer crossing reduction over the sibship blocks of the
// generation rows: each row's blocks ordered by the mean place of their links
// to the row above (parents) or below (children), sweeping down and up a few
// times, the order with the fewest crossed child lines kept. A block moves as
// a whole (its siblings, their partners and union nodes keep their order), and
// only among the blocks the order search could put in order of position
// anyway: blocks all free or all on the patient's side, none pinned.

#include <optional>
#include <vector>

#include "layout/family_order.hpp"
#include "layout/moves.hpp"

namespace zir {

// `x` holds the x (left edge) of every node of the index's node list, as a
// placement gave them. The order whose rows follow the best sweep, or nothing
// when no sweep crosses fewer child lines than the placement given.
std::optional<GenerationOrder> balayerRangees(const GenerationOrder& order,
                                              const std::vector<double>& x,
                                              const IndexOrdre& index);

// Child lines that cross in a placement, counted as straight lines from each
// family source to each of its children, row by row: the measure the sweep
// keeps its best order by.
long long croisementsFiliation(const GenerationOrder& order, const std::vector<double>& x,
                               const IndexOrdre& index);

}  // namespace zir
