/*
 * Works out household frames and household names from person nodes. `foyerDe` reads a person's
 * trimmed household name. `cadresFoyers` merges the boxes of the members who share a name into one
 * box and pads it by the frame margin. `nomsFoyers` collects the distinct names and orders them
 * with the interface language's collation.
 */
#include "drawing/households.hpp"

#include <algorithm>

#include "base/js_text.hpp"
#include "document/id_map.hpp"
#include "i18n/collation.hpp"

namespace zir {
namespace {

// Non-person nodes give an empty name, so callers skip them just as they skip persons without a
// household. Trimming makes " A " and "A" one household.
std::string foyerDe(const Node& node) {
  return node.isPerson() ? std::string(trimJs(node.data.metadata.household)) : std::string();
}

}  // namespace

Json CadreFoyer::toJson() const {
  return Json{{"id", "foyer:" + nom},
              {"type", "household"},
              {"position", {{"x", x}, {"y", y}}},
              {"data", {{"label", nom}, {"width", largeur}, {"height", hauteur}}},
              {"width", largeur},
              {"height", hauteur},
              {"draggable", false},
              {"selectable", false},
              {"connectable", false},
              {"focusable", false},
              {"deletable", false},
              {"zIndex", 0}};
}

std::vector<CadreFoyer> cadresFoyers(const std::vector<Node>& nodes) {
  struct Boite {
    double gauche, haut, droite, bas;
  };
  IdMap<Boite> boites;
  for (const Node& node : nodes) {
    const std::string nom = foyerDe(node);
    if (nom.empty()) continue;
    const double x = node.position.x;
    const double y = node.position.y;
    // A person the canvas has not measured counts as an 80 × 95 box from its position.
    const Boite membre{x, y, x + measuredWidth(node).value_or(kLargeurNonMesuree),
                       y + measuredHeight(node).value_or(kHauteurNonMesuree)};
    // When insert succeeds, the member's box starts the household. Otherwise the stored box grows
    // to cover both.
    if (boites.insert(nom, membre)) continue;
    Boite& boite = *boites.find(nom);
    boite = {std::min(boite.gauche, membre.gauche), std::min(boite.haut, membre.haut),
             std::max(boite.droite, membre.droite), std::max(boite.bas, membre.bas)};
  }
  std::vector<CadreFoyer> out;
  for (const auto& [nom, boite] : boites) {
    // Example: members spanning x 100..260 give a frame at x 70 that is 220 wide.
    out.push_back({nom, boite.gauche - kMargeFoyer, boite.haut - kMargeFoyer,
                   boite.droite - boite.gauche + 2 * kMargeFoyer,
                   boite.bas - boite.haut + 2 * kMargeFoyer});
  }
  return out;
}

std::vector<std::string> nomsFoyers(const std::vector<Node>& nodes) {
  IdSet noms;
  for (const Node& node : nodes) {
    const std::string nom = foyerDe(node);
    if (!nom.empty()) noms.insert(nom);
  }
  std::vector<std::string> out = noms.ids();
  // The stable sort keeps the set's order for names the collation compares as equal.
  std::stable_sort(out.begin(), out.end(), [](const std::string& a, const std::string& b) {
    return compareText(Json(a), Json(b)) < 0;
  });
  return out;
}

}  // namespace zir
