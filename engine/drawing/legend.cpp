/*
 * Builds the legend's entries, their sample drawings and the SVG block for the exported picture.
 * `entreesLegende` fixes the full list and its order. `entreesPresentes` scans persons and drawn
 * relations for the keys they use and keeps the matching entries in that order. `echantillon`
 * draws one entry's sample as SVG elements in a box of its width × 26. `legendeSvg` lays the
 * present entries out in a grid under a title band and returns the markup with its height.
 */
#include "drawing/legend.hpp"

#include <algorithm>
#include <cmath>
#include <set>

#include "base/js_text.hpp"
#include "document/identity.hpp"
#include "drawing/line_styles.hpp"
#include "drawing/symbols.hpp"
#include "i18n/catalogue.hpp"

namespace zir {
namespace {

// ---- Constants (canvas units) ---------------------------------------------------
constexpr double kLargeurSymbole = 30;
constexpr double kLargeurLigne = 34;
// The incest sample is a word, not a line, so its box is wider than a line sample's.
constexpr double kLargeurInceste = 46;
constexpr double kEcartLibelle = 8;  // between a sample and its label
constexpr std::string_view kEncreLegende = "#182737";
constexpr std::string_view kGrisTitre = "#64748b";

// Zigzags of the conflict samples.
constexpr std::string_view kZigzag = "M2,13 L7,7 L12,19 L17,7 L22,19 L27,7 L32,13";
constexpr std::string_view kZigzagLarge = "M2,13 L7,5 L12,21 L17,5 L22,21 L27,5 L32,13";

// A straight stroke, in ink, 2 wide and solid unless told otherwise.
ElementSvg trait(double x1, double y1, double x2, double y2,
                 std::string_view couleur = kCouleurEncre, double largeur = 2,
                 std::string_view tirets = "") {
  return ligneStylee({{x1, y1}, {x2, y2}}, couleur, largeur, tirets);
}

// An unfilled path stroke, for zigzags, the twins' V and the repair arc.
ElementSvg chemin(std::string_view d, std::string_view couleur = kCouleurEncre,
                  double largeur = 2) {
  return cheminStyle(std::string(d), couleur, largeur);
}

// Turns a shape into an outline with no fill and an ink stroke, 2.2 wide by default.
ElementSvg contour(ElementSvg shape, double largeur = 2.2) {
  shape.attr("fill", "none")
      .attr("stroke", std::string(kCouleurEncre))
      .attr("stroke-width", largeur);
  return shape;
}

// The male square spans (4,3)–(24,23). Its centre (14,13) is shared with `cercle`, so squares and
// circles can be stacked concentrically.
ElementSvg carre() {
  return contour(element("rect", Json{{"x", 4}, {"y", 3}, {"width", 20}, {"height", 20}}));
}

// Concentric circles (the patient sample) or a circle inside the square (the gender-history
// sample) rely on this fixed centre.
ElementSvg cercle(double r, double largeur = 2.2) {
  return contour(element("circle", Json{{"cx", 14}, {"cy", 13}, {"r", r}}), largeur);
}

// A half-opaque filled area. The clinical samples list it before the square, so the outline is
// drawn over it.
ElementSvg aplat(double x, double y, double w, double h, std::string_view couleur) {
  return element("rect", Json{{"x", x},
                              {"y", y},
                              {"width", w},
                              {"height", h},
                              {"fill", std::string(couleur)},
                              {"opacity", 0.5}});
}

// Each arrow sample gets its own `defs` marker id, because `marker-end` refers to it by
// `url(#id)`. Reusing an id across samples would make every arrow point to one marker.
ElementSvg marqueur(std::string id) {
  ElementSvg defs = element("defs");
  defs.children.push_back(marqueurFleche(std::move(id), kCouleurAbus, 4.5, "auto"));
  return defs;
}

// Keys are tested in order and the first match returns. Event entries ("evt:" keys) match no fixed
// key and reach the category branch. Any other key gets an empty drawing.
std::vector<ElementSvg> echantillon(const EntreeLegende& entry) {
  const std::string& k = entry.cle;
  const std::string_view rouge = kCouleurConflit;
  if (k == "homme") return {carre()};
  if (k == "femme") return {cercle(10)};
  if (k == "indetermine")
    return {contour(element("polygon", Json{{"points", "14,2 25,13 14,24 3,13"}}))};
  if (k == "non-binaire") {
    return {contour(element("path", Json{{"d", "M4,13 A 10,10 0 0 1 24,13 L 24,23 L 4,23 Z"}}))};
  }
  if (k == "historique-genre") return {carre(), cercle(5, 2)};
  if (k == "patient") return {cercle(12, 1.5), cercle(8)};
  if (k == "deces")
    return {cercle(10), trait(6, 5, 22, 21, kCouleurEncre, 2.2),
            trait(22, 5, 6, 21, kCouleurEncre, 2.2)};
  if (k == "grossesse")
    return {contour(element("polygon", Json{{"points", "14,4 24,22 4,22"}}), 2)};
  if (k == "fausse-couche") {
    return {element("circle",
                    Json{{"cx", 14}, {"cy", 13}, {"r", 5}, {"fill", std::string(kCouleurEncre)}})};
  }
  if (k == "ivg")
    return {trait(8, 7, 20, 19, kCouleurEncre, 2.6), trait(20, 7, 8, 19, kCouleurEncre, 2.6)};
  if (k == "mort-ne") {
    return {contour(element("rect", Json{{"x", 8}, {"y", 7}, {"width", 12}, {"height", 12}}), 2),
            trait(10, 9, 18, 17, kCouleurEncre, 1.6), trait(18, 9, 10, 17, kCouleurEncre, 1.6)};
  }
  if (k == "addiction") return {aplat(4, 13, 20, 10, "#b45309"), carre()};
  if (k == "illnessPhysical") return {aplat(14, 3, 10, 20, "#dc2626"), carre()};
  if (k == "illnessMental") return {aplat(4, 3, 10, 20, "#6d28d9"), carre()};
  if (k == "recovery") {
    return {carre(), element("polygon", Json{{"points", "14,12 9,22 19,22"}, {"fill", "#047857"}})};
  }
  // The badge takes the colour of the last category whose key equals the entry's category.
  if (!entry.categorie.empty()) {
    std::string couleur;
    for (const EventCategory& category : kEventCategories) {
      if (category.cle == entry.categorie) couleur = std::string(category.couleur);
    }
    ElementSvg lettre = element("text", Json{{"x", 14},
                                             {"y", 18},
                                             {"font-size", 13},
                                             {"font-weight", 700},
                                             {"fill", "#fff"},
                                             {"text-anchor", "middle"}});
    // The badge letter comes from the catalogue key `notation.evt.<category>.lettre`.
    lettre.text = traduire("notation.evt." + entry.categorie + ".lettre");
    return {
        element(
            "rect",
            Json{
                {"x", 4}, {"y", 3}, {"width", 20}, {"height", 20}, {"rx", 5.5}, {"fill", couleur}}),
        lettre};
  }
  if (k == "union-filiation") return {trait(2, 13, 32, 13)};
  if (k == "union-libre") return {trait(2, 13, 32, 13, kCouleurEncre, 2, "5,4")};
  if (k == "fiancailles") return {trait(2, 13, 32, 13, kCouleurEncre, 2, "2,3")};
  // Separation crosses the line at y 13 with one slash, divorce with two.
  if (k == "separation") return {trait(2, 13, 32, 13), trait(15, 6, 21, 20)};
  if (k == "divorce") return {trait(2, 13, 32, 13), trait(13, 6, 19, 20), trait(17, 6, 23, 20)};
  if (k == "adoption") return {trait(2, 13, 32, 13, kCouleurEncre, 2, "7,4")};
  if (k == "placement") return {trait(2, 13, 32, 13, kCouleurEncre, 2, "2,4")};
  if (k == "jumeaux") return {chemin("M4,22 L17,5 L30,22")};
  if (k == "jumeaux-mono") return {chemin("M4,22 L17,5 L30,22"), trait(10, 13.5, 24, 13.5)};
  if (k == "foyer") {
    return {element("rect", Json{{"x", 2},
                                 {"y", 4},
                                 {"width", 30},
                                 {"height", 18},
                                 {"rx", 6},
                                 {"fill", "none"},
                                 {"stroke", std::string(kCouleurFoyer)},
                                 {"stroke-width", 2},
                                 {"stroke-dasharray", "6,5"}})};
  }
  if (k == "proche")
    return {trait(2, 11, 32, 11, kCouleurProche), trait(2, 15, 32, 15, kCouleurProche)};
  if (k == "fusionnelle") {
    return {trait(2, 9, 32, 9, kCouleurProche), trait(2, 13, 32, 13, kCouleurProche),
            trait(2, 17, 32, 17, kCouleurProche)};
  }
  if (k == "distante") return {trait(2, 13, 32, 13, kCouleurDistante, 1.5, "3,4")};
  if (k == "conflictuelle") return {chemin(kZigzag, rouge)};
  if (k == "fusionnelle-conflictuelle") {
    return {trait(2, 9, 32, 9, rouge), trait(2, 13, 32, 13, rouge), trait(2, 17, 32, 17, rouge),
            chemin(kZigzagLarge, rouge)};
  }
  if (k == "proche-conflictuelle") {
    return {trait(2, 11, 32, 11, rouge), trait(2, 15, 32, 15, rouge), chemin(kZigzagLarge, rouge)};
  }
  if (k == "distante-conflictuelle")
    return {trait(2, 13, 32, 13, rouge, 2, "3,4"), chemin(kZigzagLarge, rouge)};
  // A cut line is two pieces with a gap from 14.5 to 19.5 and a bar at each edge. Broken is drawn
  // in the distant colour, repaired in the close colour.
  if (k == "rompue" || k == "rompue-reparee") {
    const std::string_view c = k == "rompue" ? kCouleurDistante : kCouleurProche;
    std::vector<ElementSvg> out{trait(2, 13, 14.5, 13, c), trait(19.5, 13, 32, 13, c),
                                trait(14.5, 8.5, 14.5, 17.5, c), trait(19.5, 8.5, 19.5, 17.5, c)};
    // The quadratic control point at y -1 makes the repair arc bow upward over the gap.
    if (k == "rompue-reparee") out.push_back(chemin("M12.5,13 Q17,-1 21.5,13", c));
    return out;
  }
  if (k == "consanguine") return {trait(2, 10.5, 32, 10.5), trait(2, 15.5, 32, 15.5)};
  if (k == "violence-physique") {
    // The arrowhead comes from the marker defined in the same sample, so the `defs` element must
    // come with the path.
    return {marqueur("lg-vph"), chemin("M2,13 L6,7 L10,19 L14,7 L18,19 L22,10", kCouleurAbus, 2.2)
                                    .attr("marker-end", "url(#lg-vph)")};
  }
  if (k == "violence-psychologique") {
    return {marqueur("lg-vps"),
            trait(2, 13, 26, 13, kCouleurAbus, 2.2, "10,4").attr("marker-end", "url(#lg-vps)")};
  }
  if (k == "violence-sexuelle") {
    return {marqueur("lg-vsx"),
            trait(2, 13, 26, 13, kCouleurAbus, 2.6, "10,4,2,4").attr("marker-end", "url(#lg-vsx)")};
  }
  if (k == "negligence") {
    return {marqueur("lg-neg"),
            trait(2, 13, 26, 13, kCouleurAbus, 2, "1,6").attr("marker-end", "url(#lg-neg)")};
  }
  // Incest is shown as its translated word in the abuse colour, starting at x 0.
  if (k == "inceste") {
    ElementSvg text = element("text", Json{{"x", 0},
                                           {"y", 17},
                                           {"font-size", 10.5},
                                           {"font-weight", 700},
                                           {"fill", std::string(kCouleurAbus)}});
    text.text = traduire("notation.inceste");
    return {text};
  }
  // Unknown keys draw nothing.
  return {};
}

}  // namespace

// Each call redraws the sample and translates the label, so the JSON follows the current interface
// language.
Json EntreeLegende::toJson() const {
  Json dessin = Json::array();
  for (const ElementSvg& e : dessinEntree(*this)) dessin.push_back(e.toJson());
  return Json{
      {"cle", cle}, {"w", w}, {"libelle", libelleLegende(*this)}, {"dessin", std::move(dessin)}};
}

// The order is person symbols, then clinical conditions, event categories, line kinds, and incest
// last. `add` defaults the label key to `notation.legende.<cle>`.
std::vector<EntreeLegende> entreesLegende() {
  std::vector<EntreeLegende> out;
  const auto add = [&](std::string cle, double w, std::string libelle = {}) {
    if (libelle.empty()) libelle = "notation.legende." + cle;
    out.push_back({std::move(cle), w, std::move(libelle), {}});
  };
  for (const char* cle : {"homme", "femme", "indetermine", "non-binaire", "historique-genre",
                          "patient", "deces", "grossesse", "fausse-couche", "ivg", "mort-ne"}) {
    add(cle, kLargeurSymbole);
  }
  for (const ClinicalCondition& condition : kClinicalConditions) {
    add(std::string(condition.cle), kLargeurSymbole,
        "notation.clinique." + std::string(condition.cle));
  }
  for (const EventCategory& category : kEventCategories) {
    // Every event entry shares one label key and keeps its category, so `libelleLegende` can
    // insert the category's name.
    out.push_back({"evt:" + std::string(category.cle), kLargeurSymbole,
                   "notation.legende.evenement", std::string(category.cle)});
  }
  for (const char* cle : {"union-filiation",
                          "union-libre",
                          "fiancailles",
                          "separation",
                          "divorce",
                          "adoption",
                          "placement",
                          "jumeaux",
                          "jumeaux-mono",
                          "foyer",
                          "proche",
                          "fusionnelle",
                          "distante",
                          "conflictuelle",
                          "fusionnelle-conflictuelle",
                          "proche-conflictuelle",
                          "distante-conflictuelle",
                          "rompue",
                          "rompue-reparee",
                          "consanguine",
                          "violence-physique",
                          "violence-psychologique",
                          "violence-sexuelle",
                          "negligence"}) {
    add(cle, kLargeurLigne);
  }
  add("inceste", kLargeurInceste);
  return out;
}

// Keys go into a set, so duplicates collapse. The result follows `entreesLegende` order, not the
// set's order.
std::vector<EntreeLegende> entreesPresentes(const std::vector<Node>& nodes,
                                            const std::vector<Edge>& relations,
                                            const OptionsLegende& options) {
  std::set<std::string> keys;
  for (const Node& node : nodes) {
    if (!node.isPerson()) continue;
    const PersonMetadata& metadata = node.data.metadata;
    const Identity& identity = metadata.identity;
    // Event categories count only when the option says badges are drawn.
    if (options.evenements) {
      for (const EventBadge& badge : eventBadges(metadata)) keys.insert("evt:" + badge.cle);
    }
    // A person with a life symbol contributes only that symbol here, not gender, gender history,
    // death or clinical keys. Patient, household and event keys still apply.
    const std::string_view life = symboleVie(identity.lifeSymbol);
    if (!life.empty()) {
      keys.insert(std::string(life));
    } else {
      const std::string_view gender = genderOf(identity);
      // A person with no gender counts as undetermined.
      keys.insert(gender.empty() ? "indetermine" : std::string(gender));
      if (!genderHistoryOf(identity).empty()) keys.insert("historique-genre");
      if (identity.isDeceased) keys.insert("deces");
      for (const std::string& key : normaliseClinical(identity.clinical)) keys.insert(key);
    }
    if (metadata.isPatient) keys.insert("patient");
    if (!trimJs(metadata.household).empty()) keys.insert("foyer");
  }

  // Only person and union ids count as drawn. A relation whose end is anything else, or absent,
  // adds no key.
  std::set<std::string> drawn;
  for (const Node& node : nodes) {
    if (node.isPerson() || node.isUnion()) drawn.insert(node.id);
  }
  for (const Edge& edge : relations) {
    if (!drawn.count(edge.source) || !drawn.count(edge.target)) continue;
    const std::string_view kind = structuralTypeOf(edge.data);
    // These kinds have samples of their own. Every other structural kind shares the plain
    // union/filiation sample.
    const bool own = kind == "union-libre" || kind == "fiancailles" || kind == "separation" ||
                     kind == "divorce" || kind == "jumeaux" || kind == "jumeaux-mono";
    keys.insert(own ? std::string(kind) : "union-filiation");
    // A non-biological filiation adds its kind, such as adoption or placement. A kind with no
    // legend entry is dropped by the final filter.
    if (kind == "filiation" && filiationKindOf(edge.data) != "biologique") {
      keys.insert(std::string(filiationKindOf(edge.data)));
    }
    const std::string_view emotion = typeEmotionnel(edge.data);
    // The normal emotion has no sample, so it adds nothing.
    if (emotion != "normale") keys.insert(std::string(emotion));
    // A flag counts only when the raw data is an object holding a boolean true at that key. A
    // string such as "true" does not count.
    const auto flag = [&](const char* key) {
      const Json& raw = edge.data.raw;
      return raw.is_object() && raw.contains(key) && raw[key].is_boolean() && raw[key].get<bool>();
    };
    // Consanguinity is read only on couple lines, which end at a union's left or right handle.
    // Incest is read on any relation.
    const bool couple =
        edge.targetHandle == kHandleUnionLeft || edge.targetHandle == kHandleUnionRight;
    if (couple && flag("consanguineous")) keys.insert("consanguine");
    if (flag("incest")) keys.insert("inceste");
  }

  std::vector<EntreeLegende> out;
  // Keys that no entry carries, such as an unlisted filiation kind, are lost here.
  for (EntreeLegende& entry : entreesLegende()) {
    if (keys.count(entry.cle)) out.push_back(std::move(entry));
  }
  return out;
}

// Event entries translate their shared label with the category's translated name as the `libelle`
// parameter.
std::string libelleLegende(const EntreeLegende& entry) {
  if (entry.categorie.empty()) return traduire(entry.libelle);
  return traduire(entry.libelle, {{"libelle", traduire("notation.evt." + entry.categorie)}});
}

std::vector<ElementSvg> dessinEntree(const EntreeLegende& entry) { return echantillon(entry); }

// Columns = floor(width / 250), capped at the number of entries, and 1 when the width fits none.
// Example: width 800 with 5 entries gives 3 columns and 2 rows, so the height is 26 + 2 × 30 = 86.
LegendeSvg legendeSvg(const std::vector<Node>& nodes, const std::vector<Edge>& relations,
                      double largeur, const OptionsLegende& options) {
  const std::vector<EntreeLegende> entries = entreesPresentes(nodes, relations, options);
  // Nothing used gives empty markup and height 0.
  if (entries.empty()) return {};
  const double fit = std::floor(largeur / kLargeurColonneLegende);
  const std::size_t columns =
      fit >= 1 ? static_cast<std::size_t>(std::min(fit, static_cast<double>(entries.size()))) : 1;
  const std::size_t rows = (entries.size() + columns - 1) / columns;

  ElementSvg block = element("g");
  ElementSvg title = element("text", Json{{"x", 0},
                                          {"y", 10},
                                          {"font-size", 11},
                                          {"font-weight", 700},
                                          {"fill", std::string(kGrisTitre)},
                                          {"letter-spacing", 1.2}});
  title.text = traduire("notation.legende.titre");
  block.children.push_back(std::move(title));
  for (std::size_t i = 0; i < entries.size(); ++i) {
    // Entries fill rows left to right. With 3 columns, entry 4 sits at x 250 and y 26 + 30 = 56.
    const double x = static_cast<double>(i % columns) * kLargeurColonneLegende;
    const std::size_t rang = i / columns;
    const double y = kHautLegende + static_cast<double>(rang) * kHauteurLigneLegende;
    ElementSvg group = element(
        "g", Json{{"transform", "translate(" + formatNumber(x) + "," + formatNumber(y) + ")"}});
    group.children = dessinEntree(entries[i]);
    // The label starts 8 past the sample's own width, so wider samples push their labels right.
    ElementSvg label = element("text", Json{{"x", entries[i].w + kEcartLibelle},
                                            {"y", 17},
                                            {"font-size", 12},
                                            {"fill", std::string(kEncreLegende)}});
    label.text = libelleLegende(entries[i]);
    group.children.push_back(std::move(label));
    block.children.push_back(std::move(group));
  }
  // The height covers the title band plus one 30-unit band per row.
  return {ecrireSvg(block), kHautLegende + static_cast<double>(rows) * kHauteurLigneLegende};
}

}  // namespace zir
