#include "drawing/svg_writer.hpp"

#include <cmath>
#include <cstdint>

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

constexpr std::string_view kRemplacement = "\xEF\xBF\xBD";  // U+FFFD

// The character of a text at some position: its length in bytes, and
// whether XML allows it. C0 controls other than tab, line feed and carriage
// return, lone surrogates (a JSON text may hold them), U+FFFE and U+FFFF are
// not XML characters; a byte that does not start a UTF-8 character counts as
// one character that is not allowed either.
struct Caractere {
  std::size_t longueur = 1;
  bool permis = false;
};

Caractere caractereXml(std::string_view text, std::size_t i) {
  const auto octet = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char c = octet(i);
  if (c < 0x80) return {1, c >= 0x20 || c == '\t' || c == '\n' || c == '\r'};
  std::size_t length = 0;
  std::uint32_t cp = 0;
  if (c >= 0xC2 && c <= 0xDF) {
    length = 2;
    cp = c & 0x1Fu;
  } else if (c >= 0xE0 && c <= 0xEF) {
    length = 3;
    cp = c & 0x0Fu;
  } else if (c >= 0xF0 && c <= 0xF4) {
    length = 4;
    cp = c & 0x07u;
  } else {
    return {};
  }
  if (i + length > text.size()) return {};
  for (std::size_t k = 1; k < length; ++k) {
    if ((octet(i + k) & 0xC0) != 0x80) return {};
    cp = (cp << 6) | (octet(i + k) & 0x3Fu);
  }
  const bool overlong = (length == 3 && cp < 0x800) || (length == 4 && cp < 0x10000);
  if (overlong || cp > 0x10FFFF) return {};
  return {length, !(cp >= 0xD800 && cp <= 0xDFFF) && cp != 0xFFFE && cp != 0xFFFF};
}

// Markup entities for the text or attribute value; a character XML does not
// allow is written as U+FFFD, so that the document always parses.
std::string escape(std::string_view text, bool quotes) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const char c = text[i];
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"':
        if (quotes) {
          out += "&quot;";
          break;
        }
        [[fallthrough]];
      default: {
        const Caractere car = caractereXml(text, i);
        if (car.permis) {
          out.append(text.substr(i, car.longueur));
        } else {
          out += kRemplacement;
        }
        i += car.longueur;
        continue;
      }
    }
    ++i;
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
