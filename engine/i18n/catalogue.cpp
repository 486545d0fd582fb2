/*
 * Loads the French and English message catalogues from embedded JSON text, derives the
 * pseudo-locale catalogue from the French one, and translates keys into text. traduireEn picks a
 * catalogue and, when a numeric `n` parameter is given, asks pluralCategory for a category to
 * choose the `key_category` variant. It then falls back to the bare key's text and finally to the
 * key itself, before filling `{word}` placeholders. Catalogues are built on first use in
 * function-local statics, so that initialisation is thread-safe, and the current language is a
 * process-wide atomic. toPseudo and fillPlaceholders both rely on placeholderAt, so they recognise
 * the same placeholders.
 */
#include "i18n/catalogue.hpp"

#include "base/json_reader.hpp"

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <map>

namespace zir::embedded {
extern const std::string_view catalogue_fr;
extern const std::string_view catalogue_en;
}  // namespace zir::embedded

namespace zir {
namespace {

// `entries` keeps file order for catalogueEntries; `index` maps each key to its position in
// `entries`, and `std::less<>` lets find look up a string_view without building a string.
struct Catalogue {
  std::vector<std::pair<std::string, std::string>> entries;
  std::map<std::string, std::size_t, std::less<>> index;

  void add(std::string key, std::string text) {
    // emplace copies `key` before it is moved into `entries`. A repeated key keeps its first
    // position but takes the last text, e.g. adding a→x, b→y, a→z leaves [(a,z),(b,y)].
    const auto [it, inserted] = index.emplace(key, entries.size());
    if (inserted) {
      entries.emplace_back(std::move(key), std::move(text));
    } else {
      entries[it->second].second = std::move(text);
    }
  }

  const std::string* find(std::string_view key) const {
    const auto it = index.find(key);
    // The pointer targets an element of `entries`; the catalogues handed out by catalogueOf are
    // const, so it is not invalidated by later adds.
    return it == index.end() ? nullptr : &entries[it->second].second;
  }
};

Catalogue parseCatalogue(std::string_view source) {
  Catalogue out;
  Json parsed = parseJson(source);
  // A source that is not a JSON object yields an empty catalogue, so every lookup falls back to
  // the key.
  if (!parsed.is_object()) return out;
  for (auto& [key, text] : parsed.get_ref<Json::object_t&>()) {
    // Non-string values are skipped; strings are moved out of `parsed`, which is discarded on
    // return.
    if (text.is_string()) out.add(key, std::move(text.get_ref<std::string&>()));
  }
  return out;
}

// Each catalogue is read the first time it is needed: a command-line run
// in one language does not pay for the others (the pseudo-locale is derived
// from the French one).
const Catalogue& catalogueOf(Langue langue) {
  // French is handled after the switch, so any value not listed also gets the French catalogue.
  switch (langue) {
    case Langue::en: {
      static const Catalogue en = parseCatalogue(embedded::catalogue_en);
      return en;
    }
    case Langue::pseudo: {
      static const Catalogue pseudo = [] {
        Catalogue c;
        // Building the pseudo catalogue first builds the French one if needed; keys keep French
        // order.
        for (const auto& [key, text] : catalogueOf(Langue::fr).entries) c.add(key, toPseudo(text));
        return c;
      }();
      return pseudo;
    }
    case Langue::fr: break;
  }
  static const Catalogue fr = parseCatalogue(embedded::catalogue_fr);
  return fr;
}

std::atomic<Langue> current{Langue::fr};

bool isWordChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// Length of the placeholder `{word}` starting at `at`, or 0 when there is none.
std::size_t placeholderAt(std::string_view text, std::size_t at) {
  // Precondition: `at < text.size()`.
  if (text[at] != '{') return 0;
  std::size_t end = at + 1;
  while (end < text.size() && isWordChar(text[end])) ++end;
  // Rejects `{}`, an unterminated `{abc` and a non-word character before `}`. For "{nom}" at 0,
  // `end` stops at 4 on the `}`, so the length is 5.
  if (end == at + 1 || end >= text.size() || text[end] != '}') return 0;
  return end + 1 - at;
}

std::string fillPlaceholders(std::string_view text, const Json& parametres) {
  std::string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    if (const std::size_t length = placeholderAt(text, i)) {
      const std::string name(text.substr(i + 1, length - 2));
      const auto it = parametres.find(name);
      if (it != parametres.end()) {
        // A filled value is never rescanned, because `i` jumps past the placeholder, so a value
        // "{version}" stays literal. A missing name keeps `{name}` as written.
        out += jsString(*it);
      } else {
        out.append(text.substr(i, length));
      }
      i += length;
    } else {
      out.push_back(text[i]);
      ++i;
    }
  }
  return out;
}

// The pseudo-locale uses French plural rules and French collation.
Langue localeOf(Langue langue) { return langue == Langue::pseudo ? Langue::fr : langue; }

// The integer and fraction digits that plural rules look at, taken as the
// browser's Intl.PluralRules takes them: the number's shortest decimal form,
// rounded half up to at most three fraction digits, trailing zeros dropped.
// So 1.0001 counts as "1", 1.0005 as "1.001" and 1.9999 as "2".
struct PluralOperands {
  std::string integer;
  std::string fraction;
};

// The shortest form may carry an exponent. "1e21" gives mantissa "1" and integerLength 1+21, so
// integer becomes "1" followed by 21 zeros. A negative exponent instead puts zeros before the
// digits of the fraction.
PluralOperands pluralOperands(double magnitude) {
  const std::string text = formatNumber(magnitude);
  std::string digits;
  long integerLength = 0;
  const std::size_t e = text.find('e');
  const std::string mantissa = text.substr(0, e);
  const std::size_t dot = mantissa.find('.');
  digits = dot == std::string::npos ? mantissa : mantissa.substr(0, dot) + mantissa.substr(dot + 1);
  integerLength = static_cast<long>(dot == std::string::npos ? mantissa.size() : dot);
  if (e != std::string::npos) integerLength += std::atol(text.c_str() + e + 1);

  PluralOperands out;
  if (integerLength <= 0) {
    out.integer = "0";
    out.fraction = std::string(static_cast<std::size_t>(-integerLength), '0') + digits;
  } else if (static_cast<std::size_t>(integerLength) >= digits.size()) {
    out.integer =
        digits + std::string(static_cast<std::size_t>(integerLength) - digits.size(), '0');
  } else {
    out.integer = digits.substr(0, static_cast<std::size_t>(integerLength));
    out.fraction = digits.substr(static_cast<std::size_t>(integerLength));
  }

  // Only the fourth fraction digit decides the rounding. 1.0005 gives fraction "0005", which
  // rounds up to "001"; 1.0001 gives "000", which is then dropped.
  if (out.fraction.size() > 3) {
    const bool up = out.fraction[3] >= '5';
    out.fraction.resize(3);
    if (up) {
      std::string all = out.integer + out.fraction;
      std::size_t i = all.size();
      while (i > 0 && all[i - 1] == '9') all[--i] = '0';
      // A carry through all nines adds a leading 1. 999999.9996 makes "999999999", which becomes
      // "1000000000": integer "1000000", fraction "000".
      if (i == 0) {
        all.insert(all.begin(), '1');
      } else {
        ++all[i - 1];
      }
      // The fraction is exactly three digits here, so the last three characters split it off
      // again.
      out.integer = all.substr(0, all.size() - 3);
      out.fraction = all.substr(all.size() - 3);
    }
  }
  while (!out.fraction.empty() && out.fraction.back() == '0') out.fraction.pop_back();
  const std::size_t firstDigit = out.integer.find_first_not_of('0');
  // Leading zeros are stripped so the comparisons with "0", "1" and the six-zero suffix see
  // canonical digits.
  out.integer = firstDigit == std::string::npos ? "0" : out.integer.substr(firstDigit);
  return out;
}

}  // namespace

std::optional<Langue> langueDepuisCle(std::string_view cle) {
  if (cle == "fr") return Langue::fr;
  if (cle == "en") return Langue::en;
  if (cle == "pseudo") return Langue::pseudo;
  return std::nullopt;
}

std::string_view cleLangue(Langue langue) {
  switch (langue) {
    case Langue::en: return "en";
    case Langue::pseudo: return "pseudo";
    case Langue::fr: break;
  }
  return "fr";
}

Langue currentLanguage() { return current.load(); }

void setLanguage(Langue langue) { current.store(langue); }

Langue effectiveLocale() { return localeOf(currentLanguage()); }

std::string_view pluralCategory(Langue langue, double n) {
  const double magnitude = std::fabs(n);
  // NaN and infinities fall through to "other" in every language; fabs makes -1 behave like 1.
  if (!std::isfinite(magnitude)) return "other";
  const PluralOperands operands = pluralOperands(magnitude);
  const std::string_view integer = operands.integer;
  const bool noFraction = operands.fraction.empty();

  // English: "one" only for integer 1 with no fraction, so 1.5 and 0 are "other".
  if (localeOf(langue) == Langue::en) return integer == "1" && noFraction ? "one" : "other";

  // French: any value whose integer part is 0 or 1 is "one", fractions included (1.5 → one).
  if (integer == "0" || integer == "1") return "one";
  const bool multipleOfMillion =
      integer.size() > 6 && integer.substr(integer.size() - 6) == "000000";
  // "many" requires more than six digits ending in six zeros and no fraction: 1000000 and 1e21
  // qualify, 100000 and 1e6+0.5 do not.
  if (noFraction && multipleOfMillion) return "many";
  return "other";
}

std::string traduire(std::string_view cle, const Json& parametres) {
  return traduireEn(currentLanguage(), cle, parametres);
}

std::string traduireEn(Langue langue, std::string_view cle, const Json& parametres) {
  const Catalogue& catalogue = catalogueOf(langue);
  const bool withParameters = parametres.is_object();

  const std::string* text = nullptr;
  if (withParameters) {
    const auto n = parametres.find("n");
    // Only a JSON number selects a variant; a string "2" goes straight to the bare key.
    if (n != parametres.end() && n->is_number()) {
      const std::string_view category = pluralCategory(langue, n->get<double>());
      const std::string base(cle);
      text = catalogue.find(base + "_" + std::string(category));
      // No family has a "many" form: a million must still read as a plural.
      if (text == nullptr && category == "many") text = catalogue.find(base + "_other");
    }
  }
  // Falls back to the bare key, then to the key text itself when that is absent too.
  if (text == nullptr) text = catalogue.find(cle);
  const std::string_view found = text != nullptr ? std::string_view(*text) : cle;
  // Parameters that are not an object, e.g. null or an array, leave placeholders untouched.
  if (!withParameters) return std::string(found);
  return fillPlaceholders(found, parametres);
}

const std::vector<std::pair<std::string, std::string>>& catalogueEntries(Langue langue) {
  return catalogueOf(langue).entries;
}

std::string toPseudo(std::string_view texte) {
  static const char* const lower[26] = {"á", "ƀ", "ç", "đ", "é", "ƒ", "ĝ", "ĥ", "í",
                                        "ĵ", "ĸ", "ł", "ɱ", "ñ", "ø", "þ", "ǫ", "ŕ",
                                        "š", "ŧ", "ú", "ṽ", "ŵ", "ẋ", "ý", "ž"};
  static const char* const upper[26] = {"Á", "Ɓ", "Ç", "Đ", "É", "Ƒ", "Ĝ", "Ĥ", "Í",
                                        "Ĵ", "Ķ", "Ł", "Ṁ", "Ñ", "Ø", "Þ", "Ǫ", "Ŕ",
                                        "Š", "Ŧ", "Ú", "Ṽ", "Ŵ", "Ẋ", "Ý", "Ž"};
  std::string out = "⟦";
  std::string outsidePlaceholders;
  std::size_t i = 0;
  while (i < texte.size()) {
    if (const std::size_t length = placeholderAt(texte, i)) {
      // Placeholders are copied verbatim and kept out of `outsidePlaceholders`, so they neither
      // get accents nor add padding.
      out.append(texte.substr(i, length));
      i += length;
      continue;
    }
    const char c = texte[i];
    outsidePlaceholders.push_back(c);
    if (c >= 'a' && c <= 'z') {
      out += lower[c - 'a'];
    } else if (c >= 'A' && c <= 'Z') {
      out += upper[c - 'A'];
    } else {
      // Bytes other than ASCII letters are copied unchanged, so UTF-8 sequences in the source
      // survive intact.
      out.push_back(c);
    }
    ++i;
  }
  // Rounded-up 30 % of the visible length, in whole numbers to avoid 0.3's
  // binary error.
  const std::size_t dots = (utf16Length(outsidePlaceholders) * 3 + 9) / 10;
  // "Sans nom" is 8 units, giving (24+9)/10 = 3 dots.
  for (std::size_t d = 0; d < dots; ++d) out += "·";
  out += "⟧";
  return out;
}

std::vector<std::string> valuesInAllLanguages(std::string_view cle) {
  std::vector<std::string> values;
  // French comes first, then English; the pseudo catalogue is never consulted.
  for (const Langue langue : {Langue::fr, Langue::en}) {
    const std::string* text = catalogueOf(langue).find(cle);
    // Missing or empty texts are skipped, and a text equal to one already collected is added only
    // once.
    if (text == nullptr || text->empty()) continue;
    bool seen = false;
    for (const auto& value : values) seen = seen || value == *text;
    if (!seen) values.push_back(*text);
  }
  return values;
}

}  // namespace zir
