#pragma once
// The genogram as one self-contained SVG document: household frames, every
// relation with its pattern, every person with its annotations, labels on
// top, and optionally the legend and a notice under the drawing. The picture
// export rasterises it, the print preview shows it inline, and the layout's
// diagnostics measure the same relation geometry (the skeleton).

#include <optional>
#include <string>
#include <vector>

#include "document/dates.hpp"
#include "document/document.hpp"

namespace zir {

// ---- Constants (canvas units) ---------------------------------------------------
inline constexpr double kMargeImage = 24;
inline constexpr double kHauteurPersonne = 80;
inline constexpr double kHauteurPersonneEvenements = 98;  // 80 + a badge row of 13 + 5
inline constexpr double kAnneesAuDessus = 16;             // year labels above a box
inline constexpr double kTailleMention = 11;
inline constexpr double kInterligneMention = 14;
inline constexpr double kFacteurMention = 1.25;  // the notice is italic, wider than the estimate
inline constexpr double kEcartLegende = 8;
inline constexpr double kSupplementLegende = 20;
// A coordinate beyond this is not drawn: sums of such values could overflow,
// and a picture that wide cannot be rasterised anyway.
inline constexpr double kCoordonneeMax = 1e15;

struct OptionsSvg {
  bool squeletteSeul = false;  // only the relation groups of the back list, no size
  bool legende = false;        // the legend block under the drawing
  std::string mention;         // a notice, wrapped, at the bottom; empty for none
  bool evenements = false;     // event badges under persons, event entries in the legend
};

struct DocumentSvg {
  std::string markup;
  double width = 0;   // 0 in skeleton mode
  double height = 0;  // 0 in skeleton mode
};

// Whether a node can be drawn: both coordinates finite and within
// ±kCoordonneeMax. Other nodes are treated as absent, like their relations.
bool positionDessinable(const Node& node);

// None when no drawable person is among the nodes. Household frame nodes
// among them are ignored (frames are recomputed from the persons); relations
// whose source or target is missing are skipped. `today` is the caller's
// calendar day, for the ages written on the symbols.
std::optional<DocumentSvg> composerSvg(const std::vector<Node>& nodes,
                                       const std::vector<Edge>& relations,
                                       const OptionsSvg& options, const CalendarDay& today);

}  // namespace zir
