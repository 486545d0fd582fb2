#pragma once
// Helpers shared by the kinship editing tests: lines written as one text
// each, refusals read as their catalogue key, changes applied in place.

#include <string>
#include <string_view>
#include <vector>

#include "document/kinship_ops.hpp"

namespace zir::testing {

// "edge-4 node-2:right -> union-3:union-left mariage"
inline std::string shape(const Edge& edge) {
  return edge.id + " " + edge.source + ":" + edge.sourceHandle + " -> " + edge.target + ":" +
         edge.targetHandle + " " + std::string(structuralTypeOf(edge.data));
}

inline std::vector<std::string> shapes(const std::vector<Edge>& edges) {
  std::vector<std::string> out;
  for (const Edge& edge : edges) out.push_back(shape(edge));
  return out;
}

inline std::vector<std::string> ids(const std::vector<Node>& nodes) {
  std::vector<std::string> out;
  for (const Node& node : nodes) out.push_back(node.id);
  return out;
}

// The catalogue key an operation raises, or empty when it succeeds.
template <class F>
std::string refusalOf(F&& operation) {
  try {
    operation();
  } catch (const KinshipError& error) {
    return error.reason().cle;
  }
  return {};
}

// Runs an addition and applies it to the document.
inline KinshipChange add(GenogramDocument& doc, std::string_view type, const std::string& person,
                         RelativeParameters parameters = {}) {
  long long next = doc.nextId;
  KinshipChange change = addRelative(type, person, parameters, doc.nodes, doc.edges, next);
  doc = applyKinshipChange(doc, change, next);
  return change;
}

inline Node& nodeOf(GenogramDocument& doc, const std::string& id) {
  for (Node& node : doc.nodes) {
    if (node.id == id) return node;
  }
  throw std::out_of_range(id);
}

}  // namespace zir::testing
