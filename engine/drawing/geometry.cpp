/*
 * Computes the geometry the drawing uses for relations: the anchor points of handles on persons
 * and unions, the height and elbowed routes of couple lines (doubled for consanguineous couples),
 * where each union's mark sits along its couple lines, how a couple label splits into lines, and
 * the twins' V with its bar. ancrePoignee turns a handle string into a Poignee through poigneeDe,
 * then into a point. routesCouple copies what routesCoupleFixes computes, and routesCoupleFixes
 * repeats trajetCouple and decalerCoude in place. marquesCouple reads a DocumentIndex and tests
 * candidate mark spots against person boxes. Labels go through motsDe, then partiesLibelle, then
 * remplirLignes.
 */
#include "drawing/geometry.hpp"

#include <algorithm>
#include <cmath>

#include "base/js_text.hpp"
#include "document/queries.hpp"
#include "drawing/symbols.hpp"

namespace zir {
namespace {

// ---- Constants (canvas units) ---------------------------------------------------
constexpr double kEcartGenerations = 115;  // a union this far from the standard height
                                           // belongs to another generation
constexpr double kDemiConsanguin = 2.5;    // each line of a consanguineous couple
constexpr double kDegagementMarque = 9.5;  // a couple mark keeps this clear of a symbol
constexpr double kPoidsHauteurMarque = 1.5;
constexpr double kPartieLibreMin = 1;
constexpr double kHauteurJumeaux = 34;  // apex of the twins' V above the higher twin
constexpr double kBarreMono = 0.55;     // identical twins' bar, from the apex

// Returns -1, 0 or 1. Zero stays zero so that callers can fall back to another direction.
double signe(double v) { return v > 0 ? 1 : v < 0 ? -1 : 0; }

// A couple line is any relation ending on a union's left or right handle, whatever its source.
bool estCouple(const Edge& edge) {
  return edge.targetHandle == kHandleUnionLeft || edge.targetHandle == kHandleUnionRight;
}

struct Intervalle {
  double debut;
  double fin;
};

// What remains of [a, b] once the intervals are taken out.
std::vector<Intervalle> partiesLibres(double a, double b, std::vector<Intervalle> pris) {
  // Sorting by start lets one forward sweep merge overlapping blocks, with curseur as the end of
  // the covered prefix. Example: [0,10] minus [2,4], [3,6], [8,12] gives [0,2] and [6,8]. The last
  // block reaches past b, so nothing follows it.
  std::sort(pris.begin(), pris.end(),
            [](const Intervalle& l, const Intervalle& r) { return l.debut < r.debut; });
  std::vector<Intervalle> out;
  double curseur = a;
  for (const Intervalle& bloc : pris) {
    // A block wholly behind the cursor is already covered.
    if (bloc.fin <= curseur) continue;
    // The blocks are sorted, so no later block can start before b either.
    if (bloc.debut >= b) break;
    if (bloc.debut > curseur) out.push_back({curseur, bloc.debut});
    curseur = std::max(curseur, bloc.fin);
  }
  if (curseur < b) out.push_back({curseur, b});
  return out;
}

}  // namespace

// Any other handle string maps to autre, which ancrePoignee treats as the default anchor.
Poignee poigneeDe(std::string_view handle) {
  if (handle == kHandleUnionChildren) return Poignee::unionEnfants;
  if (handle == kHandleUnionLeft) return Poignee::unionGauche;
  if (handle == kHandleUnionRight) return Poignee::unionDroite;
  if (handle == kHandleTop) return Poignee::haut;
  if (handle == kHandleBottom) return Poignee::bas;
  if (handle == kHandleLeft) return Poignee::gauche;
  if (handle == kHandleRight) return Poignee::droite;
  return Poignee::autre;
}

Point ancrePoignee(const Node& node, std::string_view handle) {
  return ancrePoignee(node, node.isUnion(), poigneeDe(handle));
}

// Union anchors sit on the kBoiteUnion square. Children leave from its centre, partners meet the
// middle of its left or right edge, and any other handle meets its top centre.
Point ancrePoignee(const Node& node, bool estUnion, Poignee handle) {
  const double x = node.position.x;
  const double y = node.position.y;
  if (estUnion) {
    switch (handle) {
      case Poignee::unionEnfants: return {x + kBoiteUnion / 2, y + kBoiteUnion / 2};
      case Poignee::unionGauche: return {x, y + kBoiteUnion / 2};
      case Poignee::unionDroite: return {x + kBoiteUnion, y + kBoiteUnion / 2};
      default: return {x + kBoiteUnion / 2, y};
    }
  }
  // For persons, only top, bottom and the two sides have their own anchors; anything else falls
  // back to x + 30 at couple height.
  const Identity& identity = node.data.metadata.identity;
  switch (handle) {
    case Poignee::haut: return ancrageHaut(x, y, identity.lifeSymbol);
    case Poignee::bas: return ancrageBas(x, y, identity.lifeSymbol);
    // A side handle meets the symbol's outline at couple height. pointContour takes that height
    // relative to y + 30.
    case Poignee::gauche:
    case Poignee::droite:
      return {
          pointContour(x, identity.gender, handle == Poignee::gauche ? kHandleLeft : kHandleRight,
                       kHauteurCouple - 30, identity.lifeSymbol),
          y + kHauteurCouple};
    default: return {x + 30, y + kHauteurCouple};
  }
}

// Example with standard = 160: a union centre at 200 gives d = 40 and a line at 120; a centre at
// 280 gives d = 120 ≥ 115, and the line stays at 160. The offset is added after that, and the
// result never rises above personY + kRetraitSymbole.
double hauteurLigneCouple(double personY, double unionCentreY, double offset) {
  const double standard = personY + kHauteurCouple;
  const double d = std::fabs(unionCentreY - standard);
  const double haut = personY + kRetraitSymbole;
  return std::max(haut, (d >= kEcartGenerations ? standard : standard - d) + offset);
}

// Level ends give one straight segment. Otherwise the route runs horizontal, vertical, horizontal,
// with the vertical midway, or elbow short of x2 when the ends are further apart. Example: x1 = 0,
// x2 = 200, elbow 40 gives b = 160.
std::vector<Point> trajetCouple(double x1, double y1, double x2, double y2, double elbow) {
  if (y1 == y2) return {{x1, y1}, {x2, y2}};
  double b = (x1 + x2) / 2;
  if (std::fabs(x2 - x1) > elbow) b = x1 < x2 ? x2 - elbow : x2 + elbow;
  return {{x1, y1}, {b, y1}, {b, y2}, {x2, y2}};
}

namespace {

// decalerCoude on the four points at `p`.
void decalerCoudeDe(Point* p, double shift) {
  // o is the route's horizontal direction (first leg, else last leg, else rightward) and s its
  // vertical one. Moving the vertical by -o·s·shift keeps the two lines of a consanguineous couple
  // apart on their vertical leg as well as their horizontals.
  double o = signe(p[1].x - p[0].x);
  if (o == 0) o = signe(p[3].x - p[2].x);
  if (o == 0) o = 1;
  double s = signe(p[2].y - p[1].y);
  if (s == 0) s = 1;
  p[1].x -= o * s * shift;
  p[2].x -= o * s * shift;
}

}  // namespace

std::vector<Point> decalerCoude(std::vector<Point> route, double shift) {
  // Only a four-point elbowed route has a vertical leg to move; other routes come back unchanged.
  if (route.size() != 4) return route;
  decalerCoudeDe(route.data(), shift);
  return route;
}

RoutesCouple routesCoupleFixes(const Node& partner, std::string_view side, Point centre,
                               bool consanguineous) {
  const Identity& identity = partner.data.metadata.identity;
  const double px = partner.position.x;
  const double py = partner.position.y;
  RoutesCouple out;
  const std::array<double, 2> consanguins{-kDemiConsanguin, kDemiConsanguin};
  const std::array<double, 1> ordinaire{0};
  // Offsets −2.5 and +2.5 give two parallel lines; an ordinary couple gets one line at offset 0.
  const double* const offsets = consanguineous ? consanguins.data() : ordinaire.data();
  out.nombre = consanguineous ? 2 : 1;
  for (std::size_t k = 0; k < out.nombre; ++k) {
    const double e = offsets[k];
    const double h = hauteurLigneCouple(py, centre.y, e);
    // Each line starts where its own height meets the partner's outline, so both lines of a
    // doubled couple touch the symbol.
    const double x = pointContour(px, identity.gender, side, h - (py + 30), identity.lifeSymbol);
    // As trajetCouple, then decalerCoude.
    RoutesCouple::Route& route = out.routes[k];
    const double x2 = centre.x;
    const double y2 = centre.y + e;
    // The comparison is exact. A line at exactly the union's height stays a single straight
    // segment and is not shifted.
    if (h == y2) {
      route.points[0] = {x, h};
      route.points[1] = {x2, y2};
      route.taille = 2;
      continue;
    }
    double b = (x + x2) / 2;
    if (std::fabs(x2 - x) > kCoude) b = x < x2 ? x2 - kCoude : x2 + kCoude;
    Point* p = route.points.data();
    p[0] = {x, h};
    p[1] = {b, h};
    p[2] = {b, y2};
    p[3] = {x2, y2};
    route.taille = 4;
    // With offset 0 the shift moves nothing.
    decalerCoudeDe(p, e);
  }
  return out;
}

// Copies the first taille points of each fixed route into its own vector, one route per line.
std::vector<std::vector<Point>> routesCouple(const Node& partner, std::string_view side,
                                             Point centre, bool consanguineous) {
  const RoutesCouple fixes = routesCoupleFixes(partner, side, centre, consanguineous);
  std::vector<std::vector<Point>> out;
  for (std::size_t k = 0; k < fixes.nombre; ++k) {
    const RoutesCouple::Route& route = fixes.routes[k];
    out.emplace_back(route.points.begin(),
                     route.points.begin() + static_cast<std::ptrdiff_t>(route.taille));
  }
  return out;
}

// The mark goes to the union's centre when the union is off the standard height or there is no
// second partner. Otherwise it goes midway between the right edge of the left symbol and the left
// x of the right one.
double xMarqueDefaut(double x1, std::optional<double> x2, double unionCentreX, bool offStandard) {
  if (offStandard || !x2) return unionCentreX;
  return (std::min(x1, *x2) + kBoiteSymbole + std::max(x1, *x2)) / 2;
}

IdMap<Point> marquesCouple(const DocumentIndex& index) {
  const std::vector<Node>& nodes = index.nodes();
  const std::vector<Edge>& relations = index.edges();
  // Couple lines by union, in the order the unions are first met.
  IdMap<std::vector<const Edge*>> parUnion;
  // Lines whose target is missing or is not a union are left out.
  for (const Edge& edge : relations) {
    if (!estCouple(edge)) continue;
    const Node* target = index.node(edge.target);
    if (target && target->isUnion()) parUnion[edge.target].push_back(&edge);
  }

  std::vector<Intervalle> obstaclesY;
  std::vector<Intervalle> obstaclesX;
  // Each person's box, trimmed by kRetraitSymbole on both sides, is an obstacle. obstaclesX[k] and
  // obstaclesY[k] belong to the same person.
  for (const Node& node : nodes) {
    if (!node.isPerson()) continue;
    obstaclesX.push_back(
        {node.position.x + kRetraitSymbole, node.position.x + kBoiteSymbole - kRetraitSymbole});
    obstaclesY.push_back(
        {node.position.y + kRetraitSymbole, node.position.y + kBoiteSymbole - kRetraitSymbole});
  }

  IdMap<Point> out;
  for (const auto& [unionId, lines] : parUnion) {
    const Node* junction = index.node(unionId);
    const Point c = ancrePoignee(*junction, kHandleUnionChildren);
    // The partner on the right handle is the reference when there is one, else the union's first
    // line.
    const Edge* reference = lines.front();
    for (const Edge* line : lines) {
      if (line->targetHandle == kHandleUnionRight) {
        reference = line;
        break;
      }
    }
    const Node* partner = index.node(reference->source);
    // A union whose reference partner is missing gets no mark at all.
    if (!partner) continue;
    std::optional<double> xo;
    // Only the first other line is looked at. If its source is missing, xo stays empty and the
    // default falls back to the union's centre.
    for (const Edge* line : lines) {
      if (line == reference) continue;
      if (const Node* other = index.node(line->source)) xo = other->position.x;
      break;
    }
    const double defaut =
        xMarqueDefaut(partner->position.x, xo, c.x, c.y != partner->position.y + kHauteurCouple);

    // With no usable free part, the mark stays at the default x at the union's height.
    Point best{defaut, c.y};
    std::optional<double> bestCost;
    for (const Edge* line : lines) {
      const Node* p = index.node(line->source);
      if (!p) continue;
      const std::string_view side = c.x < p->position.x + 30 ? kHandleLeft : kHandleRight;
      // Each partner's single, non-consanguineous route is searched, whatever the couple's
      // consanguinity.
      const std::vector<Point> route = routesCouple(*p, side, c, false).front();
      for (std::size_t i = 0; i + 1 < route.size(); ++i) {
        // Only horizontal segments of nonzero length can carry the mark.
        if (route[i].y != route[i + 1].y || route[i].x == route[i + 1].x) continue;
        const double h = route[i].y;
        std::vector<Intervalle> blocked;
        for (std::size_t k = 0; k < obstaclesX.size(); ++k) {
          // A person blocks the segment only when its height falls strictly inside the trimmed
          // box. The blocked span is widened by kDegagementMarque on each side.
          if (obstaclesY[k].debut < h && h < obstaclesY[k].fin) {
            blocked.push_back(
                {obstaclesX[k].debut - kDegagementMarque, obstaclesX[k].fin + kDegagementMarque});
          }
        }
        const double a = std::min(route[i].x, route[i + 1].x);
        const double b = std::max(route[i].x, route[i + 1].x);
        for (const Intervalle& part : partiesLibres(a, b, blocked)) {
          // Parts shorter than 1 are skipped. Each part offers the default clamped into it, costed
          // as horizontal drift plus 1.5 × the distance from the union's height. Example: default
          // 100, part [130,200], 10 below c.y gives x = 130 and cost 30 + 15 = 45. Strict < keeps
          // the first of equal costs.
          if (part.fin - part.debut < kPartieLibreMin) continue;
          const double x = std::clamp(defaut, part.debut, part.fin);
          const double cost = std::fabs(x - defaut) + kPoidsHauteurMarque * std::fabs(h - c.y);
          if (!bestCost || cost < *bestCost) {
            bestCost = cost;
            best = {x, h};
          }
        }
      }
    }
    out.insert(unionId, best);
  }
  return out;
}

// whiteSpaceAt gives the length of whitespace at i, or 0. Runs of whitespace therefore yield no
// empty words, and an all-blank text yields none.
std::vector<std::string> motsDe(std::string_view text) {
  std::vector<std::string> out;
  std::string current;
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t space = whiteSpaceAt(text, i);
    if (space == 0) {
      current += text[i++];
      continue;
    }
    if (!current.empty()) out.push_back(std::move(current));
    current.clear();
    i += space;
  }
  if (!current.empty()) out.push_back(std::move(current));
  return out;
}

// Greedy fill: a word joins the current line while that line's width at size 11, times facteur,
// stays within largeur. A word alone on a line is kept even when it overflows.
std::vector<std::string> remplirLignes(const std::vector<std::string>& mots, double largeur,
                                       double facteur) {
  std::vector<std::string> out;
  std::string line;
  for (const std::string& mot : mots) {
    std::string candidate = line;
    if (!candidate.empty()) candidate += ' ';
    candidate += mot;
    if (line.empty() || largeurTexte(candidate, 11) * facteur <= largeur) {
      line = candidate;
    } else {
      out.push_back(std::move(line));
      line = mot;
    }
  }
  if (!line.empty()) out.push_back(std::move(line));
  return out;
}

std::vector<std::vector<std::string>> partiesLibelle(const std::string& label) {
  // A separator is a dash standing alone between two words: a dash inside a
  // word ("Rencontre—été") belongs to the word.
  static constexpr std::string_view kTiret = "\xE2\x80\x94";
  const std::vector<std::string> mots = motsDe(label);
  std::vector<std::vector<std::string>> out;
  std::vector<std::string> partie;
  for (std::size_t i = 0; i < mots.size(); ++i) {
    // A dash splits only with words gathered before it and a word after it. A leading or trailing
    // dash, or a second dash in a row, stays as a word.
    if (mots[i] == kTiret && !partie.empty() && i + 1 < mots.size()) {
      out.push_back(std::move(partie));
      partie.clear();
    } else {
      partie.push_back(mots[i]);
    }
  }
  if (!partie.empty()) out.push_back(std::move(partie));
  return out;
}

std::vector<std::string> decoupageLibelle(const std::string& label, std::optional<double> x1,
                                          std::optional<double> x2, bool noWrap) {
  // No split when wrapping is off or an end is unknown. The room is the gap between the ends less
  // one symbol box.
  if (noWrap || !x1 || !x2) return {label};
  const double available = std::fabs(*x2 - *x1) - kBoiteSymbole;
  if (largeurTexte(label, 11) <= available) return {label};

  // The parts between " — " separators each start a line.
  std::vector<std::string> out;
  for (const std::vector<std::string>& partie : partiesLibelle(label)) {
    for (std::string& line : remplirLignes(partie, available)) out.push_back(std::move(line));
  }
  // A label with no words still yields one line.
  if (out.empty()) out.push_back(label);
  return out;
}

// Width of the widest line the label takes when wrapped to plafond, or 0 for a label without
// words.
double largeurLibelleCouple(const std::string& label, double plafond) {
  double out = 0;
  for (const std::vector<std::string>& partie : partiesLibelle(label)) {
    for (const std::string& line : remplirLignes(partie, plafond)) {
      out = std::max(out, largeurTexte(line, 11));
    }
  }
  return out;
}

Json RouteJumeaux::toJson() const {
  Json list = Json::array();
  for (const Point& p : points) list.push_back(p.toJson());
  return Json{{"path", path},
              {"apexX", apexX},
              {"apexY", apexY},
              {"points", std::move(list)},
              {"barre", barre.toJson()}};
}

RouteJumeaux routeJumeaux(double x1, double y1, double x2, double y2) {
  RouteJumeaux out = pointsJumeaux(x1, y1, x2, y2);
  // Adds the path text built from the V's three points.
  out.path = cheminPolyligne(out.points);
  return out;
}

// The apex sits midway in x, kHauteurJumeaux above the higher twin. The identical-twins bar joins
// the points 55% of the way from the apex down each arm. Example: twins at (0,100) and (100,120)
// give apex (50,66) and a bar from (22.5,84.7) to (77.5,95.7).
RouteJumeaux pointsJumeaux(double x1, double y1, double x2, double y2) {
  RouteJumeaux out;
  out.apexX = (x1 + x2) / 2;
  out.apexY = std::min(y1, y2) - kHauteurJumeaux;
  const Point apex{out.apexX, out.apexY};
  out.points = {{x1, y1}, apex, {x2, y2}};
  out.barre = {{apex.x + kBarreMono * (x1 - apex.x), apex.y + kBarreMono * (y1 - apex.y)},
               {apex.x + kBarreMono * (x2 - apex.x), apex.y + kBarreMono * (y2 - apex.y)}};
  return out;
}

}  // namespace zir
