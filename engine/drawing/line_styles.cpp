/*
 * Decides how a relation line looks and draws it as SVG. A table of emotional styles and a list of
 * structural kinds feed `styleLien`, which combines a relation's structural and emotional types
 * into one style. `motifSegment` turns a segment and a style into strokes, cut bars and a repair
 * arc. `dessinSegment` renders them with arrow markers or replaces them with a zigzag. Separation
 * slashes, union labels, multi-line label text and the incest mark are built here too.
 */
#include "drawing/line_styles.hpp"

#include <cmath>

#include "i18n/catalogue.hpp"

namespace zir {

// The first entry, `normale`, is what `styleEmotionnel` returns for any unknown type, so it must
// stay first.
const std::array<StyleEmotionnel, 14> kStylesEmotionnels{{
    {"normale", kCouleurEncre, 2, "", false, 1, false, false, false},
    {"proche", kCouleurProche, 2, "", false, 2, false, false, false},
    {"fusionnelle", kCouleurProche, 2, "", false, 3, false, false, false},
    {"distante", kCouleurDistante, 1.5, "3,4", false, 1, false, false, false},
    {"rompue", kCouleurDistante, 2, "", false, 1, true, false, false},
    {"rompue-reparee", kCouleurProche, 2, "", false, 1, true, true, false},
    {"conflictuelle", kCouleurConflit, 2, "", true, 1, false, false, false},
    {"proche-conflictuelle", kCouleurConflit, 2, "", true, 2, false, false, false},
    {"fusionnelle-conflictuelle", kCouleurConflit, 2, "", true, 3, false, false, false},
    {"distante-conflictuelle", kCouleurConflit, 2, "3,4", true, 1, false, false, false},
    {"violence-physique", kCouleurAbus, 2.5, "", true, 1, false, false, true},
    {"violence-psychologique", kCouleurAbus, 2.5, "10,4", false, 1, false, false, true},
    {"violence-sexuelle", kCouleurAbus, 3, "10,4,2,4", false, 1, false, false, true},
    {"negligence", kCouleurAbus, 2, "1,6", false, 1, false, false, true},
}};

// `typeStructurel` maps any kind not in this list to "normal".
const std::array<std::string_view, 10> kTypesStructurels{
    "mariage",   "union-libre", "fiancailles", "separation",   "divorce",
    "filiation", "germain",     "jumeaux",     "jumeaux-mono", "normal"};

namespace {

// ---- Constants (canvas units) ---------------------------------------------------
constexpr double kEcartTraits = 4;    // parallel strokes
constexpr double kDemiCoupure = 2.5;  // half the gap of a cut
constexpr double kDemiBarre = 4.5;    // half the length of a cut bar
constexpr double kLargeurBarre = 2;
constexpr double kDemiArc = 4.5;    // the repair arc spans 9 across the cut
constexpr double kHauteurArc = 18;  // control point of the arc off the line
constexpr double kAmplitudeZigzag = 7;
constexpr double kInterligneLibelle = 12;
constexpr double kSousInceste = 15;

// Linear search. An unknown or empty type falls back to `normale`.
const StyleEmotionnel& styleEmotionnel(std::string_view type) {
  for (const StyleEmotionnel& style : kStylesEmotionnels) {
    if (style.type == type) return style;
  }
  return kStylesEmotionnels.front();
}

// p + k·v, with each coordinate passed through `arrondi2`.
Point plus(Point p, double k, Point v) {
  return {arrondi2(p.x + k * v.x), arrondi2(p.y + k * v.y)};
}

}  // namespace

std::string_view typeStructurel(const RelationData& data) {
  const std::string_view kind = structuralTypeOf(data);
  for (std::string_view known : kTypesStructurels) {
    if (kind == known) return known;
  }
  return "normal";
}

// Returns the table's own text, so an unknown emotional type reads as "normale".
std::string_view typeEmotionnel(const RelationData& data) {
  return styleEmotionnel(data.emotionalType).type;
}

// "germain" and "normal" are known kinds but not structural links, so their lines keep the
// emotional dashes, strokes, zigzag and cut.
bool lienStructurel(std::string_view kind) {
  return kind == "mariage" || kind == "union-libre" || kind == "fiancailles" ||
         kind == "separation" || kind == "divorce" || kind == "filiation" || kind == "jumeaux" ||
         kind == "jumeaux-mono";
}

Json StyleLien::toJson() const {
  return Json{{"c", c},      {"w", w}, {"d", d}, {"zig", zig}, {"n", n}, {"coupure", coupure},
              {"pont", pont}};
}

// Colour and width always come from the emotion. A structural link keeps only those and takes
// dashes from its own kind. Example: a divorce marked conflictual is drawn in the conflict colour,
// 2 wide, solid, single, with no zigzag.
StyleLien styleLien(const RelationData& data) {
  const std::string_view kind = typeStructurel(data);
  const StyleEmotionnel& emotion = styleEmotionnel(data.emotionalType);
  const bool structurel = lienStructurel(kind);

  StyleLien out;
  out.c = std::string(emotion.couleur);
  out.w = emotion.largeur;
  if (kind == "filiation") {
    const std::string_view filiation = filiationKindOf(data);
    // Filiation dashes depend on its kind: adoption 7,4, placement 2,4, anything else solid.
    out.d = filiation == "adoption" ? "7,4" : filiation == "placement" ? "2,4" : "";
  } else if (structurel) {
    out.d = kind == "union-libre" ? "5,4" : kind == "fiancailles" ? "2,3" : "";
  } else {
    out.d = std::string(emotion.tirets);
  }
  out.zig = emotion.zigzag && !structurel;
  out.n = structurel ? 1 : emotion.traits;
  out.coupure = !structurel && emotion.coupure;
  // A repair bridge exists only over a cut.
  out.pont = out.coupure && emotion.pont;
  return out;
}

// The dash attribute is written only for a non-empty pattern, so solid lines carry none.
ElementSvg ligneStylee(const Segment& s, std::string_view couleur, double largeur,
                       std::string_view tirets) {
  ElementSvg out = element("line", Json{{"x1", s.a.x},
                                        {"y1", s.a.y},
                                        {"x2", s.b.x},
                                        {"y2", s.b.y},
                                        {"stroke", std::string(couleur)},
                                        {"stroke-width", largeur}});
  if (!tirets.empty()) out.attr("stroke-dasharray", std::string(tirets));
  return out;
}

ElementSvg cheminStyle(std::string d, std::string_view couleur, double largeur,
                       std::string_view tirets) {
  ElementSvg out = element("path", Json{{"d", std::move(d)},
                                        {"fill", "none"},
                                        {"stroke", std::string(couleur)},
                                        {"stroke-width", largeur}});
  if (!tirets.empty()) out.attr("stroke-dasharray", std::string(tirets));
  return out;
}

// Both ends use the same marker id. The marker's `orient` turns it to face each end.
void poserFleches(ElementSvg& trace, const Fleches& fleches) {
  const std::string url = "url(#" + fleches.marqueur + ")";
  if (fleches.debut) trace.attr("marker-start", url);
  if (fleches.fin) trace.attr("marker-end", url);
}

std::string cheminArc(const std::array<Point, 3>& arc) {
  return "M " + coordonnees(arc[0]) + " Q " + coordonnees(arc[1]) + " " + coordonnees(arc[2]);
}

// "bToA" puts an arrow at the start, "aToB" at the end, and "mutuelle" at both. Any other value
// gives no arrow.
Fleches flechesLien(const RelationData& data, std::string marqueur) {
  const std::string_view direction = arrowDirectionOf(data);
  Fleches out;
  out.debut = direction == "bToA" || direction == "mutuelle";
  out.fin = direction == "aToB" || direction == "mutuelle";
  out.marqueur = std::move(marqueur);
  return out;
}

// The arrow is a triangle in a 10 × 10 box. refX 9 places its tip almost exactly on the line's
// end.
ElementSvg marqueurFleche(std::string id, std::string_view couleur, double taille,
                          std::string_view orient) {
  ElementSvg marker = element("marker", Json{{"id", std::move(id)},
                                             {"viewBox", "0 0 10 10"},
                                             {"refX", 9},
                                             {"refY", 5},
                                             {"markerWidth", taille},
                                             {"markerHeight", taille},
                                             {"orient", std::string(orient)}});
  marker.children.push_back(
      element("path", Json{{"d", "M 0 0 L 10 5 L 0 10 z"}, {"fill", std::string(couleur)}}));
  return marker;
}

// Inner points at i/segments along the line are pushed alternately -7 and +7 across the line's
// main direction. Example: (0,0) to (40,0) with 4 segments gives (0,0) (10,-7) (20,7) (30,-7)
// (40,0). One segment or fewer gives a straight path.
std::string cheminZigzag(double x1, double y1, double x2, double y2, int segments) {
  const double dx = x2 - x1;
  const double dy = y2 - y1;
  const bool alongX = std::fabs(dy) > std::fabs(dx);
  std::vector<Point> points{{x1, y1}};
  for (int i = 1; i < segments; ++i) {
    Point p{x1 + dx * i / segments, y1 + dy * i / segments};
    const double offset = i % 2 == 1 ? -kAmplitudeZigzag : kAmplitudeZigzag;
    (alongX ? p.x : p.y) += offset;
    points.push_back(p);
  }
  points.push_back({x2, y2});
  return cheminPolyligne(points);
}

Json Segment::toJson() const { return Json::array({a.toJson(), b.toJson()}); }

MotifSegment motifSegment(Point a, Point b, const StyleLien& style) {
  MotifSegment out;
  // sqrt, not hypot: only sqrt is rounded identically by every C library.
  const double length = std::sqrt((b.x - a.x) * (b.x - a.x) + (b.y - a.y) * (b.y - a.y));
  // A zero-length segment has no direction. It becomes one flagged stroke, which `dessinSegment`
  // draws as a plain line.
  if (length == 0) {
    out.traits.push_back({a, b});
    out.longueurNulle = true;
    return out;
  }
  // u is the unit direction and nv the unit normal, u turned a quarter turn.
  const Point u{(b.x - a.x) / length, (b.y - a.y) / length};
  const Point nv{-u.y, u.x};
  const Point m{(a.x + b.x) / 2, (a.y + b.y) / 2};

  // A cut replaces the strokes, so `n` is ignored. Example: (0,0) to (100,0) gives strokes to 47.5
  // and from 52.5, bars at x 47.5 and 52.5 from y -4.5 to 4.5, and an arc from (45.5,0) via
  // (50,-18) to (54.5,0).
  if (style.coupure) {
    const Point gauche{m.x - kDemiCoupure * u.x, m.y - kDemiCoupure * u.y};
    const Point droite{m.x + kDemiCoupure * u.x, m.y + kDemiCoupure * u.y};
    out.traits.push_back({a, plus(m, -kDemiCoupure, u)});
    out.traits.push_back({plus(m, kDemiCoupure, u), b});
    for (Point centre : {gauche, droite}) {
      out.barres.push_back({plus(centre, -kDemiBarre, nv), plus(centre, kDemiBarre, nv)});
    }
    if (style.pont) {
      out.arc = std::array<Point, 3>{plus(m, -kDemiArc, u), plus(m, -kHauteurArc, nv),
                                     plus(m, kDemiArc, u)};
    }
    return out;
  }

  if (style.n <= 1) {
    out.traits.push_back({a, b});
  } else {
    // Two strokes sit ±2 from the line (4 apart). Three or more become exactly three: -4, 0 and
    // +4.
    const std::vector<double> shifts =
        style.n == 2 ? std::vector<double>{-kEcartTraits / 2, kEcartTraits / 2}
                     : std::vector<double>{-kEcartTraits, 0, kEcartTraits};
    for (double shift : shifts) {
      // The middle stroke keeps the exact end points, unrounded.
      if (shift == 0) {
        out.traits.push_back({a, b});
      } else {
        out.traits.push_back({plus(a, shift, nv), plus(b, shift, nv)});
      }
    }
  }
  return out;
}

std::vector<ElementSvg> dessinSegment(double x1, double y1, double x2, double y2,
                                      const StyleLien& style, const Fleches& fleches,
                                      int segments) {
  const MotifSegment motif = motifSegment({x1, y1}, {x2, y2}, style);
  std::vector<ElementSvg> out;
  if (motif.longueurNulle) {
    out.push_back(ligneStylee(motif.traits.front(), style.c, style.w, style.d));
    poserFleches(out.back(), fleches);
    return out;
  }
  // A zigzag replaces the strokes only when it is single and undashed. Otherwise it is drawn on
  // top of them further down, as for the dashed distant-conflictual style.
  if (style.zig && style.n == 1 && style.d.empty()) {
    out.push_back(cheminStyle(cheminZigzag(x1, y1, x2, y2, segments), style.c, style.w));
    poserFleches(out.back(), fleches);
    return out;
  }
  for (const Segment& trait : motif.traits) {
    out.push_back(ligneStylee(trait, style.c, style.w, style.d));
    // Arrows go on the first stroke only, so parallel strokes or the second half of a cut do not
    // repeat them.
    if (out.size() == 1) poserFleches(out.back(), fleches);
  }
  for (const Segment& barre : motif.barres)
    out.push_back(ligneStylee(barre, style.c, kLargeurBarre));
  if (motif.arc) out.push_back(cheminStyle(cheminArc(*motif.arc), style.c, style.w));
  if (style.zig)
    out.push_back(cheminStyle(cheminZigzag(x1, y1, x2, y2, segments), style.c, style.w));
  return out;
}

// Each slash is 8 wide and 16 tall, centred on y. A divorce gives two slashes 11 apart, and any
// other kind none.
std::vector<Segment> marquesSeparation(std::string_view kind, double x, double y) {
  std::vector<double> centres;
  if (kind == "separation") centres = {x};
  if (kind == "divorce") centres = {x - 5.5, x + 5.5};
  std::vector<Segment> out;
  out.reserve(centres.size());
  for (double cx : centres) out.push_back({{cx - 4, y - 8}, {cx + 4, y + 8}});
  return out;
}

std::vector<ElementSvg> dessinMarquesSeparation(std::string_view kind, double x, double y) {
  std::vector<ElementSvg> out;
  for (const Segment& slash : marquesSeparation(kind, x, y)) {
    out.push_back(ligneStylee(slash, kCouleurEncre, kLargeurBarre));
  }
  return out;
}

// Each dated part is a translated abbreviation followed by its date, joined by " — ", and parts
// with empty dates are skipped. Any kind other than free union or engagement uses the marriage
// abbreviation. With no dates at all, the event label is used.
std::string libelleUnion(const RelationData& data) {
  const std::string_view kind = structuralTypeOf(data);
  const char* abreviation = kind == "union-libre"   ? "notation.union.unionLibre"
                            : kind == "fiancailles" ? "notation.union.fiancailles"
                                                    : "notation.union.mariage";
  std::string out;
  const auto part = [&](const char* key, const std::string& date) {
    if (date.empty()) return;
    if (!out.empty()) out += " — ";
    out += traduire(key) + " " + date;
  };
  part(abreviation, data.dateUnion);
  part("notation.union.separation", data.dateSeparation);
  part("notation.union.divorce", data.dateDivorce);
  return out.empty() ? data.eventLabel : out;
}

// No label is shown for an empty text or for a line ending at a union's left handle.
std::optional<std::string> libelleAffiche(const std::string& label, std::string_view targetHandle) {
  if (label.empty() || targetHandle == kHandleUnionLeft) return std::nullopt;
  return label;
}

// The last line sits at the anchor and earlier lines go 12 higher each. Example: three lines at y
// 100 land at 76, 88 and 100. The white stroke painted under the fill gives a halo.
ElementSvg texteLibelle(const std::vector<std::string>& lignes, Point ancre) {
  ElementSvg out = element("text", Json{{"x", ancre.x},
                                        {"y", ancre.y},
                                        {"font-size", 11},
                                        {"font-weight", 600},
                                        {"fill", std::string(kCouleurEncre)},
                                        {"text-anchor", "middle"},
                                        {"stroke", "#fff"},
                                        {"stroke-width", 3},
                                        {"paint-order", "stroke"}});
  if (lignes.size() == 1) {
    out.text = lignes.front();
    return out;
  }
  for (std::size_t i = 0; i < lignes.size(); ++i) {
    const double above = kInterligneLibelle * static_cast<double>(lignes.size() - 1 - i);
    ElementSvg span = element("tspan", Json{{"x", ancre.x}, {"y", ancre.y - above}});
    span.text = lignes[i];
    out.children.push_back(std::move(span));
  }
  return out;
}

// The incest word sits 15 below the given point, centred, with the same halo as labels.
ElementSvg marqueInceste(Point milieu) {
  ElementSvg out = element("text", Json{{"x", milieu.x},
                                        {"y", milieu.y + kSousInceste},
                                        {"font-size", 10.5},
                                        {"font-weight", 700},
                                        {"fill", std::string(kCouleurAbus)},
                                        {"text-anchor", "middle"},
                                        {"stroke", "#fff"},
                                        {"stroke-width", 3},
                                        {"paint-order", "stroke"}});
  out.text = traduire("notation.inceste");
  return out;
}

}  // namespace zir
