#pragma once
// The legend: a fixed list of entries (a small sample drawing and its label),
// of which a genogram shows those it uses. The exported picture writes them as
// an SVG block under the drawing; the print preview shows them as a grid of
// small inline drawings.

#include <string>
#include <vector>

#include "base/ecma_json.hpp"
#include "document/document.hpp"
#include "drawing/svg_writer.hpp"

namespace zir {

// ---- Constants (canvas units) ---------------------------------------------------
inline constexpr double kHauteurEchantillon = 26;
inline constexpr double kLargeurColonneLegende = 250;
inline constexpr double kHauteurLigneLegende = 30;
inline constexpr double kHautLegende = 26;  // the title's band

struct EntreeLegende {
  std::string cle;        // `homme`, `proche`, `evt:deuil`...
  double w = 30;          // width of the sample; its height is 26
  std::string libelle;    // catalogue key of the label
  std::string categorie;  // event entries: the event category

  // {"cle", "w", "libelle": the translated label, "dessin": the sample's elements}
  Json toJson() const;
};

// Every entry, in legend order.
std::vector<EntreeLegende> entreesLegende();

struct OptionsLegende {
  bool evenements = false;  // event badges are drawn: their categories get entries
};

// The entries the persons and relations use, in legend order. Relations with
// a missing end are not drawn, so they add nothing.
std::vector<EntreeLegende> entreesPresentes(const std::vector<Node>& nodes,
                                            const std::vector<Edge>& relations,
                                            const OptionsLegende& options);

// The label in the interface language.
std::string libelleLegende(const EntreeLegende& entry);

// The sample drawing, in a box of w × 26.
std::vector<ElementSvg> dessinEntree(const EntreeLegende& entry);

struct LegendeSvg {
  std::string markup;  // one group; empty when nothing is used
  double hauteur = 0;
};
// The legend block of the picture for an available width.
LegendeSvg legendeSvg(const std::vector<Node>& nodes, const std::vector<Edge>& relations,
                      double largeur, const OptionsLegende& options);

}  // namespace zir
