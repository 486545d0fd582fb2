/*
 * Composes the whole genogram as one SVG string. composerSvg drops nodes whose position cannot be
 * drawn and harmonises couple fields. It then builds relation groups in family order through
 * groupesRelations, split into a back list and a front list. It bounds persons and household
 * frames, adds a margin, and sizes the view box, extending its height for the legend and the
 * wrapped notice. Layers are written in a fixed order: definitions, frames, the back list,
 * persons, the front list, the legend, then the notice; skeleton mode returns only the back list.
 */
#include "drawing/composer.hpp"

#include <algorithm>
#include <cmath>

#include "document/cleanup.hpp"
#include "drawing/geometry.hpp"
#include "drawing/households.hpp"
#include "drawing/legend.hpp"
#include "drawing/relation_drawing.hpp"
#include "drawing/relation_geometry.hpp"
#include "drawing/svg_writer.hpp"
#include "drawing/symbols.hpp"

namespace zir {
namespace {

// ---- Constants (canvas units) ---------------------------------------------------
constexpr double kRayonFoyer = 18;
// Font size of a household's name, also used to estimate its width.
constexpr double kTailleFoyer = 12;
constexpr double kRetraitFondFoyer = 10;  // the label's white background, from the frame's x
constexpr double kDessusFondFoyer = 8;    // ... and above the frame's top edge
constexpr double kMargeFondFoyer = 4;     // each side of the label
constexpr double kFacteurFoyer = 1.15;    // the label is bold, wider than the estimate
constexpr double kHauteurFondFoyer = 17;
constexpr double kRetraitTexteFoyer = 14;
constexpr double kBaseTexteFoyer = 4;
constexpr double kBasMention = 6;  // the last notice line's baseline above the bottom edge
constexpr std::string_view kGrisMention = "#6b7280";
constexpr std::string_view kPolice = "ui-sans-serif, system-ui, sans-serif";

// JavaScript's Math.round.
double arrondi(double v) {
  // Rounds halves upward: 2.5 gives 3 and -2.5 gives -2, where std::round would give -3.
  double whole = std::floor(v);
  if (v - whole >= 0.5) whole += 1;
  return whole;
}

std::string translation(double x, double y) {
  std::string out = "translate(";
  out += formatNumber(x);
  out += ',';
  out += formatNumber(y);
  out += ')';
  return out;
}

// The order in which the relation families are drawn.
int rangFamille(const std::string& famille) {
  // Any family not listed, twins included, ranks last and is drawn over the others.
  if (famille == "lien") return 0;
  if (famille == "couple") return 1;
  if (famille == "filiation" || famille == "etages") return 2;
  if (famille == "germain") return 3;
  return 4;  // jumeaux
}

ElementSvg groupe(std::string_view attribut, const std::string& id,
                  std::vector<ElementSvg> children) {
  // Each group carries the relation id under the given attribute, so every piece of one relation
  // can be found by it.
  ElementSvg out = element("g", Json{{std::string(attribut), id}});
  out.children = std::move(children);
  return out;
}

// arriere is written before the persons and avant after them, so avant lies on top.
struct Listes {
  std::vector<ElementSvg> arriere;
  std::vector<ElementSvg> avant;
};

Listes groupesRelations(const std::vector<Node>& nodes, const std::vector<Edge>& relations) {
  std::vector<GeometrieRelation> geometries = geometrieRelations(nodes, relations, Rendu::image);
  // The stable sort keeps the input order of relations within one family.
  std::stable_sort(geometries.begin(), geometries.end(),
                   [](const GeometrieRelation& a, const GeometrieRelation& b) {
                     return rangFamille(a.famille) < rangFamille(b.famille);
                   });
  Listes out;
  for (const GeometrieRelation& g : geometries) {
    DessinRelation d = dessinRelation(g, Rendu::image);
    // A relation gives up to three back groups (trace, second trace, bars), and each front element
    // gets a group of its own.
    out.arriere.push_back(groupe("data-edge", g.id, std::move(d.trace)));
    if (!d.traceBis.empty())
      out.arriere.push_back(groupe("data-edge", g.id, std::move(d.traceBis)));
    if (!d.barres.empty())
      out.arriere.push_back(groupe("data-edge-decor", g.id, std::move(d.barres)));
    for (ElementSvg& e : d.avant)
      out.avant.push_back(groupe("data-edge-decor", g.id, {std::move(e)}));
  }
  return out;
}

// A household frame: a dashed rounded rectangle, then a white background across its top edge under
// the name, then the bold name on top.
std::vector<ElementSvg> dessinFoyer(const CadreFoyer& cadre) {
  std::vector<ElementSvg> out;
  out.push_back(element("rect", Json{{"x", cadre.x},
                                     {"y", cadre.y},
                                     {"width", cadre.largeur},
                                     {"height", cadre.hauteur},
                                     {"rx", kRayonFoyer},
                                     {"fill", "none"},
                                     {"stroke", std::string(kCouleurFoyer)},
                                     {"stroke-width", 2},
                                     {"stroke-dasharray", "6,5"}}));
  out.push_back(element(
      "rect",
      Json{{"x", cadre.x + kRetraitFondFoyer},
           {"y", cadre.y - kDessusFondFoyer},
           {"width", largeurTexte(cadre.nom, kTailleFoyer) * kFacteurFoyer + 2 * kMargeFondFoyer},
           {"height", kHauteurFondFoyer},
           {"fill", "#fff"}}));
  ElementSvg texte = element("text", Json{{"x", cadre.x + kRetraitTexteFoyer},
                                          {"y", cadre.y + kBaseTexteFoyer},
                                          {"font-size", kTailleFoyer},
                                          {"font-weight", 700},
                                          {"fill", std::string(kCouleurFoyer)}});
  texte.text = cadre.nom;
  out.push_back(std::move(texte));
  return out;
}

ElementSvg dessinPersonne(const Node& node, const CalendarDay& today, bool evenements) {
  // Symbols are drawn in local coordinates and moved into place by a translate.
  ElementSvg out = element("g", Json{{"transform", translation(node.position.x, node.position.y)}});
  // The clip id is a fixed prefix followed by the node id, one per person.
  std::string clip = "clin-";
  clip += node.id;
  out.children = SymbolePersonne(node.data.metadata, clip);
  for (ElementSvg& e : annotationsImage(node.data.metadata, today, evenements))
    out.children.push_back(std::move(e));
  return out;
}

struct Cadre {
  double gauche = 0;
  double haut = 0;
  double droite = 0;
  double bas = 0;
};

}  // namespace

bool positionDessinable(const Node& node) {
  const double x = node.position.x;
  const double y = node.position.y;
  // NaN and infinities fail isfinite before the range test is reached.
  return std::isfinite(x) && std::isfinite(y) && std::fabs(x) <= kCoordonneeMax &&
         std::fabs(y) <= kCoordonneeMax;
}

std::optional<DocumentSvg> composerSvg(const std::vector<Node>& allNodes,
                                       const std::vector<Edge>& allRelations,
                                       const OptionsSvg& options, const CalendarDay& today) {
  // A node that cannot be drawn counts as absent; the list is copied only then.
  std::vector<Node> retenus;
  // The node list is copied only when at least one node must be dropped.
  const bool tousDessinables = std::all_of(allNodes.begin(), allNodes.end(), positionDessinable);
  if (!tousDessinables) {
    for (const Node& node : allNodes) {
      if (positionDessinable(node)) retenus.push_back(node);
    }
  }
  const std::vector<Node>& nodes = tousDessinables ? allNodes : retenus;
  // With no drawable person there is no picture, even if relations or frames exist.
  if (std::none_of(nodes.begin(), nodes.end(), [](const Node& n) { return n.isPerson(); }))
    return std::nullopt;
  const std::vector<Edge> relations = applyCoupleFields(allRelations);

  Listes listes = groupesRelations(nodes, relations);
  // Skeleton mode returns before sizing, so width and height stay 0.
  if (options.squeletteSeul) return DocumentSvg{ecrireSvg(listes.arriere), 0, 0};

  const std::vector<CadreFoyer> cadres = cadresFoyers(nodes);
  const double basPersonne = options.evenements ? kHauteurPersonneEvenements : kHauteurPersonne;
  std::optional<Cadre> boite;
  // inclure grows the optional box, and its first rectangle initialises it.
  const auto inclure = [&](Cadre c) {
    if (!boite) {
      boite = c;
      return;
    }
    boite = Cadre{std::min(boite->gauche, c.gauche), std::min(boite->haut, c.haut),
                  std::max(boite->droite, c.droite), std::max(boite->bas, c.bas)};
  };
  for (const Node& node : nodes) {
    if (!node.isPerson()) continue;
    const double x = node.position.x;
    const double y = node.position.y;
    // A person's box starts kAnneesAuDessus above its position for the year labels and reaches
    // basPersonne below it, which is taller with event badges.
    inclure({x, y - kAnneesAuDessus, x + kBoiteSymbole, y + basPersonne});
  }
  for (const CadreFoyer& c : cadres) inclure({c.x, c.y, c.x + c.largeur, c.y + c.hauteur});

  // boite is set here because the check above guarantees at least one person, and so at least one
  // call to inclure.
  const double gauche = boite->gauche - kMargeImage;
  const double haut = boite->haut - kMargeImage;
  // With a box from 0 to 300.4, gauche is -24 and the width is 300.4 + 24 + 24 = 348.4, rounded to
  // 348.
  const double largeur = arrondi(boite->droite + kMargeImage - gauche);
  const double dessin = arrondi(boite->bas + kMargeImage - haut);
  // The width inside the margins, to which the legend and the notice are wrapped.
  const double utile = largeur - 2 * kMargeImage;

  LegendeSvg legende;
  if (options.legende) legende = legendeSvg(nodes, relations, utile, {options.evenements});

  std::vector<std::string> lignes;
  double hauteurMention = 0;
  if (!options.mention.empty()) {
    lignes = remplirLignes(motsDe(options.mention), utile, kFacteurMention);
    // Each notice line takes kInterligneMention, plus 4 in all: three lines take 46.
    hauteurMention = kInterligneMention * static_cast<double>(lignes.size()) + 4;
  }
  // The legend adds its height plus kSupplementLegende only when it has a height at all.
  const double hauteur =
      dessin + (legende.hauteur != 0 ? legende.hauteur + kSupplementLegende : 0) + hauteurMention;

  // The view box starts at the margin-adjusted corner, so canvas coordinates are used as they are.
  std::string markup = R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox=")";
  markup += formatNumber(gauche) + ' ' + formatNumber(haut) + ' ' + formatNumber(largeur) + ' ' +
            formatNumber(hauteur);
  markup += "\" width=\"" + formatNumber(largeur) + "\" height=\"" + formatNumber(hauteur) +
            "\" font-family=\"" + std::string(kPolice) + "\">";

  ElementSvg definitions = element("defs");
  definitions.children.push_back(marqueurFlecheImage());
  markup += ecrireSvg(definitions);
  for (const CadreFoyer& c : cadres) markup += ecrireSvg(dessinFoyer(c));
  markup += ecrireSvg(listes.arriere);
  for (const Node& node : nodes) {
    if (node.isPerson()) markup += ecrireSvg(dessinPersonne(node, today, options.evenements));
  }
  markup += ecrireSvg(listes.avant);
  if (legende.hauteur != 0) {
    // The legend sits kEcartLegende below the drawing and is aligned with the inner left margin.
    markup += "<g transform=\"" + translation(gauche + kMargeImage, haut + dessin + kEcartLegende) +
              "\">";
    markup += legende.markup;
    markup += "</g>";
  }
  if (!options.mention.empty()) {
    ElementSvg texte = element("text", Json{{"x", gauche + kMargeImage},
                                            {"font-size", kTailleMention},
                                            {"font-style", "italic"},
                                            {"fill", std::string(kGrisMention)}});
    const double n = static_cast<double>(lignes.size());
    for (std::size_t i = 0; i < lignes.size(); ++i) {
      ElementSvg span =
          element("tspan", Json{{"x", gauche + kMargeImage},
                                {"y", haut + hauteur - kBasMention -
                                          kInterligneMention * (n - 1 - static_cast<double>(i))}});
      span.text = lignes[i];
      texte.children.push_back(std::move(span));
    }
    markup += ecrireSvg(texte);
  }
  markup += "</svg>";
  // Width and height are returned so callers can size the image.
  return DocumentSvg{std::move(markup), largeur, hauteur};
}

}  // namespace zir
