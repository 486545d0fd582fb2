#pragma once
// What the canvas draws: the nodes and edges handed to the node-graph
// component, derived from the document and never stored. Household frames
// come first (they lie beneath everything), then the document's nodes with
// their display flags; the edges carry the couple values reconciled between
// the two halves, the kinship marks and the routing annotations.
//
// Nodes and edges have the shape the canvas takes: `id`, `type`, `position`,
// `data` (nodes); `source`, `target`, `sourceHandle`, `targetHandle`, `type`,
// `data` (edges); plus whatever canvas fields the document stores with them.
//
// The stages are separate so that a caller can recompute only what its
// inputs touched: the edges depend on the document alone, the nodes also on
// the display options.

#include <optional>
#include <string>
#include <vector>

#include "base/ecma_json.hpp"
#include "document/anonymisation.hpp"
#include "document/document.hpp"
#include "drawing/svg_writer.hpp"

namespace zir {

struct OptionsVue {
  // The selected household, as stored (compared trimmed).
  std::optional<std::string> foyerSelectionne;
  // The person whose first name is being typed on the canvas.
  std::optional<std::string> renommage;
  // Event letters under the symbols.
  bool evenements = true;
  // Names, household labels and free texts replaced on what is shown.
  ModeAnonymat anonymat = ModeAnonymat::aucun;

  // {"foyerSelectionne", "renommage", "evenements", "anonymat"}, each
  // optional; wrong-typed members read as their default.
  static OptionsVue fromJson(const Json& value);
  bool operator==(const OptionsVue&) const = default;
};

// Household frames (`data.selected` set on the selected one), then every
// node: persons with `data.evenements` (and `data.editing` under inline
// rename) and their spoken `ariaLabel`, union nodes not focusable, read as
// an image with their own `ariaLabel`. Under an
// anonymisation mode the persons and the frames' labels are the anonymised
// copies' (the selected household is still named by its real label).
Json noeudsVue(const std::vector<Node>& nodes, const OptionsVue& options);

// The two parts of noeudsVue: the frames, and one node as shown (`node` is
// the copy to show: noeudVue does not anonymise).
Json cadresVue(const std::vector<Node>& nodes, const OptionsVue& options);
Json noeudVue(const Node& node, const OptionsVue& options);

// Every edge, with the union-level fields of the couple halves reconciled,
// then `consanguineous` / `consanguinityDegree` on couple halves and
// `incest` / `incestDegree` on other lines, `siblingStagger`,
// `filiationStagger` and `marqueCouple` set where they apply and removed
// elsewhere; the `union-left` half of a couple that has a `union-right` half
// is not focusable (one focus stop per couple line).
Json aretesVue(const std::vector<Node>& nodes, const std::vector<Edge>& edges);
Json aretesVue(const std::vector<Node>& nodes, const std::vector<Edge>& edges,
               const std::vector<Node>& shown);

// aretesVue in its stages. The kinship marks depend on the family structure
// alone (and the interface language of their labels); the routing
// annotations also on where the persons stand, and each edge's view on its
// marks and annotations only.
std::vector<Edge> aretesMarquees(const std::vector<Node>& nodes, const std::vector<Edge>& edges);

// What the routing adds to one edge (none where it does not apply or is 0).
struct AnnotationsArete {
  std::optional<double> siblingStagger;
  std::optional<double> filiationStagger;
  std::optional<Point> marqueCouple;
  bool horsFocus = false;  // the left half of a couple line that has a right half

  bool operator==(const AnnotationsArete&) const = default;
};
// One entry per marked edge, in edge order.
std::vector<AnnotationsArete> annotationsAretes(const std::vector<Node>& nodes,
                                                const std::vector<Edge>& marked);
// What a screen reader says of each edge, in edge order: the names of the
// persons as drawn (`shown`: the anonymised copies under a mode) and the
// label of the line as drawn (`edges`: the anonymised copies likewise).
std::vector<std::string> descriptionsAretes(const std::vector<Node>& shown,
                                            const std::vector<Edge>& edges);
// `description` becomes the edge's `ariaLabel`.
Json areteVue(const Edge& marked, const AnnotationsArete& notes, const std::string& description);
// `shown` as for descriptionsAretes; `nodes` are where the persons stand.
Json aretesAnnotees(const std::vector<Node>& nodes, const std::vector<Edge>& marked,
                    const std::vector<Node>& shown);

// {"nodes": noeudsVue, "edges": aretesVue, "foyers": anonymised household
// label -> real label}; under an anonymisation mode the lines lose their
// `eventLabel`.
Json vueCanevas(const std::vector<Node>& nodes, const std::vector<Edge>& edges,
                const OptionsVue& options);

}  // namespace zir
