#include "drawing/svg_writer.hpp"

#include <cmath>

namespace zir {

Json Point::toJson() const { return Json{{"x", x}, {"y", y}}; }

ElementSvg& ElementSvg::attr(std::string_view nom, Json valeur) {
  attrs[std::string(nom)] = std::move(valeur);
  return *this;
}

Json ElementSvg::toJson() const {
  Json out{{"kind", kind}, {"attrs", attrs}};
  if (!text.empty()) out["text"] = text;
  if (!children.empty()) {
    Json list = Json::array();
    for (const ElementSvg& child : children) list.push_back(child.toJson());
    out["children"] = std::move(list);
  }
  return out;
}

ElementSvg element(std::string kind, Json attrs) {
  ElementSvg out;
  out.kind = std::move(kind);
  out.attrs = attrs.is_object() ? std::move(attrs) : Json::object();
  return out;
}

namespace {

std::string escape(std::string_view text, bool quotes) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        if (quotes) {
          out += "&quot;";
          break;
        }
        [[fallthrough]];
      default:
        out += c;
    }
  }
  return out;
}

void write(const ElementSvg& element, std::string& out) {
  out += '<';
  out += element.kind;
  for (const auto& [name, value] : element.attrs.items()) {
    out += ' ';
    out += name;
    out += "=\"";
    out +=
        echapperAttribut(value.is_number() ? formatNumber(value.get<double>()) : jsString(value));
    out += '"';
  }
  if (element.text.empty() && element.children.empty()) {
    out += "/>";
    return;
  }
  out += '>';
  out += echapperTexte(element.text);
  for (const ElementSvg& child : element.children) write(child, out);
  out += "</";
  out += element.kind;
  out += '>';
}

}  // namespace

std::string ecrireSvg(const ElementSvg& element) {
  std::string out;
  write(element, out);
  return out;
}

std::string ecrireSvg(const std::vector<ElementSvg>& elements) {
  std::string out;
  for (const ElementSvg& element : elements) write(element, out);
  return out;
}

std::string echapperTexte(std::string_view text) { return escape(text, false); }
std::string echapperAttribut(std::string_view text) { return escape(text, true); }

double arrondi2(double value) {
  const double scaled = value * 100;
  double whole = std::floor(scaled);
  if (scaled - whole >= 0.5) whole += 1;
  return whole / 100;
}

std::string coordonnees(Point point) { return formatNumber(point.x) + "," + formatNumber(point.y); }

std::string cheminPolyligne(const std::vector<Point>& points) {
  std::string out;
  for (std::size_t i = 0; i < points.size(); ++i) {
    out += i == 0 ? "M " : " L ";
    out += coordonnees(points[i]);
  }
  return out;
}

}  // namespace zir
