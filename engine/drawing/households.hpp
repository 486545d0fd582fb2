#pragma once
// Households: the persons who live under one roof (`metadata.household`) are
// framed together. The frames are display-only nodes, recomputed from the
// persons whenever they are drawn.

#include <string>
#include <vector>

#include "base/ecma_json.hpp"
#include "document/document.hpp"

namespace zir {

// ---- Constants (canvas units) ---------------------------------------------------
inline constexpr double kMargeFoyer = 30;         // the frame around its members' boxes
inline constexpr double kLargeurNonMesuree = 80;  // a person the canvas has not measured
inline constexpr double kHauteurNonMesuree = 95;

struct CadreFoyer {
  std::string nom;
  double x = 0;
  double y = 0;
  double largeur = 0;
  double hauteur = 0;

  // The frame as a canvas node of type `household` (id `foyer:` + name).
  Json toJson() const;
};

// One frame per distinct household name, in order of first appearance.
std::vector<CadreFoyer> cadresFoyers(const std::vector<Node>& nodes);

// The distinct household names in the interface language's order.
std::vector<std::string> nomsFoyers(const std::vector<Node>& nodes);

}  // namespace zir
