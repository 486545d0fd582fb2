/*
 * Builds the JSON of persons, union junctions and relation edges, and turns node and edge arrays
 * into a GenogramDocument or a lone Node through the same parsers that loaded data goes through.
 * Also supplies gtest printers for points and segments, and an id helper that joins a prefix and a
 * number.
 */
#pragma once
// Small genograms for the drawing tests, written as the canvas stores them.

#include <ostream>
#include <string>
#include <utility>

#include "base/ecma_json.hpp"
#include "document/document.hpp"
#include "drawing/line_styles.hpp"
#include "drawing/svg_writer.hpp"

namespace zir {

// Declared in zir so gtest finds them by argument-dependent lookup and shows a failing Point or
// Segment as its coordinates.
inline void PrintTo(const Point& p, std::ostream* out) { *out << "(" << p.x << ", " << p.y << ")"; }
inline void PrintTo(const Segment& s, std::ostream* out) {
  *out << "(" << s.a.x << ", " << s.a.y << ")-(" << s.b.x << ", " << s.b.y << ")";
}

}  // namespace zir

namespace zir::testing {

inline Json personne(const std::string& id, double x, double y, Json identity = Json::object(),
                     Json metadata = Json::object()) {
  // An "identity" key already present in metadata is replaced by the identity argument.
  metadata["identity"] = std::move(identity);
  return Json{{"id", id},
              {"type", "genogram"},
              {"position", {{"x", x}, {"y", y}}},
              {"data", {{"metadata", std::move(metadata)}}}};
}

inline Json jonction(const std::string& id, double x, double y) {
  return Json{
      {"id", id}, {"type", "union"}, {"position", {{"x", x}, {"y", y}}}, {"data", Json::object()}};
}

inline Json lien(const std::string& id, const std::string& source, const std::string& sourceHandle,
                 const std::string& target, const std::string& targetHandle,
                 Json data = Json::object()) {
  return Json{{"id", id},
              {"source", source},
              {"sourceHandle", sourceHandle},
              {"target", target},
              {"targetHandle", targetHandle},
              {"type", "relation"},
              {"data", std::move(data)}};
}

// Edges default to an empty array, so a node list alone makes a document without relations.
inline GenogramDocument genogramme(Json nodes, Json edges = Json::array()) {
  return documentFromJson(Json{{"nodes", std::move(nodes)}, {"edges", std::move(edges)}});
}

inline Node noeud(Json node) { return Node::fromJson(node); }

// "p12": appended, as g++ 12 warns falsely (-Wrestrict) on "p" + text.
inline std::string nomme(std::string_view prefix, std::size_t n) {
  std::string out(prefix);
  out += std::to_string(n);
  return out;
}

}  // namespace zir::testing
