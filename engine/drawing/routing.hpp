#pragma once
// Staggering of lines that would lie on top of one another: the children
// bars of unions whose spans overlap in one generation band run at different
// heights, and overlapping sibling links in one row are raised by steps.

#include <cstddef>
#include <memory>
#include <string_view>
#include <vector>

#include "document/document.hpp"
#include "document/id_map.hpp"
#include "document/queries.hpp"
#include "drawing/svg_writer.hpp"

namespace zir {

// ---- Constants (canvas units) ---------------------------------------------------
inline constexpr double kPasDecalage = 16;         // one notch of stagger
inline constexpr int kCranFiliationMax = 3;        // children bars: 16, 32, 48 at most
inline constexpr double kDecalageFratrieMax = 41;  // sibling links: 16, 32, then 41
inline constexpr double kHauteurBande = 230;       // generation rows are 230 apart

// Both read the nodes and the relations to draw through one index over them.

// Union id -> how much lower than midway its children bar runs; unions
// without a stagger are absent.
IdMap<double> decalagesFiliation(const DocumentIndex& index);

// `germain` relation id -> how much its link is raised; links without a
// stagger are absent.
IdMap<double> decalagesFratrie(const DocumentIndex& index);

// What the staggering reads, for callers that resolve the nodes themselves
// (the drawing diagnostics measure many placements of one genogram).

// A union node with children: its id, its position and, for each of its
// children lines in relation order, the child's position.
struct BarreEnfants {
  std::string_view id;
  Point noeud;
  std::vector<Point> enfants;
};
// The stagger of each bar (0 for none), in the given order; ids are distinct.
std::vector<double> decalagesBarres(const std::vector<BarreEnfants>& barres);

// decalagesBarres for many placements of the same unions, as the order
// search of the layout measures dozens: a band of unions whose bars all slid
// sideways by one amount since an earlier call is given the staggers it had
// then (they cannot differ), not computed again. Not for use from two
// threads at once.
class MemoireDecalages {
 public:
  MemoireDecalages();
  ~MemoireDecalages();
  MemoireDecalages(MemoireDecalages&&) noexcept;
  MemoireDecalages& operator=(MemoireDecalages&&) noexcept;

  // What decalagesBarres(barres) gives.
  std::vector<double> decalages(const std::vector<BarreEnfants>& barres);
  // Bands taken from memory so far.
  std::size_t reprises() const;

 private:
  struct Memoire;
  std::unique_ptr<Memoire> memoire_;
};

// A sibling link drawn between the sides of two persons: its relation id and
// the positions of its source and target.
struct LienFratrie {
  std::string_view id;
  Point a;
  Point b;
};
// As decalagesFratrie, for these links.
IdMap<double> decalagesLiens(const std::vector<LienFratrie>& liens);

}  // namespace zir
