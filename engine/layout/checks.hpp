#pragma once
// Invariants that hold between the stages of the automatic layout, for tests
// and debug builds: after the family order, after placement and after every
// move the order search keeps. Each check returns the faults it found, one
// sentence each naming the nodes; an empty list means the invariant holds.
//
// The geometry is restated here rather than shared with the placement, so that
// a wrong constant there shows up as a fault here.

#include <string>
#include <vector>

#include "document/document.hpp"
#include "document/id_map.hpp"
#include "layout/family_order.hpp"

namespace zir {

// Every node stands in exactly one row, exactly once, the row of its
// generation (0 for a node without one); every id names a node; no
// generation has two rows.
std::vector<std::string> checkRows(const std::vector<Node>& nodes, const IdMap<int>& generations,
                                   const GenerationOrder& order);

// `placed` is `nodes` with only positions changed, every position finite, and
// every unpinned node stands on its generation's row g: a person at y = 230 g,
// a union node at y = 230 g + 34 - 16 k for a stacking level k = 0, 1, ...
std::vector<std::string> checkGenerationsUnchanged(const std::vector<Node>& nodes,
                                                   const std::vector<Node>& placed,
                                                   const IdMap<int>& generations);

// No unpinned person's box overlaps the box of another person, pinned or not.
std::vector<std::string> checkSpacing(const std::vector<Node>& placed);

// Pinned nodes come out exactly as they went in, and no unpinned node of a
// row stands within 20 of a pinned node counted in that row (one whose own y
// is within 60 of the row's y): its x is not strictly inside
// [pinned x - its own width - 20, pinned x + pinned width + 20].
std::vector<std::string> checkPinned(const std::vector<Node>& nodes,
                                     const std::vector<Node>& placed,
                                     const IdMap<int>& generations);

}  // namespace zir
