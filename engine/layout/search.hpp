#pragma once
// The automatic layout: the family order of the generation rows, placed, and
// then improved by a small fixed budget of local moves (gathering split
// sibships, swapping partners around a union node, flipping a couple,
// swapping neighbouring sibship blocks, following the current positions),
// each candidate placed and scored on its drawing. Deterministic.

#include <vector>

#include "document/document.hpp"

namespace zir {

// The nodes with new positions (pinned nodes unchanged), in input order; an
// empty node list is returned as is.
std::vector<Node> organiserGenogramme(const std::vector<Node>& nodes,
                                      const std::vector<Edge>& relations);

}  // namespace zir
