#include <functional>
#include <map>
#include <string>

#include "document/cleanup.hpp"
#include "document/describe_edge.hpp"
#include "document/document.hpp"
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

GenogramDocument documentArg(const Json& args, std::size_t index) {
  const Json& value = arg(args, index);
  if (!value.is_object()) throw Refus("seam.argument", {{"position", index}});
  return documentFromJson(value);
}

Json edgesJson(const std::vector<Edge>& edges) {
  Json out = Json::array();
  for (const Edge& edge : edges) out.push_back(edge.toJson());
  return out;
}

Json describeEdgeJson(const Json& args) {
  const GenogramDocument document = documentArg(args, 0);
  const std::string edgeId = textArg(args, 1);
  for (const Edge& edge : document.edges) {
    if (edge.id != edgeId) continue;
    const EdgeDescription description = describeEdge(edge, document.nodes, document.edges);
    Json out = description.toJson();
    out["entete"] = relationHeaderText(description);
    return out;
  }
  throw Refus("seam.lienInconnu", {{"id", edgeId}});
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
      {"newRecordDocument", [](const Json&) { return documentToJson(newRecordDocument()); }},
      {"relireDocument",
       [](const Json& a) { return documentToJson(documentArg(a, 0)); }},
      {"removeOrphanUnions",
       [](const Json& a) {
         GenogramDocument document = documentArg(a, 0);
         removeOrphanUnions(document);
         return documentToJson(document);
       }},
      {"reconcileCoupleFields",
       [](const Json& a) { return reconcileCoupleFields(documentArg(a, 0).edges).toJson(); }},
      {"applyCoupleFields",
       [](const Json& a) { return edgesJson(applyCoupleFields(documentArg(a, 0).edges)); }},
      {"describeEdge", describeEdgeJson},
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
