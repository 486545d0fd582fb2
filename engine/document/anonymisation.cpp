/*
 * Builds anonymised display copies of a genogram's nodes and edges. anonymiseDocument numbers the
 * persons with personNumbers and letters the households with householdLabels, then gives each node
 * its number and its label, found by householdLabelOf, through anonymiseNode; edges only lose
 * their event labels. The inputs are taken by const reference and copied. foyersJson computes the
 * same household mapping alone.
 */
#include "document/anonymisation.hpp"

#include <algorithm>
#include <numeric>

#include "base/js_text.hpp"
#include "base/unicode_text.hpp"
#include "document/id_map.hpp"
#include "i18n/catalogue.hpp"
#include "i18n/collation.hpp"

namespace zir {

// The match is exact and case-sensitive.
ModeAnonymat modeAnonymatOf(std::string_view value) {
  if (value == "initiales") return ModeAnonymat::initiales;
  if (value == "codes") return ModeAnonymat::codes;
  return ModeAnonymat::aucun;
}

ModeAnonymat readModeAnonymat(const Json& value) {
  return value.is_string() ? modeAnonymatOf(std::string_view(value.get_ref<const std::string&>()))
                           : ModeAnonymat::aucun;
}

std::string_view cleModeAnonymat(ModeAnonymat mode) {
  switch (mode) {
    case ModeAnonymat::initiales: return "initiales";
    case ModeAnonymat::codes: return "codes";
    case ModeAnonymat::aucun: break;
  }
  return "aucun";
}

std::string initialOf(std::string_view text) {
  const std::string_view trimmed = trimJs(text);
  if (trimmed.empty()) return {};
  // A whole code point, never a byte or half a surrogate pair: an emoji or
  // a right-to-left letter comes out whole.
  std::string out;
  // For " élodie", trimming leaves "élodie", é is read as one two-byte code point and upper-cased
  // to É, then "l" is not a mark and the loop stops, giving "É.". Full case mapping can give
  // several letters: ß gives "SS.".
  CodePoint letter = codePointAt(trimmed, 0);
  appendUpperCase(out, letter.value);
  // The loop starts after the first code point, which exists since the trimmed text is not empty,
  // and stops at the end of the text or at the first code point that is not a combining mark.
  for (std::size_t at = letter.length; at < trimmed.size(); at += letter.length) {
    letter = codePointAt(trimmed, at);
    if (!isCombiningMark(letter.value)) break;
    appendUpperCase(out, letter.value);
  }
  out += '.';
  return out;
}

std::string householdLetters(long long index) {
  std::string out;
  // Bijective base 26, built from the last letter backwards: 27 gives 27 % 26 = 1, "B", then 27 /
  // 26 - 1 = 0, "A", so "AB". A negative index never enters the loop and gives empty text.
  for (long long k = index; k >= 0; k = k / 26 - 1) {
    out.insert(out.begin(), static_cast<char>('A' + k % 26));
  }
  return out;
}

Json NomAnonyme::toJson() const { return Json{{"firstName", firstName}, {"lastName", lastName}}; }

std::optional<NomAnonyme> anonymiseName(const Identity& identity, ModeAnonymat mode,
                                        long long number) {
  // Both names blank gives no replacement in every mode, so a person with no name gets no code
  // either.
  if (trimJs(identity.firstName).empty() && trimJs(identity.lastName).empty()) return std::nullopt;
  switch (mode) {
    case ModeAnonymat::codes: {
      // The code goes in the first name and the last name is emptied.
      std::string code = "P";
      code += std::to_string(number);
      return NomAnonyme{std::move(code), std::string()};
    }
    case ModeAnonymat::initiales:
      return NomAnonyme{initialOf(identity.firstName), initialOf(identity.lastName)};
    case ModeAnonymat::aucun: break;
  }
  return std::nullopt;
}

std::vector<long long> personNumbers(const std::vector<Node>& nodes) {
  std::vector<std::size_t> persons;
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    if (nodes[i].isPerson()) persons.push_back(i);
  }
  const Json numeric{{"numeric", true}};
  // The stable sort puts the patient first, then orders ids with numeric comparison, so "n9" comes
  // before "n10"; ids that compare equal keep node order.
  std::stable_sort(persons.begin(), persons.end(), [&](std::size_t a, std::size_t b) {
    const bool patientA = nodes[a].data.metadata.isPatient;
    const bool patientB = nodes[b].data.metadata.isPatient;
    if (patientA != patientB) return patientA;
    return compareText(Json(nodes[a].id), Json(nodes[b].id), numeric) < 0;
  });
  std::vector<long long> out(nodes.size(), 0);
  for (std::size_t k = 0; k < persons.size(); ++k) {
    // Numbers start at 1; slots of nodes that are not persons stay 0.
    out[persons[k]] = static_cast<long long>(k) + 1;
  }
  return out;
}

std::vector<std::pair<std::string, std::string>> householdLabels(const std::vector<Node>& nodes) {
  IdSet distinct;
  for (const Node& node : nodes) {
    if (!node.isPerson()) continue;
    const std::string_view name = trimJs(node.data.metadata.household);
    // Names are trimmed before being added to the set, so " Dupont" and "Dupont" are one
    // household.
    if (!name.empty()) distinct.insert(std::string(name));
  }
  std::vector<std::string> names = distinct.ids();
  std::stable_sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
    return compareText(Json(a), Json(b)) < 0;
  });
  std::vector<std::pair<std::string, std::string>> out;
  out.reserve(names.size());
  for (std::size_t k = 0; k < names.size(); ++k) {
    // The letter comes from the position in sorted order: the third name gets "C", filled into the
    // catalogue text as `lettre`.
    out.emplace_back(names[k],
                     traduire("notation.foyerAnonyme",
                              Json{{"lettre", householdLetters(static_cast<long long>(k))}}));
  }
  return out;
}

const std::string* householdLabelOf(
    const Node& node, const std::vector<std::pair<std::string, std::string>>& labels) {
  if (!node.isPerson()) return nullptr;
  const std::string_view real = trimJs(node.data.metadata.household);
  if (real.empty()) return nullptr;
  // Compares the trimmed name with the trimmed names stored by householdLabels.
  for (const auto& [name, label] : labels) {
    if (name == real) return &label;
  }
  return nullptr;
}

Node anonymiseNode(const Node& node, ModeAnonymat mode, long long number,
                   const std::string* householdLabel) {
  // The copy is taken first, so a union node or an inactive mode returns it unchanged.
  Node copy = node;
  if (!node.isPerson() || !anonymatActif(mode)) return copy;
  PersonMetadata& metadata = copy.data.metadata;
  if (std::optional<NomAnonyme> name = anonymiseName(metadata.identity, mode, number)) {
    metadata.identity.firstName = std::move(name->firstName);
    metadata.identity.lastName = std::move(name->lastName);
  }
  // Names and household change only when a replacement was found; dates and structure are kept as
  // they were.
  if (householdLabel) metadata.household = *householdLabel;
  metadata.clinicalNotes.clear();
  for (PersonEvent& event : metadata.timeline) event.description.clear();
  return copy;
}

Edge anonymiseEdge(const Edge& edge) {
  Edge copy = edge;
  copy.data.eventLabel.clear();
  return copy;
}

Json DocumentAnonyme::toJson() const {
  Json nodeList = Json::array();
  for (const Node& node : nodes) nodeList.push_back(node.toJson());
  Json edgeList = Json::array();
  for (const Edge& edge : edges) edgeList.push_back(edge.toJson());
  Json map = Json::object();
  for (const auto& [anonymised, real] : foyers) map[anonymised] = real;
  return Json{{"nodes", std::move(nodeList)}, {"edges", std::move(edgeList)}, {"foyers", map}};
}

DocumentAnonyme anonymiseDocument(const std::vector<Node>& nodes, const std::vector<Edge>& edges,
                                  ModeAnonymat mode) {
  DocumentAnonyme out;
  // Without a mode the copies are plain and `foyers` stays empty.
  if (!anonymatActif(mode)) {
    out.nodes = nodes;
    out.edges = edges;
    return out;
  }
  const std::vector<long long> numbers = personNumbers(nodes);
  const std::vector<std::pair<std::string, std::string>> labels = householdLabels(nodes);
  out.nodes.reserve(nodes.size());
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    out.nodes.push_back(
        anonymiseNode(nodes[i], mode, numbers[i], householdLabelOf(nodes[i], labels)));
  }
  out.edges.reserve(edges.size());
  for (const Edge& edge : edges) {
    // An edge with no event label is copied as it is.
    out.edges.push_back(edge.data.eventLabel.empty() ? edge : anonymiseEdge(edge));
  }
  out.foyers.reserve(labels.size());
  // Pairs are flipped to (anonymised, real), the order `foyers` and toJson expect.
  for (const auto& [real, anonymised] : labels) out.foyers.emplace_back(anonymised, real);
  return out;
}

Json foyersJson(const std::vector<Node>& nodes, ModeAnonymat mode) {
  Json out = Json::object();
  if (!anonymatActif(mode)) return out;
  for (const auto& [real, anonymised] : householdLabels(nodes)) out[anonymised] = real;
  return out;
}

}  // namespace zir
