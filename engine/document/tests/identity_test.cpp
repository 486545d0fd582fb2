/*
 * Checks how a person's identity is turned into display text: the name, the birth and death
 * labels, the badges that group timeline events, and the clinical and event vocabularies. Each
 * test builds Identity or PersonMetadata values directly and compares the results with fixed
 * strings or JSON. Several tests call setLanguage(Langue::en) partway through to check the English
 * catalogue, so the fixture puts the language back to French after every test.
 */
#include "document/identity.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "i18n/catalogue.hpp"

namespace zir {
namespace {

// Tests change the global language partway through, so TearDown sets it back to French; without
// this, a test that ends in English would leave English labels for the next test.
class IdentityNotation : public ::testing::Test {
 protected:
  void TearDown() override { setLanguage(Langue::fr); }
};

// Sets only the two names and the life symbol; every other Identity field keeps its default.
Identity identity(std::string first, std::string last, std::string lifeSymbol = {}) {
  Identity out;
  out.firstName = std::move(first);
  out.lastName = std::move(last);
  out.lifeSymbol = std::move(lifeSymbol);
  return out;
}

// One display-name expectation: the text to show, and whether the placeholder for a missing name
// was used.
struct NameCase {
  Identity person;
  std::string texte;
  bool absent;
};

TEST_F(IdentityNotation, DisplayNameLeavesPerinatalLossesUnnamed) {
  // Whitespace, including a non-breaking space, counts as empty, and " " plus "Morel " trims to
  // "Morel". A pregnancy ("grossesse") with no name still gets the placeholder, but "ivg",
  // "fausse-couche" and "mort-ne" with no name give empty text that is not flagged absent. A given
  // first name is shown even with "mort-ne".
  const NameCase cases[] = {
      {identity("Anne", "Morel"), "Anne Morel", false},
      {identity("Anne", ""), "Anne", false},
      {identity(" ", "Morel "), "Morel", false},
      {identity("", ""), "Sans nom", true},
      {identity("  ", "\u00a0"), "Sans nom", true},
      {identity("", "", "grossesse"), "Sans nom", true},
      {identity("", "", "ivg"), "", false},
      {identity("", "", "fausse-couche"), "", false},
      {identity("", "", "mort-ne"), "", false},
      {identity("Léa", "", "mort-ne"), "Léa", false},
  };
  for (const NameCase& c : cases) {
    const DisplayName name = displayName(c.person);
    EXPECT_EQ(name.texte, c.texte) << c.person.firstName << "|" << c.person.lastName;
    EXPECT_EQ(name.absent, c.absent) << c.person.firstName << "|" << c.person.lastName;
    // prenom and nom return the raw fields untrimmed, so for the third case nom is "Morel " with
    // its trailing space, while texte is "Morel".
    EXPECT_EQ(name.prenom, c.person.firstName);
    EXPECT_EQ(name.nom, c.person.lastName);
  }
  // The same empty identity gives the English placeholder once the language is switched.
  setLanguage(Langue::en);
  EXPECT_EQ(displayName(identity("", "")).texte, "Unnamed");
}

struct LabelCase {
  const char* birth;
  const char* death;
  bool deceased;
  const char* lifeSymbol;
  LifeDateLabels expected;
};

TEST_F(IdentityNotation, LifeDateLabelsShowADeathOnlyForDeceasedBornPersons) {
  // "vers" becomes "~", "avant" becomes "av.", and a full date such as 2020-05-11 shrinks to its
  // year. There is no death label when the person is not deceased or is stillborn ("mort-ne"). An
  // unreadable birth date gives an empty label, and a deceased person with no dates gets empty
  // labels.
  const LabelCase cases[] = {
      {"1980", "2020", true, "", {"1980", "2020", false}},
      {"vers 1980", "2020-05-11", true, "", {"~1980", "2020", true}},
      {"1980", "avant 2020", true, "", {"1980", "av. 2020", true}},
      {"vers 1980", "2020", false, "", {"~1980", "", false}},
      {"1980", "2020", true, "mort-ne", {"1980", "", false}},
      {"pas lisible", "vers 2020", true, "", {"", "~2020", false}},
      {"", "", true, "", {"", "", false}},
  };
  for (const LabelCase& c : cases) {
    Identity person;
    person.birthDate = c.birth;
    person.deathDate = c.death;
    person.isDeceased = c.deceased;
    person.lifeSymbol = c.lifeSymbol;
    const LifeDateLabels labels = lifeDateLabels(person);
    // The whole label struct is compared through its JSON form, so every field is checked in one
    // assertion.
    EXPECT_EQ(labels.toJson(), c.expected.toJson()) << c.birth << " / " << c.death;
  }
  // In English the qualifiers "avant" and "après" become "bef." and "aft.".
  setLanguage(Langue::en);
  Identity person;
  person.birthDate = "avant 1980";
  person.deathDate = "après 2020";
  person.isDeceased = true;
  EXPECT_EQ(lifeDateLabels(person).toJson(),
            (LifeDateLabels{"bef. 1980", "aft. 2020", true}).toJson());
}

TEST_F(IdentityNotation, EventBadgesGroupTheTimelineByCategoryInCanonicalOrder) {
  // Seven entries: three "deuil" (2012, 1990-05-01, 1990), one "sante" dated "vers 1995", one
  // unknown type, one with no type and the bare number 5. The last three all fall under the
  // "autre" category.
  const Json metadata = {{"timeline",
                          {{{"date", "2012"}, {"type", "deuil"}},
                           {{"date", "vers 1995"}, {"type", "sante"}},
                           {{"date", "1990-05-01"}, {"type", "deuil"}},
                           {{"date", "2001"}, {"type", "une invention"}},
                           {{"date", "12/05/1990"}},
                           5,
                           {{"date", "1990"}, {"type", "deuil"}}}}};
  const std::vector<EventBadge> badges = eventBadges(PersonMetadata::fromJson(metadata));
  // Only categories that have events get a badge, so here there are three, in canonical order
  // rather than timeline order.
  ASSERT_EQ(badges.size(), 3u);
  // Years are sorted ascending and duplicates are kept: the 1990-05-01 and 1990 entries both give
  // "1990".
  EXPECT_EQ(badges[0].toJson(), (Json{{"cle", "deuil"},
                                      {"couleur", "#182737"},
                                      {"nombre", 3},
                                      {"annees", {"1990", "1990", "2012"}}}));
  // Dates with a qualifier word or typed day first give no year.
  EXPECT_EQ(
      badges[1].toJson(),
      (Json{{"cle", "sante"}, {"couleur", "#dc2626"}, {"nombre", 1}, {"annees", Json::array()}}));
  // Unknown, missing and unreadable types all count as `autre`.
  EXPECT_EQ(badges[2].cle, "autre");
  EXPECT_EQ(badges[2].nombre, 3);
  EXPECT_EQ(badges[2].annees, std::vector<std::string>{"2001"});

  // The tooltip removes duplicate years ("1990, 2012" from three years). A single event with no
  // readable year shows only its category label, with no count and no year list.
  EXPECT_EQ(badgeTooltip(badges[0]), "Deuil, perte d’un proche (3) — 1990, 2012");
  EXPECT_EQ(badgeTooltip(badges[1]), "Santé, hospitalisation");
  setLanguage(Langue::en);
  EXPECT_EQ(badgeTooltip(badges[0]), "Bereavement, loss of a loved one (3) — 1990, 2012");
  EXPECT_EQ(badgeTooltip(badges[2]), "Other dated event (3) — 2001");

  // A timeline that is a string rather than an array, or metadata that is null, gives no badges
  // instead of an error.
  EXPECT_TRUE(eventBadges(PersonMetadata::fromJson({{"timeline", "deuil 1990"}})).empty());
  EXPECT_TRUE(eventBadges(PersonMetadata::fromJson(nullptr)).empty());
}

TEST_F(IdentityNotation, VocabulariesReadAnyValue) {
  // Known clinical keys are kept once each and come out sorted. The unknown "x" and the number 3
  // are dropped.
  EXPECT_EQ(normaliseClinical(Json{"recovery", "addiction", "x", "addiction", 3, "illnessMental"}),
            (std::vector<std::string>{"addiction", "illnessMental", "recovery"}));
  // A lone string, rather than an array, counts as no clinical entries.
  EXPECT_TRUE(normaliseClinical(Json("addiction")).empty());
  EXPECT_TRUE(normaliseClinical(Json()).empty());

  EXPECT_EQ(eventCategory(Json("migration")), "migration");
  // Matching is exact and case-sensitive, so "Deuil" falls back to "autre", as do empty, null and
  // numeric values.
  for (const Json& value : {Json("Deuil"), Json("inconnu"), Json(""), Json(), Json(3)}) {
    EXPECT_EQ(eventCategory(value), "autre") << value.dump();
  }
  // Every category has a label and a letter in both languages.
  for (const EventCategory& category : kEventCategories) {
    // The test treats getting the key itself back from traduireEn as a missing translation. The
    // ".lettre" entry must be exactly one UTF-16 code unit in each language.
    const std::string key = "notation.evt." + std::string(category.cle);
    for (const Langue langue : {Langue::fr, Langue::en}) {
      EXPECT_NE(traduireEn(langue, key), key);
      EXPECT_EQ(utf16Length(traduireEn(langue, key + ".lettre")), 1u) << key;
    }
  }
}

}  // namespace
}  // namespace zir
