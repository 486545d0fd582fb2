#pragma once
// The automatic layout: the family order of the generation rows, placed, and
// then improved by a small fixed budget of local moves (gathering split
// sibships, swapping partners around a union node, flipping a couple,
// swapping neighbouring sibship blocks, following the current positions),
// each candidate placed and scored on its drawing. Deterministic.

#include <cstddef>
#include <functional>
#include <vector>

#include "document/document.hpp"
#include "layout/family_order.hpp"
#include "layout/score.hpp"

namespace zir {

// ---- Budgets (evaluations: one placement and one score each) ----------------
inline constexpr int kPassesAmelioration = 3;        // passes of the improvement step
inline constexpr std::size_t kFratriesParPasse = 4;  // split sibships tried per improvement pass
inline constexpr int kEchangesPartenaires = 12;      // partner swaps evaluated at most
inline constexpr int kRassemblements = 8;            // sibship gatherings evaluated at most...
inline constexpr int kPassesRassemblement = 4;       // ...over at most this many passes
inline constexpr int kEchangesBlocs = 20;            // block swaps evaluated at most...
inline constexpr int kEchangesBlocsGrand = 6;        // ...or this many in a large genogram
inline constexpr std::size_t kPersonnesGrand = 120;  // a genogram with more persons is large
inline constexpr int kPassesBlocs = 6;               // block swap passes at most

// What a search did, for benchmarks and tests.
struct SuiviRecherche {
  int evaluations = 0;  // candidate orders scored
  int reprises = 0;     // of which met before in the same search, taken from memory
  // Called with every order the search adopts (an improvement over the
  // state it started from) and its placed nodes, when set.
  std::function<void(const GenerationOrder& ordre, const std::vector<Node>& places,
                     const ScoreMiseEnPage& score)>
      adoption;
};

// The nodes with new positions (pinned nodes unchanged), in input order; an
// empty node list is returned as is. A pinned node whose position cannot be
// drawn (not a pair of numbers within reach, see positionDessinable) is laid
// out as if it were not pinned (its flag stays), so that every position
// returned is finite.
std::vector<Node> organiserGenogramme(const std::vector<Node>& nodes,
                                      const std::vector<Edge>& relations);
std::vector<Node> organiserGenogramme(const std::vector<Node>& nodes,
                                      const std::vector<Edge>& relations, SuiviRecherche& suivi);

// The positions organiserGenogramme gives, in node order, for a caller that
// keeps its own nodes: the records are not copied.
std::vector<Position> positionsOrganisees(const std::vector<Node>& nodes,
                                          const std::vector<Edge>& relations);

}  // namespace zir
