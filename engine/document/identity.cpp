/*
 * Gives each vocabulary its fixed table and turns a person's identity and timeline into what the
 * drawing shows: a trimmed display name, birth and death year labels, and one badge per event
 * category with its count and years. An unknown category key falls back to the last category,
 * `autre`. Clinical keys are filtered and reordered by the conditions table, so table order sets
 * output order. Badges round-trip through JSON, and their colour is always taken from the category
 * table, never read from the input. Tooltips are assembled from translated catalogue pieces.
 */
#include "document/identity.hpp"

#include <algorithm>

#include "base/js_text.hpp"
#include "document/dates.hpp"
#include "i18n/catalogue.hpp"

namespace zir {

const std::array<LifeSymbol, 5> kLifeSymbols{{
    {"", "notation.symboleVie.aucun"},
    {"grossesse", "notation.symboleVie.grossesse"},
    {"fausse-couche", "notation.symboleVie.fausse-couche"},
    {"ivg", "notation.symboleVie.ivg"},
    {"mort-ne", "notation.symboleVie.mort-ne"},
}};

const std::array<ClinicalCondition, 4> kClinicalConditions{{
    {"addiction", "bottom", "#b45309"},
    {"illnessPhysical", "right", "#dc2626"},
    {"illnessMental", "left", "#6d28d9"},
    {"recovery", "recovery", "#047857"},
}};

const std::array<EventCategory, 9> kEventCategories{{
    {"deuil", "#182737"},
    {"sante", "#dc2626"},
    {"psy", "#6d28d9"},
    {"migration", "#0369a1"},
    {"travail", "#b45309"},
    {"scolarite", "#0891b2"},
    {"justice", "#4b5563"},
    {"violence", "#991b1b"},
    {"autre", "#64748b"},
}};

namespace {

// Linear search over the nine categories. Any key not found, the empty one included, gets the last
// entry, so `autre` must stay last in the table.
const EventCategory& categoryOf(std::string_view cle) {
  for (const EventCategory& category : kEventCategories) {
    if (category.cle == cle) return category;
  }
  return kEventCategories.back();
}

// Only the first four characters are checked, so "1990-05" and "1990?" both give 1990, while
// "~1990" gives no year.
bool startsWithFourDigits(std::string_view text) {
  if (text.size() < 4) return false;
  return std::all_of(text.begin(), text.begin() + 4, [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

std::string_view eventCategory(std::string_view type) { return categoryOf(type).cle; }

std::string_view eventCategory(const Json& value) {
  return value.is_string() ? eventCategory(value.get_ref<const std::string&>()) : "autre";
}

// Walks the conditions table rather than the input, so the result is in canonical order without
// duplicates or unknown keys: ["recovery", "addiction", "addiction", "x"] gives ["addiction",
// "recovery"].
std::vector<std::string> normaliseClinical(const std::vector<std::string>& values) {
  std::vector<std::string> out;
  for (const ClinicalCondition& condition : kClinicalConditions) {
    if (std::find(values.begin(), values.end(), condition.cle) != values.end()) {
      out.emplace_back(condition.cle);
    }
  }
  return out;
}

// Items that are not text are skipped without error.
std::vector<std::string> normaliseClinical(const Json& value) {
  std::vector<std::string> texts;
  if (!value.is_array()) return texts;
  for (const Json& item : value) {
    if (item.is_string()) texts.push_back(item.get<std::string>());
  }
  return normaliseClinical(texts);
}

Json LifeDateLabels::toJson() const {
  return Json{{"naissance", naissance}, {"deces", deces}, {"empile", empile}};
}

LifeDateLabels lifeDateLabels(const Identity& identity) {
  LifeDateLabels out;
  out.naissance = formatYear(identity.birthDate).value_or("");
  // A perinatal loss may be marked deceased, yet it gets no death label.
  if (identity.isDeceased && !isPerinatalLoss(identity)) {
    out.deces = formatYear(identity.deathDate).value_or("");
  }
  out.empile = !out.naissance.empty() && !out.deces.empty() &&
               (isApproximate(identity.birthDate) || isApproximate(identity.deathDate));
  return out;
}

Json DisplayName::toJson() const {
  return Json{{"texte", texte}, {"absent", absent}, {"prenom", prenom}, {"nom", nom}};
}

DisplayName displayName(const Identity& identity) {
  DisplayName out;
  out.prenom = identity.firstName;
  out.nom = identity.lastName;
  // Joining with a space and then trimming lets a first name alone or a last name alone show
  // without a stray space. Two empty names give an empty text.
  const std::string full(trimJs(identity.firstName + " " + identity.lastName));
  if (!full.empty()) {
    out.texte = full;
  } else if (!isPerinatalLoss(identity)) {
    out.texte = traduire("notation.sansNom");
    out.absent = true;
  }
  return out;
}

Json EventBadge::toJson() const {
  return Json{{"cle", cle}, {"couleur", couleur}, {"nombre", nombre}, {"annees", annees}};
}

EventBadge EventBadge::fromJson(const Json& value) {
  EventBadge out;
  if (!value.is_object()) return out;
  // The key goes through the category lookup, so an unknown or non-text `cle` becomes `autre`. The
  // colour is then derived from that key.
  out.cle = std::string(eventCategory(value.value("cle", Json())));
  out.couleur = std::string(categoryOf(out.cle).couleur);
  const Json nombre = value.value("nombre", Json());
  if (nombre.is_number()) {
    const double n = nombre.get<double>();
    // Fractions are truncated, so 2.7 gives 2. A value below 0 or above 1e9 gives 0.
    out.nombre = n >= 0 && n <= 1e9 ? static_cast<int>(n) : 0;
  }
  const Json annees = value.value("annees", Json());
  if (annees.is_array()) {
    for (const Json& year : annees) {
      if (year.is_string()) out.annees.push_back(year.get<std::string>());
    }
  }
  return out;
}

std::vector<EventBadge> eventBadges(const PersonMetadata& metadata) {
  std::vector<EventBadge> badges;
  // Looping over categories on the outside makes badge order canonical whatever the timeline
  // order. The timeline is scanned once per category.
  for (const EventCategory& category : kEventCategories) {
    EventBadge badge;
    for (const PersonEvent& event : metadata.timeline) {
      if (eventCategory(event.type) != category.cle) continue;
      ++badge.nombre;
      if (startsWithFourDigits(event.date)) badge.annees.push_back(event.date.substr(0, 4));
    }
    if (badge.nombre == 0) continue;
    badge.cle = std::string(category.cle);
    badge.couleur = std::string(category.couleur);
    // Each year is four digits, so string order matches numeric order. Duplicates are kept here;
    // the tooltip removes them.
    std::sort(badge.annees.begin(), badge.annees.end());
    badges.push_back(std::move(badge));
  }
  return badges;
}

std::string badgeTooltip(const EventBadge& badge) {
  const std::string libelle = traduire("notation.evt." + std::string(eventCategory(badge.cle)));
  // The count is shown only for two or more events. Otherwise an empty piece is passed to the
  // template.
  const std::string compte =
      badge.nombre > 1 ? traduire("notation.evt.compte", {{"n", badge.nombre}}) : std::string();

  // Sorted and deduplicated before joining: ["2012", "1990", "1990"] gives "1990, 2012".
  std::vector<std::string> distinct = badge.annees;
  std::sort(distinct.begin(), distinct.end());
  distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
  std::string joined;
  for (const std::string& year : distinct) {
    if (!joined.empty()) joined += ", ";
    joined += year;
  }
  const std::string annees =
      joined.empty() ? std::string() : traduire("notation.evt.annees", {{"annees", joined}});
  return traduire("notation.evt.infobulle",
                  {{"libelle", libelle}, {"compte", compte}, {"annees", annees}});
}

}  // namespace zir
