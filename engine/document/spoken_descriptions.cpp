/*
 * Builds the sentences a screen reader speaks for a person and for a line by taking phrases from
 * the catalogue through traduire and joining them. A person's sentence starts from the trimmed
 * first and last names, then adds a gender phrase and birth and death phrases whose keys carry a
 * gender variant so they can agree with it. A line's sentence is chosen by the description's kind,
 * and the whole sentence is wrapped with the line's label when that label is not blank. Dates give
 * only their year and qualifier, through whenText.
 */
#include "document/spoken_descriptions.hpp"

#include <optional>
#include <string_view>
#include <vector>

#include "base/js_text.hpp"
#include "document/dates.hpp"
#include "i18n/catalogue.hpp"

namespace zir {
namespace {

// The catalogue's variant names for the gender-agreeing phrases.
std::string_view variantOf(std::string_view gender) {
  // Only these three genders have their own variant; anything else, the empty gender included,
  // falls to "inconnu", so every key built from the variant ends in one of four names.
  if (gender == "homme") return "homme";
  if (gender == "femme") return "femme";
  if (gender == "non-binaire") return "nonBinaire";
  return "inconnu";
}

// "vers 1950", "avant 1930", "après 1990" or "en 2010": the year only.
std::optional<std::string> whenText(const std::string& date) {
  // A date that does not parse gives nullopt, and callers then leave the whole birth or death
  // phrase out rather than speak a half sentence.
  const std::optional<ApproxDate> parsed = parseApproxDate(date);
  if (!parsed) return std::nullopt;
  // The exact form is the default; the switch only replaces it for the three approximate
  // qualifiers.
  const char* key = "aria.quand.exact";
  switch (parsed->qualificatif) {
    case Qualificatif::vers: key = "aria.quand.vers"; break;
    case Qualificatif::avant: key = "aria.quand.avant"; break;
    case Qualificatif::apres: key = "aria.quand.apres"; break;
    case Qualificatif::exact: break;
  }
  return traduire(key, {{"annee", std::to_string(parsed->annee)}});
}

// No separator goes before the first part, so an empty list gives an empty string and a single
// part comes back unchanged.
std::string joinWith(const std::vector<std::string>& parts, std::string_view separator) {
  std::string out;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) out += separator;
    out += parts[i];
  }
  return out;
}

// "A", "A et B", "A, B et C".
std::string enumeration(const std::vector<std::string>& names) {
  if (names.empty()) return {};
  if (names.size() == 1) return names.front();
  // For {"A", "B", "C"} the head is "A, B" and the last is "C"; the catalogue entry supplies the
  // final joining word, giving "A, B et C" in French.
  const std::vector<std::string> head(names.begin(), names.end() - 1);
  return traduire("aria.liste.enumeration",
                  {{"debut", joinWith(head, ", ")}, {"dernier", names.back()}});
}

}  // namespace

std::string describePerson(const Node& person) {
  const Identity& identity = person.data.metadata.identity;
  std::vector<std::string> name;
  // Parts that are blank after JavaScript trimming are skipped, so a first name of " " with
  // "Durand" gives just "Durand" and no stray space.
  for (const std::string* part : {&identity.firstName, &identity.lastName}) {
    const std::string_view trimmed = trimJs(*part);
    if (!trimmed.empty()) name.emplace_back(trimmed);
  }
  // The unnamed person stops here: no gender, date or death phrase is added, whatever the identity
  // holds.
  if (name.empty()) return traduire("aria.personne.sansNom");

  std::vector<std::string> parts = {joinWith(name, " ")};
  const std::string_view gender = genderOf(identity);
  const std::string variant(variantOf(gender));
  // The gender phrase needs a non-empty gender, but the variant is used below anyway, so an
  // unknown gender still picks the "inconnu" forms of the date phrases.
  if (!gender.empty()) parts.push_back(traduire("aria.personne.genre." + variant));
  if (const auto born = whenText(identity.birthDate)) {
    parts.push_back(traduire("aria.personne.ne." + variant, {{"quand", *born}}));
  }
  // Death is spoken only when the person is marked deceased and the death date parses; a deceased
  // person with an unreadable date gets no death phrase at all.
  if (identity.isDeceased) {
    if (const auto died = whenText(identity.deathDate)) {
      parts.push_back(traduire("aria.personne.decede." + variant, {{"quand", *died}}));
    }
  }
  return joinWith(parts, ", ");
}

std::string describeLink(const EdgeDescription& description, const std::string& label) {
  std::string sentence;
  if (description.kind == "couple") {
    // Two or more people make an enumerated couple sentence; with one person, or none (spoken as
    // an unknown person), the solo form is used.
    if (description.people.size() >= 2) {
      sentence = traduire("aria.lien.couple", {{"gens", enumeration(description.people)}});
    } else {
      const std::string who = description.people.empty() ? traduire("aria.lien.personneInconnue")
                                                         : description.people.front();
      sentence = traduire("aria.lien.coupleSolo", {{"gens", who}});
    }
  } else if (description.kind == "filiation") {
    // The child is spoken as unnamed both when the description has no child and when it flags the
    // child as unnamed.
    const std::string child = !description.child || description.childUnnamed
                                  ? traduire("aria.lien.enfantSansNom")
                                  : *description.child;
    // Without parents the sentence only points to the child; otherwise the parents are enumerated
    // after it.
    sentence = description.people.empty()
                   ? traduire("aria.lien.filiationVers", {{"enfant", child}})
                   : traduire("aria.lien.filiation",
                              {{"enfant", child}, {"parents", enumeration(description.people)}});
  } else {
    // Every other kind, not just one named kind, falls here, and lists the people it holds.
    sentence = traduire("aria.lien.autre", {{"gens", enumeration(description.people)}});
  }
  // The label is tested after trimming but inserted as given, so a label with surrounding spaces
  // keeps them in the sentence.
  if (!trimJs(label).empty()) {
    sentence = traduire("aria.lien.avecLibelle", {{"phrase", sentence}, {"libelle", label}});
  }
  return sentence;
}

}  // namespace zir
