/*
 * Computes where each relation is drawn for one rendering: endpoints, routes, mark point, slashes,
 * label and incest point, with style and arrows attached. geometrieRelations builds one Routeur
 * per document. The Routeur indexes persons and unions and precomputes couple marks, filiation
 * offsets and sibling raises. geometrie then sends each edge to one of four layouts by target
 * handle and kind. An edge whose endpoint is not a known person or union produces nothing.
 */
#include "drawing/relation_geometry.hpp"

#include "document/id_map.hpp"
#include "document/queries.hpp"
#include "drawing/geometry.hpp"
#include "drawing/routing.hpp"
#include "drawing/symbols.hpp"

namespace zir {
namespace {

// ---- Constants (canvas units) ---------------------------------------------------
constexpr double kLibelleAuDessus = 8;         // labels of lines other than couples
constexpr double kLibelleCoupleAuDessus = 10;  // a couple's label above its mark

// True only for a JSON boolean true; a string, a number, a missing key or non-object data all give
// false.
bool drapeau(const RelationData& data, const char* key) {
  if (!data.raw.is_object()) return false;
  const auto found = data.raw.find(key);
  return found != data.raw.end() && found->is_boolean() && found->get<bool>();
}

Point milieu(Point a, Point b) { return {(a.x + b.x) / 2, (a.y + b.y) / 2}; }

Json points(const std::vector<Point>& route) {
  Json out = Json::array();
  for (const Point& p : route) out.push_back(p.toJson());
  return out;
}

class Routeur {
 public:
  // Members initialize in declaration order, so index_ must stay declared before the three maps
  // computed from it. The routeur keeps a reference to relations and pointers into nodes, and both
  // must outlive it.
  Routeur(const std::vector<Node>& nodes, const std::vector<Edge>& relations, Rendu rendu)
      : relations_(relations),
        index_(nodes, relations),
        rendu_(rendu),
        marques_(marquesCouple(index_)),
        filiation_(decalagesFiliation(index_)),
        fratrie_(decalagesFratrie(index_)) {
    for (const Node& node : nodes) {
      if (node.isPerson() || node.isUnion()) noeuds_.insert(node.id, &node);
    }
  }

  std::optional<GeometrieRelation> geometrie(const Edge& edge) const {
    const Node* source = noeud(edge.source);
    const Node* target = noeud(edge.target);
    if (!source || !target) return std::nullopt;

    GeometrieRelation g;
    g.id = edge.id;
    g.kind = std::string(typeStructurel(edge.data));
    g.style = styleLien(edge.data);
    // The picture shares one marker id for all relations; the canvas gives each edge its own, so
    // each marker can take that relation's colour.
    g.fleches =
        flechesLien(edge.data, rendu_ == Rendu::image ? "abuse-arrow" : "abuse-arrow-" + edge.id);
    g.consanguine = drapeau(edge.data, "consanguineous");

    // A target handle on a union's left or right side makes a couple line whatever the kind, so
    // this test must come before the kind checks.
    const bool couple =
        edge.targetHandle == kHandleUnionLeft || edge.targetHandle == kHandleUnionRight;
    if (couple) {
      couplage(edge, *source, *target, g);
    } else if (g.kind == "filiation" ||
               (lienStructurel(g.kind) && g.kind != "jumeaux" && g.kind != "jumeaux-mono")) {
      etages(edge, *source, *target, g);
    } else if (g.kind == "jumeaux" || g.kind == "jumeaux-mono") {
      jumeaux(edge, *source, *target, g);
    } else {
      droit(edge, *source, *target, g);
    }

    const bool inceste = drapeau(edge.data, "incest");
    // On the canvas every flagged relation gets the mark; in the picture only `lien` lines do.
    if (inceste && (rendu_ == Rendu::canevas || g.famille == "lien")) {
      g.inceste = milieu(g.source, g.cible);
    }
    return g;
  }

 private:
  const Node* noeud(const std::string& id) const {
    const Node* const* found = noeuds_.find(id);
    return found ? *found : nullptr;
  }

  // The label of a relation other than a couple, on one line.
  void libelleSimple(const Edge& edge, Point ancre, GeometrieRelation& g) const {
    if (auto texte = libelleAffiche(libelleUnion(edge.data), edge.targetHandle)) {
      g.libelle = LibelleRelation{*texte, {*texte}, ancre};
    }
  }

  void couplage(const Edge& edge, const Node& partner, const Node& target,
                GeometrieRelation& g) const {
    g.famille = "couple";
    const bool junction = target.isUnion();
    // A union node's lines meet at its children handle; any other target uses the named handle.
    const Point c = junction ? ancrePoignee(target, kHandleUnionChildren)
                             : ancrePoignee(target, edge.targetHandle);
    const double px = partner.position.x;
    const double py = partner.position.y;

    // The partner's left side is used when the meeting point is left of px + 30, e.g. px 100 with
    // c.x 120 gives left and c.x 140 gives right. An explicit side handle overrides this, except
    // toward a union node.
    std::string_view side = c.x < px + 30 ? kHandleLeft : kHandleRight;
    if (!junction && (edge.sourceHandle == kHandleLeft || edge.sourceHandle == kHandleRight)) {
      side = edge.sourceHandle;
    }
    if (partner.isPerson()) {
      g.traces = routesCouple(partner, side, c, g.consanguine);
      // The source comes from the non-consanguine route, so it is the same point whether or not
      // the line is drawn consanguine.
      g.source = routesCouple(partner, side, c, false).front().front();
    } else {
      g.source = ancrePoignee(partner, edge.sourceHandle);
      g.traces = {trajetCouple(g.source.x, g.source.y, c.x, c.y)};
    }
    g.cible = c;

    // The other partner: the source of the union's other couple line.
    std::optional<double> xo;
    // The first other couple line into the same target gives the other partner's x. The loop stops
    // there even when that source is unknown, which leaves xo empty.
    for (std::size_t i : index_.edgesTo(edge.target)) {
      const Edge& other = relations_[i];
      if (&other == &edge) continue;
      if (other.targetHandle != kHandleUnionLeft && other.targetHandle != kHandleUnionRight)
        continue;
      if (const Node* p = noeud(other.source)) xo = p->position.x;
      break;
    }
    // Off standard means the junction is not at the usual couple height below this partner; this
    // changes the default mark and, on the canvas, stops label wrapping.
    const bool offStandard = c.y != py + kHauteurCouple;
    const Point* stored = junction ? marques_.find(target.id) : nullptr;
    g.marque = stored ? *stored : Point{xMarqueDefaut(px, xo, c.x, offStandard), c.y};

    // Only the right half of a couple draws the slashes, so a union's two lines produce them once.
    if (edge.targetHandle == kHandleUnionRight)
      g.barres = marquesSeparation(g.kind, g.marque.x, g.marque.y);

    if (auto texte = libelleAffiche(libelleUnion(edge.data), edge.targetHandle)) {
      // The picture keeps the label unwrapped when the couple line is not horizontal; the canvas
      // does so when the junction is off standard.
      const bool noWrap = rendu_ == Rendu::image ? g.source.y != c.y : offStandard;
      g.libelle = LibelleRelation{*texte,
                                  decoupageLibelle(*texte, px, xo, noWrap),
                                  {g.marque.x, g.marque.y - kLibelleCoupleAuDessus}};
    }
  }

  // Children lines, and union kinds drawn between two persons: down, across
  // at the bar height, down.
  void etages(const Edge& edge, const Node& source, const Node& target,
              GeometrieRelation& g) const {
    g.famille = g.kind == "filiation" ? "filiation" : "etages";
    const Point s = ancrePoignee(source, edge.sourceHandle);
    const Point t = ancrePoignee(target, edge.targetHandle);
    if (source.isUnion()) {
      // Only lines leaving a union take a filiation offset; other lines keep the default decalage.
      if (const double* shift = filiation_.find(source.id)) g.decalage = *shift;
    }
    // The bar sits midway plus the offset, e.g. s.y 100, t.y 200 and offset 6 give h 156.
    const double h = (s.y + t.y) / 2 + g.decalage;
    g.source = s;
    g.cible = t;
    g.traces = {{s, {s.x, h}, {t.x, h}, t}};
    g.marque = milieu(s, t);
    // These lines get slashes only on the canvas; the picture draws slashes for couples alone.
    if (rendu_ == Rendu::canevas) g.barres = marquesSeparation(g.kind, g.marque.x, g.marque.y);
    // The picture anchors the label at the bar, the canvas at the midpoint without offset, both 8
    // above.
    const double ancreY = rendu_ == Rendu::image ? h : (s.y + t.y) / 2;
    libelleSimple(edge, {(s.x + t.x) / 2, ancreY - kLibelleAuDessus}, g);
  }

  // The inverted V always joins the twins' tops, whatever handles the line
  // kept from an earlier kind (a sibling link retyped to twins keeps its
  // side handles).
  void jumeaux(const Edge& edge, const Node& source, const Node& target,
               GeometrieRelation& g) const {
    g.famille = "jumeaux";
    g.source = ancrePoignee(source, kHandleTop);
    g.cible = ancrePoignee(target, kHandleTop);
    const RouteJumeaux route = routeJumeaux(g.source.x, g.source.y, g.cible.x, g.cible.y);
    g.traces = {route.points};
    g.apex = Point{route.apexX, route.apexY};
    // Only identical twins get the bar across the inverted V.
    if (g.kind == "jumeaux-mono") g.barreJumeaux = route.barre;
    g.marque = milieu(g.source, g.cible);
    libelleSimple(edge, {route.apexX, (g.source.y + g.cible.y) / 2 - kLibelleAuDessus}, g);
  }

  // Sibling links and emotional bonds: one straight segment. A staggered
  // sibling link between the sides of two symbols is raised.
  void droit(const Edge& edge, const Node& source, const Node& target, GeometrieRelation& g) const {
    g.famille = g.kind == "germain" ? "germain" : "lien";
    if (g.kind == "germain") {
      // Only sibling links found in the precomputed map get a raise; all others keep the default
      // decalage.
      if (const double* raise = fratrie_.find(edge.id)) g.decalage = *raise;
    }
    const auto bout = [&](const Node& node, std::string_view handle) {
      // For a side handle on a person, x comes from pointContour at height kHauteurCouple - 30 -
      // decalage, and y is kHauteurCouple - decalage below the position, so a raise lifts the
      // point. Other handles use their plain anchor.
      if (node.isPerson() && (handle == kHandleLeft || handle == kHandleRight)) {
        const Identity& identity = node.data.metadata.identity;
        return Point{pointContour(node.position.x, identity.gender, handle,
                                  kHauteurCouple - 30 - g.decalage, identity.lifeSymbol),
                     node.position.y + kHauteurCouple - g.decalage};
      }
      return ancrePoignee(node, handle);
    };
    g.source = bout(source, edge.sourceHandle);
    g.cible = bout(target, edge.targetHandle);
    g.traces = {{g.source, g.cible}};
    g.marque = milieu(g.source, g.cible);
    const Point m = g.marque;
    libelleSimple(edge, {m.x, m.y - kLibelleAuDessus}, g);
  }

  const std::vector<Edge>& relations_;
  DocumentIndex index_;
  Rendu rendu_;
  IdMap<const Node*> noeuds_;
  IdMap<Point> marques_;
  IdMap<double> filiation_;
  IdMap<double> fratrie_;
};

}  // namespace

Json LibelleRelation::toJson() const {
  return Json{{"texte", texte}, {"lignes", lignes}, {"ancre", ancre.toJson()}};
}

// Absent optional parts become JSON null.
Json GeometrieRelation::toJson() const {
  Json routes = Json::array();
  for (const auto& route : traces) routes.push_back(points(route));
  Json slashes = Json::array();
  for (const Segment& slash : barres) slashes.push_back(slash.toJson());
  return Json{
      {"id", id},
      {"famille", famille},
      {"kind", kind},
      {"style", style.toJson()},
      {"fleches", {{"debut", fleches.debut}, {"fin", fleches.fin}, {"marqueur", fleches.marqueur}}},
      {"source", source.toJson()},
      {"cible", cible.toJson()},
      {"traces", std::move(routes)},
      {"marque", marque.toJson()},
      {"barres", std::move(slashes)},
      {"libelle", libelle ? libelle->toJson() : Json()},
      {"inceste", inceste ? inceste->toJson() : Json()},
      {"apex", apex ? apex->toJson() : Json()},
      {"barreJumeaux", barreJumeaux ? barreJumeaux->toJson() : Json()},
      {"decalage", decalage},
      {"consanguine", consanguine}};
}

std::vector<GeometrieRelation> geometrieRelations(const std::vector<Node>& nodes,
                                                  const std::vector<Edge>& relations, Rendu rendu) {
  const Routeur routeur(nodes, relations, rendu);
  std::vector<GeometrieRelation> out;
  for (const Edge& edge : relations) {
    // The output keeps input order but skips edges without geometry, so indices need not match the
    // input's.
    if (auto g = routeur.geometrie(edge)) out.push_back(std::move(*g));
  }
  return out;
}

}  // namespace zir
