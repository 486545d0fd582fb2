#pragma once
// Blood relationships read from the filiation lines: the ancestors of a
// person, the name of the relationship between two persons, and the marks the
// drawing derives from them (a union between blood relatives is drawn as a
// double line, sexual abuse between blood relatives carries "Inceste").
// Nothing here is stored in the document.
//
// Every filiation counts, whatever its kind: adoption and foster care make
// kin exactly as birth does.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/ecma_json.hpp"
#include "document/document.hpp"
#include "document/id_map.hpp"
#include "document/queries.hpp"

namespace zir {

// Ancestors further up than this are not looked for.
inline constexpr int kKinshipDepthLimit = 12;

struct KinshipResult {
  bool related = false;
  std::optional<std::string> kind;       // `directe` or `collaterale`
  std::optional<std::string> degreeKey;  // `lien.parente.*`
  std::optional<std::string> degree;     // its text in the interface language at computation time
  std::vector<std::string> commonAncestors;

  // {"related", "kind", "degree", "degreeKey", "commonAncestors"}
  Json toJson() const;
};

struct ConsanguinityMark {
  bool marked = false;
  std::optional<std::string> degree;
  std::string source;  // `auto`, `manuelle` or `masquee`

  Json toJson() const;
};

struct IncestMark {
  bool incest = false;
  std::optional<std::string> degree;

  Json toJson() const;
};

// The person's parents by its first filiation line: the partners of the
// source union node, or the single parent. None when the source is missing.
std::vector<std::string> kinshipParents(const std::string& personId, const std::vector<Node>& nodes,
                                        const std::vector<Edge>& edges);
std::vector<std::string> kinshipParents(const std::string& personId, const DocumentIndex& index);

// Ancestor id -> smallest number of generations up, in order of discovery.
IdMap<int> ancestorsOf(const std::string& personId, const std::vector<Node>& nodes,
                       const std::vector<Edge>& edges, int depthLimit = kKinshipDepthLimit);
IdMap<int> ancestorsOf(const std::string& personId, const DocumentIndex& index,
                       int depthLimit = kKinshipDepthLimit);

KinshipResult kinship(const std::string& a, const std::string& b, const std::vector<Node>& nodes,
                      const std::vector<Edge>& edges);
KinshipResult kinship(const std::string& a, const std::string& b, const DocumentIndex& index);

// The kinship of the union's first two partners in edge order.
KinshipResult unionKinship(const std::string& unionId, const std::vector<Node>& nodes,
                           const std::vector<Edge>& edges);
KinshipResult unionKinship(const std::string& unionId, const DocumentIndex& index);

// Only a `violence-sexuelle` bond between two persons can be incest; its
// direction plays no part.
IncestMark incestMark(const Edge& edge, const std::vector<Node>& nodes,
                      const std::vector<Edge>& edges);
IncestMark incestMark(const Edge& edge, const DocumentIndex& index);

// `force` marks, `off` hides, anything else follows the detection.
ConsanguinityMark consanguinityMark(std::string_view setting, const KinshipResult& result);

// Display copies of the edges (already reconciled by applyCoupleFields) with
// `consanguineous` / `consanguinityDegree` on couple halves and `incest` /
// `incestDegree` on other lines set or removed in their `data`. An edge that
// neither gains nor loses a mark comes back as it was.
std::vector<Edge> markKinship(std::vector<Edge> edges, const std::vector<Node>& nodes);

}  // namespace zir
