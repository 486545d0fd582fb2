#pragma once
// Keeping the couple structure tidy: dropping union nodes left without a
// couple or children, and reading the two stored halves of a couple line as
// one set of union-level values.

#include <array>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/ecma_json.hpp"
#include "document/document.hpp"

namespace zir {

struct OrphanRemoval {
  bool changed = false;
  // The input arrays when nothing changed.
  std::vector<Node> nodes;
  std::vector<Edge> edges;
};

// A union node that starts no children line and has fewer than two couple
// halves is removed, with every edge touching it. One pass is enough: removing
// an orphan removes only edges that touch it.
OrphanRemoval removeOrphanUnions(const std::vector<Node>& nodes, const std::vector<Edge>& edges);
// The same on a document in place; true when something was removed.
bool removeOrphanUnions(GenogramDocument& document);

// The union-level fields reconciled between the two halves of a couple, in
// this order, with the value a missing field counts as.
inline constexpr std::array<std::pair<std::string_view, std::string_view>, 8> coupleDefaults{{
    {"structuralType", "mariage"},
    {"emotionalType", "normale"},
    {"consanguinity", "auto"},
    {"eventLabel", ""},
    {"clinicalNotes", ""},
    {"dateUnion", ""},
    {"dateSeparation", ""},
    {"dateDivorce", ""},
}};

struct CoupleFieldValue {
  std::string champ;
  std::string valeur;
};

// The retained values of one union's differing fields, in coupleDefaults order.
struct CoupleValues {
  std::string unionId;
  std::vector<CoupleFieldValue> champs;
};

// Both halves hold a value other than the default, and they differ.
struct CoupleDisagreement {
  std::string unionId;
  std::string champ;
  std::string gauche;
  std::string droite;
  std::string retenu;
  std::vector<std::string> noeuds;  // union, left partner, right partner

  Json toJson() const;
};

struct CoupleReconciliation {
  // Unions whose halves differ, in the order their first half appears.
  std::vector<CoupleValues> valeurs;
  std::vector<CoupleDisagreement> desaccords;

  // {"valeurs": {unionId: {champ: valeur}}, "desaccords": [...]}
  Json toJson() const;
};

// Over the unions with exactly two halves: where the halves differ, the right
// half's value wins unless it is the default.
CoupleReconciliation reconcileCoupleFields(const std::vector<Edge>& edges);
// The edges with the retained values written into both halves of each union
// (the input itself when no union's halves differ).
std::vector<Edge> applyCoupleFields(std::vector<Edge> edges);

}  // namespace zir
