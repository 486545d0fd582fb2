/*
 * Registers the language and text calls: setting the current language, translating catalogue keys,
 * plural categories, collation, number formatting and JSON stringifying. Language arguments arrive
 * as keys and are turned into Langue values; an unknown key refuses with seam.langueInconnue and
 * echoes the key.
 */
#include "i18n/catalogue.hpp"
#include "i18n/collation.hpp"
#include "seam/calls.hpp"

namespace zir::seam {
namespace {

Langue langueArg(const Json& args, std::size_t index) {
  const std::string cle = textArg(args, index);
  const auto langue = langueDepuisCle(cle);
  if (!langue) throw Refus("seam.langueInconnue", {{"langue", cle}});
  return *langue;
}

// Accepts any JSON number as a double and refuses anything else at its position.
double numberArg(const Json& args, std::size_t index) {
  if (!arg(args, index).is_number()) throw Refus("seam.argument", {{"position", index}});
  return arg(args, index).get<double>();
}

}  // namespace

void addI18nCalls(CallTable& table) {
  table["setLanguage"] = [](const Json& a) {
    setLanguage(langueArg(a, 0));
    // Answers with the key of the current language, read back after it was set.
    return Json(std::string(cleLangue(currentLanguage())));
  };
  table["traduire"] = [](const Json& a) { return Json(traduire(textArg(a, 0), arg(a, 1))); };
  table["toPseudo"] = [](const Json& a) { return Json(toPseudo(textArg(a, 0))); };
  table["valuesInAllLanguages"] = [](const Json& a) {
    return Json(valuesInAllLanguages(textArg(a, 0)));
  };
  table["pluralCategory"] = [](const Json& a) {
    return Json(std::string(pluralCategory(langueArg(a, 0), numberArg(a, 1))));
  };
  table["catalogue"] = [](const Json& a) {
    Json out = Json::object();
    // Copies every catalogue entry of the chosen language into one object keyed by entry key.
    for (const auto& [cle, texte] : catalogueEntries(langueArg(a, 0))) out[cle] = texte;
    return out;
  };
  table["compareText"] = [](const Json& a) {
    return Json(compareText(arg(a, 0), arg(a, 1), arg(a, 2)));
  };
  table["formatNumber"] = [](const Json& a) { return Json(formatNumber(numberArg(a, 0))); };
  table["stringify"] = [](const Json& a) {
    // The indent is 0 unless position 1 is an integer.
    const int indent = arg(a, 1).is_number_integer() ? arg(a, 1).get<int>() : 0;
    return Json(stringify(arg(a, 0), indent));
  };
}

}  // namespace zir::seam
