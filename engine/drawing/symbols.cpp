/*
 * Builds one person of the genogram as SVG element lists, along with the geometry that lines use
 * to meet it. SymbolePersonne draws either a life symbol, which replaces everything else, or the
 * gender shape from formeSymbole painted by trace. Over that shape it adds clinical fills clipped
 * to it, the assigned-sex shape and the death cross. demiLargeurContour, pointContour and the two
 * anchors give where lines touch the inset-5 outline. annotationsPersonne computes the texts once:
 * its JSON feeds the canvas, and annotationsImage lays the same texts out for the exported
 * picture.
 */
#include "drawing/symbols.hpp"

#include <cmath>

#include "base/js_text.hpp"
#include "i18n/catalogue.hpp"

namespace zir {
namespace {

// ---- Constants (canvas units) ---------------------------------------------------
constexpr double kRetraitPatient = 2;   // outer outline of the index patient, 3 outside the symbol
constexpr double kRetraitAssigne = 17;  // inner shape of the sex assigned at birth
constexpr double kRayonContour = 25;    // half width of the inset-5 outline
constexpr double kTrait = 2.5;          // outlines and crosses
constexpr std::string_view kEncre = "#1f2937";
constexpr std::string_view kBlanc = "#ffffff";
constexpr double kCroixCarre = 5;  // the cross of a square meets its corners
constexpr double kCroixAutre = 9;  // and overshoots a circle, arch or diamond
constexpr double kTraitIvg = 3;
constexpr double kEchelleMortNe = 0.62;      // the stillbirth symbol, shrunk about the centre
constexpr double kDecalageMortNe = 11.4;     // 30 × (1 − 0.62), written exactly
constexpr double kNomLargeurMax = 108;       // 2 × (30 + the picture margin 24)
constexpr std::size_t kNomUneLigneMax = 16;  // canvas: longer names break in two
constexpr std::string_view kGrisImage = "#6b7280";

// Joins numbers as coordinate pairs, with a comma inside a pair and a space between pairs, so {30,
// 5, 55, 30} gives "30,5 55,30". An odd last number follows a space alone.
std::string nombres(std::initializer_list<double> values) {
  std::string out;
  bool pair = false;
  for (double value : values) {
    if (!out.empty()) out += pair ? ',' : ' ';
    out += formatNumber(value);
    pair = !pair;
  }
  return out;
}

// Paints a geometric shape with the given fill and the ink stroke. attr replaces, so any fill
// already on the shape is overwritten.
ElementSvg trace(ElementSvg shape, std::string_view fill, double width = kTrait) {
  shape.attr("fill", std::string(fill))
      .attr("stroke", std::string(kEncre))
      .attr("stroke-width", width);
  return shape;
}

ElementSvg ligne(double x1, double y1, double x2, double y2, double width) {
  return element("line", Json{{"x1", x1}, {"y1", y1}, {"x2", x2}, {"y2", y2}})
      .attr("stroke", std::string(kEncre))
      .attr("stroke-width", width);
}

// Appends the death cross as the two diagonals of the box at inset t; every gender other than
// `homme` takes the longer inset. It appends to out, so the cross lies over whatever out already
// holds.
void croix(std::string_view gender, std::vector<ElementSvg>& out) {
  const double t = gender == "homme" ? kCroixCarre : kCroixAutre;
  out.push_back(ligne(t, t, kBoiteSymbole - t, kBoiteSymbole - t, kTrait));
  out.push_back(ligne(kBoiteSymbole - t, t, t, kBoiteSymbole - t, kTrait));
}

// One clinical fill laid over the whole 60 × 60 box, later cut to the symbol by the caller's clip
// path. `recovery` is a small triangle at opacity 0.92; `bottom` is the lower half, `right` the
// right half, and any other region the left half, each at opacity 0.5.
ElementSvg remplissageClinique(const ClinicalCondition& condition) {
  const std::string couleur(condition.couleur);
  if (condition.region == "recovery") {
    return element("polygon",
                   Json{{"points", "30,38 21,51 39,51"}, {"fill", couleur}, {"opacity", 0.92}});
  }
  double x = 0, y = 0, w = 60, h = 60;
  if (condition.region == "bottom") {
    y = 30;
    h = 30;
  } else if (condition.region == "right") {
    x = 30;
    w = 30;
  } else {
    w = 30;
  }
  return element(
      "rect",
      Json{{"x", x}, {"y", y}, {"width", w}, {"height", h}, {"fill", couleur}, {"opacity", 0.5}});
}

// A text at (x, y), with attrs copied after x and y in their own order. The content stays
// unescaped until ecrireSvg writes it.
ElementSvg texte(double x, double y, std::string contenu, Json attrs) {
  ElementSvg out = element("text", Json{{"x", x}, {"y", y}});
  for (auto& [nom, valeur] : attrs.items()) out.attr(nom, valeur);
  out.text = std::move(contenu);
  return out;
}

}  // namespace

// Returns the matching literal rather than the argument, so the view points at static storage and
// outlives the caller's string.
std::string_view symboleVie(std::string_view lifeSymbol) {
  for (std::string_view known : {"grossesse", "fausse-couche", "ivg", "mort-ne"}) {
    if (lifeSymbol == known) return known;
  }
  return {};
}

// far is the inset measured from the opposite edge. With t = 5 the square runs from 5 to 55 (width
// 50) and the circle has radius 25.
ElementSvg formeSymbole(std::string_view gender, double t) {
  const double far = kBoiteSymbole - t;
  if (gender == "homme") {
    return element("rect", Json{{"x", t}, {"y", t}, {"width", far - t}, {"height", far - t}});
  }
  if (gender == "femme") return element("circle", Json{{"cx", 30}, {"cy", 30}, {"r", 30 - t}});
  // The arch starts on the left side at mid height, arcs with radius 30 − t over the top to the
  // right side, then runs straight down, across the bottom and closes. Its lower half is therefore
  // square.
  if (gender == "non-binaire") {
    const std::string r = formatNumber(30 - t);
    // Appended piece by piece: g++ 12 warns falsely (-Wrestrict) on "M" + text.
    std::string d = "M";
    d += nombres({t, 30});
    d += " A " + r + "," + r + " 0 0 1 ";
    d += nombres({far, 30});
    d += " L ";
    d += nombres({far, far});
    d += " L ";
    d += nombres({t, far});
    d += " Z";
    return element("path", Json{{"d", d}});
  }
  // Any other gender is a diamond through the four mid-edges; with t = 5 this gives "30,5 55,30
  // 30,55 5,30".
  return element("polygon", Json{{"points", nombres({30, t, far, 30, 30, far, t, 30})}});
}

// Only these two exact words give a shape. At inset 17 the square spans 17 to 43 and the circle
// has radius 13.
std::optional<ElementSvg> formeAssignee(std::string_view genderHistory) {
  if (genderHistory == "assignee-femme") return formeSymbole("femme", kRetraitAssigne);
  if (genderHistory == "assigne-homme") return formeSymbole("homme", kRetraitAssigne);
  return std::nullopt;
}

std::optional<double> demiLargeurContour(std::string_view gender, double dy) {
  const double n = std::fabs(dy);
  // Written as a negated test so that a NaN offset also gives none.
  if (!(n <= kRayonContour)) return std::nullopt;
  // The circle's half chord: at dy = 15 it is √(625 − 225) = 20.
  const double rond = std::sqrt(kRayonContour * kRayonContour - n * n);
  double w = kRayonContour - n;  // diamond
  // The square is 25 wide at every height. The arch is square below the centre (dy ≥ 0) and round
  // above it. The diamond narrows linearly, giving 15 at dy = 10.
  if (gender == "homme") {
    w = kRayonContour;
  } else if (gender == "femme") {
    w = rond;
  } else if (gender == "non-binaire") {
    w = dy >= 0 ? kRayonContour : rond;
  }
  return arrondi2(w);
}

// The result is the centre x + 30 plus or minus the half width, rounded again because x may carry
// decimals. For example, a `femme` box at x = 100 meets a right-side line at dy = 15 at x = 150.
double pointContour(double x, std::string_view gender, std::string_view side, double dy,
                    std::string_view lifeSymbol) {
  const bool left = side == "left";
  const std::optional<double> w = demiLargeurContour(gender, dy);
  if (!symboleVie(lifeSymbol).empty() || !w) return left ? x : x + kBoiteSymbole;
  return arrondi2(left ? x + 30 - *w : x + 30 + *w);
}

// Every gender shape at inset 5 touches the top at the centre column, so y + 5 lies on the
// outline. Likewise the bottom is at y + 55. A life symbol uses the box edges instead.
Point ancrageHaut(double x, double y, std::string_view lifeSymbol) {
  return {x + 30, symboleVie(lifeSymbol).empty() ? y + kRetraitSymbole : y};
}

Point ancrageBas(double x, double y, std::string_view lifeSymbol) {
  return {x + 30,
          symboleVie(lifeSymbol).empty() ? y + kBoiteSymbole - kRetraitSymbole : y + kBoiteSymbole};
}

// 18 code units at size 11 give 107.82, just under the 108 limit for names.
double largeurTexte(std::string_view text, double size) {
  return static_cast<double>(utf16Length(text)) * 5.99 * size / 11;
}

// Three badges: 3 × 13 + 2 × 3 = 45.
double largeurBadges(int n) {
  if (n <= 0) return 0;
  return kBadge.taille * n + kBadge.ecart * (n - 1);
}

// Later elements paint over earlier ones, so the cross comes last. clipId becomes an SVG id
// referenced through url(#…), so it should differ between persons in one picture.
std::vector<ElementSvg> SymbolePersonne(const PersonMetadata& metadata, std::string_view clipId) {
  const Identity& identity = metadata.identity;
  const std::string_view gender = identity.gender;
  std::vector<ElementSvg> out;

  const std::string_view life = symboleVie(identity.lifeSymbol);
  if (life == "grossesse") {
    out.push_back(trace(element("polygon", Json{{"points", "30,12 48,46 12,46"}}), kBlanc));
  } else if (life == "fausse-couche") {
    out.push_back(trace(element("circle", Json{{"cx", 30}, {"cy", 30}, {"r", 7}}), kEncre));
  } else if (life == "ivg") {
    out.push_back(ligne(20, 20, 40, 40, kTraitIvg));
    out.push_back(ligne(40, 20, 20, 40, kTraitIvg));
  } else if (life == "mort-ne") {
    // Scaling by 0.62 after translating by 11.4 keeps the centre fixed: 11.4 + 0.62 × 30 = 30. The
    // stillbirth always carries the cross, drawn inside the same group.
    ElementSvg group =
        element("g", Json{{"transform", "translate(" + formatNumber(kDecalageMortNe) + "," +
                                            formatNumber(kDecalageMortNe) + ") scale(" +
                                            formatNumber(kEchelleMortNe) + ")"}});
    group.children.push_back(trace(formeSymbole(gender, kRetraitSymbole), kBlanc));
    croix(gender, group.children);
    out.push_back(std::move(group));
  }
  // A life symbol stops here, with no patient outline, clinical fills, assigned shape or cross of
  // its own.
  if (!life.empty()) return out;

  if (metadata.isPatient) out.push_back(trace(formeSymbole(gender, kRetraitPatient), "none"));
  out.push_back(trace(formeSymbole(gender, kRetraitSymbole), kBlanc));

  const std::vector<std::string> clinical = normaliseClinical(identity.clinical);
  if (!clinical.empty()) {
    // The clip path repeats the symbol without paint, and the fills group refers to it, so each
    // half-box fill shows only inside the shape.
    ElementSvg clip = element("clipPath", Json{{"id", std::string(clipId)}});
    clip.children.push_back(formeSymbole(gender, kRetraitSymbole));
    out.push_back(std::move(clip));
    ElementSvg fills = element("g", Json{{"clip-path", "url(#" + std::string(clipId) + ")"}});
    // The outer loop runs over kClinicalConditions, so fills are drawn in that list's order
    // whatever order the person's keys come in.
    for (const ClinicalCondition& condition : kClinicalConditions) {
      for (const std::string& key : clinical) {
        if (key == condition.cle) fills.children.push_back(remplissageClinique(condition));
      }
    }
    out.push_back(std::move(fills));
  }

  if (auto inner = formeAssignee(genderHistoryOf(identity))) out.push_back(trace(*inner, "none"));
  if (identity.isDeceased) croix(gender, out);
  return out;
}

Json AnnotationsPersonne::toJson() const {
  Json badgeList = Json::array();
  for (const Badge& badge : badges) {
    badgeList.push_back({{"cle", badge.cle},
                         {"couleur", badge.couleur},
                         {"lettre", badge.lettre},
                         {"infobulle", badge.infobulle}});
  }
  // An absent age becomes JSON null, so the key is always present.
  return Json{{"annees", annees.toJson()},
              {"age", age ? Json(*age) : Json()},
              {"nom", nom.toJson()},
              {"lignesNom", lignesNom},
              {"badges", std::move(badgeList)},
              {"evenementsAria", evenementsAria}};
}

AnnotationsPersonne annotationsPersonne(const PersonMetadata& metadata, const CalendarDay& today) {
  const Identity& identity = metadata.identity;
  AnnotationsPersonne out;
  out.annees = lifeDateLabels(identity);
  // A perinatal loss gets no age at all, rather than an empty one.
  if (!isPerinatalLoss(identity)) {
    out.age = ageText(identity.birthDate, identity.deathDate, identity.manualAge,
                      identity.isDeceased, today);
  }
  out.nom = displayName(identity);
  const std::string_view prenom = trimJs(out.nom.prenom);
  const std::string_view nom = trimJs(out.nom.nom);
  // A name breaks only when it is longer than 16 UTF-16 units and both the trimmed first and last
  // names are non-empty. Otherwise it stays on one line, and an empty name gives no lines.
  if (utf16Length(out.nom.texte) > kNomUneLigneMax && !prenom.empty() && !nom.empty()) {
    out.lignesNom = {std::string(prenom), std::string(nom)};
  } else if (!out.nom.texte.empty()) {
    out.lignesNom = {out.nom.texte};
  }

  std::string liste;
  for (const EventBadge& badge : eventBadges(metadata)) {
    const std::string infobulle = badgeTooltip(badge);
    // Each letter comes from the catalogue key notation.evt.<cle>.lettre. The tooltips are joined
    // with " ; " into the aria text, for example "A ; B".
    out.badges.push_back(
        {badge.cle, badge.couleur, traduire("notation.evt." + badge.cle + ".lettre"), infobulle});
    if (!liste.empty()) liste += " ; ";
    liste += infobulle;
  }
  if (!out.badges.empty())
    out.evenementsAria = traduire("noeud.evenementsAria", {{"liste", liste}});
  return out;
}

// Everything is placed relative to the box: year labels above it (birth start-aligned at x 0,
// death end-aligned at x 60), the age centred at y 34, the name baseline at y 74 and the badge row
// from y 81.
std::vector<ElementSvg> annotationsImage(const PersonMetadata& metadata, const CalendarDay& today,
                                         bool evenements) {
  const AnnotationsPersonne notes = annotationsPersonne(metadata, today);
  const Json annee{{"font-size", 10}, {"font-weight", 600}, {"fill", std::string(kGrisImage)}};
  std::vector<ElementSvg> out;

  if (!notes.annees.naissance.empty()) {
    Json attrs = annee;
    attrs["text-anchor"] = "start";
    // When the year labels are stacked, the birth label rises to −16, above the death label at −4.
    out.push_back(texte(0, notes.annees.empile ? -16 : -4, notes.annees.naissance, attrs));
  }
  if (!notes.annees.deces.empty()) {
    Json attrs = annee;
    attrs["text-anchor"] = "end";
    out.push_back(texte(60, -4, notes.annees.deces, attrs));
  }
  if (notes.age) {
    // paint-order puts the white 3-wide stroke behind the glyphs, making a halo over the symbol's
    // lines.
    out.push_back(texte(30, 34, *notes.age,
                        Json{{"font-size", 12},
                             {"font-weight", 700},
                             {"fill", std::string(kEncre)},
                             {"text-anchor", "middle"},
                             {"stroke", "#fff"},
                             {"stroke-width", 3},
                             {"paint-order", "stroke"}}));
  }
  if (!notes.nom.texte.empty()) {
    Json attrs{{"font-size", 11}, {"font-weight", notes.nom.absent ? 400 : 600}};
    if (notes.nom.absent) attrs["font-style"] = "italic";
    attrs["fill"] = std::string(notes.nom.absent ? kGrisImage : kEncre);
    attrs["text-anchor"] = "middle";
    // The picture writes the name on a single line; past 108 units it is squeezed to that length.
    // For example, 19 units give 113.81, so textLength applies.
    if (largeurTexte(notes.nom.texte, 11) > kNomLargeurMax) {
      attrs["textLength"] = kNomLargeurMax;
      attrs["lengthAdjust"] = "spacingAndGlyphs";
    }
    out.push_back(texte(30, 74, notes.nom.texte, attrs));
  }
  if (evenements && !notes.badges.empty()) {
    const double largeur = largeurBadges(static_cast<int>(notes.badges.size()));
    for (std::size_t i = 0; i < notes.badges.size(); ++i) {
      // The row is centred on x 30 with steps of 16. For three badges (width 45) the squares start
      // at 7.5, 23.5 and 39.5, and each letter is centred 6.5 further right.
      const double x = 30 - largeur / 2 + (kBadge.taille + kBadge.ecart) * static_cast<double>(i);
      out.push_back(element("rect", Json{{"x", x},
                                         {"y", 81},
                                         {"width", kBadge.taille},
                                         {"height", kBadge.taille},
                                         {"rx", kBadge.rayon},
                                         {"fill", notes.badges[i].couleur}}));
      out.push_back(texte(x + kBadge.taille / 2, 90.5, notes.badges[i].lettre,
                          Json{{"font-size", kBadge.police},
                               {"font-weight", 700},
                               {"fill", "#fff"},
                               {"text-anchor", "middle"}}));
    }
  }
  return out;
}

}  // namespace zir
