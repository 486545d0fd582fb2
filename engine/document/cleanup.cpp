/*
 * Drops union nodes left with no children line and fewer than two couple halves, either into
 * copies of the arrays or in place on a document, and reconciles the two couple halves of each
 * union. Reconciliation groups couple halves by their target union node and keeps only unions with
 * exactly two halves. For each field of coupleDefaults it reads both halves, counting a missing
 * optional as its default. Where the halves differ, the right half's value is retained unless it
 * is the default, and a disagreement is recorded when both hold non-default values.
 * reconcileCoupleFields reports the result; applyCoupleFields writes each retained value back into
 * both halves, using the half positions stored beside each entry.
 */
#include "document/cleanup.hpp"

#include <unordered_map>
#include <unordered_set>

#include "document/queries.hpp"

namespace zir {
namespace {

// A couple field as the reconciliation reads it: missing counts as the default.
std::string coupleField(const RelationData& data, std::string_view champ,
                        std::string_view fallback) {
  // Only structuralType and consanguinity are optional. The other fields are read as stored, so an
  // empty string there already equals their "" default.
  auto orDefault = [&](const std::optional<std::string>& value) {
    return value ? *value : std::string(fallback);
  };
  if (champ == "structuralType") return orDefault(data.structuralType);
  if (champ == "emotionalType") return data.emotionalType;
  if (champ == "consanguinity") return orDefault(data.consanguinity);
  if (champ == "eventLabel") return data.eventLabel;
  if (champ == "clinicalNotes") return data.clinicalNotes;
  if (champ == "dateUnion") return data.dateUnion;
  if (champ == "dateSeparation") return data.dateSeparation;
  // Any name not matched above reads dateDivorce. Every name in coupleDefaults is matched by one
  // of these branches.
  return data.dateDivorce;
}

// Uses the same names and the same fall-through to dateDivorce as coupleField, so a value written
// here reads back unchanged.
void setCoupleField(RelationData& data, std::string_view champ, const std::string& value) {
  if (champ == "structuralType") {
    data.structuralType = value;
  } else if (champ == "emotionalType") {
    data.emotionalType = value;
  } else if (champ == "consanguinity") {
    data.consanguinity = value;
  } else if (champ == "eventLabel") {
    data.eventLabel = value;
  } else if (champ == "clinicalNotes") {
    data.clinicalNotes = value;
  } else if (champ == "dateUnion") {
    data.dateUnion = value;
  } else if (champ == "dateSeparation") {
    data.dateSeparation = value;
  } else {
    data.dateDivorce = value;
  }
}

struct CoupleHalves {
  std::string unionId;
  std::vector<std::size_t> halves;  // positions in the edge list
};

// Couple halves grouped by union node, unions in order of their first half.
std::vector<CoupleHalves> groupHalves(const std::vector<Edge>& edges) {
  std::vector<CoupleHalves> groups;
  std::unordered_map<std::string, std::size_t> groupOf;
  for (std::size_t i = 0; i < edges.size(); ++i) {
    if (!isCoupleHalf(edges[i])) continue;
    // emplace keeps the first index, so the groups stay in order of each union's first half.
    auto [it, inserted] = groupOf.emplace(edges[i].target, groups.size());
    if (inserted) groups.push_back({edges[i].target, {}});
    groups[it->second].halves.push_back(i);
  }
  return groups;
}

struct Reconciled {
  CoupleReconciliation result;
  // For each entry of result.valeurs, the left and right halves.
  std::vector<std::pair<std::size_t, std::size_t>> halves;
};

Reconciled reconcile(const std::vector<Edge>& edges) {
  Reconciled out;
  for (const CoupleHalves& group : groupHalves(edges)) {
    // A union with one half, or with three or more, yields no values and no disagreements.
    if (group.halves.size() != 2) continue;
    // Only the first half's handle is checked. When it is kUnionRight the other half is left;
    // otherwise the first is left and the second is right, whatever its handle.
    const bool firstIsRight = edges[group.halves[0]].targetHandle == kHandleUnionRight;
    const std::size_t right = firstIsRight ? group.halves[0] : group.halves[1];
    const std::size_t left = firstIsRight ? group.halves[1] : group.halves[0];
    const RelationData& leftData = edges[left].data;
    const RelationData& rightData = edges[right].data;

    CoupleValues values{group.unionId, {}};
    for (const auto& [champ, fallback] : coupleDefaults) {
      std::string gauche = coupleField(leftData, champ, fallback);
      std::string droite = coupleField(rightData, champ, fallback);
      // Example with defaults A: left A, right B gives B with no disagreement; left B, right A
      // gives B; left B, right C gives C and records a disagreement. The retained value is
      // therefore never the default.
      if (gauche == droite) continue;
      const bool rightIsSet = droite != fallback;
      const std::string& retenu = rightIsSet ? droite : gauche;
      if (rightIsSet && gauche != fallback) {
        out.result.desaccords.push_back({group.unionId,
                                         std::string(champ),
                                         gauche,
                                         droite,
                                         retenu,
                                         {group.unionId, edges[left].source, edges[right].source}});
      }
      values.champs.push_back({std::string(champ), retenu});
    }
    if (!values.champs.empty()) {
      out.result.valeurs.push_back(std::move(values));
      // Kept parallel to result.valeurs, so index k of one gives the halves of the other.
      out.halves.emplace_back(left, right);
    }
  }
  return out;
}

}  // namespace

namespace {

// The union nodes that start no children line and have fewer than two couple halves.
std::unordered_set<std::string> orphanUnions(const std::vector<Node>& nodes,
                                             const std::vector<Edge>& edges) {
  std::unordered_map<std::string, int> halvesByUnion;
  std::unordered_set<std::string> filiationSources;
  for (const Edge& edge : edges) {
    if (isCoupleHalf(edge)) ++halvesByUnion[edge.target];
    if (isFiliation(edge)) filiationSources.insert(edge.source);
  }
  std::unordered_set<std::string> orphans;
  for (const Node& node : nodes) {
    // A union that starts any children line is kept, whatever its number of halves.
    if (!node.isUnion() || filiationSources.count(node.id) > 0) continue;
    auto it = halvesByUnion.find(node.id);
    // A union that is the target of no couple half is absent from the map and counts as an orphan.
    if (it == halvesByUnion.end() || it->second < 2) orphans.insert(node.id);
  }
  return orphans;
}

}  // namespace

OrphanRemoval removeOrphanUnions(const std::vector<Node>& nodes, const std::vector<Edge>& edges) {
  const std::unordered_set<std::string> orphans = orphanUnions(nodes, edges);
  // Nothing to remove: the inputs are copied back with changed false.
  if (orphans.empty()) return {false, nodes, edges};

  OrphanRemoval out;
  out.changed = true;
  for (const Node& node : nodes) {
    if (!(node.isUnion() && orphans.count(node.id) > 0)) out.nodes.push_back(node);
  }
  for (const Edge& edge : edges) {
    // An edge is dropped when either end is an orphan.
    if (orphans.count(edge.source) == 0 && orphans.count(edge.target) == 0) {
      out.edges.push_back(edge);
    }
  }
  return out;
}

bool removeOrphanUnions(GenogramDocument& document) {
  // Most documents have no orphan: they are then left as they are, uncopied.
  const std::unordered_set<std::string> orphans = orphanUnions(document.nodes, document.edges);
  if (orphans.empty()) return false;
  std::erase_if(document.nodes,
                [&](const Node& node) { return node.isUnion() && orphans.count(node.id) > 0; });
  std::erase_if(document.edges, [&](const Edge& edge) {
    return orphans.count(edge.source) > 0 || orphans.count(edge.target) > 0;
  });
  return true;
}

Json CoupleDisagreement::toJson() const {
  Json out = Json::object();
  out["unionId"] = unionId;
  out["champ"] = champ;
  out["gauche"] = gauche;
  out["droite"] = droite;
  out["retenu"] = retenu;
  out["noeuds"] = noeuds;
  return out;
}

Json CoupleReconciliation::toJson() const {
  // Keyed by union id. Each union has at most one entry, because halves are grouped per union.
  Json valeursJson = Json::object();
  for (const CoupleValues& values : valeurs) {
    Json fields = Json::object();
    for (const CoupleFieldValue& field : values.champs) fields[field.champ] = field.valeur;
    valeursJson[values.unionId] = std::move(fields);
  }
  Json desaccordsJson = Json::array();
  for (const CoupleDisagreement& desaccord : desaccords)
    desaccordsJson.push_back(desaccord.toJson());
  Json out = Json::object();
  out["valeurs"] = std::move(valeursJson);
  out["desaccords"] = std::move(desaccordsJson);
  return out;
}

CoupleReconciliation reconcileCoupleFields(const std::vector<Edge>& edges) {
  return reconcile(edges).result;
}

std::vector<Edge> applyCoupleFields(std::vector<Edge> edges) {
  const Reconciled reconciled = reconcile(edges);
  for (std::size_t k = 0; k < reconciled.result.valeurs.size(); ++k) {
    const auto [left, right] = reconciled.halves[k];
    for (const CoupleFieldValue& field : reconciled.result.valeurs[k].champs) {
      // Both halves receive the same value, so reconciling the returned edges again reports
      // nothing for these unions.
      setCoupleField(edges[left].data, field.champ, field.valeur);
      setCoupleField(edges[right].data, field.champ, field.valeur);
    }
  }
  return edges;
}

}  // namespace zir
