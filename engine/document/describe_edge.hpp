#pragma once
// How a line reads in words: who it joins, for the relation sheet's header and
// the spoken descriptions.

#include <optional>
#include <string>
#include <vector>

#include "base/ecma_json.hpp"
#include "document/document.hpp"
#include "document/queries.hpp"

namespace zir {

struct EdgeDescription {
  std::string kind;                  // "couple", "filiation" or "direct"
  std::vector<std::string> people;   // display names; ends that are not persons are left out
  std::optional<std::string> child;  // filiation only, when the child is a person
  bool childUnnamed = false;         // `child` is the stand-in for a person without a name

  // {"kind", "people", "child"}; `child` only when set.
  Json toJson() const;
};

// A couple half reads as the partners of its union node; a filiation as the
// partners of its source union (or its single parent) and the child; any other
// edge as its two ends. Names are first and last name, or "notation.sansNom".
EdgeDescription describeEdge(const Edge& edge, const std::vector<Node>& nodes,
                             const std::vector<Edge>& edges);
EdgeDescription describeEdge(const Edge& edge, const DocumentIndex& index);

// "A & B → C" for a filiation ("→ C" without parents), "A — B" for a pair,
// otherwise the names joined by ", ".
std::string relationHeaderText(const EdgeDescription& description);

}  // namespace zir
