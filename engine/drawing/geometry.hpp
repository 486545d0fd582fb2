#pragma once
// Where the lines of a genogram run: the points where a relation meets a
// person or a union node, the route of a couple line from a partner's symbol
// to its union node (doubled for a consanguineous couple), the mark on a
// couple line that carries its label and slashes, label wrapping, and the
// inverted V of twins. Canvas units, y growing downwards; a person is a
// 60 × 60 box at its position, a union node a 24 × 24 box whose centre is
// the couple's junction.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "document/document.hpp"
#include "document/id_map.hpp"
#include "document/queries.hpp"
#include "drawing/line_styles.hpp"
#include "drawing/svg_writer.hpp"

namespace zir {

// ---- Constants (canvas units) ---------------------------------------------------
inline constexpr double kBoiteUnion = 24;
inline constexpr double kHauteurCouple = 46;  // a couple line leaves 46 below the box top
inline constexpr double kCoude = 12;          // the bend of a couple route before its union

// The point of a handle: `union-children`, `union-left`, `union-right` on a
// union node; `top`, `bottom`, `left`, `right` on a person.
Point ancrePoignee(const Node& node, std::string_view handle);

// The handles by kind, for callers that anchor the same relations at many
// placements and read each handle's text once; `autre` is any other text.
enum class Poignee : std::uint8_t {
  unionEnfants,
  unionGauche,
  unionDroite,
  haut,
  bas,
  gauche,
  droite,
  autre,
};
Poignee poigneeDe(std::string_view handle);
// As ancrePoignee with the handle's text; `estUnion` tells whether the node is a union node.
Point ancrePoignee(const Node& node, bool estUnion, Poignee handle);

// The height at which a partner's couple line leaves the symbol.
double hauteurLigneCouple(double personY, double unionCentreY, double offset = 0);

// From the leaving point to the union centre: straight when level, else
// horizontal, vertical `elbow` before the union, horizontal into it.
std::vector<Point> trajetCouple(double x1, double y1, double x2, double y2, double elbow = kCoude);

// Moves the vertical leg of a 4-point route so that a route offset by `shift`
// stays parallel to the ordinary one; other routes are unchanged.
std::vector<Point> decalerCoude(std::vector<Point> route, double shift);

// The ordinary route(s) of a couple line from its partner's symbol to `centre`:
// one, or for a consanguineous couple the two routes 2.5 on each side.
// `side` is the side of the symbol the line leaves from.
std::vector<std::vector<Point>> routesCouple(const Node& partner, std::string_view side,
                                             Point centre, bool consanguineous);

// The same routes without allocating, for the measures that redraw every
// couple line of every candidate placement: each route is its first `taille`
// points, and `nombre` routes are set.
struct RoutesCouple {
  struct Route {
    std::array<Point, 4> points{};
    std::size_t taille = 0;
  };
  std::array<Route, 2> routes{};
  std::size_t nombre = 0;
};
RoutesCouple routesCoupleFixes(const Node& partner, std::string_view side, Point centre,
                               bool consanguineous);

// Abscissa of a couple's mark when nothing is in the way.
double xMarqueDefaut(double x1, std::optional<double> x2, double unionCentreX, bool offStandard);

// Union id -> the point of its couple mark, for every union whose reference
// partner exists; `index` is over the nodes and the relations to draw.
IdMap<Point> marquesCouple(const DocumentIndex& index);

// Words split at white space (JavaScript's \s), none empty.
std::vector<std::string> motsDe(std::string_view text);
// Words filled greedily into lines whose estimated width (`largeurTexte`,
// 11, times `facteur`) stays within `largeur`; a word too wide stays alone.
std::vector<std::string> remplirLignes(const std::vector<std::string>& mots, double largeur,
                                       double facteur = 1);

// The lines of a couple label between the symbols of partners at x1 and x2.
std::vector<std::string> decoupageLibelle(const std::string& label, std::optional<double> x1,
                                          std::optional<double> x2, bool noWrap);
// The words of a couple label, in its parts between " — " separators.
std::vector<std::vector<std::string>> partiesLibelle(const std::string& label);
// The room a couple label needs between the two symbols to stand with each
// part on a line of its own: the estimated width of its widest line. A part
// wider than `plafond` is counted as filled into lines within it.
double largeurLibelleCouple(const std::string& label, double plafond);

struct RouteJumeaux {
  std::string path;
  double apexX = 0;
  double apexY = 0;
  std::vector<Point> points;  // first twin, apex, second twin
  Segment barre;              // drawn for identical twins only

  Json toJson() const;  // {"path", "apexX", "apexY", "points", "barre"}
};
RouteJumeaux routeJumeaux(double x1, double y1, double x2, double y2);
// The same without its `path` text, for measures that read only the points.
RouteJumeaux pointsJumeaux(double x1, double y1, double x2, double y2);

}  // namespace zir
