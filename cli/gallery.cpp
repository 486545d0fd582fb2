// ziridarivo-gallery FILE.svg
// One SVG sheet of every person symbol variant, every line style (as the
// picture and as the canvas draw them), a small family showing the routes,
// and the whole legend: the visual check of the notation drawing.
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "document/document.hpp"
#include "drawing/geometry.hpp"
#include "drawing/households.hpp"
#include "drawing/legend.hpp"
#include "drawing/line_styles.hpp"
#include "drawing/relation_drawing.hpp"
#include "drawing/relation_geometry.hpp"
#include "drawing/symbols.hpp"
#include "i18n/catalogue.hpp"
#include "i18n/collation.hpp"
#include "native/icu_collator.hpp"

namespace {

using zir::ElementSvg;
using zir::Json;

// A fixed day passed to every annotation call, so the age and date annotations on the sheet stay
// the same from one run to the next.
const zir::CalendarDay kToday{2026, 12, 15};

// Texts joined by appending: g++ 12 warns falsely (-Wrestrict) on "a" + text.
std::string cat(std::initializer_list<std::string_view> parts) {
  std::string out;
  // Parts are appended in the order given. An empty list yields an empty string.
  for (std::string_view part : parts) out += part;
  return out;
}
// Sheet width, used for both the viewBox and the width attribute. The widest grid is the line
// styles: the last column starts at 40 + 3×310 = 970, and its second person sits 200 further on at
// 1170, inside this width.
constexpr double kLargeur = 1280;

// Text element at (x, y) in the sheet's own units. The text is moved into the element's text, not
// stored as an attribute.
ElementSvg legende(double x, double y, std::string text, double size = 11,
                   std::string fill = "#475569") {
  ElementSvg out =
      zir::element("text", Json{{"x", x}, {"y", y}, {"font-size", size}, {"fill", fill}});
  out.text = std::move(text);
  return out;
}

// Bold section heading at the fixed left margin of 20. Each section puts one at its top y.
ElementSvg titre(double y, std::string text) {
  ElementSvg out = zir::element(
      "text",
      Json{{"x", 20}, {"y", y}, {"font-size", 16}, {"font-weight", 700}, {"fill", "#1f2937"}});
  out.text = std::move(text);
  return out;
}

// Wraps children in a translated group, so symbols drawn at the origin land at (x, y). Coordinates
// go through formatNumber, the same formatting the engine uses for numbers.
ElementSvg groupe(double x, double y) {
  return zir::element("g", Json{{"transform", cat({"translate(", zir::formatNumber(x), ",",
                                                   zir::formatNumber(y), ")"})}});
}

// Builds a person node as a record's JSON holds it. `extra` becomes the base of the metadata, and
// `identity` then overwrites any "identity" key it held.
Json personne(const std::string& id, double x, double y, Json identity,
              Json extra = Json::object()) {
  Json metadata = extra;
  metadata["identity"] = std::move(identity);
  return Json{{"id", id},
              {"type", "genogram"},
              {"position", {{"x", x}, {"y", y}}},
              {"data", {{"metadata", metadata}}}};
}

// Builds a relation edge joining the two named handles. `data` carries the structural and
// emotional types that the geometry and drawing read.
Json lien(const std::string& id, const std::string& source, const std::string& sourceHandle,
          const std::string& target, const std::string& targetHandle, Json data) {
  return Json{{"id", id},
              {"source", source},
              {"sourceHandle", sourceHandle},
              {"target", target},
              {"targetHandle", targetHandle},
              {"type", "relation"},
              {"data", std::move(data)}};
}

// A person drawn as the picture draws it: symbol and annotations.
ElementSvg dessinPersonne(const zir::Node& node, bool evenements) {
  // The symbol's elements come first and the annotations after them, so the annotations are
  // painted over the symbol. The symbol gets a prefix built from the node id, so each person gets
  // its own.
  ElementSvg g = groupe(node.position.x, node.position.y);
  for (ElementSvg& e : zir::SymbolePersonne(node.data.metadata, cat({"clin-", node.id})))
    g.children.push_back(std::move(e));
  for (ElementSvg& e : zir::annotationsImage(node.data.metadata, kToday, evenements))
    g.children.push_back(std::move(e));
  return g;
}

// ---- Symbols -------------------------------------------------------------------------

double symboles(std::vector<ElementSvg>& out, double top) {
  out.push_back(titre(top, "Symboles des personnes"));
  struct Variante {
    std::string nom;
    Json identity;
    Json extra;
  };
  // One timeline shared by every patient variant, so each gender shows the same events.
  const Json timeline = Json::array({{{"date", "1990"}, {"type", "deuil"}},
                                     {{"date", "2001"}, {"type", "sante"}},
                                     {{"date", "2005"}, {"type", "migration"}}});
  std::vector<Variante> variantes;
  // Seven variants per gender, including the empty gender. Four genders give 28 variants, and the
  // life symbols and singular cases below bring the total to 35.
  for (const char* gender : {"homme", "femme", "non-binaire", ""}) {
    // An empty gender is labelled "(vide)" so its caption is not blank.
    const std::string g = *gender ? gender : "(vide)";
    variantes.push_back({g,
                         {{"gender", gender}, {"firstName", "Ana"}, {"birthDate", "12/05/1980"}},
                         Json::object()});
    variantes.push_back({g + " décès",
                         {{"gender", gender},
                          {"firstName", "Luc"},
                          {"lastName", "Morel"},
                          {"birthDate", "vers 1930"},
                          {"deathDate", "1990"},
                          {"isDeceased", true}},
                         Json::object()});
    variantes.push_back({g + " patient",
                         {{"gender", gender}, {"firstName", "Élodie"}, {"birthDate", "1985"}},
                         {{"isPatient", true}, {"timeline", timeline}}});
    variantes.push_back(
        {g + " clinique",
         {{"gender", gender},
          {"clinical", {"recovery", "illnessMental", "illnessPhysical", "addiction"}}},
         Json::object()});
    variantes.push_back(
        {g + " assigné F",
         {{"gender", gender}, {"genderHistory", "assignee-femme"}, {"firstName", "Sam"}},
         Json::object()});
    variantes.push_back({g + " assigné H",
                         {{"gender", gender},
                          {"genderHistory", "assigne-homme"},
                          {"firstName", "Noa"},
                          {"isDeceased", true}},
                         {{"isPatient", true}}});
    variantes.push_back({g + " mort-né",
                         {{"gender", gender}, {"lifeSymbol", "mort-ne"}, {"isDeceased", true}},
                         {{"isPatient", true}}});
  }
  for (const char* life : {"grossesse", "fausse-couche", "ivg"}) {
    variantes.push_back({life,
                         {{"gender", "femme"}, {"lifeSymbol", life}, {"clinical", {"addiction"}}},
                         {{"isPatient", true}}});
  }
  variantes.push_back(
      {"nom long",
       {{"gender", "homme"}, {"firstName", "Jean-Baptiste"}, {"lastName", "de La Tour-Mauvière"}},
       Json::object()});
  // Ampersand, angle brackets and double quotes in the names exercise escaping when the SVG text
  // is written.
  variantes.push_back({"nom à échapper",
                       {{"gender", "femme"}, {"firstName", "A&B <C>"}, {"lastName", "\"D\""}},
                       Json::object()});
  variantes.push_back(
      {"clinique seule", {{"gender", "femme"}, {"clinical", {"illnessMental"}}}, Json::object()});
  // A gender and a life symbol that are not among the values above, to show how the symbol drawing
  // handles unknown values.
  variantes.push_back({"symbole inconnu",
                       {{"gender", "autre"}, {"lifeSymbol", "xyz"}, {"firstName", "Inès"}},
                       Json::object()});

  constexpr int kColonnes = 7;
  constexpr double kCellule = 170;
  constexpr double kRang = 150;
  for (std::size_t i = 0; i < variantes.size(); ++i) {
    // Row-major grid. For example, i = 8 falls in column 1, row 1, so x = 40 + 170 = 210 and y =
    // top + 50 + 150.
    const double x = 40 + static_cast<double>(i % kColonnes) * kCellule;
    const double y = top + 50 + static_cast<double>(i / kColonnes) * kRang;
    const zir::Node node = zir::Node::fromJson(
        personne(cat({"s", std::to_string(i)}), x, y, variantes[i].identity, variantes[i].extra));
    out.push_back(dessinPersonne(node, true));
    // The caption sits 118 below the cell's top, under the symbol and its annotations.
    out.push_back(legende(x, y + 118, variantes[i].nom));
  }
  // Rounded-up row count: 35 variants over 7 columns give 5 rows, so the section ends at top + 50
  // + 750.
  return top + 50 + static_cast<double>((variantes.size() + kColonnes - 1) / kColonnes) * kRang;
}

// ---- Line styles ---------------------------------------------------------------------

double styles(std::vector<ElementSvg>& out, double top, zir::Rendu rendu) {
  // The same cases are drawn twice, once for each rendering. Only the canvas rendering also writes
  // the relation's label text below.
  const bool image = rendu == zir::Rendu::image;
  out.push_back(titre(top, image ? "Styles de lignes — image" : "Styles de lignes — canevas"));
  struct Cas {
    std::string nom;
    std::string kind;
    Json data;
  };
  std::vector<Cas> cas;
  // One case per emotional style. Styles drawn with arrows get the aToB direction, so their
  // arrowheads appear.
  for (const zir::StyleEmotionnel& style : zir::kStylesEmotionnels) {
    Json data{{"structuralType", "normal"}, {"emotionalType", style.type}};
    if (style.fleches) data["direction"] = "aToB";
    cas.push_back({std::string(style.type), "normal", data});
  }
  // Extra cases beyond the style list: reversed and mutual directions, incest, sibling lines, and
  // unknown types.
  cas.push_back({"violence-physique ← (bToA)",
                 "normal",
                 {{"emotionalType", "violence-physique"}, {"direction", "bToA"}}});
  cas.push_back({"negligence ↔ (mutuelle)",
                 "normal",
                 {{"emotionalType", "negligence"}, {"direction", "mutuelle"}}});
  cas.push_back({"inceste", "normal", {{"emotionalType", "violence-sexuelle"}, {"incest", true}}});
  cas.push_back({"germain proche",
                 "germain",
                 {{"structuralType", "germain"},
                  {"emotionalType", "proche"},
                  {"eventLabel", "A & B <frères>"}}});
  cas.push_back(
      {"germain rompue", "germain", {{"structuralType", "germain"}, {"emotionalType", "rompue"}}});
  cas.push_back({"type inconnu", "normal", {{"structuralType", "???"}, {"emotionalType", "???"}}});

  constexpr int kColonnes = 4;
  constexpr double kCellule = 310;
  constexpr double kRang = 120;
  // Person a takes genders[i % 4] and person b takes genders[(i + 1) % 4], so the cases pair
  // different genders.
  const std::vector<std::string> genders{"homme", "femme", "non-binaire", ""};
  for (std::size_t i = 0; i < cas.size(); ++i) {
    const double x = 40 + static_cast<double>(i % kColonnes) * kCellule;
    const double y = top + 40 + static_cast<double>(i / kColonnes) * kRang;
    const std::string a = cat({"a", std::to_string(i)});
    const std::string b = cat({"b", std::to_string(i)});
    // Person b stands 200 to the right. On every third case (i % 3 == 2) it also drops 30 lower,
    // so routes between persons at unequal heights appear.
    const Json doc{
        {"nodes", Json::array({personne(a, x, y, {{"gender", genders[i % 4]}}),
                               personne(b, x + 200, y + (i % 3 == 2 ? 30 : 0),
                                        {{"gender", genders[(i + 1) % 4]}})})},
        {"edges",
         Json::array({lien(cat({"r", std::to_string(i)}), a, "right", b, "left", cas[i].data)})}};
    // The two-person, one-edge document is read through documentFromJson, as a record is, before
    // its geometry is computed.
    const zir::GenogramDocument document = zir::documentFromJson(doc);
    for (const zir::GeometrieRelation& g :
         zir::geometrieRelations(document.nodes, document.edges, rendu)) {
      // Definitions are pushed first, then the main path, the traces, the bars, and the front
      // elements. Later elements paint over earlier ones.
      const zir::DessinRelation d = zir::dessinRelation(g, rendu);
      out.insert(out.end(), d.definitions.begin(), d.definitions.end());
      if (d.principal) out.push_back(*d.principal);
      for (const auto* list : {&d.trace, &d.traceBis, &d.barres}) {
        for (const ElementSvg& e : *list) out.push_back(e);
      }
      for (const ElementSvg& e : d.avant) out.push_back(e);
      // The canvas label is lifted 2 above the label's anchor.
      if (!image && g.libelle)
        out.push_back(
            zir::texteLibelle(g.libelle->lignes, {g.libelle->ancre.x, g.libelle->ancre.y - 2}));
    }
    // Symbols are pushed after the lines so they cover line ends. Unlike dessinPersonne, they get
    // no annotations here.
    for (const zir::Node& node : document.nodes) {
      ElementSvg symbol = groupe(node.position.x, node.position.y);
      symbol.children = zir::SymbolePersonne(node.data.metadata, cat({"clin-", node.id}));
      out.push_back(std::move(symbol));
    }
    out.push_back(legende(x, y + 84, cas[i].nom));
  }
  // Rounded-up row count, as in the symbol section, with 4 columns and 120 per row.
  return top + 40 + static_cast<double>((cas.size() + kColonnes - 1) / kColonnes) * kRang;
}

// ---- A family: couples, children bars, staggering, twins, households -----------------

double famille(std::vector<ElementSvg>& out, double top) {
  out.push_back(titre(top, "Routes — une famille"));
  // Two generation rows 230 apart, the spacing the benchmark grid also uses.
  const double y0 = top + 60;
  const double y1 = y0 + 230;
  Json nodes = Json::array();
  Json edges = Json::array();
  const auto add = [&](const std::string& id, double x, double y, Json identity,
                       Json extra = Json::object()) {
    nodes.push_back(personne(id, x, y, std::move(identity), std::move(extra)));
  };
  // Union nodes have type "union" and empty data. The couples and the children bars attach to
  // them.
  const auto junction = [&](const std::string& id, double x, double y) {
    nodes.push_back({{"id", id},
                     {"type", "union"},
                     {"position", {{"x", x}, {"y", y}}},
                     {"data", Json::object()}});
  };
  // Each partner links to its own side of the union. The union date is erased from the left
  // partner's edge, so only the right partner's edge carries it.
  const auto couple = [&](const std::string& u, const std::string& left, const std::string& right,
                          Json data) {
    Json leftData = data;
    leftData.erase("dateUnion");
    edges.push_back(lien(cat({"c", left, u}), left, "right", u, "union-left", leftData));
    edges.push_back(lien(cat({"c", right, u}), right, "left", u, "union-right", data));
  };
  const auto child = [&](const std::string& u, const std::string& c,
                         Json data = {{"structuralType", "filiation"}}) {
    edges.push_back(lien(cat({"f", u, c}), u, "union-children", c, "top", std::move(data)));
  };

  // Both grandparents name the same household, so cadresFoyers gets two persons for it. Its
  // angle-bracket name also exercises escaping.
  add("gp", 40, y0,
      {{"gender", "homme"}, {"firstName", "Henri"}, {"lastName", "Roux"}, {"birthDate", "1931"}},
      {{"household", "Maison <Roux>"}});
  add("gm", 230, y0,
      {{"gender", "femme"},
       {"firstName", "Jeanne"},
       {"birthDate", "vers 1935"},
       {"deathDate", "2010"},
       {"isDeceased", true}},
      {{"household", "Maison <Roux>"}});
  add("gm2", 430, y0, {{"gender", "homme"}, {"firstName", "Paul"}, {"lastName", "Roux"}});
  add("ex", 620, y0 + 16, {{"gender", "femme"}, {"firstName", "Lise"}});
  // The standard union height, 34 below the row, midway between partners at 40 and 230 (153 is
  // close to their middle).
  junction("u1", 153, y0 + 34);
  junction("u2", 353, y0 + 54);  // 20 below the standard height: a bent route
  junction("u3", 533, y0 + 18);  // a stacked union, 16 above
  couple("u1", "gp", "gm",
         {{"structuralType", "divorce"},
          {"dateUnion", "1955"},
          {"dateSeparation", "1960"},
          {"dateDivorce", "1962"}});
  couple("u2", "gm", "gm2",
         {{"structuralType", "union-libre"}, {"consanguineous", true}, {"eventLabel", "cousins"}});
  couple("u3", "gm2", "ex", {{"structuralType", "fiancailles"}, {"dateUnion", "1970"}});

  add("c1", 0, y1, {{"gender", "femme"}, {"firstName", "Ada"}});
  add("c2", 110, y1, {{"gender", "femme"}, {"firstName", "Bea"}});
  add("c3", 260, y1, {{"gender", "homme"}, {"firstName", "Cyr"}}, {{"isPatient", true}});
  add("c4", 370, y1, {{"gender", "non-binaire"}, {"firstName", "Dom"}});
  add("c5", 480, y1, {{"gender", "homme"}, {"firstName", "Eli"}});
  // An empty gender with a life symbol, as a child of the stacked union.
  add("c6", 600, y1, {{"gender", ""}, {"lifeSymbol", "grossesse"}});
  add("c7", 700, y1, {{"gender", "homme"}, {"lifeSymbol", "fausse-couche"}});
  child("u1", "c1");
  child("u1", "c2");
  child("u1", "c5", {{"structuralType", "filiation"}, {"filiationKind", "adoption"}});
  child("u2", "c3");
  child("u2", "c4", {{"structuralType", "filiation"}, {"filiationKind", "placement"}});
  child("u3", "c6");
  child("u3", "c7");
  // The twin link joins the two children's top handles. Both children hang from the same union,
  // u1.
  edges.push_back(lien("tw", "c1", "top", "c2", "top", {{"structuralType", "jumeaux-mono"}}));
  edges.push_back(lien("s1", "c2", "right", "c3", "left", {{"structuralType", "germain"}}));
  edges.push_back(lien("s2", "c1", "right", "c4", "left",
                       {{"structuralType", "germain"}, {"emotionalType", "conflictuelle"}}));
  edges.push_back(lien("s3", "c3", "right", "c5", "left",
                       {{"structuralType", "germain"}, {"emotionalType", "distante"}}));
  // A relation from a grandparent down to a grandchild crosses a generation, so its route must
  // pass the children bars.
  edges.push_back(
      lien("e1", "gp", "bottom", "c3", "top",
           {{"emotionalType", "violence-sexuelle"}, {"direction", "aToB"}, {"incest", true}}));

  const zir::GenogramDocument document =
      zir::documentFromJson(Json{{"nodes", nodes}, {"edges", edges}});
  // Household frames are drawn first, so everything else lies on top of them. Each frame is
  // labelled 14 in from its left and 4 below its top, in the frame's colour.
  for (const zir::CadreFoyer& frame : zir::cadresFoyers(document.nodes)) {
    out.push_back(zir::element("rect", Json{{"x", frame.x},
                                            {"y", frame.y},
                                            {"width", frame.largeur},
                                            {"height", frame.hauteur},
                                            {"rx", 18},
                                            {"fill", "none"},
                                            {"stroke", "#0f766e"},
                                            {"stroke-width", 2},
                                            {"stroke-dasharray", "6,5"}}));
    out.push_back(legende(frame.x + 14, frame.y + 4, frame.nom, 12, "#0f766e"));
  }
  // Front elements are held back and appended after the persons, so they lie over the symbols. The
  // traces and bars go under them.
  std::vector<ElementSvg> front;
  for (const zir::GeometrieRelation& g :
       zir::geometrieRelations(document.nodes, document.edges, zir::Rendu::image)) {
    const zir::DessinRelation d = zir::dessinRelation(g, zir::Rendu::image);
    for (const auto* list : {&d.trace, &d.traceBis, &d.barres}) {
      for (const ElementSvg& e : *list) out.push_back(e);
    }
    for (const ElementSvg& e : d.avant) front.push_back(e);
  }
  for (const zir::Node& node : document.nodes) {
    // Only person nodes are drawn. Union nodes show only through their routes, and events are left
    // off to keep the family readable.
    if (node.isPerson()) out.push_back(dessinPersonne(node, false));
  }
  out.insert(out.end(), front.begin(), front.end());
  // The section ends 130 below the children row, leaving room for their captions.
  return y1 + 130;
}

// ---- Legend --------------------------------------------------------------------------

double legendeComplete(std::vector<ElementSvg>& out, double top) {
  out.push_back(titre(top, "Légende complète"));
  // One cell per legend entry on a 4-column grid, 300 wide and 30 high.
  const std::vector<zir::EntreeLegende> entries = zir::entreesLegende();
  constexpr int kColonnes = 4;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    ElementSvg g = groupe(40 + static_cast<double>(i % kColonnes) * 300,
                          top + 20 + static_cast<double>(i / kColonnes) * 30);
    g.children = zir::dessinEntree(entries[i]);
    // The caption starts 8 past the entry's drawn width `w`, in the group's own coordinates.
    g.children.push_back(
        legende(entries[i].w + 8, 17, zir::libelleLegende(entries[i]), 12, "#182737"));
    out.push_back(std::move(g));
  }
  // Rounded-up row count times 30, plus a 20 bottom margin.
  return top + 20 + static_cast<double>((entries.size() + kColonnes - 1) / kColonnes) * 30 + 20;
}

}  // namespace

int main(int argc, char** argv) {
  // Exactly one argument, the output path. Anything else prints the usage and exits with status 2.
  if (argc != 2) {
    std::cerr << "usage: ziridarivo-gallery FILE.svg\n";
    return 2;
  }
  // The ICU collator is installed before any section is built, so any text comparison made while
  // drawing uses it.
  zir::setTextCollator(zir::makeIcuCollator());
  std::vector<ElementSvg> body;
  // The image arrow marker goes in a defs block at the head of the body, ahead of the lines that
  // draw arrows.
  ElementSvg defs = zir::element("defs");
  defs.children.push_back(zir::marqueurFlecheImage());
  body.push_back(std::move(defs));

  // Each section returns its bottom edge, and the next one starts below it after a gap. The final
  // y becomes the sheet height.
  double y = 30;
  y = symboles(body, y) + 20;
  y = styles(body, y, zir::Rendu::image) + 10;
  y = styles(body, y, zir::Rendu::canevas) + 10;
  y = famille(body, y) + 20;
  y = legendeComplete(body, y);

  // The viewBox spans the same width and height as the width and height attributes, so one unit is
  // one pixel.
  ElementSvg svg = zir::element(
      "svg",
      Json{{"xmlns", "http://www.w3.org/2000/svg"},
           {"viewBox", cat({"0 0 ", zir::formatNumber(kLargeur), " ", zir::formatNumber(y)})},
           {"width", kLargeur},
           {"height", y},
           {"font-family", "ui-sans-serif, system-ui, sans-serif"}});
  // A full-size white rectangle is the first child, so it lies under everything else.
  svg.children.push_back(
      zir::element("rect", Json{{"width", "100%"}, {"height", "100%"}, {"fill", "#ffffff"}}));
  for (ElementSvg& e : body) svg.children.push_back(std::move(e));

  // Binary mode writes the text exactly, with no newline translation.
  std::ofstream file(argv[1], std::ios::binary);
  file << zir::ecrireSvg(svg) << '\n';
  // Checked after writing: a file that failed to open also fails here, and the program exits with
  // status 1.
  if (!file) {
    std::cerr << "ziridarivo-gallery: cannot write " << argv[1] << '\n';
    return 1;
  }
  return 0;
}
