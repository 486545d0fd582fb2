#pragma once
// The message catalogue: every text the application shows comes from here,
// looked up by a dotted key in the current language.

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/ecma_json.hpp"

namespace zir {

enum class Langue { fr, en, pseudo };

// "fr", "en", "pseudo" -> language; anything else -> none.
std::optional<Langue> langueDepuisCle(std::string_view cle);
std::string_view cleLangue(Langue langue);

// The process-wide current language (French until set).
Langue currentLanguage();
void setLanguage(Langue langue);
// The current language, except French for the pseudo-locale.
Langue effectiveLocale();

// Text of `cle` in the current language (or the given one). `parametres` is a
// JSON object mapping placeholder names to values, or null for none; a number
// `n` selects the `_one` / `_other` variant by the language's plural rules.
std::string traduire(std::string_view cle, const Json& parametres = nullptr);
std::string traduireEn(Langue langue, std::string_view cle, const Json& parametres = nullptr);

// Every key and text of one catalogue, in file order.
const std::vector<std::pair<std::string, std::string>>& catalogueEntries(Langue langue);

// The pseudo-locale form of a French text: accented letters, placeholders kept,
// padding dots, between ⟦ and ⟧.
std::string toPseudo(std::string_view texte);

// Distinct non-empty texts of a key in French and English (never pseudo).
std::vector<std::string> valuesInAllLanguages(std::string_view cle);

// Plural category ("one", "many", "other") of a number under a language's rules.
std::string_view pluralCategory(Langue langue, double n);

}  // namespace zir
