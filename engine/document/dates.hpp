#pragma once
// Dates as clinicians give them: "vers 1980", "avant 1958", "12/05/1980", a
// bare year. Every date is stored as the text typed and read only here; the
// notations derived from it (year labels, ages, sort keys) follow.
//
// Nothing here reads a clock: "today" is always an argument.

#include <optional>
#include <string>
#include <string_view>

#include "base/ecma_json.hpp"

namespace zir {

enum class Qualificatif { exact, vers, avant, apres };
enum class Precision { annee, mois, jour };

std::string_view cleQualificatif(Qualificatif qualificatif);
std::string_view clePrecision(Precision precision);

struct ApproxDate {
  int annee = 0;            // 1000 to 2999
  std::optional<int> mois;  // 1 to 12
  std::optional<int> jour;  // only with a month; exists in that month
  Qualificatif qualificatif = Qualificatif::exact;
  Precision precision = Precision::annee;

  bool operator==(const ApproxDate&) const = default;
  // {"annee", "mois", "jour", "qualificatif", "precision"}; missing parts as null.
  Json toJson() const;
};

// A calendar day, for "today".
struct CalendarDay {
  int annee = 0;
  int mois = 1;
  int jour = 1;
};

// The qualifier words of both languages are accepted whatever the interface
// language; the rest must be one of 1980, 1980-5-12, 1980-05, 12/05/1980 or
// 5/1980 (slashed forms day first). None for anything else, for a year outside
// 1000-2999, a month outside 1-12 or a day the month does not have.
std::optional<ApproxDate> parseApproxDate(std::string_view text);
inline std::optional<ApproxDate> parseApproxDate(const std::string& text) {
  return parseApproxDate(std::string_view(text));
}
inline std::optional<ApproxDate> parseApproxDate(const char* text) {
  return parseApproxDate(std::string_view(text));
}
// Any JSON value: only a text can be a date.
std::optional<ApproxDate> parseApproxDate(const Json& value);

// Parses with a qualifier other than `exact`.
bool isApproximate(std::string_view text);

// "1980", "~1980", "av. 1980", "ap. 1980" in the interface language; none when
// the text does not parse.
std::optional<std::string> formatYear(std::string_view text);

// Year x 10000 + month x 100 + day, 99 for an unknown month or day, the year
// lowered by one for `avant` and raised by one for `apres`.
std::optional<int> dateSortKey(std::string_view text);

// "YYYY-MM-DD"; a missing month or day counts as 01.
std::string isoDate(const ApproxDate& date);

// Whole years from the birth date to the reference date (today when none or
// blank). A manual age that is not blank wins with its leading integer.
std::optional<int> ageInYears(std::string_view birthDate,
                              std::optional<std::string_view> referenceDate,
                              std::string_view manualAge, const CalendarDay& today);

// The age drawn under a person: exact ("39") when both ends are known to the
// day, else "~40" from the years, none when it cannot be told. A person marked
// deceased whose death date is unknown has no age (counting to today would
// age the dead), unless a manual age is given.
std::optional<std::string> ageText(std::string_view birthDate, std::string_view deathDate,
                                   std::string_view manualAge, bool deceased,
                                   const CalendarDay& today);

}  // namespace zir
