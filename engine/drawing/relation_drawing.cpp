/*
 * Turns one relation's geometry into SVG elements for either rendering. dessinRelation picks image
 * or canevas, and each fills the lists of a DessinRelation. The picture draws patterns with
 * dessinSegment and writes the label itself. The canvas builds one main path that carries the
 * arrows and serves as hit area, then lays the pattern strokes, cut bars and repair arc over it.
 * Slashes and the incest mark go to the same lists in both renderings.
 */
#include "drawing/relation_drawing.hpp"

namespace zir {
namespace {

// ---- Constants ---------------------------------------------------------------------
constexpr int kZigzagImage = 12;
constexpr int kZigzagCanevas = 10;
constexpr double kTailleFleche = 5;
constexpr double kLargeurJumeauxImage = 2;
constexpr double kLargeurBarre = 2;

Json liste(const std::vector<ElementSvg>& elements) {
  Json out = Json::array();
  for (const ElementSvg& e : elements) out.push_back(e.toJson());
  return out;
}

void image(const GeometrieRelation& g, DessinRelation& out) {
  const StyleLien& s = g.style;
  // Twins are drawn in plain ink whatever their style, from the first trace only; the
  // identical-twin bar goes into the separate traceBis group.
  if (g.famille == "jumeaux") {
    out.trace.push_back(
        cheminStyle(cheminPolyligne(g.traces.front()), kCouleurEncre, kLargeurJumeauxImage));
    if (g.barreJumeaux)
      out.traceBis.push_back(ligneStylee(*g.barreJumeaux, kCouleurEncre, kLargeurJumeauxImage));
  } else if (g.famille == "couple" || g.famille == "filiation" || g.famille == "etages") {
    for (const std::vector<Point>& route : g.traces) {
      // Two-point routes get the full pattern (strokes, zigzag, cut); longer polylines are one
      // styled path, with arrows on every family but couples.
      if (route.size() == 2) {
        for (ElementSvg& e : dessinSegment(route[0].x, route[0].y, route[1].x, route[1].y, s,
                                           g.fleches, kZigzagImage)) {
          out.trace.push_back(std::move(e));
        }
        continue;
      }
      out.trace.push_back(cheminStyle(cheminPolyligne(route), s.c, s.w, s.d));
      if (g.famille != "couple") poserFleches(out.trace.back(), g.fleches);
    }
  } else {
    // Any other family (sibling links and bonds) is one patterned segment between source and
    // target; the traces are not read.
    out.trace =
        dessinSegment(g.source.x, g.source.y, g.cible.x, g.cible.y, s, g.fleches, kZigzagImage);
  }
  for (const Segment& slash : g.barres)
    out.barres.push_back(ligneStylee(slash, kCouleurEncre, kLargeurBarre));
  if (g.libelle) out.avant.push_back(texteLibelle(g.libelle->lignes, g.libelle->ancre));
  if (g.inceste) out.avant.push_back(marqueInceste(*g.inceste));
}

void canevas(const GeometrieRelation& g, DessinRelation& out) {
  const StyleLien& s = g.style;
  // Each relation defines its own marker in its own colour, under the per-edge id the geometry
  // gives it on the canvas.
  if (!g.fleches.aucune()) {
    out.definitions.push_back(
        marqueurFleche(g.fleches.marqueur, s.c, kTailleFleche, "auto-start-reverse"));
  }
  const bool droit = g.famille == "germain" || g.famille == "lien";
  const std::string route = cheminPolyligne(g.traces.front());
  const MotifSegment motif = motifSegment(g.source, g.cible, s);
  // A straight line of length 0 is one plain stroke.
  const bool plain = droit && motif.longueurNulle;
  const bool zig = s.zig && !plain;
  // With parallel strokes or a cut, the main path turns transparent and only acts as hit area and
  // arrow carrier, while the strokes below show the pattern. Example: n = 2, no zigzag, non-zero
  // length gives a transparent main path plus two strokes 4 apart.
  const bool transparent = (s.n > 1 || s.coupure) && !zig && !plain;
  ElementSvg principal = cheminStyle(
      zig ? cheminZigzag(g.source.x, g.source.y, g.cible.x, g.cible.y, kZigzagCanevas) : route,
      transparent ? "transparent" : std::string_view(s.c), s.w, zig ? "" : s.d);
  poserFleches(principal, g.fleches);
  out.principal = std::move(principal);

  // The zigzag is drawn without dashes, so a dashed single line also gets the dashed straight
  // route.
  if (zig && !s.d.empty() && s.n == 1) out.trace.push_back(cheminStyle(route, s.c, s.w, s.d));
  if (droit && !plain) {
    if (s.n > 1 || s.coupure) {
      for (const Segment& trait : motif.traits)
        out.trace.push_back(ligneStylee(trait, s.c, s.w, s.d));
    }
    for (const Segment& barre : motif.barres)
      out.trace.push_back(ligneStylee(barre, s.c, kLargeurBarre));
    if (motif.arc) out.trace.push_back(cheminStyle(cheminArc(*motif.arc), s.c, s.w));
  }
  // Every trace after the first is a plain styled polyline with no pattern.
  for (std::size_t i = 1; i < g.traces.size(); ++i) {
    out.trace.push_back(cheminStyle(cheminPolyligne(g.traces[i]), s.c, s.w, s.d));
  }
  if (g.barreJumeaux) out.trace.push_back(ligneStylee(*g.barreJumeaux, s.c, s.w));
  for (const Segment& slash : g.barres)
    out.barres.push_back(ligneStylee(slash, kCouleurEncre, kLargeurBarre));
  if (g.inceste) out.avant.push_back(marqueInceste(*g.inceste));
}

}  // namespace

Json DessinRelation::toJson() const {
  return Json{{"id", id},
              {"definitions", liste(definitions)},
              {"principal", principal ? principal->toJson() : Json()},
              {"trace", liste(trace)},
              {"traceBis", liste(traceBis)},
              {"barres", liste(barres)},
              {"avant", liste(avant)}};
}

DessinRelation dessinRelation(const GeometrieRelation& geometrie, Rendu rendu) {
  DessinRelation out;
  out.id = geometrie.id;
  // With no trace only the id is set; both renderers read traces.front(), which needs at least one
  // route.
  if (geometrie.traces.empty()) return out;
  if (rendu == Rendu::image) {
    image(geometrie, out);
  } else {
    canevas(geometrie, out);
  }
  return out;
}

// The id matches the single marker name the geometry gives every relation in the picture
// rendering.
ElementSvg marqueurFlecheImage() {
  return marqueurFleche("abuse-arrow", kCouleurAbus, kTailleFleche, "auto-start-reverse");
}

}  // namespace zir
