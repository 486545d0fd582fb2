#pragma once
// How a person reads on the genogram: the drawn name, the year labels, the
// clinical conditions and the dated-event badges, with the vocabularies they
// come from (life symbols, conditions, event categories).

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/ecma_json.hpp"
#include "document/document.hpp"

namespace zir {

// ---- Vocabularies ------------------------------------------------------------

struct LifeSymbol {
  std::string_view value;  // empty for a person born
  std::string_view labelKey;
};
// In menu order. The last three are the perinatal losses.
extern const std::array<LifeSymbol, 5> kLifeSymbols;

struct ClinicalCondition {
  std::string_view cle;
  std::string_view region;  // `bottom`, `right`, `left` or `recovery`
  std::string_view couleur;
};
// In canonical order; labels are `notation.clinique.<cle>`.
extern const std::array<ClinicalCondition, 4> kClinicalConditions;

struct EventCategory {
  std::string_view cle;
  std::string_view couleur;
};
// In canonical order; labels are `notation.evt.<cle>`, letters `notation.evt.<cle>.lettre`.
extern const std::array<EventCategory, 9> kEventCategories;

// One of the nine category keys; anything else (a missing value, another
// word, not a text) is `autre`.
std::string_view eventCategory(std::string_view type);
inline std::string_view eventCategory(const std::string& type) {
  return eventCategory(std::string_view(type));
}
inline std::string_view eventCategory(const char* type) {
  return eventCategory(std::string_view(type));
}
std::string_view eventCategory(const Json& value);

// The known clinical keys a value holds, once each, in canonical order;
// anything that is not a list gives none.
std::vector<std::string> normaliseClinical(const Json& value);
std::vector<std::string> normaliseClinical(const std::vector<std::string>& values);

// ---- Person notation -----------------------------------------------------------

struct LifeDateLabels {
  std::string naissance;  // birth year label, or empty
  std::string deces;    // death year label: only for a deceased person who is not a perinatal loss
  bool empile = false;  // both shown and one of them approximate: written on two lines

  Json toJson() const;
};
LifeDateLabels lifeDateLabels(const Identity& identity);

struct DisplayName {
  std::string texte;
  bool absent = false;  // no name at all: `texte` is "notation.sansNom", drawn in grey
  std::string prenom;
  std::string nom;

  Json toJson() const;
};
// Perinatal losses without a name get an empty text rather than "Sans nom".
DisplayName displayName(const Identity& identity);

struct EventBadge {
  std::string cle;
  std::string couleur;
  int nombre = 0;
  std::vector<std::string> annees;  // four-digit years that start a date, sorted

  Json toJson() const;
  static EventBadge fromJson(const Json& value);
};
// One badge per category present in the timeline, in canonical order.
std::vector<EventBadge> eventBadges(const PersonMetadata& metadata);
// "Deuil, perte d’un proche (2) — 1990, 2012"
std::string badgeTooltip(const EventBadge& badge);

}  // namespace zir
