/*
 * Registers the seam calls for dates, identity notation, kinship, generations and automatic
 * layout. Each handler reads its positional JSON arguments with the shared readers, calls the
 * engine function and turns the result back into JSON. An absent optional result becomes JSON
 * null. Malformed arguments are refused with "seam.argument" and their position. Calls that take a
 * document rebuild it from JSON on every call, and the layout calls recompute generations and
 * family order from it each time.
 */
#include <optional>
#include <string>

#include "document/dates.hpp"
#include "document/document.hpp"
#include "document/identity.hpp"
#include "document/kinship.hpp"
#include "layout/family_order.hpp"
#include "layout/generations.hpp"
#include "layout/placement.hpp"
#include "layout/score.hpp"
#include "layout/search.hpp"
#include "seam/calls.hpp"

namespace zir::seam {
namespace {

// Dates and names are read from whatever the record holds: a value that is
// not text reads as an empty text, which no date parses.
std::string textOrEmpty(const Json& args, std::size_t index) {
  const Json& value = arg(args, index);
  // A missing argument or any non-text value gives "", so these calls never refuse it.
  return value.is_string() ? value.get<std::string>() : std::string();
}

// An empty optional becomes JSON null, which the caller reads as "no value".
Json orNull(const std::optional<std::string>& value) { return value ? Json(*value) : Json(); }
Json orNull(const std::optional<int>& value) { return value ? Json(*value) : Json(); }

// "YYYY-MM-DD": the caller's local calendar day.
CalendarDay todayArg(const Json& args, std::size_t index) {
  // `textArg` already refuses non-text; the checks below then require an exact date to the day,
  // written as exactly ten characters with dashes at positions 4 and 7.
  const std::string text = textArg(args, index);
  const auto date = parseApproxDate(text);
  if (!date || date->qualificatif != Qualificatif::exact || date->precision != Precision::jour ||
      text.size() != 10 || text[4] != '-' || text[7] != '-') {
    throw Refus("seam.argument", {{"position", index}});
  }
  // Month and day are read as present once day precision has been confirmed above.
  return {date->annee, *date->mois, *date->jour};
}

// The given patient id, or the document's own index patient when null.
std::string patientArg(const Json& args, std::size_t index, const GenogramDocument& document) {
  // Only a null argument falls back to the index patient; any other non-text value is refused by
  // `textArg`.
  return arg(args, index).is_null() ? indexPatientId(document.nodes) : textArg(args, index);
}

// Labels are returned as translation keys, not text: a condition gets "notation.clinique.<cle>",
// and an event category gets "notation.evt.<cle>" plus the letter key "notation.evt.<cle>.lettre".
Json vocabulary() {
  Json symbols = Json::array();
  for (const LifeSymbol& symbol : kLifeSymbols) {
    symbols.push_back({{"valeur", symbol.value}, {"libelle", symbol.labelKey}});
  }
  Json conditions = Json::array();
  for (const ClinicalCondition& condition : kClinicalConditions) {
    conditions.push_back({{"cle", condition.cle},
                          {"region", condition.region},
                          {"couleur", condition.couleur},
                          {"libelle", "notation.clinique." + std::string(condition.cle)}});
  }
  Json categories = Json::array();
  for (const EventCategory& category : kEventCategories) {
    const std::string label = "notation.evt." + std::string(category.cle);
    categories.push_back({{"cle", category.cle},
                          {"couleur", category.couleur},
                          {"libelle", label},
                          {"lettre", label + ".lettre"}});
  }
  return Json{{"symbolesVie", symbols}, {"conditions", conditions}, {"evenements", categories}};
}

Json edgesJson(const std::vector<Edge>& edges) {
  Json out = Json::array();
  for (const Edge& edge : edges) out.push_back(edge.toJson());
  return out;
}

}  // namespace

void addAnalysisCalls(CallTable& table) {
  // ---- Dates and identity notation
  table["parseApproxDate"] = [](const Json& a) {
    const auto date = parseApproxDate(arg(a, 0));
    return date ? date->toJson() : Json();
  };
  table["isApproximate"] = [](const Json& a) { return Json(isApproximate(textOrEmpty(a, 0))); };
  table["formatYear"] = [](const Json& a) { return orNull(formatYear(textOrEmpty(a, 0))); };
  table["dateSortKey"] = [](const Json& a) { return orNull(dateSortKey(textOrEmpty(a, 0))); };
  table["isoDate"] = [](const Json& a) {
    const auto date = parseApproxDate(arg(a, 0));
    return date ? Json(isoDate(*date)) : Json();
  };
  table["ageInYears"] = [](const Json& a) {
    // Only a text value counts as a reference date; anything else, including a missing argument,
    // means no reference.
    const std::optional<std::string> reference =
        arg(a, 1).is_string() ? std::optional<std::string>(arg(a, 1).get<std::string>())
                              : std::nullopt;
    // Today is argument 3, after the three texts, and is checked strictly by `todayArg`.
    return orNull(ageInYears(textOrEmpty(a, 0), reference, textOrEmpty(a, 2), todayArg(a, 3)));
  };
  table["ageText"] = [](const Json& a) {
    // The person counts as deceased only when argument 4 is the boolean true; a missing or
    // non-boolean value counts as living.
    const bool deceased = arg(a, 4).is_boolean() && arg(a, 4).get<bool>();
    return orNull(
        ageText(textOrEmpty(a, 0), textOrEmpty(a, 1), textOrEmpty(a, 2), deceased, todayArg(a, 3)));
  };
  table["lifeDateLabels"] = [](const Json& a) {
    return lifeDateLabels(Identity::fromJson(arg(a, 0))).toJson();
  };
  table["displayName"] = [](const Json& a) {
    return displayName(Identity::fromJson(arg(a, 0))).toJson();
  };
  table["eventCategory"] = [](const Json& a) {
    return Json(std::string(eventCategory(arg(a, 0))));
  };
  table["eventBadges"] = [](const Json& a) {
    Json out = Json::array();
    for (const EventBadge& badge : eventBadges(PersonMetadata::fromJson(arg(a, 0)))) {
      // Each badge is returned with its tooltip under "infobulle", so the caller needs no second
      // `badgeTooltip` call per badge.
      Json item = badge.toJson();
      item["infobulle"] = badgeTooltip(badge);
      out.push_back(std::move(item));
    }
    return out;
  };
  table["badgeTooltip"] = [](const Json& a) {
    return Json(badgeTooltip(EventBadge::fromJson(arg(a, 0))));
  };
  table["normaliseClinical"] = [](const Json& a) { return Json(normaliseClinical(arg(a, 0))); };
  table["vocabulaireNotation"] = [](const Json&) { return vocabulary(); };

  // ---- Kinship analysis
  table["kinship"] = [](const Json& a) {
    const GenogramDocument document = documentArg(a, 0);
    return kinship(textArg(a, 1), textArg(a, 2), document.nodes, document.edges).toJson();
  };
  table["unionKinship"] = [](const Json& a) {
    const GenogramDocument document = documentArg(a, 0);
    return unionKinship(textArg(a, 1), document.nodes, document.edges).toJson();
  };
  table["incestMark"] = [](const Json& a) {
    const GenogramDocument document = documentArg(a, 0);
    const std::string edgeId = textArg(a, 1);
    // The edge is found by a linear scan and the first match is used; an id with no match is
    // refused with "seam.lienInconnu".
    for (const Edge& edge : document.edges) {
      if (edge.id == edgeId) return incestMark(edge, document.nodes, document.edges).toJson();
    }
    throw Refus("seam.lienInconnu", {{"id", edgeId}});
  };
  table["markKinship"] = [](const Json& a) {
    const GenogramDocument document = documentArg(a, 0);
    return edgesJson(markKinship(document.edges, document.nodes));
  };

  // ---- Generations and family order
  table["computeGenerations"] = [](const Json& a) {
    const GenogramDocument document = documentArg(a, 0);
    Json out = Json::object();
    for (const auto& [id, generation] :
         computeGenerations(document.nodes, document.edges, patientArg(a, 1, document))) {
      out[id] = generation;
    }
    return out;
  };
  table["ordonnerFamilles"] = [](const Json& a) {
    const GenogramDocument document = documentArg(a, 0);
    const std::string patient = patientArg(a, 1, document);
    // Generations are computed for the same patient that is passed to the family order, because
    // that order is built from them.
    const IdMap<int> generations = computeGenerations(document.nodes, document.edges, patient);
    return ordonnerFamilles(document.nodes, document.edges, generations, patient).toJson();
  };
  // The nodes placed from the document's own family order.
  table["placerNoeuds"] = [](const Json& a) {
    const GenogramDocument document = documentArg(a, 0);
    const std::string patient = patientArg(a, 1, document);
    const IdMap<int> generations = computeGenerations(document.nodes, document.edges, patient);
    const FamilyOrder indexes =
        ordonnerFamilles(document.nodes, document.edges, generations, patient);
    Json out = Json::array();
    // The placement receives the family order twice: its `order` list and the whole index built
    // from it.
    for (const Node& node : placerNoeuds(document.nodes, nodesByIdOf(document.nodes), patient,
                                         generations, indexes.order, indexes)) {
      out.push_back(node.toJson());
    }
    return out;
  };

  // ---- Automatic layout
  // (document) -> its nodes with the positions of the automatic layout, in document order.
  table["organiserGenogramme"] = [](const Json& a) {
    // The document is not const because the laid-out positions are written into its nodes before
    // they are serialised.
    GenogramDocument document = documentArg(a, 0);
    // Only positions change: the nodes are not copied for the search.
    const std::vector<Position> laid = positionsOrganisees(document.nodes, document.edges);
    Json out = Json::array();
    out.get_ref<Json::array_t&>().reserve(document.nodes.size());
    // `laid[i]` belongs to `document.nodes[i]`, so the output keeps document order.
    for (std::size_t i = 0; i < laid.size(); ++i) {
      Node& node = document.nodes[i];
      node.position.x = laid[i].x;
      node.position.y = laid[i].y;
      out.push_back(node.toJson());
    }
    return out;
  };
  // (document) -> {"evaluations", "reprises"}: how much work the automatic
  // layout of the document does (benchmarks compare the builds with it).
  table["statistiquesOrganisation"] = [](const Json& a) {
    const GenogramDocument document = documentArg(a, 0);
    // The search reports its work through `suivi`; the layout it produces is discarded.
    SuiviRecherche suivi;
    organiserGenogramme(document.nodes, document.edges, suivi);
    return Json{{"evaluations", suivi.evaluations}, {"reprises", suivi.reprises}};
  };
  // (score record {"fil", "conj", "enj", "fra", "etr", "larg", "inv"}, terms optional) -> number
  table["noteMiseEnPage"] = [](const Json& a) {
    // A non-object argument is refused before `ScoreMiseEnPage::fromJson` reads it.
    if (!arg(a, 0).is_object()) throw Refus("seam.argument", {{"position", 0}});
    return Json(noteMiseEnPage(ScoreMiseEnPage::fromJson(arg(a, 0))));
  };
}

}  // namespace zir::seam
