/*
 * Builds the canvas drawing of one relation. dessinRelationCanevas first resolves the two end
 * points through bout, then chooses a route: couple lines go through couple, twins through
 * routeJumeaux, structural kinds get a three-leg orthogonal route, and every other kind gets a
 * straight segment. Each route fills one GeometrieRelation. Small readers (champ, drapeau, nombre,
 * point) take optional annotations from the relation's raw JSON and yield null, false, 0 or none
 * when a key is absent or has the wrong type. A label, if any, is then placed for the canvas's
 * HTML overlay, and dessinRelation composes the drawing from the geometry.
 */
#include "drawing/canvas_view.hpp"

#include <utility>

#include "drawing/geometry.hpp"
#include "drawing/line_styles.hpp"
#include "drawing/symbols.hpp"

namespace zir {
namespace {

// ---- Constants (canvas units) ---------------------------------------------------
constexpr double kDemiConsanguin = 2.5;        // each line of a consanguineous couple
constexpr double kLibelleAuDessus = 8;         // labels of lines other than couples
constexpr double kLibelleCoupleAuDessus = 10;  // a couple's label above its mark
constexpr double kLibelleUneLigne = 2;         // one line is centred this far above its anchor
constexpr double kLibelleBlocSous = 4;         // a block of lines ends this far below it

// Returns null when the data is not a JSON object or lacks the key, so callers never look inside a
// non-object.
const Json* champ(const RelationData& data, const char* key) {
  if (!data.raw.is_object()) return nullptr;
  const auto found = data.raw.find(key);
  return found == data.raw.end() ? nullptr : &*found;
}

bool drapeau(const RelationData& data, const char* key) {
  const Json* value = champ(data, key);
  // True only for a JSON boolean true; a string "true" or the number 1 reads as false.
  return value && value->is_boolean() && value->get<bool>();
}

double nombre(const RelationData& data, const char* key) {
  const Json* value = champ(data, key);
  // A missing or non-numeric value reads as 0, which for the stagger keys means no shift.
  return value && value->is_number() ? value->get<double>() : 0;
}

std::optional<Point> point(const RelationData& data, const char* key) {
  const Json* value = champ(data, key);
  if (!value || !value->is_object()) return std::nullopt;
  const auto x = value->find("x");
  const auto y = value->find("y");
  // Both coordinates must be present and numeric; a point missing either one counts as absent, so
  // the computed default is used instead.
  if (x == value->end() || y == value->end() || !x->is_number() || !y->is_number())
    return std::nullopt;
  return Point{x->get<double>(), y->get<double>()};
}

Point milieu(Point a, Point b) { return {(a.x + b.x) / 2, (a.y + b.y) / 2}; }

bool estCouple(const Edge& edge) {
  // A line counts as a couple line whenever it ends on either side handle of a union, whatever its
  // kind.
  return edge.targetHandle == kHandleUnionLeft || edge.targetHandle == kHandleUnionRight;
}

// S or T: the person's anchors; for a line between the sides of two symbols
// (not a couple) the outline at the standard height raised by the sibling
// stagger; the union centre's height under a children point; otherwise where
// the canvas put the connection point.
Point bout(const std::optional<Node>& node, const std::string& handle, Point canevas, bool couple,
           double stagger, bool source) {
  if (!node) return canevas;
  const double x = node->position.x;
  const double y = node->position.y;
  if (node->isPerson()) {
    const Identity& identity = node->data.metadata.identity;
    if (handle == kHandleTop) return ancrageHaut(x, y, identity.lifeSymbol);
    if (handle == kHandleBottom) return ancrageBas(x, y, identity.lifeSymbol);
    // On a person's side handle of a non-couple line, x comes from the symbol outline at
    // kHauteurCouple - 30 - stagger and y is kHauteurCouple - stagger below the position, so a
    // stagger of 6 raises the end by 6.
    if (!couple && (handle == kHandleLeft || handle == kHandleRight)) {
      return {pointContour(x, identity.gender, handle, kHauteurCouple - 30 - stagger,
                           identity.lifeSymbol),
              y + kHauteurCouple - stagger};
    }
  } else if (source && node->isUnion() && handle == kHandleUnionChildren) {
    // A children line leaves from the union box's vertical centre and keeps the canvas's x.
    return {canevas.x, y + kBoiteUnion / 2};
  }
  return canevas;
}

void couple(const VueRelationCanevas& vue, GeometrieRelation& g,
            std::optional<LibelleRelation>& libelle) {
  const Edge& edge = vue.relation;
  g.famille = "couple";
  // When the line ends at a union node, its end c is that union's children anchor instead of the
  // canvas point.
  const bool junction = vue.cible && vue.cible->isUnion();
  const Point c = junction ? ancrePoignee(*vue.cible, kHandleUnionChildren) : vue.pointCible;
  const bool partnerKnown = vue.source && vue.source->isPerson();

  if (partnerKnown) {
    const double px = vue.source->position.x;
    // The side follows c against px + 30: with px 100, a c.x of 120 gives left and 140 gives
    // right.
    std::string_view side = c.x < px + 30 ? kHandleLeft : kHandleRight;
    // A stored left or right source handle overrides the computed side, but only when the target
    // is not a union node.
    if (!junction && (edge.sourceHandle == kHandleLeft || edge.sourceHandle == kHandleRight)) {
      side = edge.sourceHandle;
    }
    g.traces = routesCouple(*vue.source, side, c, g.consanguine);
  } else if (g.consanguine) {
    g.traces = {{{vue.pointSource.x, c.y - kDemiConsanguin}, {c.x, c.y - kDemiConsanguin}},
                {{vue.pointSource.x, c.y + kDemiConsanguin}, {c.x, c.y + kDemiConsanguin}}};
  } else {
    g.traces = {{{vue.pointSource.x, c.y}, c}};
  }

  std::optional<double> xo;
  if (vue.autrePartenaire) xo = vue.autrePartenaire->position.x;
  // The mark is off standard when the partner is unknown or when c is not exactly kHauteurCouple
  // below the partner.
  const bool offStandard = !partnerKnown || c.y != vue.source->position.y + kHauteurCouple;
  const std::optional<double> px =
      partnerKnown ? std::optional<double>(vue.source->position.x) : std::nullopt;
  // A mark stored under marqueCouple takes precedence over the computed default.
  if (const auto stored = point(edge.data, "marqueCouple")) {
    g.marque = *stored;
  } else {
    g.marque = {xMarqueDefaut(px.value_or(c.x), xo, c.x, offStandard), c.y};
  }

  // Separation bars are added only for a line ending at the union's right handle.
  if (edge.targetHandle == kHandleUnionRight)
    g.barres = marquesSeparation(g.kind, g.marque.x, g.marque.y);
  if (auto texte = libelleAffiche(libelleUnion(edge.data), edge.targetHandle)) {
    // The couple label is split into lines from the partner and other-partner positions, and
    // anchored kLibelleCoupleAuDessus above the mark.
    libelle = LibelleRelation{*texte,
                              decoupageLibelle(*texte, px, xo, offStandard),
                              {g.marque.x, g.marque.y - kLibelleCoupleAuDessus}};
  }
}

}  // namespace

Json PlacementLibelle::toJson() const {
  // Adds the placement point, and whether that point is the label's bottom edge (bas) or its
  // centre.
  Json out = libelle.toJson();
  out["point"] = point.toJson();
  out["ancrage"] = parLeBas ? "bas" : "centre";
  return out;
}

Json DessinCanevas::toJson() const {
  const Json dessinJson = dessin.toJson();
  // Only some parts of the drawing's JSON are copied here; hauteurPalier and libelle become JSON
  // null when absent.
  return Json{{"famille", geometrie.famille},
              {"kind", geometrie.kind},
              {"source", geometrie.source.toJson()},
              {"cible", geometrie.cible.toJson()},
              {"routeCanevas", routeCanevas},
              {"hauteurPalier", hauteurPalier ? Json(*hauteurPalier) : Json()},
              {"definitions", dessinJson["definitions"]},
              {"principal", dessinJson["principal"]},
              {"trace", dessinJson["trace"]},
              {"barres", dessinJson["barres"]},
              {"avant", dessinJson["avant"]},
              {"libelle", libelle ? libelle->toJson() : Json()}};
}

DessinCanevas dessinRelationCanevas(const VueRelationCanevas& vue) {
  const Edge& edge = vue.relation;
  const RelationData& data = edge.data;
  DessinCanevas out;
  GeometrieRelation& g = out.geometrie;
  g.id = edge.id;
  g.kind = std::string(typeStructurel(data));
  g.style = styleLien(data);
  // Arrow markers get an id built from the edge id, which keeps them apart per relation.
  g.fleches = flechesLien(data, "abuse-arrow-" + edge.id);
  g.consanguine = drapeau(data, "consanguineous");

  const bool lineIsCouple = estCouple(edge);
  // Twin kinds are recognised only on lines that are not couple lines.
  const bool twins = !lineIsCouple && (g.kind == "jumeaux" || g.kind == "jumeaux-mono");
  const double stagger = nombre(data, "siblingStagger");
  // Twins are joined at their tops whatever handles the line kept from an
  // earlier kind.
  const std::string& sourceHandle = twins ? std::string(kHandleTop) : edge.sourceHandle;
  const std::string& targetHandle = twins ? std::string(kHandleTop) : edge.targetHandle;
  // The couple flag makes bout leave a couple line's side handles at the canvas point.
  g.source = bout(vue.source, sourceHandle, vue.pointSource, lineIsCouple, stagger, true);
  g.cible = bout(vue.cible, targetHandle, vue.pointCible, lineIsCouple, stagger, false);
  const Point s = g.source;
  const Point t = g.cible;

  std::optional<LibelleRelation> libelle;
  // Non-couple labels are a single line at the given anchor; whether any text is shown depends on
  // the union label and the target handle.
  const auto libelleSimple = [&](Point ancre) {
    if (auto texte = libelleAffiche(libelleUnion(data), edge.targetHandle))
      libelle = LibelleRelation{*texte, {*texte}, ancre};
  };

  if (lineIsCouple) {
    couple(vue, g, libelle);
  } else if (twins) {
    g.famille = "jumeaux";
    const RouteJumeaux route = routeJumeaux(s.x, s.y, t.x, t.y);
    g.traces = {route.points};
    g.apex = Point{route.apexX, route.apexY};
    if (g.kind == "jumeaux-mono") g.barreJumeaux = route.barre;
    g.marque = milieu(s, t);
    // The twins label sits at the apex x, kLibelleAuDessus above the mid-height of the two ends.
    libelleSimple({route.apexX, (s.y + t.y) / 2 - kLibelleAuDessus});
  } else if (lienStructurel(g.kind)) {
    // Filiation, and union kinds that do not end at a union node.
    g.famille = g.kind == "filiation" ? "filiation" : "etages";
    // Only a line leaving a union's children handle takes filiationStagger: with ends at y 100 and
    // 200 and a stagger of 12, the middle run lies at 162.
    const double shift =
        edge.sourceHandle == kHandleUnionChildren ? nombre(data, "filiationStagger") : 0;
    const double h = (s.y + t.y) / 2 + shift;
    g.decalage = shift;
    g.traces = {{s, {s.x, h}, {t.x, h}, t}};
    out.routeCanevas = true;
    // hauteurPalier stays unset when the shift is 0.
    if (shift != 0) out.hauteurPalier = h;
    g.marque = milieu(s, t);
    // The label stays at the midpoint of the ends, whatever the stagger.
    libelleSimple({g.marque.x, g.marque.y - kLibelleAuDessus});
  } else {
    g.famille = g.kind == "germain" ? "germain" : "lien";
    // The sibling stagger is kept in decalage; bout has already raised the ends by it.
    g.decalage = stagger;
    g.traces = {{s, t}};
    g.marque = milieu(s, t);
    libelleSimple({g.marque.x, g.marque.y - kLibelleAuDessus});
  }
  // Couple lines got their bars inside couple; every other line gets them at its mark.
  if (!lineIsCouple) g.barres = marquesSeparation(g.kind, g.marque.x, g.marque.y);
  if (drapeau(data, "incest")) g.inceste = milieu(s, t);

  if (libelle) {
    // A block of several lines is placed by its bottom edge, kLibelleBlocSous below the anchor,
    // and a single line is centred kLibelleUneLigne above it: an anchor y of 50 gives 54 for a
    // block and 48 for one line.
    const bool bloc = libelle->lignes.size() > 1;
    const Point ancre = libelle->ancre;
    out.libelle = PlacementLibelle{
        *libelle, {ancre.x, bloc ? ancre.y + kLibelleBlocSous : ancre.y - kLibelleUneLigne}, bloc};
    // Moved only after its text and anchor have been copied into out.libelle.
    g.libelle = std::move(libelle);
  }
  out.dessin = dessinRelation(g, Rendu::canevas);
  return out;
}

}  // namespace zir
