/*
 * Tests for the approximate-date helpers: parsing free text into an ApproxDate, sort keys, short
 * year labels, ISO output and age computation. Parsing accepts qualifier words from both languages
 * whatever the interface language. Labels and the unnamed-age text depend on the language set
 * through setLanguage. Each test that changes language relies on the fixture to put French back
 * afterwards, and ages are measured against a fixed day rather than the clock.
 */
#include "document/dates.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "i18n/catalogue.hpp"

namespace zir {
namespace {

// Several tests switch the global interface language; TearDown puts French back so later tests
// start from the same state.
class Dates : public ::testing::Test {
 protected:
  void TearDown() override { setLanguage(Langue::fr); }
};

// Builds the expected value of a parse. Precision follows the most specific part given, so
// date(Q::vers, 1980, 5) has month precision.
ApproxDate date(Qualificatif q, int annee, std::optional<int> mois = std::nullopt,
                std::optional<int> jour = std::nullopt) {
  ApproxDate out;
  out.annee = annee;
  out.mois = mois;
  out.jour = jour;
  out.qualificatif = q;
  out.precision = jour ? Precision::jour : mois ? Precision::mois : Precision::annee;
  return out;
}

struct ParseCase {
  const char* text;
  ApproxDate expected;
};

TEST_F(Dates, QualifierWordsOfBothLanguagesAreReadWhateverTheInterfaceLanguage) {
  using Q = Qualificatif;
  // The cases show that qualifiers are matched without regard to case, may touch the year
  // ("Vers1980"), and may be separated by tabs or a no-break space. They also show that a slashed
  // form with two parts is month/year ("5/1980") and one with three is day/month/year.
  const ParseCase cases[] = {
      {"vers 1980", date(Q::vers, 1980)},
      {"Vers1980", date(Q::vers, 1980)},
      {"~1980", date(Q::vers, 1980)},
      {"circa 1980", date(Q::vers, 1980)},
      {"c. 1980", date(Q::vers, 1980)},
      {"env. 1980", date(Q::vers, 1980)},
      {"  ENVIRON \t 1980 ", date(Q::vers, 1980)},
      {"around 1980-05", date(Q::vers, 1980, 5)},
      {"après 12/05/1980", date(Q::apres, 1980, 5, 12)},
      {"APRÈS 1980", date(Q::apres, 1980)},
      {"ap 1980", date(Q::apres, 1980)},
      {"aft. 1980", date(Q::apres, 1980)},
      {"after 1980", date(Q::apres, 1980)},
      {"avant 1982", date(Q::avant, 1982)},
      {"av. 1982", date(Q::avant, 1982)},
      {"bef 1982", date(Q::avant, 1982)},
      {"before\u00a01982", date(Q::avant, 1982)},  // no-break space
      // Slashed forms are always read day first, in both languages.
      {"05/12/1990", date(Q::exact, 1990, 12, 5)},
      {"1980-05-12", date(Q::exact, 1980, 5, 12)},
      {"1980-5-2", date(Q::exact, 1980, 5, 2)},
      {"1980-5", date(Q::exact, 1980, 5)},
      {"5/1980", date(Q::exact, 1980, 5)},
      {"29/02/1984", date(Q::exact, 1984, 2, 29)},
      {"29/02/2000", date(Q::exact, 2000, 2, 29)},
      {"1000", date(Q::exact, 1000)},
      {"2999", date(Q::exact, 2999)},
  };
  // The same table must parse identically under both languages, which shows the parser does not
  // depend on the interface language.
  for (const Langue langue : {Langue::fr, Langue::en}) {
    setLanguage(langue);
    for (const ParseCase& c : cases) {
      const auto parsed = parseApproxDate(std::string_view(c.text));
      ASSERT_TRUE(parsed) << c.text;
      EXPECT_EQ(*parsed, c.expected) << c.text << " " << parsed->toJson().dump();
    }
  }
}

// The rejections set the rules: only years 1000 to 2999, real calendar days with leap years
// (29/02/1900 fails, 29/02/2000 passes), no slashed year-first or dashed day-first forms, no
// trailing text and no whole word containing a qualifier ("envers").
TEST_F(Dates, AnythingElseIsNoDate) {
  for (const char* text : {"",
                           "   ",
                           "1980/05/12",
                           "80",
                           "0999",
                           "3000",
                           "31/02/1980",
                           "29/02/1983",
                           "29/02/1900",
                           "1980-13",
                           "0/1980",
                           "1980-05-00",
                           "12-05-1980",
                           "1980-05-12-01",
                           "+1980",
                           "1980.5",
                           "vers",
                           "vers 80",
                           "environ 1980 ou 1981",
                           "1980 (environ)",
                           "envers 1980",
                           "123/1980"}) {
    // Every derived helper also yields nothing for unreadable text rather than a default.
    EXPECT_FALSE(parseApproxDate(std::string_view(text))) << text;
    EXPECT_FALSE(dateSortKey(text)) << text;
    EXPECT_FALSE(formatYear(text)) << text;
    EXPECT_FALSE(isApproximate(text)) << text;
  }
  // Only a text can be a date.
  for (const Json& value :
       {Json(1980), Json(), Json::array({"1980"}), Json{{"annee", 1980}}, Json(true)}) {
    // Non-string JSON values such as numbers, null, arrays, objects and booleans are refused even
    // when they hold a valid year.
    EXPECT_FALSE(parseApproxDate(value)) << value.dump();
  }
  EXPECT_TRUE(parseApproxDate(Json("vers 1980")));
}

struct NotationCase {
  const char* text;
  std::optional<int> sortKey;
  const char* fr;
  const char* en;
  bool approximate;
};

TEST_F(Dates, SortKeysAndYearLabels) {
  // Sort keys take the form yyyymmdd with 99 for each unknown part. "avant" moves the year down by
  // one (19799999) and "après" up by one (19819999), while "vers" keeps the date's own key
  // (19800512).
  const NotationCase cases[] = {
      {"1980", 19809999, "1980", "1980", false},
      {"avant 1980", 19799999, "av. 1980", "bef. 1980", true},
      {"après 1980", 19819999, "ap. 1980", "aft. 1980", true},
      {"1980-05-12", 19800512, "1980", "1980", false},
      {"5/1980", 19800599, "1980", "1980", false},
      {"vers 12/05/1980", 19800512, "~1980", "~1980", true},
  };
  for (const NotationCase& c : cases) {
    EXPECT_EQ(dateSortKey(c.text), c.sortKey) << c.text;
    EXPECT_EQ(isApproximate(c.text), c.approximate) << c.text;
    setLanguage(Langue::fr);
    EXPECT_EQ(formatYear(c.text), std::string(c.fr)) << c.text;
    setLanguage(Langue::en);
    EXPECT_EQ(formatYear(c.text), std::string(c.en)) << c.text;
  }
  // An unknown month sorts after every dated month of its year.
  EXPECT_LT(*dateSortKey("31/12/1980"), *dateSortKey("1980"));
  EXPECT_LT(*dateSortKey("1980"), *dateSortKey("01/01/1981"));
}

// Unknown month or day become 01, and the qualifier does not appear in the ISO output.
TEST_F(Dates, IsoDateFillsMissingPartsWithTheFirst) {
  EXPECT_EQ(isoDate(*parseApproxDate(std::string_view("2/3/1980"))), "1980-03-02");
  EXPECT_EQ(isoDate(*parseApproxDate(std::string_view("vers 1980"))), "1980-01-01");
  EXPECT_EQ(isoDate(*parseApproxDate(std::string_view("1980-11"))), "1980-11-01");
}

// A fixed "today" so that ages such as 44 for a 1980-05-12 birth stay stable: 14 March 2025 falls
// before the May birthday.
const CalendarDay kToday{2025, 3, 14};

struct AgeCase {
  const char* birth;
  std::optional<const char*> reference;
  const char* manual;
  std::optional<int> expected;
};

TEST_F(Dates, AgeInYearsCountsWholeYears) {
  // A manual text takes precedence over the dates when it holds a number ("12 ans" gives 12, "007"
  // gives 7). A manual text with no readable number, or one too large to fit, gives no age even
  // when a birth date exists.
  const AgeCase cases[] = {
      {"1980-05-12", "2020-05-11", "", 39},
      {"1980-05-12", "2020-05-12", "", 40},
      {"1980-05-12", std::nullopt, "", 44},
      {"14/03/1980", std::nullopt, "", 45},  // birthday today
      {"1980-05-12", "", "", 44},            // a blank reference is today
      {"vers 1980", "2020", "", 40},         // missing month and day count as 1 January
      {"", std::nullopt, "", std::nullopt},
      {"un jour", std::nullopt, "", std::nullopt},
      {"1980", "plus tard", "", std::nullopt},
      {"2030", std::nullopt, "", std::nullopt},  // not born yet
      {"1980", std::nullopt, "12 ans", 12},
      {"", std::nullopt, "007", 7},
      {"1980-05-12", std::nullopt, "douze", std::nullopt},
      {"1980-05-12", std::nullopt, "99999999999999999999", std::nullopt},
  };
  // A reference of nullopt and an empty reference both fall back to kToday.
  for (const AgeCase& c : cases) {
    const std::optional<std::string_view> reference =
        c.reference ? std::optional<std::string_view>(*c.reference) : std::nullopt;
    EXPECT_EQ(ageInYears(c.birth, reference, c.manual, kToday), c.expected)
        << c.birth << " / " << c.reference.value_or("none") << " / " << c.manual;
  }
}

struct AgeTextCase {
  const char* birth;
  const char* death;
  const char* manual;
  bool deceased;
  std::optional<std::string> expected;
};

TEST_F(Dates, AgeTextIsExactOnlyWhenBothEndsAreKnownToTheDay) {
  // Exact ages count whole years (1930-03-02 to 2012-01-08 gives 81). Approximate ones appear to
  // subtract years: "vers 12/05/1980" on 2025-03-14 gives ~45, though the whole-year count would
  // be 44. Before or after qualifiers on either end, a death before birth, or a deceased person
  // with no death date give no text.
  const AgeTextCase cases[] = {
      {"1980-05-12", "2020-05-11", "", false, "39"},
      {"1980-05-12", "", "", false, "44"},
      {"1980-05-12", "  ", "", false, "44"},
      {"1980", "", "", false, "~45"},
      {"vers 12/05/1980", "", "", false, "~45"},
      {"1980-05-12", "vers 2020", "", false, "~40"},
      {"5/1980", "2020-05-11", "", false, "~40"},
      {"avant 1980", "", "", false, std::nullopt},
      {"après 1980", "2020", "", false, std::nullopt},
      {"1980-05-12", "avant 2020", "", false, std::nullopt},
      {"1980-05-12", "un jour", "", false, std::nullopt},  // a death text that does not read
      {"1980-05-12", "1970-01-01", "", false, std::nullopt},
      {"1990", "1980", "", false, std::nullopt},
      {"", "", "", false, std::nullopt},
      {"12/05/1980", "", "12 ans", false, "12"},
      {"", "", "032 SA", false, "32"},
      {"12/05/1980", "", "douze", false, std::nullopt},
      // Marked deceased: no death date means no age, not the age they would have today.
      {"1930", "", "", true, std::nullopt},
      {"1930-03-02", " ", "", true, std::nullopt},
      {"1930", "2012", "", true, "~82"},
      {"1930-03-02", "2012-01-08", "", true, "81"},
      {"1930", "", "82", true, "82"},
  };
  // Run under both languages because the expected strings hold no words, only digits and "~".
  for (const Langue langue : {Langue::fr, Langue::en}) {
    setLanguage(langue);
    for (const AgeTextCase& c : cases) {
      EXPECT_EQ(ageText(c.birth, c.death, c.manual, c.deceased, kToday), c.expected)
          << c.birth << " / " << c.death << " / " << c.manual << " / " << c.deceased;
    }
  }
}

}  // namespace
}  // namespace zir
