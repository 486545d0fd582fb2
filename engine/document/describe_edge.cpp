/*
 * Turns an edge into the names of the people it joins, and those names into a header line. Both
 * describeEdge overloads build a node lookup and a union-partners function, one by scanning the
 * node and edge lists and one through the DocumentIndex. Each passes them to the single describe
 * template, so both entry points classify edges the same way. describe picks the kind (couple
 * half, filiation, otherwise direct) and gathers display names through personName.
 * relationHeaderText then joins those names according to the kind and how many there are.
 */
#include "document/describe_edge.hpp"

#include <cstdint>

#include "base/js_text.hpp"
#include "i18n/catalogue.hpp"

namespace zir {
namespace {

// First and last name are trimmed together, so an identity with only a last name reads without a
// leading space. An empty result becomes the catalogue's "notation.sansNom" text.
std::string personName(const Node& person) {
  const Identity& identity = person.data.metadata.identity;
  std::string name(trimJs(identity.firstName + " " + identity.lastName));
  return name.empty() ? traduire("notation.sansNom") : name;
}

// An end that is missing or is a union node adds nothing, so `people` can hold fewer names than
// the edge has ends.
template <class Lookup>
void addNameOf(std::vector<std::string>& people, const std::string& id, const Lookup& lookup) {
  const Node* node = lookup(id);
  if (node && node->isPerson()) people.push_back(personName(*node));
}

template <class Lookup, class Partners>
EdgeDescription describe(const Edge& edge, const Lookup& lookup, const Partners& partners) {
  EdgeDescription out;
  if (isCoupleHalf(edge)) {
    out.kind = "couple";
    for (const std::string& partner : partners(edge.target)) addNameOf(out.people, partner, lookup);
  } else if (isFiliation(edge)) {
    out.kind = "filiation";
    const Node* source = lookup(edge.source);
    if (source && source->isUnion()) {
      for (const std::string& partner : partners(source->id))
        addNameOf(out.people, partner, lookup);
    } else if (source && source->isPerson()) {
      out.people.push_back(personName(*source));
    }
    const Node* child = lookup(edge.target);
    if (child && child->isPerson()) {
      out.child = personName(*child);
      const Identity& identity = child->data.metadata.identity;
      out.childUnnamed = trimJs(identity.firstName + " " + identity.lastName).empty();
    }
  } else {
    out.kind = "direct";
    addNameOf(out.people, edge.source, lookup);
    addNameOf(out.people, edge.target, lookup);
  }
  return out;
}

std::string join(const std::vector<std::string>& parts, std::string_view separator) {
  std::string out;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) out += separator;
    out += parts[i];
  }
  return out;
}

}  // namespace

Json EdgeDescription::toJson() const {
  Json out = Json::object();
  out["kind"] = kind;
  out["people"] = people;
  if (child) out["child"] = *child;
  return out;
}

EdgeDescription describeEdge(const Edge& edge, const std::vector<Node>& nodes,
                             const std::vector<Edge>& edges) {
  auto lookup = [&](const std::string& id) -> const Node* {
    for (const Node& node : nodes) {
      if (node.id == id) return &node;
    }
    return nullptr;
  };
  auto partners = [&](const std::string& unionId) { return unionPartners(unionId, edges); };
  return describe(edge, lookup, partners);
}

EdgeDescription describeEdge(const Edge& edge, const DocumentIndex& index) {
  auto lookup = [&](const std::string& id) { return index.node(id); };
  auto partners = [&](const std::string& unionId) { return unionPartners(unionId, index); };
  return describe(edge, lookup, partners);
}

std::string relationHeaderText(const EdgeDescription& description) {
  if (description.kind == "filiation") {
    std::string out = join(description.people, " & ");
    if (description.child) {
      out += out.empty() ? "→ " : " → ";
      out += *description.child;
    }
    return out;
  }
  // Exactly two names are joined with " — ". One name stands alone, and three or more are joined
  // with ", ", so a union with three partners reads "A, B, C".
  return join(description.people, description.people.size() == 2 ? " — " : ", ");
}

}  // namespace zir
