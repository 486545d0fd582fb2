/*
 * Reads free-text approximate dates and derives display years, sort keys, ISO strings and ages
 * from them. parseApproxDate trims the text and lowercases a copy. It matches an optional leading
 * qualifier word from every language's catalogue, strips that word and the following white space,
 * and reads one of five digit forms. Dates are accepted only for years 1000 to 2999, months 1 to
 * 12 and days that exist in the month. formatYear, dateSortKey, isApproximate, ageInYears and
 * ageText all go through parseApproxDate, and the two age functions let a non-blank manual age
 * override the dates.
 */
#include "document/dates.hpp"

#include <algorithm>
#include <array>
#include <vector>

#include "base/js_text.hpp"
#include "i18n/catalogue.hpp"

namespace zir {
namespace {

// Lower case for ASCII and the Latin-1 letters (È -> è), which keep their
// byte length: enough for the qualifier words of both catalogues.
std::string lowerCase(std::string_view text) {
  // Each byte keeps its position, since letters are shifted in place. Offsets found in the lowered
  // copy are therefore valid in the original text too.
  std::string out(text);
  for (std::size_t i = 0; i < out.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(out[i]);
    if (c >= 'A' && c <= 'Z') {
      out[i] = static_cast<char>(c + 32);
    } else if (c == 0xC3 && i + 1 < out.size()) {
      const unsigned char d = static_cast<unsigned char>(out[i + 1]);
      if (d >= 0x80 && d <= 0x9E && d != 0x97) out[i + 1] = static_cast<char>(d + 32);
      // The second byte of the pair is always skipped, changed or not.
      ++i;
    }
  }
  return out;
}

struct QualifierWords {
  Qualificatif qualificatif;
  std::vector<std::string> words;  // lower case, longest first
};

std::vector<std::string> wordsOf(std::string_view key) {
  std::vector<std::string> words;
  for (const std::string& text : valuesInAllLanguages(key)) {
    std::size_t start = 0;
    // Using <= also visits the piece after a trailing bar. Empty pieces are dropped, so "a||bc|"
    // gives "a" and "bc".
    while (start <= text.size()) {
      std::size_t bar = text.find('|', start);
      if (bar == std::string::npos) bar = text.size();
      const std::string_view word = trimJs(std::string_view(text).substr(start, bar - start));
      if (!word.empty()) words.push_back(lowerCase(word));
      start = bar + 1;
    }
  }
  // Longest first, so that "ab" is tried before "a" when both start the text. The sort is stable,
  // so words of equal length keep catalogue order.
  std::stable_sort(words.begin(), words.end(), [](const std::string& a, const std::string& b) {
    return utf16Length(a) > utf16Length(b);
  });
  return words;
}

// The catalogues are compiled in and never change, so the lists are built once.
const std::array<QualifierWords, 3>& qualifierWords() {
  // Function-local static: built on the first call, then shared by all later calls.
  static const std::array<QualifierWords, 3> all{{
      {Qualificatif::vers, wordsOf("dates.saisie.vers")},
      {Qualificatif::avant, wordsOf("dates.saisie.avant")},
      {Qualificatif::apres, wordsOf("dates.saisie.apres")},
  }};
  return all;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

struct DigitGroup {
  int value = 0;
  std::size_t length = 0;
};

// "12/05/1980" -> groups 12, 05, 1980 and separators "//". False when the text
// holds anything but digits and single separators between them.
bool splitGroups(std::string_view text, std::vector<DigitGroup>& groups, std::string& separators) {
  std::size_t i = 0;
  while (true) {
    DigitGroup group;
    while (i < text.size() && isDigit(text[i])) {
      // Only the first five digits are accumulated, which keeps value small. length keeps
      // counting, and readForm accepts no group longer than four digits.
      if (group.length < 5) group.value = group.value * 10 + (text[i] - '0');
      ++group.length;
      ++i;
    }
    // A leading, doubled or trailing separator, or empty text, leaves an empty group.
    if (group.length == 0) return false;
    groups.push_back(group);
    if (i == text.size()) return true;
    if (text[i] != '-' && text[i] != '/') return false;
    separators.push_back(text[i]);
    ++i;
  }
}

bool isLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int daysInMonth(int year, int month) {
  static constexpr int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // month must be 1 to 12; readForm checks that before calling. Example: February has 29 days in
  // 2000 and 28 in 1900.
  return month == 2 && isLeapYear(year) ? 29 : days[month - 1];
}

std::optional<ApproxDate> readForm(std::string_view text) {
  std::vector<DigitGroup> g;
  std::string separators;
  if (!splitGroups(text, g, separators)) return std::nullopt;
  const auto shortGroup = [](const DigitGroup& group) {
    return group.length == 1 || group.length == 2;
  };

  ApproxDate date;
  // The five forms are "1980", "1980-05-12", "1980-05", "12/05/1980" and "05/1980". There is
  // always one more group than separators, so every index used here exists.
  if (separators.empty() && g[0].length == 4) {
    date.annee = g[0].value;
  } else if (separators == "--" && g[0].length == 4 && shortGroup(g[1]) && shortGroup(g[2])) {
    date.annee = g[0].value;
    date.mois = g[1].value;
    date.jour = g[2].value;
  } else if (separators == "-" && g[0].length == 4 && shortGroup(g[1])) {
    date.annee = g[0].value;
    date.mois = g[1].value;
  } else if (separators == "//" && shortGroup(g[0]) && shortGroup(g[1]) && g[2].length == 4) {
    date.jour = g[0].value;
    date.mois = g[1].value;
    date.annee = g[2].value;
  } else if (separators == "/" && shortGroup(g[0]) && g[1].length == 4) {
    date.mois = g[0].value;
    date.annee = g[1].value;
  } else {
    return std::nullopt;
  }

  if (date.annee < 1000 || date.annee > 2999) return std::nullopt;
  if (date.mois && (*date.mois < 1 || *date.mois > 12)) return std::nullopt;
  // A day is set only in forms that also set a month, so *date.mois is present here.
  if (date.jour && (*date.jour < 1 || *date.jour > daysInMonth(date.annee, *date.mois))) {
    return std::nullopt;
  }
  date.precision = date.jour ? Precision::jour : date.mois ? Precision::mois : Precision::annee;
  return date;
}

bool isBlank(std::string_view text) { return trimJs(text).empty(); }

// The leading base-ten integer of a manual age ("12 ans" -> "12"), without
// leading zeros; none when the text does not begin with a digit.
std::optional<std::string> leadingInteger(std::string_view text) {
  std::size_t end = 0;
  while (end < text.size() && isDigit(text[end])) ++end;
  // "007 ans" gives "7"; "000" gives "0".
  if (end == 0) return std::nullopt;
  std::string_view digits = text.substr(0, end);
  const std::size_t first = digits.find_first_not_of('0');
  return std::string(first == std::string_view::npos ? "0" : digits.substr(first));
}

}  // namespace

std::string_view cleQualificatif(Qualificatif qualificatif) {
  switch (qualificatif) {
    case Qualificatif::vers: return "vers";
    case Qualificatif::avant: return "avant";
    case Qualificatif::apres: return "apres";
    case Qualificatif::exact: break;
  }
  return "exact";
}

std::string_view clePrecision(Precision precision) {
  switch (precision) {
    case Precision::mois: return "mois";
    case Precision::jour: return "jour";
    case Precision::annee: break;
  }
  return "annee";
}

Json ApproxDate::toJson() const {
  Json out = Json::object();
  out["annee"] = annee;
  out["mois"] = mois ? Json(*mois) : Json();
  out["jour"] = jour ? Json(*jour) : Json();
  out["qualificatif"] = std::string(cleQualificatif(qualificatif));
  out["precision"] = std::string(clePrecision(precision));
  return out;
}

std::optional<ApproxDate> parseApproxDate(std::string_view text) {
  std::string_view rest = trimJs(text);
  if (rest.empty()) return std::nullopt;

  Qualificatif qualificatif = Qualificatif::exact;
  const std::string lower = lowerCase(rest);
  // Families are tried in the order vers, avant, apres, and the first word that prefixes the text
  // decides. No word boundary is required, so a word followed directly by digits still matches.
  for (const QualifierWords& family : qualifierWords()) {
    const auto word =
        std::find_if(family.words.begin(), family.words.end(),
                     [&](const std::string& w) { return lower.compare(0, w.size(), w) == 0; });
    if (word == family.words.end()) continue;
    qualificatif = family.qualificatif;
    // word->size() is a byte count in the lowered copy. Because lowerCase keeps byte positions, it
    // is also the end of the word in rest.
    rest = rest.substr(skipWhiteSpace(rest, word->size()));
    break;
  }

  std::optional<ApproxDate> date = readForm(rest);
  // A qualifier followed by an unreadable date gives no date at all.
  if (date) date->qualificatif = qualificatif;
  return date;
}

std::optional<ApproxDate> parseApproxDate(const Json& value) {
  if (!value.is_string()) return std::nullopt;
  return parseApproxDate(value.get_ref<const std::string&>());
}

bool isApproximate(std::string_view text) {
  const auto date = parseApproxDate(text);
  return date && date->qualificatif != Qualificatif::exact;
}

std::optional<std::string> formatYear(std::string_view text) {
  const auto date = parseApproxDate(text);
  if (!date) return std::nullopt;
  const Json parametres = {{"annee", date->annee}};
  switch (date->qualificatif) {
    case Qualificatif::vers: return traduire("notation.date.vers", parametres);
    case Qualificatif::avant: return traduire("notation.date.avant", parametres);
    case Qualificatif::apres: return traduire("notation.date.apres", parametres);
    case Qualificatif::exact: break;
  }
  return std::to_string(date->annee);
}

std::optional<int> dateSortKey(std::string_view text) {
  const auto date = parseApproxDate(text);
  if (!date) return std::nullopt;
  int year = date->annee;
  // avant moves the key a year earlier and apres a year later. A missing month or day counts as
  // 99. Example: "12/05/1980" gives 19800512, "1980" gives 19809999, and "avant 1980" gives
  // 19799999, so a bare year sorts after every dated day of that year.
  if (date->qualificatif == Qualificatif::avant) --year;
  if (date->qualificatif == Qualificatif::apres) ++year;
  return year * 10000 + date->mois.value_or(99) * 100 + date->jour.value_or(99);
}

std::string isoDate(const ApproxDate& date) {
  const auto appendTwoDigits = [](std::string& out, int n) {
    out.push_back(static_cast<char>('0' + n / 10));
    out.push_back(static_cast<char>('0' + n % 10));
  };
  // A missing month or day is written as 01, so "05/1980" gives "1980-05-01". Parsed dates keep
  // month and day below 100, which appendTwoDigits needs.
  std::string out = std::to_string(date.annee);
  out.push_back('-');
  appendTwoDigits(out, date.mois.value_or(1));
  out.push_back('-');
  appendTwoDigits(out, date.jour.value_or(1));
  return out;
}

std::optional<int> ageInYears(std::string_view birthDate,
                              std::optional<std::string_view> referenceDate,
                              std::string_view manualAge, const CalendarDay& today) {
  // A non-blank manual age always wins. If it has no leading digits the result is none, without
  // falling back to the dates.
  if (!isBlank(manualAge)) {
    const auto digits = leadingInteger(manualAge);
    // Nine digits keep the value inside an int; no one is that old anyway.
    if (!digits || digits->size() > 9) return std::nullopt;
    return std::stoi(*digits);
  }
  if (isBlank(birthDate)) return std::nullopt;
  const auto birth = parseApproxDate(birthDate);
  if (!birth) return std::nullopt;

  CalendarDay reference = today;
  // A non-blank but unreadable reference date gives none. A missing month or day of the reference
  // counts as 1.
  if (referenceDate && !isBlank(*referenceDate)) {
    const auto parsed = parseApproxDate(*referenceDate);
    if (!parsed) return std::nullopt;
    reference = {parsed->annee, parsed->mois.value_or(1), parsed->jour.value_or(1)};
  }

  const int birthMonth = birth->mois.value_or(1);
  const int birthDay = birth->jour.value_or(1);
  int age = reference.annee - birth->annee;
  // The qualifier is ignored here. Example: birth 12/05/1980, reference 11/05/2020: 40, minus one
  // because day 11 is before day 12, gives 39. A birth of "1980" counts as 1 January.
  if (reference.mois < birthMonth || (reference.mois == birthMonth && reference.jour < birthDay)) {
    --age;
  }
  // A birth after the reference gives none.
  if (age < 0) return std::nullopt;
  return age;
}

std::optional<std::string> ageText(std::string_view birthDate, std::string_view deathDate,
                                   std::string_view manualAge, bool deceased,
                                   const CalendarDay& today) {
  if (!isBlank(manualAge)) return leadingInteger(manualAge);
  // A deceased person with no death date gets no age rather than one counted up to today.
  if (deceased && isBlank(deathDate)) return std::nullopt;

  const auto birth = parseApproxDate(birthDate);
  if (!birth) return std::nullopt;
  const bool hasDeath = !isBlank(deathDate);
  std::optional<ApproxDate> death;
  if (hasDeath) {
    death = parseApproxDate(deathDate);
    if (!death) return std::nullopt;
  }

  const auto exactToTheDay = [](const ApproxDate& date) {
    return date.qualificatif == Qualificatif::exact && date.precision == Precision::jour;
  };
  // An age in whole years needs both ends exact to the day. ageInYears then receives an empty
  // manual age so that it works from the dates, with today as the end when there is no death date.
  if (exactToTheDay(*birth) && (!death || exactToTheDay(*death))) {
    const auto years = ageInYears(
        birthDate, hasDeath ? std::optional<std::string_view>(deathDate) : std::nullopt, {}, today);
    if (!years) return std::nullopt;
    return std::to_string(*years);
  }

  const auto bounded = [](const ApproxDate& date) {
    return date.qualificatif == Qualificatif::avant || date.qualificatif == Qualificatif::apres;
  };
  // avant and apres give no age. Every other case, such as "vers 1950" and death "1990", gives the
  // bare difference in years, here 40, through notation.age.environ.
  if (bounded(*birth)) return std::nullopt;
  if (death && bounded(*death)) return std::nullopt;
  const int referenceYear = death ? death->annee : today.annee;
  const int years = referenceYear - birth->annee;
  if (years < 0) return std::nullopt;
  return traduire("notation.age.environ", {{"age", years}});
}

}  // namespace zir
