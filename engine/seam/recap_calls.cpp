#include <set>
#include <string>
#include <vector>

#include "document/recap.hpp"
#include "seam/calls.hpp"

namespace zir::seam {
namespace {

Json eventsJson(const std::vector<RecapEvent>& events) {
  Json out = Json::array();
  for (const RecapEvent& event : events) out.push_back(event.toJson());
  return out;
}

std::set<std::string> keysArg(const Json& args, std::size_t index) {
  const Json& value = arg(args, index);
  if (!value.is_array()) throw Refus("seam.argument", {{"position", index}});
  std::set<std::string> out;
  for (const Json& item : value) {
    if (!item.is_string()) throw Refus("seam.argument", {{"position", index}});
    out.insert(item.get<std::string>());
  }
  return out;
}

bool isoDay(const std::string& text) {
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (i != 4 && i != 7 && (text[i] < '0' || text[i] > '9')) return false;
  }
  return true;
}

}  // namespace

void addRecapCalls(CallTable& table) {
  // [date text] -> text or null
  table["recapSortKey"] = [](const Json& a) {
    const std::optional<std::string> key = recapSortKey(textArg(a, 0));
    return key ? Json(*key) : Json(nullptr);
  };
  // [nodes, edges] -> events in date order
  table["collectRecordEvents"] = [](const Json& a) {
    return eventsJson(collectRecordEvents(listArg<Node>(a, 0), listArg<Edge>(a, 1)));
  };
  // [events, filters] -> events kept
  table["filterRecapEvents"] = [](const Json& a) {
    return eventsJson(
        filterRecapEvents(listArg<RecapEvent>(a, 0), RecapFilters::fromJson(arg(a, 1))));
  };
  // [events, "date" | "personne" | "categorie"] -> events
  table["sortRecapEvents"] = [](const Json& a) {
    const std::optional<RecapOrder> order = recapOrderFromKey(textArg(a, 1));
    if (!order) throw Refus("seam.argument", {{"position", 1}});
    return eventsJson(sortRecapEvents(listArg<RecapEvent>(a, 0), *order));
  };
  // [displayed events, checked keys, "YYYY-MM-DD", title, anonymised] -> the
  // file's text, written here so that its key order and number forms are the
  // engine's on every target.
  table["buildEventsFile"] = [](const Json& a) {
    const std::vector<RecapEvent> displayed = listArg<RecapEvent>(a, 0);
    const std::set<std::string> checked = keysArg(a, 1);
    const std::string date = textArg(a, 2);
    if (!isoDay(date)) throw Refus("seam.argument", {{"position", 2}});
    const std::string titre = textArg(a, 3);
    const Json& anonymise = arg(a, 4);
    if (!anonymise.is_boolean()) throw Refus("seam.argument", {{"position", 4}});
    return Json(
        stringify(buildEventsFile(displayed, checked, date, titre, anonymise.get<bool>()), 2));
  };
}

}  // namespace zir::seam
