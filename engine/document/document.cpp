/*
 * Converts genogram documents between JSON and typed structs while keeping what the types do not
 * model. Each fromJson reads its fields tolerantly and keeps the whole input in `raw`. Each toJson
 * goes through a write overload driving a Writer. For a struct read from JSON, the Writer copies
 * `raw` only at the first changed field and patches that field alone, so unknown keys, key order
 * and untouched wrong-typed values survive a round trip. Structs built in code have a null `raw`
 * and are written in full. After these come enum-like readers with their fallbacks and the
 * constructors for new persons, unions, edges and documents.
 */
#include "document/document.hpp"

#include <algorithm>
#include <cmath>
#include <string>

namespace zir {
namespace {

// ---- Tolerant field readers: a missing or wrong-typed value is the default --

const Json* member(const Json& object, const char* key) {
  // A non-object (array, number, null) yields no member, so every reader below treats it as an
  // object with nothing in it.
  if (!object.is_object()) return nullptr;
  auto it = object.find(key);
  return it == object.end() ? nullptr : &*it;
}

// A reference, not a copy: each level of a record keeps its own `raw`
// already, and a copy here would be one more of every subtree read.
const Json& memberOrNull(const Json& object, const char* key) {
  // A static null gives the returned reference something to point at when the key is missing.
  // Nested fromJson calls then read that null as all defaults, with a null `raw`.
  static const Json none;
  const Json* found = member(object, key);
  return found ? *found : none;
}

std::optional<std::string> readOptText(const Json& object, const char* key) {
  const Json* found = member(object, key);
  if (!found || !found->is_string()) return std::nullopt;
  return found->get<std::string>();
}

std::string readText(const Json& object, const char* key, std::string_view fallback = {}) {
  return readOptText(object, key).value_or(std::string(fallback));
}

std::optional<bool> readOptBool(const Json& object, const char* key) {
  const Json* found = member(object, key);
  if (!found || !found->is_boolean()) return std::nullopt;
  return found->get<bool>();
}

bool readBool(const Json& object, const char* key) {
  return readOptBool(object, key).value_or(false);
}

// Integers and floats both read as double; any other type reads as 0.0.
double readNumber(const Json& object, const char* key) {
  const Json* found = member(object, key);
  return found && found->is_number() ? found->get<double>() : 0.0;
}

std::vector<std::string> readTexts(const Json& object, const char* key) {
  std::vector<std::string> out;
  const Json* found = member(object, key);
  if (!found || !found->is_array()) return out;
  // Non-text items are dropped, so ["a", 3, "b"] reads as {"a", "b"}. Writer::texts compares
  // against this filtered list, so an unchanged list leaves the stored array, 3 included, as it
  // was.
  for (const Json& item : *found) {
    if (item.is_string()) out.push_back(item.get<std::string>());
  }
  return out;
}

template <class T>
std::vector<T> readItems(const Json& object, const char* key) {
  std::vector<T> out;
  const Json* found = member(object, key);
  if (!found || !found->is_array()) return out;
  out.reserve(found->size());
  // Unlike readTexts, every item is kept: a non-object item becomes a default T whose `raw` holds
  // that item.
  for (const Json& item : *found) out.push_back(T::fromJson(item));
  return out;
}

// ---- Writing ----------------------------------------------------------------
//
// `fresh` means the struct was built in code: every field is written, in the
// stored order. Otherwise the struct's `raw` is patched where a typed field no
// longer matches what `raw` reads as, and nothing is returned when no field
// changed (so the caller keeps the value as it was, even a wrong-typed one).

std::optional<Json> write(const Position& value, bool fresh);
std::optional<Json> write(const PersonEvent& value, bool fresh);
std::optional<Json> write(const Identity& value, bool fresh);
std::optional<Json> write(const PersonMetadata& value, bool fresh);
std::optional<Json> write(const NodeData& value, bool fresh);
std::optional<Json> write(const RelationEvent& value, bool fresh);
std::optional<Json> write(const RelationData& value, bool fresh);

template <class T>
Json fullJson(const T& value) {
  // A null `raw` marks a struct built in code and gets a fresh write, which always returns a
  // value. Otherwise `raw` is patched, and stays as it was when nothing changed.
  return value.raw.is_null() ? *write(value, true) : write(value, false).value_or(value.raw);
}

class Writer {
 public:
  // `raw` is copied only once something changes: most records are written
  // back unchanged, and every nested level would copy its whole subtree.
  Writer(const Json& raw, bool fresh)
      : raw_(raw), fresh_(fresh), out_(fresh ? Json::object() : Json()), copied_(fresh) {}

  // `core` fields are written by a fresh struct even at their default.
  void text(const char* key, const std::string& value, bool core = true,
            std::string_view fallback = {}) {
    // A read struct writes a text only when `raw` does not already read as it. A fresh struct
    // skips non-core fields still equal to their fallback: a fresh edge with dateUnion "" leaves
    // the key out, while "1990" is written.
    if ((fresh_ && core) || !readsAs(key, value, fallback)) put(key, value);
  }

  void boolean(const char* key, bool value) {
    // readBool reads a missing member as false, so a read struct whose absent flag is still false
    // keeps it absent.
    if (fresh_ || value != readBool(raw_, key)) put(key, value);
  }

  void number(const char* key, double value) {
    if (fresh_ || value != readNumber(raw_, key)) put(key, value);
  }

  void optText(const char* key, const std::optional<std::string>& value) {
    // For a read struct, a set value is skipped only when `raw` holds that exact text; a missing
    // key does not count. An empty value is skipped unless `raw` holds a text there, so a
    // wrong-typed member such as a number survives an empty field.
    if (!fresh_ && (value ? readsAs(key, *value, {}, false) : !isText(key))) return;
    if (value) {
      put(key, *value);
    } else {
      erase(key);
    }
  }

  void optBool(const char* key, const std::optional<bool>& value) {
    // readOptBool reads a wrong-typed member as none, so an empty value leaves such a member in
    // place; a stored boolean is erased.
    if (!fresh_ && value == readOptBool(raw_, key)) return;
    if (value) {
      put(key, *value);
    } else {
      erase(key);
    }
  }

  void texts(const char* key, const std::vector<std::string>& values) {
    if (fresh_ || values != readTexts(raw_, key)) put(key, Json(values));
  }

  template <class T>
  void object(const char* key, const T& child) {
    if (fresh_) {
      put(key, fullJson(child));
      return;
    }
    const Json* stored = member(raw_, key);
    // The child was read from this key when the stored member equals its `raw`, or when both are
    // missing. A default child that was never stored then patches a null `raw` with no change and
    // stays absent.
    const bool readHere = stored ? *stored == child.raw : child.raw.is_null();
    if (readHere) {
      if (auto patched = write(child, false)) put(key, *patched);
    } else {
      // The child was replaced by one read or built elsewhere.
      put(key, fullJson(child));
    }
  }

  template <class T>
  void objects(const char* key, const std::vector<T>& items) {
    // The array is rebuilt whole and compared with the stored one: any change in one item replaces
    // the entire array. When nothing is stored, or a non-array is, an empty list counts as the
    // same, so a missing timeline stays missing.
    Json array = Json::array();
    for (const T& item : items) array.push_back(fullJson(item));
    if (fresh_) {
      put(key, std::move(array));
      return;
    }
    const Json* stored = member(raw_, key);
    const bool same = stored && stored->is_array() ? array == *stored : items.empty();
    if (!same) put(key, std::move(array));
  }

  // Writes `value` unconditionally.
  void put(const char* key, Json value) {
    copy();
    // `out_` is null when `raw` was not an object, for instance a number; the first put replaces
    // it with an object.
    if (!out_.is_object()) out_ = Json::object();
    out_[key] = std::move(value);
    changed_ = true;
  }

  bool isFresh() const { return fresh_; }

  std::optional<Json> finish() {
    // No value tells the caller to keep `raw` untouched.
    if (!fresh_ && !changed_) return std::nullopt;
    return std::move(out_);
  }

 private:
  // Whether `raw` reads as `value` at `key` (a missing or non-text member as
  // `fallback`, or as nothing when `missingReads` is false), compared in
  // place: a record written back reads every text it holds.
  bool readsAs(const char* key, const std::string& value, std::string_view fallback,
               bool missingReads = true) const {
    const Json* found = member(raw_, key);
    if (found && found->is_string()) return found->get_ref<const std::string&>() == value;
    return missingReads && value == fallback;
  }

  bool isText(const char* key) const {
    const Json* found = member(raw_, key);
    return found && found->is_string();
  }

  void erase(const char* key) {
    // Erasing a key that `raw` never had neither copies nor marks a change.
    if (!copied_ && !member(raw_, key)) return;
    copy();
    if (out_.is_object() && out_.erase(key) > 0) changed_ = true;
  }

  void copy() {
    if (copied_) return;
    out_ = raw_;
    copied_ = true;
  }

  // Held by reference: the Writer must not outlive the struct whose `raw` it reads.
  const Json& raw_;
  bool fresh_;
  Json out_;
  bool copied_;
  bool changed_ = false;
};

std::optional<Json> write(const Position& value, bool fresh) {
  Writer w(value.raw, fresh);
  w.number("x", value.x);
  w.number("y", value.y);
  return w.finish();
}

std::optional<Json> write(const PersonEvent& value, bool fresh) {
  Writer w(value.raw, fresh);
  w.text("date", value.date);
  w.text("description", value.description);
  w.text("type", value.type);
  return w.finish();
}

std::optional<Json> write(const Identity& value, bool fresh) {
  // The order a normalised person is stored in.
  Writer w(value.raw, fresh);
  w.text("firstName", value.firstName);
  w.text("lastName", value.lastName);
  w.text("birthDate", value.birthDate);
  w.text("deathDate", value.deathDate);
  w.text("manualAge", value.manualAge);
  w.text("gender", value.gender);
  w.optText("genderHistory", value.genderHistory);
  w.boolean("isDeceased", value.isDeceased);
  w.text("lifeSymbol", value.lifeSymbol);
  w.texts("clinical", value.clinical);
  return w.finish();
}

std::optional<Json> write(const PersonMetadata& value, bool fresh) {
  Writer w(value.raw, fresh);
  w.object("identity", value.identity);
  w.boolean("isPatient", value.isPatient);
  w.optBool("pinned", value.pinned);
  w.text("household", value.household);
  w.text("clinicalNotes", value.clinicalNotes);
  w.objects("timeline", value.timeline);
  return w.finish();
}

std::optional<Json> write(const NodeData& value, bool fresh) {
  Writer w(value.raw, fresh);
  w.object("metadata", value.metadata);
  return w.finish();
}

std::optional<Json> write(const Node& value, bool fresh) {
  Writer w(value.raw, fresh);
  w.text("id", value.id);
  w.text("type", value.type);
  w.object("position", value.position);
  if (fresh && !value.isPerson()) {
    // A union node's data is an empty object: its default metadata is not written.
    w.put("data", value.data.raw.is_null() ? write(value.data, false).value_or(Json::object())
                                           : fullJson(value.data));
  } else {
    w.object("data", value.data);
  }
  return w.finish();
}

std::optional<Json> write(const RelationEvent& value, bool fresh) {
  Writer w(value.raw, fresh);
  w.text("date", value.date);
  w.text("description", value.description);
  return w.finish();
}

std::optional<Json> write(const RelationData& value, bool fresh) {
  Writer w(value.raw, fresh);
  w.optText("structuralType", value.structuralType);
  // The fallback "normale" matches the reader's, so a read record without the key keeps it absent
  // while the value is still "normale".
  w.text("emotionalType", value.emotionalType, true, "normale");
  w.text("direction", value.direction);
  w.text("eventLabel", value.eventLabel);
  w.text("clinicalNotes", value.clinicalNotes);
  w.objects("timeline", value.timeline);
  w.optText("consanguinity", value.consanguinity);
  w.optText("filiationKind", value.filiationKind);
  // The date fields are not core: a fresh relation writes them only when they are not empty.
  w.text("dateUnion", value.dateUnion, false);
  w.text("dateSeparation", value.dateSeparation, false);
  w.text("dateDivorce", value.dateDivorce, false);
  w.optText("siblingClass", value.siblingClass);
  return w.finish();
}

std::optional<Json> write(const Edge& value, bool fresh) {
  Writer w(value.raw, fresh);
  w.text("id", value.id);
  w.text("source", value.source);
  w.text("target", value.target);
  w.text("sourceHandle", value.sourceHandle);
  w.text("targetHandle", value.targetHandle);
  w.text("type", value.type);
  w.object("data", value.data);
  return w.finish();
}

template <class T>
Json toJsonOf(const T& value) {
  return write(value, value.raw.is_null()).value_or(value.raw);
}

// Examples: no nextId or a non-number gives 1; 2^60 gives 2^53; -5 stays -5; 3.2 gives 4; NaN
// gives 1.
long long readCounter(const Json& object) {
  // Ids are numbered as JavaScript numbers: nothing beyond 2^53 is exact.
  constexpr long long limit = 9007199254740992LL;
  const Json* found = member(object, "nextId");
  if (!found || !found->is_number()) return 1;
  // Unsigned values are tested before conversion, because one above the largest long long may not
  // fit in get<long long>().
  if (found->is_number_unsigned()) {
    return found->get<unsigned long long>() > static_cast<unsigned long long>(limit)
               ? limit
               : found->get<long long>();
  }
  if (found->is_number_integer()) return std::clamp(found->get<long long>(), -limit, limit);
  // Fractional counters round up, so an id drawn from 3.2 is numbered 4, not 3.
  const double value = std::ceil(found->get<double>());
  if (std::isnan(value)) return 1;
  return static_cast<long long>(
      std::clamp(value, -static_cast<double>(limit), static_cast<double>(limit)));
}

}  // namespace

// ---- Reading ----------------------------------------------------------------

Position Position::fromJson(const Json& value) {
  Position out;
  out.x = readNumber(value, "x");
  out.y = readNumber(value, "y");
  // `raw` keeps the whole object, including keys not read here, so toJson can patch it rather than
  // rebuild it.
  out.raw = value;
  return out;
}

PersonEvent PersonEvent::fromJson(const Json& value) {
  PersonEvent out;
  out.date = readText(value, "date");
  out.description = readText(value, "description");
  out.type = readText(value, "type");
  out.raw = value;
  return out;
}

Identity Identity::fromJson(const Json& value) {
  Identity out;
  out.firstName = readText(value, "firstName");
  out.lastName = readText(value, "lastName");
  out.gender = readText(value, "gender");
  out.genderHistory = readOptText(value, "genderHistory");
  out.birthDate = readText(value, "birthDate");
  out.deathDate = readText(value, "deathDate");
  out.manualAge = readText(value, "manualAge");
  out.isDeceased = readBool(value, "isDeceased");
  out.lifeSymbol = readText(value, "lifeSymbol");
  out.clinical = readTexts(value, "clinical");
  out.raw = value;
  return out;
}

PersonMetadata PersonMetadata::fromJson(const Json& value) {
  PersonMetadata out;
  // A missing or non-object identity reads as a default Identity with a null `raw`.
  out.identity = Identity::fromJson(memberOrNull(value, "identity"));
  out.isPatient = readBool(value, "isPatient");
  out.pinned = readOptBool(value, "pinned");
  out.household = readText(value, "household");
  out.clinicalNotes = readText(value, "clinicalNotes");
  out.timeline = readItems<PersonEvent>(value, "timeline");
  out.raw = value;
  return out;
}

NodeData NodeData::fromJson(const Json& value) {
  NodeData out;
  out.metadata = PersonMetadata::fromJson(memberOrNull(value, "metadata"));
  out.raw = value;
  return out;
}

Node Node::fromJson(const Json& value) {
  Node out;
  out.id = readText(value, "id");
  out.type = readText(value, "type");
  out.position = Position::fromJson(memberOrNull(value, "position"));
  out.data = NodeData::fromJson(memberOrNull(value, "data"));
  out.raw = value;
  return out;
}

RelationEvent RelationEvent::fromJson(const Json& value) {
  RelationEvent out;
  out.date = readText(value, "date");
  out.description = readText(value, "description");
  out.raw = value;
  return out;
}

RelationData RelationData::fromJson(const Json& value) {
  RelationData out;
  out.structuralType = readOptText(value, "structuralType");
  out.emotionalType = readText(value, "emotionalType", "normale");
  out.direction = readText(value, "direction");
  out.eventLabel = readText(value, "eventLabel");
  out.clinicalNotes = readText(value, "clinicalNotes");
  out.timeline = readItems<RelationEvent>(value, "timeline");
  out.consanguinity = readOptText(value, "consanguinity");
  out.filiationKind = readOptText(value, "filiationKind");
  out.dateUnion = readText(value, "dateUnion");
  out.dateSeparation = readText(value, "dateSeparation");
  out.dateDivorce = readText(value, "dateDivorce");
  out.siblingClass = readOptText(value, "siblingClass");
  out.raw = value;
  return out;
}

Edge Edge::fromJson(const Json& value) {
  Edge out;
  out.id = readText(value, "id");
  out.source = readText(value, "source");
  out.target = readText(value, "target");
  out.sourceHandle = readText(value, "sourceHandle");
  out.targetHandle = readText(value, "targetHandle");
  out.type = readText(value, "type");
  out.data = RelationData::fromJson(memberOrNull(value, "data"));
  out.raw = value;
  return out;
}

Json Position::toJson() const { return toJsonOf(*this); }
Json PersonEvent::toJson() const { return toJsonOf(*this); }
Json Identity::toJson() const { return toJsonOf(*this); }
Json PersonMetadata::toJson() const { return toJsonOf(*this); }
Json NodeData::toJson() const { return toJsonOf(*this); }
Json Node::toJson() const { return toJsonOf(*this); }
Json RelationEvent::toJson() const { return toJsonOf(*this); }
Json RelationData::toJson() const { return toJsonOf(*this); }
Json Edge::toJson() const { return toJsonOf(*this); }

GenogramDocument documentFromJson(const Json& value) {
  GenogramDocument out;
  out.nodes = readItems<Node>(value, "nodes");
  out.edges = readItems<Edge>(value, "edges");
  // documentToJson writes only nodes, edges and nextId, so other top-level keys of the input are
  // not kept.
  out.nextId = readCounter(value);
  return out;
}

Json documentToJson(const GenogramDocument& document) {
  Json nodes = Json::array();
  for (const Node& node : document.nodes) nodes.push_back(node.toJson());
  Json edges = Json::array();
  for (const Edge& edge : document.edges) edges.push_back(edge.toJson());
  Json out = Json::object();
  out["nodes"] = std::move(nodes);
  out["edges"] = std::move(edges);
  out["nextId"] = document.nextId;
  return out;
}

// ---- Readers ------------------------------------------------------------------

std::string_view genderOf(const Identity& identity) {
  // A value outside the known list reads as an empty view, not as the stored text.
  for (std::string_view known : {"homme", "femme", "non-binaire"}) {
    if (identity.gender == known) return known;
  }
  return {};
}

std::string_view genderHistoryOf(const Identity& identity) {
  if (!identity.genderHistory) return {};
  // Only these two spellings are recognised; any other history, or none, reads as empty.
  for (std::string_view known : {"assignee-femme", "assigne-homme"}) {
    if (*identity.genderHistory == known) return known;
  }
  return {};
}

bool isPerinatalLoss(const Identity& identity) {
  return identity.lifeSymbol == "fausse-couche" || identity.lifeSymbol == "ivg" ||
         identity.lifeSymbol == "mort-ne";
}

std::string_view eventCategoryOf(const PersonEvent& event) {
  for (std::string_view known : {"deuil", "sante", "psy", "migration", "travail", "scolarite",
                                 "justice", "violence", "autre"}) {
    if (event.type == known) return known;
  }
  // An unknown or empty event type falls back to "autre".
  return "autre";
}

std::string_view structuralTypeOf(const RelationData& data) {
  // A missing type reads as "normal", but any present text is returned as stored, with no check
  // against a known list.
  return data.structuralType ? std::string_view(*data.structuralType) : std::string_view("normal");
}

std::string_view directionOf(const RelationData& data) {
  for (std::string_view known : {"aToB", "bToA", "mutuelle"}) {
    if (data.direction == known) return known;
  }
  return {};
}

std::string_view arrowDirectionOf(const RelationData& data) {
  // Only abuse qualities show an arrow: a "normale" relation with direction "aToB" still has none.
  return isAbuseQuality(data.emotionalType) ? directionOf(data) : std::string_view();
}

std::string_view consanguinityOf(const RelationData& data) {
  if (data.consanguinity) {
    for (std::string_view known : {"auto", "force", "off"}) {
      if (*data.consanguinity == known) return known;
    }
  }
  // An absent or unknown setting reads as "auto".
  return "auto";
}

std::string_view filiationKindOf(const RelationData& data) {
  if (data.filiationKind) {
    for (std::string_view known : {"adoption", "placement"}) {
      if (*data.filiationKind == known) return known;
    }
  }
  return "biologique";
}

bool isAbuseQuality(std::string_view emotionalType) {
  return emotionalType == "violence-physique" || emotionalType == "violence-psychologique" ||
         emotionalType == "violence-sexuelle" || emotionalType == "negligence";
}

// Read straight from `raw`, since Node has no typed field for it; only a number counts.
std::optional<double> measuredWidth(const Node& node) {
  const Json* found = member(node.raw, "width");
  if (!found || !found->is_number()) return std::nullopt;
  return found->get<double>();
}

std::optional<double> measuredHeight(const Node& node) {
  const Json* found = member(node.raw, "height");
  if (!found || !found->is_number()) return std::nullopt;
  return found->get<double>();
}

// ---- Constructors -------------------------------------------------------------

std::string drawId(std::string_view prefix, long long& nextId) {
  // With prefix "p" and nextId 7 the id is "p-7" and the counter becomes 8. Each call uses up one
  // number of the counter passed in.
  std::string id(prefix);
  id += '-';
  id += std::to_string(nextId);
  ++nextId;
  return id;
}

Node makePerson(std::string id, std::string firstName, std::string lastName, std::string gender,
                std::string birthDate, std::string lifeSymbol) {
  Node node;
  node.id = std::move(id);
  // The node's `raw` stays null, so toJson writes it fresh in the stored order.
  node.type = std::string(kPersonType);
  Identity& identity = node.data.metadata.identity;
  identity.firstName = std::move(firstName);
  identity.lastName = std::move(lastName);
  identity.gender = std::move(gender);
  identity.birthDate = std::move(birthDate);
  identity.lifeSymbol = std::move(lifeSymbol);
  return node;
}

Node makeUnion(std::string id) {
  // Built through JSON, so `raw` carries "draggable", which Node has no field for, and toJson
  // keeps it. The empty "data" object keeps the default metadata from being written.
  Json raw = Json::object();
  raw["id"] = std::move(id);
  raw["type"] = std::string(kUnionType);
  raw["position"] = Json{{"x", 0}, {"y", 0}};
  raw["data"] = Json::object();
  raw["draggable"] = true;
  return Node::fromJson(raw);
}

RelationData defaultRelationData(std::string structuralType) {
  RelationData data;
  data.structuralType = std::move(structuralType);
  return data;
}

Edge makeCoupleEdge(std::string id, std::string partnerId, std::string partnerHandle,
                    std::string unionId, std::string unionHandle) {
  Edge edge;
  edge.id = std::move(id);
  edge.source = std::move(partnerId);
  edge.target = std::move(unionId);
  edge.sourceHandle = std::move(partnerHandle);
  edge.targetHandle = std::move(unionHandle);
  edge.type = std::string(kRelationType);
  // A couple half starts as structural type "mariage".
  edge.data = defaultRelationData("mariage");
  return edge;
}

Edge makeFiliationEdge(std::string id, std::string sourceId, std::string sourceHandle,
                       std::string childId) {
  Edge edge;
  edge.id = std::move(id);
  edge.source = std::move(sourceId);
  edge.target = std::move(childId);
  edge.sourceHandle = std::move(sourceHandle);
  // A filiation always enters the child through the top handle.
  edge.targetHandle = std::string(kHandleTop);
  edge.type = std::string(kRelationType);
  edge.data = defaultRelationData("filiation");
  return edge;
}

GenogramDocument newRecordDocument() {
  GenogramDocument document;
  Node patient = makePerson("patient", "", "");
  patient.data.metadata.isPatient = true;
  document.nodes.push_back(std::move(patient));
  // The counter begins at 2, so the first id drawn for this document ends in "-2".
  document.nextId = 2;
  return document;
}

}  // namespace zir
