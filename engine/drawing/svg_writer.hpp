#pragma once
// Drawings as data. Every piece of the notation (a symbol, a line with its
// pattern, a mark, a label, a legend sample) is a list of SVG elements: a
// kind, attributes in writing order, an optional text and children. The
// exported picture writes them as SVG text with ecrireSvg; the canvas views
// receive the same elements as JSON and create live elements from them, so
// the geometry is computed once, here.

#include <string>
#include <string_view>
#include <vector>

#include "base/ecma_json.hpp"

namespace zir {

struct Point {
  double x = 0;
  double y = 0;

  bool operator==(const Point&) const = default;
  Json toJson() const;  // {"x", "y"}
};

struct ElementSvg {
  std::string kind;             // `rect`, `circle`, `path`, `polygon`, `line`, `text`, `g`...
  Json attrs = Json::object();  // numbers and texts, in writing order
  std::string text;             // content of a `text` or `tspan`, unescaped
  std::vector<ElementSvg> children;

  // Appends (or replaces) one attribute; returns the element for chaining.
  ElementSvg& attr(std::string_view nom, Json valeur);

  // {"kind", "attrs"} plus "text" and "children" when not empty.
  Json toJson() const;
};

ElementSvg element(std::string kind, Json attrs = Json::object());

// SVG text: attributes in their order, numbers in ECMAScript form, texts and
// attribute values escaped; an element without text or children self-closes.
std::string ecrireSvg(const ElementSvg& element);
std::string ecrireSvg(const std::vector<ElementSvg>& elements);

// `&`, `<` and `>` as entities; echapperAttribut also the double quote.
std::string echapperTexte(std::string_view text);
std::string echapperAttribut(std::string_view text);

// round(v × 100) / 100 with JavaScript's Math.round (halves go up): the rule
// for every coordinate computed from a square root or a unit vector.
double arrondi2(double value);

// "x,y" in ECMAScript number form.
std::string coordonnees(Point point);
// Path data of a polyline: "M x,y L x,y L x,y".
std::string cheminPolyligne(const std::vector<Point>& points);

}  // namespace zir
