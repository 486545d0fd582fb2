/*
 * Brings person metadata and edge data read from stored JSON to the current shape, and reports
 * through a bool whether anything changed so unchanged records can be kept as they are. Person
 * metadata is first checked in place by isNormalisedMetadata, which walks members by position.
 * Only when that check fails does normalisedMetadata rebuild it, and both depend on the same fixed
 * key order. Edges with a non-null structuralType are only cleaned, while legacy edges are rebuilt
 * from relationType through kLegacyTypes. raiseCounterAboveIds scans every id with drawnNumber to
 * lift the document counter.
 */
#include "document/normalise.hpp"

#include <algorithm>
#include <array>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "document/identity.hpp"

namespace zir {
namespace {

// Data fields the editor and the picture add to copies of the edges; a stored
// edge must not carry them. `marqueCouple` is one of them as well: a stale
// copy would outlive the couple mark it once described.
constexpr std::array<std::string_view, 7> kDerivedEdgeFields{
    "consanguineous", "consanguinityDegree", "incest",       "incestDegree",
    "siblingStagger", "filiationStagger",    "marqueCouple",
};

// One legacy table row: an old relationType and the structural type and quality it is read as.
struct LegacyType {
  std::string_view relationType;
  std::string_view structuralType;
  std::string_view emotionalType;
};

// How edges written before `structuralType` existed are read; anything else
// reads as (`normal`, `normale`).
constexpr std::array<LegacyType, 11> kLegacyTypes{{
    {"normal", "normal", "normale"},
    {"mariage", "mariage", "normale"},
    {"union-libre", "union-libre", "normale"},
    {"filiation", "filiation", "normale"},
    {"divorce", "divorce", "normale"},
    {"proche", "normal", "proche"},
    {"fusionnelle", "normal", "fusionnelle"},
    {"distante", "normal", "distante"},
    {"rompue", "normal", "rompue"},
    {"conflictuelle", "normal", "conflictuelle"},
    {"fusionnelle-conflictuelle", "normal", "fusionnelle-conflictuelle"},
}};

// Null when `object` is not an object or lacks `key`, so lookups can be chained on any value
// without checking its type first.
const Json* member(const Json& object, std::string_view key) {
  if (!object.is_object()) return nullptr;
  const auto found = object.find(key);
  return found == object.end() ? nullptr : &*found;
}

// Wrong-typed values read as their default, as everywhere in the model.
std::string text(const Json& object, std::string_view key) {
  const Json* found = member(object, key);
  return found && found->is_string() ? found->get<std::string>() : std::string();
}

// Only a JSON boolean true counts; a string "true" or the number 1 reads as false.
bool isTrue(const Json& object, std::string_view key) {
  const Json* found = member(object, key);
  return found && found->is_boolean() && found->get<bool>();
}

// The empty object is static so the returned reference stays valid after the call.
const Json& objectOrEmpty(const Json* value) {
  static const Json empty = Json::object();
  return value && value->is_object() ? *value : empty;
}

// Each item, object or not, becomes exactly one event with date, description and a type passed
// through eventCategory; other keys are dropped. A missing or non-array timeline gives an empty
// array.
Json personTimeline(const Json* value) {
  Json out = Json::array();
  if (!value || !value->is_array()) return out;
  for (const Json& item : *value) {
    const Json* type = member(item, "type");
    Json rebuilt = Json::object();
    rebuilt["date"] = text(item, "date");
    rebuilt["description"] = text(item, "description");
    rebuilt["type"] = std::string(eventCategory(type ? *type : Json()));
    out.push_back(std::move(rebuilt));
  }
  return out;
}

// An object with room for `keys` members: each member added to a full one
// would move every member before it.
Json objectFor(std::size_t keys) {
  Json out = Json::object();
  out.get_ref<Json::object_t&>().reserve(keys);
  return out;
}

// Members are inserted in the order of kMetadataKeys and kIdentityKeys, which isNormalisedMetadata
// compares by position; reordering or adding a field here without changing those lists makes it
// reject what this function writes.
Json normalisedMetadata(const Json& metadata) {
  const Json& identity = objectOrEmpty(member(metadata, "identity"));
  Json outIdentity = objectFor(10);
  for (const char* key : {"firstName", "lastName", "birthDate", "deathDate", "manualAge", "gender",
                          "genderHistory"}) {
    outIdentity[key] = text(identity, key);
  }
  // isDeceased sits at place 7 of identity, the one non-text field in the loop of
  // isNormalisedMetadata.
  outIdentity["isDeceased"] = isTrue(identity, "isDeceased");
  outIdentity["lifeSymbol"] = text(identity, "lifeSymbol");
  const Json* clinical = member(identity, "clinical");
  outIdentity["clinical"] = normaliseClinical(clinical ? *clinical : Json());

  Json out = objectFor(6);
  out["identity"] = std::move(outIdentity);
  out["isPatient"] = isTrue(metadata, "isPatient");
  out["pinned"] = isTrue(metadata, "pinned");
  out["household"] = text(metadata, "household");
  out["clinicalNotes"] = text(metadata, "clinicalNotes");
  out["timeline"] = personTimeline(member(metadata, "timeline"));
  return out;
}

// The value of an object's member by its place.
const Json& valueAt(const Json::object_t& members, std::size_t place) {
  return (members.begin() + static_cast<std::ptrdiff_t>(place))->second;
}

// Whether `metadata` is already what normalisedMetadata makes of it (files
// written by the application are), found without building that copy.
bool isNormalisedMetadata(const Json& metadata) {
  static constexpr std::array<std::string_view, 6> kMetadataKeys{
      "identity", "isPatient", "pinned", "household", "clinicalNotes", "timeline"};
  static constexpr std::array<std::string_view, 10> kIdentityKeys{
      "firstName", "lastName",      "birthDate",  "deathDate",  "manualAge",
      "gender",    "genderHistory", "isDeceased", "lifeSymbol", "clinical"};
  static constexpr std::array<std::string_view, 3> kEventKeys{"date", "description", "type"};
  // True only for an object with exactly these keys in exactly this order, so an extra, missing or
  // reordered key sends the metadata to a rebuild.
  const auto hasKeys = [](const Json& object, const auto& keys) {
    if (!object.is_object() || object.size() != keys.size()) return false;
    std::size_t i = 0;
    for (const auto& member : object.get_ref<const Json::object_t&>()) {
      if (member.first != keys[i++]) return false;
    }
    return true;
  };
  if (!hasKeys(metadata, kMetadataKeys)) return false;
  const auto& fields = metadata.get_ref<const Json::object_t&>();
  const Json& identity = valueAt(fields, 0);
  if (!hasKeys(identity, kIdentityKeys)) return false;
  const auto& identityFields = identity.get_ref<const Json::object_t&>();
  // Places 0 to 8 must be texts, except place 7, which must be a boolean; clinical, at place 9, is
  // checked next.
  for (std::size_t i = 0; i < 9; ++i) {
    if (!(i == 7 ? valueAt(identityFields, i).is_boolean()
                 : valueAt(identityFields, i).is_string())) {
      return false;
    }
  }
  const Json& clinical = valueAt(identityFields, 9);
  if (!clinical.is_array() ||
      !std::all_of(clinical.begin(), clinical.end(), [](const Json& k) { return k.is_string(); })) {
    return false;
  }
  // The clinical list passes only if normaliseClinical returns it unchanged: same length, same
  // entries, same order.
  const std::vector<std::string> keys = normaliseClinical(clinical);
  if (keys.size() != clinical.size() || !std::equal(keys.begin(), keys.end(), clinical.begin(),
                                                    [](const std::string& k, const Json& v) {
                                                      return v.get_ref<const std::string&>() == k;
                                                    })) {
    return false;
  }
  if (!valueAt(fields, 1).is_boolean() || !valueAt(fields, 2).is_boolean() ||
      !valueAt(fields, 3).is_string() || !valueAt(fields, 4).is_string() ||
      !valueAt(fields, 5).is_array()) {
    return false;
  }
  // An event passes only if its type is already what eventCategory makes of it, so personTimeline
  // would leave it unchanged.
  return std::all_of(valueAt(fields, 5).begin(), valueAt(fields, 5).end(), [&](const Json& event) {
    if (!hasKeys(event, kEventKeys)) return false;
    const auto& eventFields = event.get_ref<const Json::object_t&>();
    return valueAt(eventFields, 0).is_string() && valueAt(eventFields, 1).is_string() &&
           valueAt(eventFields, 2).is_string() &&
           eventCategory(valueAt(eventFields, 2)) ==
               valueAt(eventFields, 2).get_ref<const std::string&>();
  });
}

// The empty string is allowed, and it is what a rewrite gives an invalid direction.
constexpr std::array<std::string_view, 4> kDirections{"aToB", "bToA", "mutuelle", ""};
constexpr std::array<std::string_view, 3> kConsanguinities{"auto", "force", "off"};

template <std::size_t N>
bool isOneOf(const Json& value, const std::array<std::string_view, N>& allowed) {
  if (!value.is_string()) return false;
  const std::string& s = value.get_ref<const std::string&>();
  return std::find(allowed.begin(), allowed.end(), s) != allowed.end();
}

// The number N of an id `node-N`, `union-N` or `edge-N` written as the counter
// writes it (no sign, no leading zero), or -1. Beyond 15 digits the
// counter can never get there.
long long drawnNumber(std::string_view id) {
  // "node-42" gives 42 and "node-0" gives 0, while "node-042", "edge-", "union-7a" and "person-3"
  // give -1. At most 15 digits keeps the number far below the long long limit, so the loop cannot
  // overflow.
  for (const std::string_view prefix : {"node-", "union-", "edge-"}) {
    if (id.substr(0, prefix.size()) != prefix) continue;
    const std::string_view digits = id.substr(prefix.size());
    if (digits.empty() || digits.size() > 15 || (digits[0] == '0' && digits.size() > 1)) return -1;
    long long number = 0;
    for (const char c : digits) {
      if (c < '0' || c > '9') return -1;
      number = number * 10 + (c - '0');
    }
    return number;
  }
  return -1;
}

}  // namespace

bool normalisePersonJson(Json& node) {
  if (!node.is_object()) return false;
  const Json* type = member(node, "type");
  if (!type || !type->is_string() || type->get_ref<const std::string&>() != kPersonType) {
    return false;
  }
  const auto data = node.find("data");
  const bool dataIsObject = data != node.end() && data->is_object();
  if (dataIsObject) {
    const auto stored = data->find("metadata");
    // Metadata already in the current shape is left alone without building a copy.
    if (stored != data->end() && isNormalisedMetadata(*stored)) return false;
  }
  Json metadata =
      normalisedMetadata(objectOrEmpty(dataIsObject ? member(*data, "metadata") : nullptr));
  // A missing or non-object `data` is replaced by an object holding only the rebuilt metadata.
  if (!dataIsObject) {
    node["data"] = Json{{"metadata", std::move(metadata)}};
    return true;
  }
  const auto stored = data->find("metadata");
  if (stored != data->end()) {
    if (*stored == metadata) return false;
    *stored = std::move(metadata);
  } else {
    (*data)["metadata"] = std::move(metadata);
  }
  return true;
}

bool normaliseEdgeJson(Json& edge) {
  const Json* data = member(edge, "data");
  const Json* structuralType = data ? member(*data, "structuralType") : nullptr;

  // An explicit null structuralType counts as legacy and goes to the rebuild below.
  if (structuralType && !structuralType->is_null()) {
    const Json* direction = member(*data, "direction");
    const Json* consanguinity = member(*data, "consanguinity");
    const bool derived =
        std::any_of(kDerivedEdgeFields.begin(), kDerivedEdgeFields.end(),
                    [&](std::string_view key) { return member(*data, key) != nullptr; });
    // A missing direction or consanguinity never triggers a rewrite on its own; only a present
    // value outside the allowed list does.
    const bool badDirection = direction && !isOneOf(*direction, kDirections);
    const bool badConsanguinity = consanguinity && !isOneOf(*consanguinity, kConsanguinities);
    if (!derived && !badDirection && !badConsanguinity) return false;

    // Every other field of `data` is kept. If a derived field forces the rewrite, a missing
    // direction becomes "" and a missing consanguinity becomes "auto".
    Json rewritten = *data;
    for (const std::string_view key : kDerivedEdgeFields) rewritten.erase(std::string(key));
    rewritten["direction"] = direction && isOneOf(*direction, kDirections) ? *direction : Json("");
    rewritten["consanguinity"] =
        consanguinity && isOneOf(*consanguinity, kConsanguinities) ? *consanguinity : Json("auto");
    edge["data"] = std::move(rewritten);
    return true;
  }

  // `legacy` refers into `edge` (or to the static empty object), so every value is read from it
  // before `data` is replaced below.
  const Json& legacy = objectOrEmpty(data);
  const std::string relationType = text(legacy, "relationType");
  // An unknown or missing relationType reads as (normal, normale).
  LegacyType reading{"", "normal", "normale"};
  for (const LegacyType& known : kLegacyTypes) {
    if (known.relationType == relationType) reading = known;
  }
  const Json* timeline = member(legacy, "timeline");
  // Only these seven fields survive; any other legacy field is dropped.
  Json rebuilt = Json::object();
  rebuilt["structuralType"] = std::string(reading.structuralType);
  rebuilt["emotionalType"] = std::string(reading.emotionalType);
  rebuilt["direction"] = "";
  rebuilt["consanguinity"] = "auto";
  rebuilt["eventLabel"] = text(legacy, "eventLabel");
  rebuilt["clinicalNotes"] = text(legacy, "clinicalNotes");
  rebuilt["timeline"] = timeline && timeline->is_array() ? *timeline : Json::array();
  if (!edge.is_object()) edge = Json::object();
  edge["data"] = std::move(rebuilt);
  return true;
}

// Non-persons come back as they are; a person always goes through toJson and fromJson, even when
// its JSON did not change.
Node normalisePerson(const Node& node) {
  if (!node.isPerson()) return node;
  Json out = node.toJson();
  normalisePersonJson(out);
  return Node::fromJson(out);
}

Edge normaliseEdge(const Edge& edge) {
  Json stored = edge.toJson();
  if (!normaliseEdgeJson(stored)) return edge;
  return Edge::fromJson(stored);
}

// Ids that drawnNumber rejects give 0 here and so never raise the floor. For example, ids node-4
// and edge-9 with counter 3 give 10, while a counter of 12 stays 12, because it is never lowered.
void raiseCounterAboveIds(GenogramDocument& document) {
  long long floor = 1;
  for (const Node& node : document.nodes) floor = std::max(floor, drawnNumber(node.id) + 1);
  for (const Edge& edge : document.edges) floor = std::max(floor, drawnNumber(edge.id) + 1);
  document.nextId = std::max(document.nextId, floor);
}

}  // namespace zir
