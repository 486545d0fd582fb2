#pragma once
// The score of a layout: the drawing diagnostics of the placed genogram
// (diagnosticDessin) and the persons whose left-to-right order the layout
// turned round, weighed into one number. Lower is better.

#include <cstddef>
#include <vector>

#include "base/ecma_json.hpp"
#include "document/document.hpp"
#include "drawing/diagnostics.hpp"

namespace zir {

struct ScoreMiseEnPage {
  DiagnosticDessin dessin;
  int inv = 0;  // pairs of persons whose order in their row was turned round

  // {"fil", "conj", "enj", "fra", "etr", "larg", "inv"}
  Json toJson() const;
  // A term that is missing, or not a finite number, counts 0.
  static ScoreMiseEnPage fromJson(const Json& record);
};

// 3 (fil + conj) + enj + 2 fra + etr + 2 larg + 3 inv.
double noteMiseEnPage(const ScoreMiseEnPage& score);

// The positions persons had before a layout, and how many pairs of them the
// layout turned round: two persons count when both had a position (a finite
// x, and not exactly (0, 0), which is where a new person starts), had the
// same y, stand at the same y after the layout, and their x order (strict
// both times) is reversed.
class Inversions {
 public:
  // `before` holds the nodes as they were; persons are told by their place in it.
  explicit Inversions(const std::vector<Node>& before);

  // `placed` holds the same nodes, in the same order, laid out.
  int compter(const std::vector<Node>& placed);

 private:
  struct Personne {
    std::size_t noeud;
    double x;
    double y;
  };
  std::vector<Personne> personnes_;  // by remembered y, then x
  std::size_t count_ = 0;
  // The persons grouped by (y after the layout, y before), each group by x
  // before; kept while the rows after the layout stay the same.
  std::vector<double> rangees_;  // y after the layout, by person of `personnes_`
  std::vector<std::size_t> groupes_;
  std::vector<std::size_t> bornes_;
  // Work space of one count.
  std::vector<double> rangs_;
  std::vector<int> arbre_;

  void regrouper(const std::vector<Node>& placed);
};

// The score of `placed` (the nodes of `before`, in the same order, laid
// out): its drawing diagnostics and the pairs of persons turned round.
ScoreMiseEnPage scoreMiseEnPage(const std::vector<Node>& before, const std::vector<Node>& placed,
                                const std::vector<Edge>& relations);

}  // namespace zir
