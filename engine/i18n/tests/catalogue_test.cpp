/*
 * Google Test checks for the catalogue and collation. They cover identical key sets and complete
 * `_one`/`_other` families, plural selection, placeholder filling and fallback in traduireEn,
 * plural categories against Intl.PluralRules cases, the pseudo-locale form, and language
 * switching. Tests that change the process-wide language save and restore it, and the CompareText
 * fixture installs the ICU collator before each of its tests.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>
#include <string>

#include "i18n/catalogue.hpp"
#include "i18n/collation.hpp"
#include "native/icu_collator.hpp"

namespace zir {
namespace {

std::set<std::string> keysOf(Langue langue) {
  std::set<std::string> keys;
  for (const auto& [key, text] : catalogueEntries(langue)) keys.insert(key);
  return keys;
}

bool endsWith(const std::string& text, std::string_view suffix) {
  return text.size() >= suffix.size() &&
         text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

TEST(Catalogue, FrenchAndEnglishHoldTheSameKeysWithCompletePluralFamilies) {
  const auto fr = keysOf(Langue::fr);
  const auto en = keysOf(Langue::en);
  ASSERT_FALSE(fr.empty());
  EXPECT_EQ(fr, en);
  EXPECT_EQ(fr.size(), catalogueEntries(Langue::fr).size()) << "duplicate key";
  EXPECT_EQ(keysOf(Langue::pseudo), fr);

  for (const auto& key : fr) {
    // A key ending in `_one` or `_other` must have its sibling and must not sit beside a bare key
    // of the same family.
    for (const std::string_view suffix : {"_one", "_other"}) {
      if (!endsWith(key, suffix)) continue;
      const std::string base = key.substr(0, key.size() - suffix.size());
      EXPECT_TRUE(fr.count(base + "_one")) << key;
      EXPECT_TRUE(fr.count(base + "_other")) << key;
      EXPECT_FALSE(fr.count(base)) << "base key beside its plural forms: " << base;
    }
  }
  for (const Langue langue : {Langue::fr, Langue::en}) {
    // An empty text would be returned as is rather than falling back to the key, and
    // valuesInAllLanguages would skip it.
    for (const auto& [key, text] : catalogueEntries(langue)) EXPECT_FALSE(text.empty()) << key;
  }
}

TEST(Catalogue, LooksUpTextsInTheRequestedLanguage) {
  EXPECT_EQ(traduireEn(Langue::fr, "notation.sansNom"), "Sans nom");
  EXPECT_EQ(traduireEn(Langue::en, "notation.sansNom"), "Unnamed");
  EXPECT_EQ(traduireEn(Langue::fr, "lien.structurel.jumeaux-mono"),
            "Jumeaux / jumelles (monozygotes)");
  EXPECT_EQ(traduireEn(Langue::en, "commun.et"), " and ");
  // The braced initialiser builds the JSON object parameter, whose value comes from another
  // lookup.
  EXPECT_EQ(traduireEn(Langue::fr, "cgv.sousTitre", {{"date", traduireEn(Langue::fr, "cgv.date")}}),
            "Conditions d’utilisation — version du 19 août 2026");
}

struct LookupCase {
  Langue langue;
  const char* cle;
  Json parametres;
  std::string expected;
};

// The count is written before the plural fragments, so expected texts are built as "2" + kFrOther.
const std::string kOne = "Une erreur technique a été enregistrée";
const std::string kFrOther = " erreurs techniques ont été enregistrées";
const std::string kEnOne = "One technical error has been recorded";
const std::string kEnOther = " technical errors have been recorded";

TEST(Catalogue, TraduireSelectsPluralsFillsPlaceholdersAndFallsBack) {
  // Each row gives the language, key, parameters and expected text (or its distinctive beginning).
  const LookupCase cases[] = {
      // French puts 0 and 1 (and anything below 2) in "one"; English only exactly 1.
      {Langue::fr, "reglages.journal.corps", {{"n", 0}}, kOne},
      {Langue::en, "reglages.journal.corps", {{"n", 0}}, "0" + kEnOther},
      {Langue::fr, "reglages.journal.corps", {{"n", 1}}, kOne},
      {Langue::en, "reglages.journal.corps", {{"n", 1}}, kEnOne},
      {Langue::fr, "reglages.journal.corps", {{"n", 2}}, "2" + kFrOther},
      {Langue::en, "reglages.journal.corps", {{"n", 2}}, "2" + kEnOther},
      {Langue::fr, "reglages.journal.corps", {{"n", 1.5}}, kOne},
      {Langue::en, "reglages.journal.corps", {{"n", 1.5}}, "1.5" + kEnOther},
      // A million is "many" in French; with no such form it still reads as a plural.
      {Langue::fr, "reglages.journal.corps", {{"n", 1000000}}, "1000000" + kFrOther},
      // The pseudo-locale follows French rules and fills values unaccented.
      {Langue::pseudo, "reglages.journal.corps", {{"n", 0}}, "⟦Úñé éŕŕéúŕ ŧéçĥñíǫúé"},
      // `n` as text selects no variant: no base key either, so the key comes back.
      {Langue::fr, "reglages.journal.corps", {{"n", "2"}}, "reglages.journal.corps"},
      // A count on a text without plural forms falls back to the base text.
      {Langue::fr, "journal.navigateur", {{"n", 3}, {"agent", "x"}}, "Navigateur : x"},
      {Langue::fr, "cle.absente", nullptr, "cle.absente"},
      {Langue::en, "cle.absente", {{"n", 2}}, "cle.absente"},
      // Placeholders: filled when named, kept otherwise, untouched without parameters.
      {Langue::fr, "journal.navigateur", {{"agent", "Firefox"}}, "Navigateur : Firefox"},
      {Langue::fr, "journal.navigateur", {{"version", "1"}}, "Navigateur : {agent}"},
      {Langue::fr, "journal.navigateur", nullptr, "Navigateur : {agent}"},
      {Langue::fr, "journal.navigateur", Json::array({1}), "Navigateur : {agent}"},
      {Langue::fr, "journal.titre", {{"version", 2.5}}, "Journal d’erreurs — Ziridarivo v2.5"},
      {Langue::fr, "journal.titre", {{"version", 3}}, "Journal d’erreurs — Ziridarivo v3"},
      {Langue::fr, "journal.titre", {{"version", 3.0}}, "Journal d’erreurs — Ziridarivo v3"},
      {Langue::fr, "journal.titre", {{"version", nullptr}}, "Journal d’erreurs — Ziridarivo vnull"},
      {Langue::en, "apropos.version", {{"version", "{version}"}}, "Genogram version {version}"},
  };
  for (const auto& c : cases) {
    // The long journal texts are checked by their distinctive beginning.
    const bool wholeText =
        std::string_view(c.cle) != "reglages.journal.corps" || c.expected == c.cle;
    // A prefix comparison cannot hide the fallback case, which returns the whole key.
    const std::string text = traduireEn(c.langue, c.cle, c.parametres);
    EXPECT_EQ(wholeText ? text : text.substr(0, c.expected.size()), c.expected)
        << cleLangue(c.langue) << " " << c.cle << " " << c.parametres.dump();
  }
}

TEST(Catalogue, PluralCategoriesFollowIntlPluralRules) {
  // NaN and infinity must give "other" in both languages.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    double n;
    const char* fr;
    const char* en;
  };
  // 1.0005 rounds to 1.001: English sees a fraction and answers "other", while French still sees
  // integer 1 and answers "one".
  const Case cases[] = {
      {0, "one", "other"},
      {-0.0, "one", "other"},
      {1, "one", "one"},
      {-1, "one", "one"},
      {0.5, "one", "other"},
      {1.5, "one", "other"},
      {2, "other", "other"},
      {1e6, "many", "other"},
      {-3e6, "many", "other"},
      {1e6 + 0.5, "other", "other"},
      {2e6 + 1, "other", "other"},
      {1e21, "many", "other"},
      {100000, "other", "other"},
      {nan, "other", "other"},
      {inf, "other", "other"},
      // Intl rounds the shortest decimal form to three fraction digits first.
      {1.0001, "one", "one"},
      {1.0005, "one", "other"},
      {1.9999, "other", "other"},
      {0.0004, "one", "other"},
      {999999.9996, "many", "other"},
      {1000000.0005, "other", "other"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(pluralCategory(Langue::fr, c.n), c.fr) << c.n;
    // The pseudo-locale is expected to follow the French rules exactly.
    EXPECT_EQ(pluralCategory(Langue::pseudo, c.n), c.fr) << c.n;
    EXPECT_EQ(pluralCategory(Langue::en, c.n), c.en) << c.n;
  }
}

TEST(Catalogue, PseudoTextsAreAccentedPaddedAndKeepPlaceholders) {
  EXPECT_EQ(toPseudo("Sans nom"), "⟦Šáñš ñøɱ···⟧");
  // 26 letters make 78 tenths plus 9, giving 8 dots.
  EXPECT_EQ(toPseudo("abcdefghijklmnopqrstuvwxyz"), "⟦áƀçđéƒĝĥíĵĸłɱñøþǫŕšŧúṽŵẋýž········⟧");
  EXPECT_EQ(toPseudo("ABCDEFGHIJKLMNOPQRSTUVWXYZ"), "⟦ÁƁÇĐÉƑĜĤÍĴĶŁṀÑØÞǪŔŠŦÚṼŴẊÝŽ········⟧");
  // Placeholders are kept and do not count: "Bonjour " is 8 units, so 3 dots.
  EXPECT_EQ(toPseudo("Bonjour {nom}"), "⟦Ɓøñĵøúŕ {nom}···⟧");
  // Not placeholders: braces around nothing or around a non-word character.
  EXPECT_EQ(toPseudo("{} {a-b}"), "⟦{} {á-ƀ}···⟧");
  // Length in UTF-16 units: é is one unit, 😀 two; 10 units round up to 3.
  EXPECT_EQ(toPseudo("é😀1234567"), "⟦é😀1234567···⟧");
  // An empty text gets no dots, only the brackets.
  EXPECT_EQ(toPseudo(""), "⟦⟧");

  EXPECT_EQ(traduireEn(Langue::pseudo, "notation.sansNom"), "⟦Šáñš ñøɱ···⟧");
  // Values are filled after the transformation, so they stay unaccented.
  EXPECT_EQ(traduireEn(Langue::pseudo, "journal.navigateur"), "⟦Ñáṽíĝáŧéúŕ : {agent}····⟧");
  EXPECT_EQ(traduireEn(Langue::pseudo, "journal.navigateur", {{"agent", "Safari"}}),
            "⟦Ñáṽíĝáŧéúŕ : Safari····⟧");
}

TEST(Catalogue, CurrentLanguageDrivesTraduireAndTheEffectiveLocale) {
  // The language is process-wide, so it is restored before other tests run.
  const Langue saved = currentLanguage();
  setLanguage(Langue::pseudo);
  EXPECT_EQ(effectiveLocale(), Langue::fr);
  EXPECT_EQ(traduire("notation.sansNom"), "⟦Šáñš ñøɱ···⟧");
  setLanguage(Langue::en);
  EXPECT_EQ(effectiveLocale(), Langue::en);
  EXPECT_EQ(traduire("notation.sansNom"), "Unnamed");
  setLanguage(saved);

  for (const Langue langue : {Langue::fr, Langue::en, Langue::pseudo}) {
    // Every language round-trips through its key; lookup is exact and case-sensitive, so "FR" is
    // rejected.
    EXPECT_EQ(langueDepuisCle(cleLangue(langue)), langue);
  }
  EXPECT_EQ(langueDepuisCle("de"), std::nullopt);
  EXPECT_EQ(langueDepuisCle("FR"), std::nullopt);
  EXPECT_EQ(langueDepuisCle(""), std::nullopt);
}

TEST(Catalogue, ValuesInAllLanguagesAreDistinctAndNeverPseudo) {
  EXPECT_EQ(valuesInAllLanguages("notation.sansNom"),
            (std::vector<std::string>{"Sans nom", "Unnamed"}));
  // A text identical in both languages appears only once.
  EXPECT_EQ(valuesInAllLanguages("marque.nom"), (std::vector<std::string>{"Nordelys"}));
  EXPECT_TRUE(valuesInAllLanguages("cle.absente").empty());
}

class CompareText : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = currentLanguage();
    // Replaces the collator for the whole process; TearDown leaves it installed.
    setTextCollator(makeIcuCollator());
  }
  void TearDown() override { setLanguage(saved_); }
  Langue saved_ = Langue::fr;
};

TEST_F(CompareText, OrdersByLocaleWithIntlOptions) {
  for (const Langue langue : {Langue::fr, Langue::pseudo, Langue::en}) {
    setLanguage(langue);
    EXPECT_LT(compareText("e", "é"), 0);
    EXPECT_LT(compareText("é", "f"), 0);
    EXPECT_LT(compareText("Émile", "Zoé"), 0);
    EXPECT_GT(compareText("Zoé", "Émile"), 0);
    EXPECT_LT(compareText("a", "A"), 0);
    EXPECT_EQ(compareText("a", "a"), 0);
  }
  setLanguage(Langue::fr);
  // "base" ignores both case and accents, "accent" ignores only case, and "case" ignores only
  // accents.
  EXPECT_EQ(compareText("a", "A", {{"sensitivity", "base"}}), 0);
  EXPECT_EQ(compareText("e", "É", {{"sensitivity", "base"}}), 0);
  EXPECT_NE(compareText("e", "é", {{"sensitivity", "accent"}}), 0);
  EXPECT_EQ(compareText("e", "E", {{"sensitivity", "accent"}}), 0);
  EXPECT_NE(compareText("e", "E", {{"sensitivity", "case"}}), 0);
  EXPECT_EQ(compareText("e", "é", {{"sensitivity", "case"}}), 0);
  EXPECT_LT(compareText("2", "10", {{"numeric", true}}), 0);
  // Without `numeric` the comparison is by character, so "2" sorts after "10".
  EXPECT_GT(compareText("2", "10"), 0);
  EXPECT_GT(compareText("2", "10", {{"numeric", false}}), 0);
  // Values are compared as JavaScript's String() writes them.
  EXPECT_LT(compareText(2, 10, {{"numeric", true}}), 0);
  EXPECT_EQ(compareText(2.0, "2"), 0);
  EXPECT_EQ(compareText(nullptr, "null"), 0);
  // An unknown sensitivity falls back to the default one.
  EXPECT_NE(compareText("a", "A", {{"sensitivity", "nonsense"}}), 0);
}

TEST_F(CompareText, FallsBackToByteOrderWithoutACollator) {
  setTextCollator(nullptr);
  setLanguage(Langue::fr);
  // With no collator the byte order puts "é" after "f" and ignores the options.
  EXPECT_GT(compareText("é", "f"), 0);
  EXPECT_LT(compareText("A", "a", {{"sensitivity", "base"}}), 0);
  EXPECT_EQ(compareText("x", "x"), 0);
  // Reinstalling the collator brings back locale order for "é" against "f".
  setTextCollator(makeIcuCollator());
  EXPECT_LT(compareText("é", "f"), 0);
}

}  // namespace
}  // namespace zir
