/*
 * Computes blood kinship by walking filiation lines upward. A person's parents come from its first
 * incoming filiation: the partners of the source union, or the single source person. ancestorsOf
 * expands these breadth-first and records the generation count of each ancestor. kinship then
 * compares two such maps and names the relationship by a translated degree key. unionKinship
 * applies this to a union's first two partners, and markKinship combines it with incestMark to add
 * or remove derived fields on copies of the edges. Each overload that takes node and edge vectors
 * builds a DocumentIndex and forwards to the index version.
 */
#include "document/kinship.hpp"

#include <algorithm>
#include <initializer_list>
#include <unordered_map>
#include <unordered_set>

#include "i18n/catalogue.hpp"

namespace zir {
namespace {

// An absent value becomes JSON null, not an empty string.
Json optionalText(const std::optional<std::string>& value) { return value ? Json(*value) : Json(); }

// Keeps both the catalogue key and its translation, which is looked up once, here.
KinshipResult related(std::string kind, std::string degreeKey, std::vector<std::string> ancestors) {
  KinshipResult out;
  out.related = true;
  out.kind = std::move(kind);
  out.degree = traduire(degreeKey);
  out.degreeKey = std::move(degreeKey);
  out.commonAncestors = std::move(ancestors);
  return out;
}

// Three generations or more share the generic key, so a great-grandparent also gets `ascendant`.
std::string directDegree(int distance) {
  if (distance == 1) return "lien.parente.parentEnfant";
  if (distance == 2) return "lien.parente.grandParent";
  return "lien.parente.ascendant";
}

// l and u: generations from the closest common ancestors down to the nearer
// and to the further person; `count`: how many ancestors stand at exactly
// those distances (two for full siblings, one for half-siblings).
std::string collateralDegree(int l, int u, int count) {
  if (l == 1 && u == 1) return count >= 2 ? "lien.parente.fratrie" : "lien.parente.demiFratrie";
  if (l == 1 && u == 2) return "lien.parente.oncleNiece";
  if (l == 1 && u >= 3) return "lien.parente.grandOncle";
  // Children of two siblings stand two generations below the shared grandparents on each side: (2,
  // 2). A cousin's child stands at (2, 3).
  if (l == 2 && u == 2) return "lien.parente.cousins";
  if (l == 2 && u == 3) return "lien.parente.cousinsEcart";
  if (l == 3 && u == 3) return "lien.parente.cousinsIssus";
  // Every other pair falls here, such as (3, 4), or (4, 4) and beyond.
  return "lien.parente.eloignee";
}

// The edge with its derived fields changed in `data`: `set` written, `drop`
// removed. Null when nothing would change.
std::optional<Edge> withDerivedFields(const Edge& edge, const Json& set,
                                      std::initializer_list<const char*> drop) {
  const Json& stored = edge.data.raw;
  bool changes = false;
  // A change is found when the stored data is not an object, lacks the key, or holds a different
  // value under it.
  for (const auto& [key, value] : set.items()) {
    const auto it = stored.is_object() ? stored.find(key) : stored.end();
    if (!stored.is_object() || it == stored.end() || *it != value) changes = true;
  }
  for (const char* key : drop) {
    // Dropping a key counts as a change only when the stored object actually holds it.
    if (stored.is_object() && stored.contains(key)) changes = true;
  }
  if (!changes) return std::nullopt;

  // A data object built in code, or one read from a wrong-typed value, is
  // written out in full first so that adding a key does not drop its fields.
  RelationData base = edge.data;
  if (!base.raw.is_object()) base.raw = Json();
  Json data = base.toJson();
  for (const char* key : drop) data.erase(key);
  for (const auto& [key, value] : set.items()) data[key] = value;

  Edge out = edge;
  // The edited object is read back into typed form.
  out.data = RelationData::fromJson(data);
  return out;
}

}  // namespace

Json KinshipResult::toJson() const {
  return Json{{"related", related},
              {"kind", optionalText(kind)},
              {"degree", optionalText(degree)},
              {"degreeKey", optionalText(degreeKey)},
              {"commonAncestors", commonAncestors}};
}

Json ConsanguinityMark::toJson() const {
  return Json{{"marked", marked}, {"degree", optionalText(degree)}, {"source", source}};
}

Json IncestMark::toJson() const {
  return Json{{"incest", incest}, {"degree", optionalText(degree)}};
}

std::vector<std::string> kinshipParents(const std::string& personId, const std::vector<Node>& nodes,
                                        const std::vector<Edge>& edges) {
  return kinshipParents(personId, DocumentIndex(nodes, edges));
}

std::vector<std::string> kinshipParents(const std::string& personId, const DocumentIndex& index) {
  const Edge* origin = incomingFiliation(personId, index);
  if (!origin) return {};
  const Node* source = index.node(origin->source);
  if (!source) return {};
  // A union source yields its partners, which may be one or none.
  if (source->isUnion()) return unionPartners(source->id, index);
  return {source->id};
}

IdMap<int> ancestorsOf(const std::string& personId, const std::vector<Node>& nodes,
                       const std::vector<Edge>& edges, int depthLimit) {
  return ancestorsOf(personId, DocumentIndex(nodes, edges), depthLimit);
}

IdMap<int> ancestorsOf(const std::string& personId, const DocumentIndex& index, int depthLimit) {
  IdMap<int> found;
  // The start person is seeded as visited, so it is never queued again from a line that leads back
  // to it.
  std::unordered_set<std::string> visited{personId};
  std::vector<std::string> frontier{personId};
  int depth = 0;
  // `depth` is raised before each level is expanded. Level 1 is the parents, and a limit of 12
  // stops after twelve generations.
  while (!frontier.empty() && depth < depthLimit) {
    ++depth;
    std::vector<std::string> next;
    for (const std::string& person : frontier) {
      for (const std::string& parent : kinshipParents(person, index)) {
        // Breadth-first order reaches the shallowest path first, and insert keeps the first value.
        // A grandparent reached through both parents keeps depth 2.
        found.insert(parent, depth);
        if (visited.insert(parent).second) next.push_back(parent);
      }
    }
    frontier = std::move(next);
  }
  return found;
}

KinshipResult kinship(const std::string& a, const std::string& b, const std::vector<Node>& nodes,
                      const std::vector<Edge>& edges) {
  return kinship(a, b, DocumentIndex(nodes, edges));
}

KinshipResult kinship(const std::string& a, const std::string& b, const DocumentIndex& index) {
  // Empty ids or the same person give the default result, which is not related.
  if (a.empty() || b.empty() || a == b) return {};
  const IdMap<int> ofA = ancestorsOf(a, index);
  const IdMap<int> ofB = ancestorsOf(b, index);

  // The direct line is tested first, so a parent is never reported as a collateral relative
  // through the ancestors it shares with its child.
  if (const int* distance = ofA.find(b)) return related("directe", directDegree(*distance), {b});
  if (const int* distance = ofB.find(a)) return related("directe", directDegree(*distance), {a});

  std::vector<std::string> common;
  int bestA = 0;
  int bestB = 0;
  // Every shared ancestor is collected in A's discovery order. The best pair is the one with the
  // smallest total distance; on a tie the first one found wins.
  for (const auto& [id, da] : ofA) {
    const int* db = ofB.find(id);
    if (!db) continue;
    if (common.empty() || da + *db < bestA + bestB) {
      bestA = da;
      bestB = *db;
    }
    common.push_back(id);
  }
  if (common.empty()) return {};

  // Full siblings share both parents at (1, 1), which gives a count of 2 and `fratrie`.
  // Half-siblings share one parent, which gives `demiFratrie`.
  int count = 0;
  for (const std::string& id : common) {
    if (*ofA.find(id) == bestA && *ofB.find(id) == bestB) ++count;
  }
  // The degree does not depend on the order of the two persons. An uncle's parent is his niece's
  // grandparent, so the pair is (1, 2) either way.
  const int l = std::min(bestA, bestB);
  const int u = std::max(bestA, bestB);
  return related("collaterale", collateralDegree(l, u, count), std::move(common));
}

KinshipResult unionKinship(const std::string& unionId, const std::vector<Node>& nodes,
                           const std::vector<Edge>& edges) {
  return unionKinship(unionId, DocumentIndex(nodes, edges));
}

KinshipResult unionKinship(const std::string& unionId, const DocumentIndex& index) {
  const std::vector<std::string> partners = unionPartners(unionId, index);
  // A union with fewer than two partners gives the default result, which is not related.
  if (partners.size() < 2) return {};
  return kinship(partners[0], partners[1], index);
}

IncestMark incestMark(const Edge& edge, const std::vector<Node>& nodes,
                      const std::vector<Edge>& edges) {
  return incestMark(edge, DocumentIndex(nodes, edges));
}

IncestMark incestMark(const Edge& edge, const DocumentIndex& index) {
  if (edge.data.emotionalType != "violence-sexuelle") return {};
  const Node* source = index.node(edge.source);
  const Node* target = index.node(edge.target);
  if (!source || !target || !source->isPerson() || !target->isPerson()) return {};
  KinshipResult result = kinship(edge.source, edge.target, index);
  if (!result.related) return {};
  return {true, std::move(result.degree)};
}

// `force` marks the line even when no kinship was found; its degree is then absent.
ConsanguinityMark consanguinityMark(std::string_view setting, const KinshipResult& result) {
  if (setting == "force") return {true, result.degree, "manuelle"};
  if (setting == "off") return {false, std::nullopt, "masquee"};
  if (!result.related) return {false, std::nullopt, "auto"};
  return {true, result.degree, "auto"};
}

std::vector<Edge> markKinship(std::vector<Edge> edges, const std::vector<Node>& nodes) {
  // Every mark is read on the lines as given, then the marked lines replace them.
  std::vector<std::optional<Edge>> marked(edges.size());
  // The index is built once over the original edges, and each union's kinship is cached. Both
  // halves of a couple point at the same union and reuse one computation.
  const DocumentIndex index(nodes, edges);
  std::unordered_map<std::string, KinshipResult> byUnion;
  for (std::size_t i = 0; i < edges.size(); ++i) {
    const Edge& edge = edges[i];
    std::optional<Edge>& changed = marked[i];
    if (isCoupleHalf(edge)) {
      auto cached = byUnion.find(edge.target);
      if (cached == byUnion.end()) {
        cached = byUnion.emplace(edge.target, unionKinship(edge.target, index)).first;
      }
      const ConsanguinityMark mark = consanguinityMark(consanguinityOf(edge.data), cached->second);
      if (mark.marked) {
        changed = withDerivedFields(
            edge,
            Json{{"consanguineous", true}, {"consanguinityDegree", optionalText(mark.degree)}}, {});
      } else {
        // Unmarked halves have their stale mark fields removed. withDerivedFields returns nothing
        // when there is nothing to remove.
        changed =
            withDerivedFields(edge, Json::object(), {"consanguineous", "consanguinityDegree"});
      }
    } else {
      const IncestMark mark = incestMark(edge, index);
      if (mark.incest) {
        changed = withDerivedFields(
            edge, Json{{"incest", true}, {"incestDegree", optionalText(mark.degree)}}, {});
      } else {
        changed = withDerivedFields(edge, Json::object(), {"incest", "incestDegree"});
      }
    }
  }
  // Only edges whose data changed are replaced; the others stay as they were.
  for (std::size_t i = 0; i < edges.size(); ++i) {
    if (marked[i]) edges[i] = std::move(*marked[i]);
  }
  return edges;
}

}  // namespace zir
