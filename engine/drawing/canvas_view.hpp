#pragma once
// One relation as the canvas's relation view draws it. The view knows less
// than the picture: the relation with the routing annotations the editor put
// on its data (`siblingStagger`, `filiationStagger`, `marqueCouple`,
// `consanguineous`, `incest`), where the canvas placed the two connection
// points, the two nodes as the canvas holds them (absent until their
// positions are known) and, for a couple line, the other partner. From that
// it gets the same geometry and composition as the rest of the notation
// (symbols.hpp, geometry.hpp, relation_drawing.hpp); nothing is recomputed
// on the TypeScript side.

#include <optional>
#include <string>

#include "base/ecma_json.hpp"
#include "document/document.hpp"
#include "drawing/relation_drawing.hpp"
#include "drawing/relation_geometry.hpp"
#include "drawing/svg_writer.hpp"

namespace zir {

struct VueRelationCanevas {
  Edge relation;
  Point pointSource;  // the connection points as the canvas places them
  Point pointCible;
  std::optional<Node> source;  // none while the node's position is unknown
  std::optional<Node> cible;
  std::optional<Node> autrePartenaire;  // a couple: the source of the union's other half
};

// Where the canvas's HTML label goes: centred on `point`, or a block of lines
// whose bottom edge is at `point`.
struct PlacementLibelle {
  LibelleRelation libelle;
  Point point;
  bool parLeBas = false;

  Json toJson() const;  // {"texte", "lignes", "ancre", "point", "ancrage": "centre" | "bas"}
};

struct DessinCanevas {
  GeometrieRelation geometrie;  // `source` and `cible` are the view's end points S and T
  DessinRelation dessin;
  // Filiation lines and union kinds between two persons: the canvas draws its
  // own orthogonal route from S to T in place of the main path's `d` (the
  // three legs of the picture, which it matches while the child is below),
  // with its middle run at `hauteurPalier` when set.
  bool routeCanevas = false;
  std::optional<double> hauteurPalier;
  std::optional<PlacementLibelle> libelle;

  // {"famille", "kind", "source", "cible", "routeCanevas", "hauteurPalier",
  //  "definitions", "principal", "trace", "barres", "avant", "libelle"}
  Json toJson() const;
};

DessinCanevas dessinRelationCanevas(const VueRelationCanevas& vue);

}  // namespace zir
