#pragma once
// The complete geometry of every relation of a genogram, computed once for
// both renderings: end points, route(s), mark, slashes, label lines and
// anchor, incest mark, twins' apex and bar, with the resolved style and
// arrows. The picture and the canvas draw from it (relation_drawing.hpp);
// neither recomputes a point.

#include <optional>
#include <string>
#include <vector>

#include "base/ecma_json.hpp"
#include "document/document.hpp"
#include "drawing/line_styles.hpp"
#include "drawing/svg_writer.hpp"

namespace zir {

// The two renderings differ in a few rules: label wrapping of a couple, the
// anchor of a filiation label, which relations carry the incest mark, the
// zigzag's segments, the colour of twins, and slashes off couple lines.
enum class Rendu { image, canevas };

struct LibelleRelation {
  std::string texte;
  std::vector<std::string> lignes;
  Point ancre;

  Json toJson() const;  // {"texte", "lignes", "ancre"}
};

struct GeometrieRelation {
  std::string id;
  // `couple` (ends at a union's `union-left` / `union-right`), `filiation`,
  // `germain`, `jumeaux`, `lien` (emotional bonds and unknown kinds), or
  // `etages` (a union kind that does not end at a union node: square route).
  std::string famille;
  std::string kind;  // the structural type as drawn
  StyleLien style;
  Fleches fleches;
  Point source;                            // a couple: where the line leaves the partner's symbol
  Point cible;                             // a couple: the union centre
  std::vector<std::vector<Point>> traces;  // one route; two for a consanguineous couple
  Point marque;                 // a couple's mark; otherwise the midpoint of source and target
  std::vector<Segment> barres;  // separation or divorce slashes
  std::optional<LibelleRelation> libelle;
  std::optional<Point> inceste;         // midpoint of the relation; the mark is drawn 15 below
  std::optional<Point> apex;            // twins
  std::optional<Segment> barreJumeaux;  // identical twins
  double decalage = 0;                  // the sibling or filiation stagger applied
  bool consanguine = false;

  Json toJson() const;
};

// In relation order; relations whose source or target is not a person or
// union node are left out.
std::vector<GeometrieRelation> geometrieRelations(const std::vector<Node>& nodes,
                                                  const std::vector<Edge>& relations, Rendu rendu);

}  // namespace zir
