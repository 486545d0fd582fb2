#include "document/family_analysis.hpp"
#include "seam/calls.hpp"

namespace zir::seam {

void addFamilyAnalysisCalls(CallTable& table) {
  // [nodes, edges] as stored -> {"compteurs", "schemas", "liensMarquants",
  // "chronologie", "manques", "incoherences"}, texts in the interface language
  table["analyseFamily"] = [](const Json& a) {
    return analyseFamily(listArg<Node>(a, 0), listArg<Edge>(a, 1)).toJson();
  };
  // [date text] -> {"tri", "affiche"} or null
  table["analysisDate"] = [](const Json& a) {
    const std::optional<DateAnalyse> date = analysisDate(textArg(a, 0));
    return date ? date->toJson() : Json();
  };
  // [generation relative to the index patient] -> "G0", "G+1", "G-2"
  table["generationLabel"] = [](const Json& a) { return Json(generationLabel(integerArg(a, 0))); };
  // [compteurs, nodes] -> {person id: [{"couleur", "libelle"}]}
  table["analysisBadges"] = [](const Json& a) {
    Json out = Json::object();
    for (const auto& [id, pastilles] :
         analysisBadges(listArg<CompteurAnalyse>(a, 0), listArg<Node>(a, 1))) {
      Json list = Json::array();
      for (const PastilleAnalyse& pastille : pastilles) list.push_back(pastille.toJson());
      out[id] = std::move(list);
    }
    return out;
  };
}

}  // namespace zir::seam
