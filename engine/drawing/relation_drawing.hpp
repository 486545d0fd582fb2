#pragma once
// One relation drawn from its geometry, as SVG elements, in the composition
// each rendering uses. The picture writes its pieces into the document's
// back and front lists; the canvas view creates them as live elements, its
// main path being the line's hit area.

#include <optional>
#include <vector>

#include "base/ecma_json.hpp"
#include "drawing/relation_geometry.hpp"
#include "drawing/svg_writer.hpp"

namespace zir {

struct DessinRelation {
  std::string id;
  std::vector<ElementSvg> definitions;  // canvas: the relation's own arrow marker
  std::optional<ElementSvg> principal;  // canvas: the main path, also the hit area
  std::vector<ElementSvg> trace;        // the line and its pattern, under the persons
  std::vector<ElementSvg> traceBis;     // picture: the bar of identical twins (a second group)
  std::vector<ElementSvg> barres;       // separation or divorce slashes, under the persons
  // Over the persons: the label (picture only: the canvas writes label text
  // in its HTML layer from the geometry) and the incest mark.
  std::vector<ElementSvg> avant;

  Json toJson() const;
};

DessinRelation dessinRelation(const GeometrieRelation& geometrie, Rendu rendu);

// The picture's arrow marker, defined once per document.
ElementSvg marqueurFlecheImage();

}  // namespace zir
