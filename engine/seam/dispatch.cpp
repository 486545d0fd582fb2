#include <functional>
#include <map>
#include <string>

#include "i18n/catalogue.hpp"
#include "i18n/collation.hpp"
#include "seam/seam.hpp"

namespace zir::seam {
namespace {

using Handler = std::function<Json(const Json& args)>;

const Json& arg(const Json& args, std::size_t index) {
  static const Json absent;
  return index < args.size() ? args[index] : absent;
}

std::string textArg(const Json& args, std::size_t index) {
  const Json& value = arg(args, index);
  if (!value.is_string()) throw Refus("seam.argument", {{"position", index}});
  return value.get<std::string>();
}

Langue langueArg(const Json& args, std::size_t index) {
  const std::string cle = textArg(args, index);
  const auto langue = langueDepuisCle(cle);
  if (!langue) throw Refus("seam.langueInconnue", {{"langue", cle}});
  return *langue;
}

const std::map<std::string, Handler, std::less<>>& handlers() {
  static const std::map<std::string, Handler, std::less<>> table = {
      {"setLanguage",
       [](const Json& a) {
         setLanguage(langueArg(a, 0));
         return Json(std::string(cleLangue(currentLanguage())));
       }},
      {"traduire", [](const Json& a) { return Json(traduire(textArg(a, 0), arg(a, 1))); }},
      {"toPseudo", [](const Json& a) { return Json(toPseudo(textArg(a, 0))); }},
      {"valuesInAllLanguages", [](const Json& a) { return Json(valuesInAllLanguages(textArg(a, 0))); }},
      {"pluralCategory",
       [](const Json& a) {
         if (!arg(a, 1).is_number()) throw Refus("seam.argument", {{"position", 1}});
         return Json(std::string(pluralCategory(langueArg(a, 0), arg(a, 1).get<double>())));
       }},
      {"catalogue",
       [](const Json& a) {
         Json out = Json::object();
         for (const auto& [cle, texte] : catalogueEntries(langueArg(a, 0))) out[cle] = texte;
         return out;
       }},
      {"compareText", [](const Json& a) { return Json(compareText(arg(a, 0), arg(a, 1), arg(a, 2))); }},
      {"formatNumber",
       [](const Json& a) {
         if (!arg(a, 0).is_number()) throw Refus("seam.argument", {{"position", 0}});
         return Json(formatNumber(arg(a, 0).get<double>()));
       }},
      {"stringify",
       [](const Json& a) {
         const int indent = arg(a, 1).is_number_integer() ? arg(a, 1).get<int>() : 0;
         return Json(stringify(arg(a, 0), indent));
       }},
  };
  return table;
}

}  // namespace

std::string appeler(std::string_view nom, const std::string& arguments) {
  return answer([&] {
    const auto found = handlers().find(nom);
    if (found == handlers().end()) throw Refus("seam.fonctionInconnue", {{"nom", std::string(nom)}});
    const Json args = parse(arguments);
    if (!args.is_array()) throw Refus("seam.argument", {{"position", -1}});
    return found->second(args);
  });
}

}  // namespace zir::seam
