#include "editor/editor_session.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <type_traits>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "base/js_text.hpp"
#include "document/cleanup.hpp"
#include "document/kinship_guards.hpp"
#include "document/normalise.hpp"
#include "document/queries.hpp"
#include "i18n/catalogue.hpp"
#include "layout/search.hpp"

namespace zir {
namespace {

// Which of the two view caches serves a view: the real one, or the one drawn under a mode.
std::size_t viewSlot(ModeAnonymat anonymat) { return anonymatActif(anonymat) ? 1 : 0; }

constexpr const char* kCommandeInvalide = "session.commandeInvalide";

[[noreturn]] void invalid(std::string detail) {
  throw EditorError(kCommandeInvalide, {{"detail", std::move(detail)}});
}

// A kinship edit refused: its reason becomes the `motif` of the editor's message.
template <class F>
auto refusedAs(const char* cle, F&& compute) -> decltype(compute()) {
  try {
    return compute();
  } catch (const KinshipError& error) {
    throw EditorError(cle, {{"motif", std::string(error.what())}});
  }
}

// Operations without a message of their own pass their reason on as it is.
template <class F>
auto refused(F&& compute) -> decltype(compute()) {
  try {
    return compute();
  } catch (const KinshipError& error) {
    throw EditorError(error.reason().cle, error.reason().parametres);
  } catch (const std::invalid_argument& error) {
    invalid(error.what());
  }
}

const std::string& textValue(const Json& value, const std::string& what) {
  if (!value.is_string()) invalid(what);
  return value.get_ref<const std::string&>();
}

bool boolValue(const Json& value, const std::string& what) {
  if (!value.is_boolean()) invalid(what);
  return value.get<bool>();
}

std::vector<std::string> textsValue(const Json& value, const std::string& what) {
  if (!value.is_array()) invalid(what);
  std::vector<std::string> out;
  for (const Json& item : value) out.push_back(textValue(item, what));
  return out;
}

std::vector<PersonEvent> personEventsValue(const Json& value, const std::string& what) {
  if (!value.is_array()) invalid(what);
  std::vector<PersonEvent> out;
  for (const Json& item : value) {
    if (!item.is_object()) invalid(what);
    out.push_back(PersonEvent::fromJson(item));
  }
  return out;
}

// A canvas bookkeeping field (`selected`, `dragging`, `width`...) set on a
// node or edge. The element is rewritten from its full JSON so that one built
// in code keeps every field it writes.
template <class T>
void setCanvasField(T& element, const char* key, Json value) {
  Json full = element.toJson();
  if (!full.is_object()) full = Json::object();
  const auto found = full.find(key);
  if (found != full.end() && *found == value) return;
  full[key] = std::move(value);
  element = T::fromJson(full);
}

// Whether the stored form of an element (`element.toJson()`, made once by the
// caller) holds `value` under `key`.
bool holdsCanvasField(const Json& stored, const char* key, const Json& value) {
  if (!stored.is_object()) return false;
  const auto found = stored.find(key);
  return found != stored.end() && *found == value;
}

// Whether applying `change` would alter `node`: the canvas reports again what
// the document already holds (a node measured anew at its stored size, a
// selection it keeps), and such a report must leave the document, its
// revision and the view's written texts as they are.
bool altersNode(const CanvasChange& change, const Node& node) {
  using Kind = CanvasChange::Kind;
  switch (change.kind) {
    case Kind::position:
      if (change.x && change.y && (*change.x != node.position.x || *change.y != node.position.y))
        return true;
      return change.dragging && !holdsCanvasField(node.toJson(), "dragging", *change.dragging);
    case Kind::dimensions: {
      if (!change.width || !change.height) return false;
      const Json stored = node.toJson();
      return !(holdsCanvasField(stored, "width", *change.width) &&
               holdsCanvasField(stored, "height", *change.height));
    }
    case Kind::select: return !holdsCanvasField(node.toJson(), "selected", change.selected);
    case Kind::remove: return true;
  }
  return true;
}

bool movedEnough(const std::vector<Node>& before, const std::vector<Position>& after) {
  if (before.size() != after.size()) return true;
  for (std::size_t i = 0; i < before.size(); ++i) {
    if (std::abs(after[i].x - before[i].position.x) >= kSeuilDeplacement ||
        std::abs(after[i].y - before[i].position.y) >= kSeuilDeplacement) {
      return true;
    }
  }
  return false;
}

bool isCoupleDate(std::string_view field) {
  return field == "dateUnion" || field == "dateSeparation" || field == "dateDivorce";
}

// The coalescing key of a line field: typing in the label, the notes or a
// couple date is one undo step per pause; choices from a list are not keyed.
std::optional<std::string> lineFieldKey(const std::string& edgeId, std::string_view field) {
  if (field == "eventLabel") return "e:" + edgeId + ":label";
  if (field == "clinicalNotes") return "e:" + edgeId + ":notes";
  if (isCoupleDate(field)) return "e:" + edgeId + ":" + std::string(field);
  return std::nullopt;
}

bool isLineField(std::string_view field) {
  return field == "structuralType" || field == "emotionalType" || field == "consanguinity" ||
         field == "eventLabel" || field == "clinicalNotes" || isCoupleDate(field) ||
         field == "filiationKind" || field == "direction";
}

Json relationEventsJson(const std::vector<RelationEvent>& events) {
  Json out = Json::array();
  for (const RelationEvent& event : events) out.push_back(event.toJson());
  return out;
}

void setIdentityField(Identity& identity, std::string_view field, const Json& value) {
  const std::string what = "identity." + std::string(field);
  if (field == "firstName") {
    identity.firstName = textValue(value, what);
  } else if (field == "lastName") {
    identity.lastName = textValue(value, what);
  } else if (field == "gender") {
    identity.gender = textValue(value, what);
  } else if (field == "genderHistory") {
    identity.genderHistory = textValue(value, what);
  } else if (field == "birthDate") {
    identity.birthDate = textValue(value, what);
  } else if (field == "deathDate") {
    identity.deathDate = textValue(value, what);
  } else if (field == "manualAge") {
    identity.manualAge = textValue(value, what);
  } else if (field == "isDeceased") {
    identity.isDeceased = boolValue(value, what);
  } else if (field == "lifeSymbol") {
    identity.lifeSymbol = textValue(value, what);
  } else if (field == "clinical") {
    identity.clinical = textsValue(value, what);
  } else {
    invalid(what);
  }
}

// Checks the value before anything changes, then gives the write to make.
std::function<void(PersonMetadata&)> personFieldWrite(std::string_view group,
                                                      std::string_view field, const Json& value) {
  if (group == "identity") {
    Identity probe;
    setIdentityField(probe, field, value);  // refuses a wrong field or value
    return [field = std::string(field), value](PersonMetadata& metadata) {
      setIdentityField(metadata.identity, field, value);
    };
  }
  if (group == "pinned") {
    const bool pinned = boolValue(value, "pinned");
    return [pinned](PersonMetadata& metadata) { metadata.pinned = pinned; };
  }
  if (group == "household") {
    const std::string household = textValue(value, "household");
    return [household](PersonMetadata& metadata) { metadata.household = household; };
  }
  if (group == "clinicalNotes") {
    const std::string notes = textValue(value, "clinicalNotes");
    return [notes](PersonMetadata& metadata) { metadata.clinicalNotes = notes; };
  }
  if (group == "timeline") {
    std::vector<PersonEvent> events = personEventsValue(value, "timeline");
    return [events](PersonMetadata& metadata) { metadata.timeline = events; };
  }
  invalid("group." + std::string(group));
}

void requirePerson(const std::vector<Node>& nodes, const std::string& personId) {
  if (!findPerson(personId, nodes)) {
    throw EditorError("relation.err.personneIntrouvableId", {{"id", personId}});
  }
}

// For each element of `next`, its place in `before` when an element of the
// same id stands there equal to it, else `kNulle`: what a new list shares
// with the one it replaces (of a repeated id, only the first place counts).
constexpr std::size_t kNulle = static_cast<std::size_t>(-1);

template <class T>
std::vector<std::size_t> placesInchangees(const std::vector<T>& before,
                                          const std::vector<T>& next) {
  std::unordered_map<std::string_view, std::size_t> at;
  at.reserve(before.size());
  for (std::size_t i = 0; i < before.size(); ++i) at.emplace(before[i].id, i);
  std::vector<std::size_t> out(next.size(), kNulle);
  for (std::size_t i = 0; i < next.size(); ++i) {
    const auto found = at.find(next[i].id);
    if (found != at.end() && before[found->second] == next[i]) out[i] = found->second;
  }
  return out;
}

// Keys of the view caches: raw bytes, each text preceded by its length.
void appendBytes(std::string& key, const void* data, std::size_t size) {
  key.append(static_cast<const char*>(data), size);
}

void appendText(std::string& key, const std::string& text) {
  const std::size_t size = text.size();
  appendBytes(key, &size, sizeof size);
  key += text;
}

}  // namespace

EditorError::EditorError(std::string cle, Json parametres)
    : std::runtime_error(traduire(cle, parametres)),
      cle_(std::move(cle)),
      parametres_(std::move(parametres)) {}

std::string structureSignature(const std::vector<Node>& nodes, const std::vector<Edge>& edges) {
  std::string out;
  bool first = true;
  for (const Edge& edge : edges) {
    if (!isCoupleHalf(edge) && !isFiliation(edge)) continue;
    if (!first) out += '|';
    first = false;
    out += edge.id;
    out += ':';
    out += edge.data.structuralType.value_or("");
  }
  out += '#';
  out += std::to_string(nodes.size());
  return out;
}

std::string structureSignatureDigest(std::string_view signature) {
  std::uint64_t hash = 14695981039346656037ull;
  for (const char c : signature) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 1099511628211ull;
  }
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
  return text;
}

std::string utcDay(double ms) {
  // Days since 1970-01-01 to a proleptic Gregorian date (H. Hinnant's civil_from_days).
  const long long days = static_cast<long long>(std::floor(ms / 86400000.0));
  const long long z = days + 719468;
  const long long era = (z >= 0 ? z : z - 146096) / 146097;
  const long long doe = z - era * 146097;
  const long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const long long mp = (5 * doy + 2) / 153;
  const long long day = doy - (153 * mp + 2) / 5 + 1;
  const long long month = mp < 10 ? mp + 3 : mp - 9;
  const long long year = yoe + era * 400 + (month <= 2 ? 1 : 0);
  char text[64];
  std::snprintf(text, sizeof text, "%04lld-%02d-%02d", year, static_cast<int>(month),
                static_cast<int>(day));
  return text;
}

// ---- Opening ----------------------------------------------------------------------

namespace {

// A stored or imported document as the session holds it: persons and edges
// normalised, orphan unions dropped, the counter at `nextId` (2 when it is
// missing or not above 0) raised above every id already drawn.
GenogramDocument openedDocument(const Json& record) {
  GenogramDocument document = documentFromJson(record);
  for (Node& node : document.nodes) node = normalisePerson(node);
  for (Edge& edge : document.edges) edge = normaliseEdge(edge);
  removeOrphanUnions(document);
  const bool counted = record.is_object() && record.contains("nextId") &&
                       record["nextId"].is_number() && document.nextId > 0;
  if (!counted) document.nextId = 2;
  // A record whose counter fell behind its ids must not draw one of them again.
  raiseCounterAboveIds(document);
  return document;
}

// The signature the record's positions were laid out for, when it says so
// and it is the structure it holds.
bool laidOutFor(const Json& record, const std::string& signature) {
  if (!record.is_object()) return false;
  const auto stored = record.find("structureSignature");
  return stored != record.end() && stored->is_string() &&
         stored->get_ref<const std::string&>() == structureSignatureDigest(signature);
}

}  // namespace

EditorSession::EditorSession(const Json& record) {
  GenogramDocument document = openedDocument(record);
  current_.nodes = std::make_shared<std::vector<Node>>(std::move(document.nodes));
  current_.edges = std::make_shared<std::vector<Edge>>(std::move(document.edges));
  current_.nextId = document.nextId;
  std::string signature = structureSignature(nodes(), edges());
  if (laidOutFor(record, signature)) {
    signature_ = std::move(signature);
    return;
  }
  relayoutIfStructureChanged();
}

void EditorSession::replaceDocument(const Json& record, double now) {
  if (!record.is_object()) invalid("document");
  const auto list = [&record](const char* key) {
    const auto found = record.find(key);
    return found != record.end() && found->is_array();
  };
  if (!list("nodes")) invalid("document.nodes");
  if (!list("edges")) invalid("document.edges");
  // Everything that can refuse runs before the snapshot: a refused
  // replacement leaves the document and the history as they were.
  GenogramDocument document = refused([&record] { return openedDocument(record); });
  pushHistory(std::nullopt, now);
  replace(std::move(document));
  ++revision_;
  std::string signature = structureSignature(nodes(), edges());
  // Positions saved for the structure they come with are kept as they are,
  // as when a record opens; otherwise a new structure is laid out.
  if (laidOutFor(record, signature)) {
    signature_ = std::move(signature);
    return;
  }
  relayoutIfStructureChanged();
}

GenogramDocument EditorSession::document() const {
  return GenogramDocument{nodes(), edges(), current_.nextId};
}

// ---- The document, its history and its layout ------------------------------------

std::vector<Node>& EditorSession::ownNodes() {
  // A list still held by a snapshot is copied before it changes.
  if (current_.nodes.use_count() > 1) {
    current_.nodes = std::make_shared<std::vector<Node>>(*current_.nodes);
  }
  return *current_.nodes;
}

Node& EditorSession::editNode(std::size_t index) {
  std::vector<Node>& list = ownNodes();
  for (NodeTextCache& cache : nodeTexts_) {
    if (index < cache.texts.size()) cache.texts[index].clear();
  }
  return list[index];
}

void EditorSession::setNodes(std::vector<Node> nodes) {
  carryNodeTexts(nodes);
  current_.nodes = std::make_shared<std::vector<Node>>(std::move(nodes));
}

void EditorSession::carryNodeTexts(const std::vector<Node>& next) {
  // A new list (an added person, an undo) mostly holds the nodes of the
  // current one unchanged: they keep their written texts, matched by id and
  // compared whole, so that only the nodes that differ are written again.
  const std::vector<Node>& before = nodes();
  std::vector<std::size_t> places;
  for (NodeTextCache& cache : nodeTexts_) {
    std::vector<std::string> texts(next.size());
    std::vector<std::string> contextes(next.size());
    if (cache.valid && cache.texts.size() == before.size()) {
      if (places.empty()) places = placesInchangees(before, next);
      const bool withContext = cache.contextes.size() == before.size();
      for (std::size_t i = 0; i < next.size(); ++i) {
        if (places[i] == kNulle) continue;
        texts[i] = std::move(cache.texts[places[i]]);
        cache.texts[places[i]].clear();  // a repeated id takes it only once
        if (withContext) contextes[i] = cache.contextes[places[i]];
      }
    }
    cache.texts = std::move(texts);
    cache.contextes = std::move(contextes);
  }
}

std::vector<Edge>& EditorSession::ownEdges() {
  ++edgesVersion_;  // the caller is about to change the list
  if (current_.edges.use_count() > 1) {
    current_.edges = std::make_shared<std::vector<Edge>>(*current_.edges);
  }
  return *current_.edges;
}

void EditorSession::pushHistory(const std::optional<std::string>& key, double now) {
  history_.pushHistory(current_, key, now);
}

void EditorSession::setEdges(std::vector<Edge> edges) {
  current_.edges = std::make_shared<std::vector<Edge>>(std::move(edges));
  ++edgesVersion_;
}

void EditorSession::replace(GenogramDocument document) {
  setNodes(std::move(document.nodes));
  setEdges(std::move(document.edges));
  current_.nextId = document.nextId;
}

void EditorSession::changed() {
  ++revision_;
  relayoutIfStructureChanged();
}

void EditorSession::relayoutIfStructureChanged() {
  std::string signature = structureSignature(nodes(), edges());
  if (signature == signature_) return;
  signature_ = std::move(signature);
  const std::vector<Position> laid = positionsOrganisees(nodes(), edges());
  // Below half a unit nobody is seen to move: the stored positions stay.
  if (!movedEnough(nodes(), laid)) return;
  placeNodes(laid);
  ++revision_;
}

void EditorSession::placeNodes(const std::vector<Position>& laid) {
  // The layout gives a position per node, in node order: only the nodes that
  // moved have their texts written again (a re-layout moves a part of the
  // genogram, rarely all of it).
  for (std::size_t i = 0; i < laid.size() && i < nodes().size(); ++i) {
    const Position& now = nodes()[i].position;
    if (laid[i].x == now.x && laid[i].y == now.y) continue;
    Position& position = editNode(i).position;
    position.x = laid[i].x;
    position.y = laid[i].y;
  }
}

Node& EditorSession::personFor(const std::string& personId) {
  for (std::size_t i = 0; i < nodes().size(); ++i) {
    if (nodes()[i].id == personId && nodes()[i].isPerson()) return editNode(i);
  }
  throw EditorError("relation.err.personneIntrouvableId", {{"id", personId}});
}

const Edge& EditorSession::lineFor(const std::string& edgeId) const {
  for (const Edge& edge : edges()) {
    if (edge.id == edgeId) return edge;
  }
  throw EditorError("relation.err.lienIntrouvable");
}

// ---- Kinship edits ------------------------------------------------------------------

std::string EditorSession::addRelative(std::string_view type, const std::string& personId,
                                       const RelativeParameters& parameters, double now) {
  long long nextId = current_.nextId;
  const KinshipChange change = refusedAs("canevas.err.ajoutRelation", [&] {
    return zir::addRelative(type, personId, parameters, nodes(), edges(), nextId);
  });
  pushHistory(std::nullopt, now);
  replace(applyKinshipChange(document(), change, nextId));
  changed();
  return change.newPersonId.value_or("");
}

void EditorSession::createBond(const std::string& firstId, const std::string& secondId,
                               const std::string& quality, std::string_view structuralKind,
                               std::string_view direction, double now) {
  long long nextId = current_.nextId;
  const KinshipChange change = refusedAs("canevas.err.creerLien", [&] {
    return zir::createBond(firstId, secondId, quality, nodes(), edges(), nextId,
                           structuralKind.empty() ? "normal" : structuralKind, direction);
  });
  pushHistory(std::nullopt, now);
  std::vector<Edge>& list = ownEdges();
  list.insert(list.end(), change.newEdges.begin(), change.newEdges.end());
  current_.nextId = nextId;
  changed();
}

void EditorSession::createCouple(const std::string& firstId, const std::string& secondId,
                                 double now) {
  long long nextId = current_.nextId;
  const KinshipChange change = refusedAs("canevas.err.creerCouple", [&] {
    return zir::createCouple(firstId, secondId, nodes(), edges(), nextId);
  });
  pushHistory(std::nullopt, now);
  replace(applyKinshipChange(document(), change, nextId));
  changed();
}

void EditorSession::attachChild(const std::string& parentId, const std::string& childId,
                                const std::optional<std::string>& unionId, double now) {
  long long nextId = current_.nextId;
  const KinshipChange change = refusedAs("canevas.err.rattacher", [&] {
    return zir::attachChild(parentId, childId, unionId, nodes(), edges(), nextId);
  });
  pushHistory(std::nullopt, now);
  // The child's former origin may be left without children and with one partner.
  replace(applyKinshipChange(document(), change, nextId));
  changed();
}

HalfSiblingLinks EditorSession::plannedHalfSiblingLinks() const {
  long long nextId = current_.nextId;
  return zir::linkHalfSiblings(nodes(), edges(), nextId);
}

HalfSiblingLinks EditorSession::linkHalfSiblings(double now) {
  long long nextId = current_.nextId;
  HalfSiblingLinks links = zir::linkHalfSiblings(nodes(), edges(), nextId);
  if (links.newEdges.empty()) return links;
  pushHistory(std::nullopt, now);
  replace(applyKinshipChange(document(), links.asChange(), nextId));
  changed();
  return links;
}

// ---- Person fields ------------------------------------------------------------------

void EditorSession::renameInline(const std::string& personId, std::string_view text, double now) {
  requirePerson(nodes(), personId);
  // The field is confirmed as it closes, typed in or not (a quick add leaves
  // it on the new person): an unchanged name must leave no undo step behind.
  const std::string firstName(trimJs(text));
  if (findPerson(personId, nodes())->data.metadata.identity.firstName == firstName) return;
  pushHistory("inline-name:" + personId, now);
  personFor(personId).data.metadata.identity.firstName = firstName;
  changed();
}

void EditorSession::updatePerson(const std::string& personId, std::string_view group,
                                 std::string_view field, const Json& value, double now) {
  requirePerson(nodes(), personId);
  const auto write = personFieldWrite(group, field, value);
  pushHistory("n:" + personId + ":" + std::string(group) + ":" + std::string(field), now);
  write(personFor(personId).data.metadata);
  changed();
}

void EditorSession::updatePersonEvent(const std::string& personId, std::size_t index,
                                      std::string_view field, const Json& value, double now) {
  requirePerson(nodes(), personId);
  if (index >= findPerson(personId, nodes())->data.metadata.timeline.size()) {
    throw EditorError("session.evenementIntrouvable");
  }
  if (field != "date" && field != "description" && field != "type") {
    invalid("timeline." + std::string(field));
  }
  const std::string text = textValue(value, "timeline." + std::string(field));
  pushHistory("n:" + personId + ":tl:" + std::to_string(index) + ":" + std::string(field), now);
  PersonEvent& event = personFor(personId).data.metadata.timeline[index];
  (field == "date" ? event.date : field == "description" ? event.description : event.type) = text;
  changed();
}

void EditorSession::addPersonEvent(const std::string& personId, double now) {
  requirePerson(nodes(), personId);
  PersonEvent event;
  event.date = utcDay(now);
  event.description = traduire("evenement.nouveau");
  event.type = "autre";
  pushHistory(std::nullopt, now);
  personFor(personId).data.metadata.timeline.push_back(std::move(event));
  changed();
}

void EditorSession::deletePersonEvent(const std::string& personId, std::size_t index, double now) {
  requirePerson(nodes(), personId);
  if (index >= findPerson(personId, nodes())->data.metadata.timeline.size()) {
    throw EditorError("session.evenementIntrouvable");
  }
  pushHistory(std::nullopt, now);
  std::vector<PersonEvent>& timeline = personFor(personId).data.metadata.timeline;
  timeline.erase(timeline.begin() + static_cast<std::ptrdiff_t>(index));
  changed();
}

void EditorSession::setPatient(const std::string& personId, bool value, double now) {
  std::vector<Node> after = refused([&] { return zir::setPatient(personId, value, nodes()); });
  pushHistory(std::nullopt, now);
  setNodes(std::move(after));
  changed();
}

// ---- Line fields ----------------------------------------------------------------------

void EditorSession::writeLineField(const std::string& edgeId, std::string_view field,
                                   const Json& value, const std::optional<std::string>& key,
                                   double now) {
  std::vector<Edge> after =
      refused([&] { return zir::setCoupleField(edgeId, field, value, nodes(), edges()); });
  pushHistory(key, now);
  setEdges(std::move(after));
  changed();
}

void EditorSession::updateLine(const std::string& edgeId, std::string_view field, const Json& value,
                               double now) {
  if (!isLineField(field)) invalid("line." + std::string(field));
  if (!value.is_string()) invalid("line." + std::string(field));
  writeLineField(edgeId, field, value, lineFieldKey(edgeId, field), now);
}

void EditorSession::updateLineEvent(const std::string& edgeId, std::size_t index,
                                    std::string_view field, const Json& value, double now) {
  std::vector<RelationEvent> timeline = lineFor(edgeId).data.timeline;
  if (index >= timeline.size()) throw EditorError("session.evenementIntrouvable");
  if (field != "date" && field != "description") invalid("timeline." + std::string(field));
  (field == "date" ? timeline[index].date : timeline[index].description) =
      textValue(value, "timeline." + std::string(field));
  writeLineField(edgeId, "timeline", relationEventsJson(timeline),
                 "e:" + edgeId + ":tl:" + std::to_string(index) + ":" + std::string(field), now);
}

void EditorSession::addLineEvent(const std::string& edgeId, double now) {
  std::vector<RelationEvent> timeline = lineFor(edgeId).data.timeline;
  RelationEvent event;
  event.date = utcDay(now);
  event.description = traduire("evenement.nouveau");
  timeline.push_back(std::move(event));
  writeLineField(edgeId, "timeline", relationEventsJson(timeline), std::nullopt, now);
}

void EditorSession::deleteLineEvent(const std::string& edgeId, std::size_t index, double now) {
  std::vector<RelationEvent> timeline = lineFor(edgeId).data.timeline;
  if (index >= timeline.size()) throw EditorError("session.evenementIntrouvable");
  timeline.erase(timeline.begin() + static_cast<std::ptrdiff_t>(index));
  writeLineField(edgeId, "timeline", relationEventsJson(timeline), std::nullopt, now);
}

// ---- Deleting ---------------------------------------------------------------------------

int EditorSession::personLineCount(const std::string& personId) const {
  requirePerson(nodes(), personId);
  return static_cast<int>(std::count_if(edges().begin(), edges().end(), [&](const Edge& edge) {
    return edge.source == personId || edge.target == personId;
  }));
}

int EditorSession::lineCascade(const std::string& edgeId) const {
  return refused([&] { return zir::deleteEdge(edgeId, nodes(), edges()).count; });
}

int EditorSession::deletePerson(const std::string& personId, double now) {
  KinshipDeletion deletion = refused([&] { return zir::deletePerson(personId, nodes(), edges()); });
  pushHistory(std::nullopt, now);
  replace({std::move(deletion.nodes), std::move(deletion.edges), current_.nextId});
  changed();
  return deletion.count;
}

int EditorSession::deleteLine(const std::string& edgeId, double now) {
  KinshipDeletion deletion = refused([&] { return zir::deleteEdge(edgeId, nodes(), edges()); });
  pushHistory(std::nullopt, now);
  replace({std::move(deletion.nodes), std::move(deletion.edges), current_.nextId});
  changed();
  return deletion.count;
}

// ---- Households -------------------------------------------------------------------------

std::vector<std::size_t> EditorSession::householdMembers(const std::string& label) const {
  std::vector<std::size_t> out;
  const std::string_view wanted = trimJs(label);
  if (wanted.empty()) return out;
  for (std::size_t i = 0; i < nodes().size(); ++i) {
    const Node& node = nodes()[i];
    if (node.isPerson() && trimJs(node.data.metadata.household) == wanted) out.push_back(i);
  }
  return out;
}

std::optional<std::string> EditorSession::renameHousehold(const std::string& label,
                                                          const std::string& newLabel,
                                                          const std::string& keyLabel, double now) {
  const std::vector<std::size_t> members = householdMembers(label);
  if (!members.empty()) {
    pushHistory("household:rename:" + keyLabel, now);
    for (std::size_t i : members) editNode(i).data.metadata.household = newLabel;
    changed();
  }
  if (trimJs(newLabel).empty()) return std::nullopt;
  return newLabel;
}

void EditorSession::removeHouseholdMember(const std::string& personId, double now) {
  requirePerson(nodes(), personId);
  pushHistory(std::nullopt, now);
  personFor(personId).data.metadata.household.clear();
  changed();
}

void EditorSession::dissolveHousehold(const std::string& label, double now) {
  const std::vector<std::size_t> members = householdMembers(label);
  if (members.empty()) return;
  pushHistory(std::nullopt, now);
  for (std::size_t i : members) editNode(i).data.metadata.household.clear();
  changed();
}

// ---- Canvas -------------------------------------------------------------------------------

void EditorSession::applyCanvasChanges(const std::vector<CanvasChange>& reported, double now) {
  using Kind = CanvasChange::Kind;
  const std::vector<CanvasChange> changes = effectiveChanges(reported);
  if (changes.empty()) return;
  const bool removal = std::any_of(changes.begin(), changes.end(),
                                   [](const CanvasChange& c) { return c.kind == Kind::remove; });
  if (removal) pushHistory("rf-remove", now);

  // Only the lists that change are copied away from the snapshots.
  const bool nodeFields = std::any_of(changes.begin(), changes.end(), [](const CanvasChange& c) {
    return !c.onEdge && c.kind != Kind::remove;
  });
  const bool edgeFields = std::any_of(changes.begin(), changes.end(), [](const CanvasChange& c) {
    return c.onEdge && c.kind == Kind::select;
  });
  std::vector<Node>* nodeList = nodeFields ? &ownNodes() : nullptr;
  std::vector<Edge>* edgeList = edgeFields ? &ownEdges() : nullptr;

  // A drag reports one or two nodes at a time: they are looked up directly;
  // a long list (a whole selection) goes through an index.
  const auto finder = [&changes](const auto* list) {
    std::unordered_map<std::string, std::size_t> at;
    if (list && changes.size() > 16) {
      for (std::size_t i = 0; i < list->size(); ++i) at.emplace((*list)[i].id, i);
    }
    return [list, at = std::move(at)](const std::string& id) -> std::optional<std::size_t> {
      if (!list) return std::nullopt;
      if (!at.empty()) {
        const auto found = at.find(id);
        if (found == at.end()) return std::nullopt;
        return found->second;
      }
      for (std::size_t i = 0; i < list->size(); ++i) {
        if ((*list)[i].id == id) return i;
      }
      return std::nullopt;
    };
  };
  const auto findNodeAt = finder(nodeList);
  const auto findEdgeAt = finder(edgeList);

  std::unordered_set<std::string> goneNodes;
  std::unordered_set<std::string> goneEdges;
  for (const CanvasChange& change : changes) {
    if (change.kind == Kind::remove) {
      (change.onEdge ? goneEdges : goneNodes).insert(change.id);
      continue;
    }
    // The canvas may report what is already gone: nothing to do then.
    if (change.onEdge) {
      const auto at = findEdgeAt(change.id);
      if (at && change.kind == Kind::select) {
        setCanvasField((*edgeList)[*at], "selected", change.selected);
      }
      continue;
    }
    const auto at = findNodeAt(change.id);
    if (!at) continue;
    Node& node = editNode(*at);
    switch (change.kind) {
      case Kind::position:
        if (change.x && change.y) {
          node.position.x = *change.x;
          node.position.y = *change.y;
        }
        if (change.dragging) setCanvasField(node, "dragging", *change.dragging);
        break;
      case Kind::dimensions:
        if (change.width && change.height) {
          setCanvasField(node, "width", *change.width);
          setCanvasField(node, "height", *change.height);
        }
        break;
      case Kind::select: setCanvasField(node, "selected", change.selected); break;
      case Kind::remove: break;
    }
  }

  if (!goneNodes.empty() || !goneEdges.empty()) {
    // A line cannot outlive one of its ends, nor a union node its couple and
    // children: the document keeps the shape every reader relies on.
    GenogramDocument cleaned{nodes(), {}, current_.nextId};
    std::erase_if(cleaned.nodes, [&](const Node& node) { return goneNodes.count(node.id) > 0; });
    for (const Edge& edge : edges()) {
      if (goneEdges.count(edge.id) == 0 && goneNodes.count(edge.source) == 0 &&
          goneNodes.count(edge.target) == 0) {
        cleaned.edges.push_back(edge);
      }
    }
    removeOrphanUnions(cleaned);
    replace(std::move(cleaned));
  }
  changed();
}

std::vector<CanvasChange> EditorSession::effectiveChanges(
    const std::vector<CanvasChange>& reported) const {
  using Kind = CanvasChange::Kind;
  std::unordered_map<std::string_view, const Node*> nodeAt;
  std::unordered_map<std::string_view, const Edge*> edgeAt;
  for (const CanvasChange& change : reported) {
    if (change.kind == Kind::remove) continue;
    if (change.onEdge && edgeAt.empty()) {
      for (const Edge& edge : edges()) edgeAt.emplace(edge.id, &edge);
    } else if (!change.onEdge && nodeAt.empty()) {
      for (const Node& node : nodes()) nodeAt.emplace(node.id, &node);
    }
  }
  std::vector<CanvasChange> out;
  for (const CanvasChange& change : reported) {
    // A removal is its own undo step whatever it finds.
    if (change.kind == Kind::remove) {
      out.push_back(change);
      continue;
    }
    if (change.onEdge) {
      const auto found = edgeAt.find(change.id);
      if (found != edgeAt.end() && change.kind == Kind::select &&
          !holdsCanvasField(found->second->toJson(), "selected", change.selected)) {
        out.push_back(change);
      }
      continue;
    }
    const auto found = nodeAt.find(change.id);
    if (found != nodeAt.end() && altersNode(change, *found->second)) out.push_back(change);
  }
  return out;
}

void EditorSession::dragStart(double now) { pushHistory(std::nullopt, now); }

void EditorSession::reorganise(double now) {
  const std::vector<Position> laid = positionsOrganisees(nodes(), edges());
  pushHistory(std::nullopt, now);
  placeNodes(laid);
  changed();
}

bool EditorSession::undo() {
  std::optional<Snapshot> restored = history_.undo(current_);
  if (!restored) return false;
  carryNodeTexts(*restored->nodes);
  current_ = std::move(*restored);
  ++edgesVersion_;
  changed();
  return true;
}

bool EditorSession::redo() {
  std::optional<Snapshot> restored = history_.redo(current_);
  if (!restored) return false;
  carryNodeTexts(*restored->nodes);
  current_ = std::move(*restored);
  ++edgesVersion_;
  changed();
  return true;
}

// ---- Reading -----------------------------------------------------------------------------

Json EditorSession::view(const OptionsVue& options) const {
  return vueCanevas(nodes(), edges(), options);
}

const std::vector<long long>& EditorSession::personNumbersNow() const {
  std::string cle;
  for (const Node& node : nodes()) {
    appendText(cle, node.id);
    cle += node.isPerson() ? (node.data.metadata.isPatient ? 'P' : 'p') : 'u';
  }
  if (cle != numbers_.cle || numbers_.numbers.size() != nodes().size()) {
    numbers_.numbers = personNumbers(nodes());
    numbers_.cle = std::move(cle);
  }
  return numbers_.numbers;
}

const std::string& EditorSession::edgesText(ModeAnonymat anonymat) const {
  // The kinship marks read the family structure and translate their labels;
  // the routing reads where persons stand and the outline of their symbol.
  std::string structure;
  std::string geometry;
  appendBytes(structure, &edgesVersion_, sizeof edgesVersion_);
  structure += cleLangue(currentLanguage());
  for (const Node& node : nodes()) {
    appendText(structure, node.id);
    appendText(structure, node.type);
    appendBytes(geometry, &node.position.x, sizeof node.position.x);
    appendBytes(geometry, &node.position.y, sizeof node.position.y);
    appendText(geometry, node.data.metadata.identity.gender);
    appendText(geometry, node.data.metadata.identity.lifeSymbol);
  }
  EdgeTextCache& cache = edgeTexts_[viewSlot(anonymat)];
  if (structure != cache.structure) {
    std::vector<Edge> marked = aretesMarquees(nodes(), edges());
    // A structural edit touches a few lines: a line whose marked value is
    // the same as before keeps its text and its routing annotations, which
    // decide below whether the text must be written again after all. Every
    // other text is empty, so it is written.
    const std::vector<std::size_t> places = placesInchangees(cache.marked, marked);
    std::vector<std::string> texts(marked.size());
    std::vector<AnnotationsArete> notes(marked.size());
    std::vector<std::string> spoken(marked.size());
    for (std::size_t i = 0; i < marked.size(); ++i) {
      const std::size_t j = places[i];
      if (j == kNulle || j >= cache.texts.size() || j >= cache.notes.size() ||
          j >= cache.spoken.size()) {
        continue;
      }
      texts[i] = std::move(cache.texts[j]);
      cache.texts[j].clear();  // a repeated id takes it only once
      notes[i] = cache.notes[j];
      spoken[i] = cache.spoken[j];
    }
    cache.marked = std::move(marked);
    cache.structure = std::move(structure);
    cache.texts = std::move(texts);
    cache.notes = std::move(notes);
    cache.spoken = std::move(spoken);
    cache.valid = false;
  }
  if (anonymat != cache.anonymat) {
    // Only the lines that carry a label read differently under another mode.
    for (std::size_t i = 0; i < cache.marked.size() && i < cache.texts.size(); ++i) {
      if (!cache.marked[i].data.eventLabel.empty()) cache.texts[i].clear();
    }
    cache.anonymat = anonymat;
    cache.valid = false;
  }
  // The spoken descriptions read the persons' names, which no key above
  // follows: they are worked out each time and a line whose description
  // moved is written again.
  const bool anonymise = anonymatActif(anonymat);
  std::vector<std::string> spoken;
  if (anonymise) {
    const std::vector<long long>& numbers = personNumbersNow();
    const std::vector<std::pair<std::string, std::string>> labels = householdLabels(nodes());
    std::vector<Node> shown;
    shown.reserve(nodes().size());
    for (std::size_t i = 0; i < nodes().size(); ++i) {
      const Node& node = nodes()[i];
      shown.push_back(node.isPerson() ? anonymiseNode(node, anonymat, numbers[i],
                                                      householdLabelOf(node, labels))
                                      : node);
    }
    std::vector<Edge> lines;
    lines.reserve(cache.marked.size());
    for (const Edge& edge : cache.marked) lines.push_back(anonymiseEdge(edge));
    spoken = descriptionsAretes(shown, lines);
  } else {
    spoken = descriptionsAretes(nodes(), cache.marked);
  }
  cache.spoken.resize(spoken.size());
  for (std::size_t i = 0; i < spoken.size() && i < cache.texts.size(); ++i) {
    if (spoken[i] == cache.spoken[i]) continue;
    cache.texts[i].clear();
    cache.spoken[i] = std::move(spoken[i]);
    cache.valid = false;
  }
  if (!cache.valid || geometry != cache.geometry) {
    std::vector<AnnotationsArete> notes = annotationsAretes(nodes(), cache.marked);
    std::size_t size = 2;
    for (std::size_t i = 0; i < notes.size(); ++i) {
      if (cache.texts[i].empty() || i >= cache.notes.size() || !(notes[i] == cache.notes[i])) {
        const Edge& marked = cache.marked[i];
        cache.texts[i] = stringify(anonymise && !marked.data.eventLabel.empty()
                                       ? areteVue(anonymiseEdge(marked), notes[i], cache.spoken[i])
                                       : areteVue(marked, notes[i], cache.spoken[i]));
      }
      size += cache.texts[i].size() + 1;
    }
    cache.text.clear();
    cache.text.reserve(size);
    cache.text += '[';
    for (std::size_t i = 0; i < cache.texts.size(); ++i) {
      if (i > 0) cache.text += ',';
      cache.text += cache.texts[i];
    }
    cache.text += ']';
    cache.notes = std::move(notes);
    cache.geometry = std::move(geometry);
    cache.valid = true;
  }
  return cache.text;
}

EditorSession::NodeViewTexts EditorSession::nodeViewTexts(const OptionsVue& options) const {
  NodeTextCache& cache = nodeTexts_[viewSlot(options.anonymat)];
  const std::string langue(cleLangue(currentLanguage()));
  if (!cache.valid || cache.evenements != options.evenements ||
      cache.anonymat != options.anonymat || cache.langue != langue ||
      cache.texts.size() != nodes().size()) {
    cache.texts.assign(nodes().size(), std::string());
    cache.contextes.assign(nodes().size(), std::string());
    cache.evenements = options.evenements;
    cache.anonymat = options.anonymat;
    cache.langue = langue;
    cache.valid = true;
  }
  cache.contextes.resize(nodes().size());

  // Under a mode, a person's text also depends on its code number and on
  // the letter of its household, which other persons' changes can move.
  const bool anonymise = anonymatActif(options.anonymat);
  const std::vector<long long>* numbers = nullptr;
  std::vector<std::pair<std::string, std::string>> labels;
  if (anonymise) {
    numbers = &personNumbersNow();
    labels = householdLabels(nodes());
  }
  const auto shown = [&](std::size_t i) {
    const Node& node = nodes()[i];
    if (!anonymise || !node.isPerson()) return noeudVue(node, options);
    return noeudVue(
        anonymiseNode(node, options.anonymat, (*numbers)[i], householdLabelOf(node, labels)),
        options);
  };

  NodeViewTexts out;
  const Json frames = cadresVue(nodes(), options);
  // Pointers into `own` stay valid: it never grows past this reservation.
  out.own.reserve(frames.size() + 1);
  out.inOrder.reserve(frames.size() + nodes().size());
  for (const Json& frame : frames) {
    out.own.push_back(stringify(frame));
    out.inOrder.push_back(&out.own.back());
  }
  for (std::size_t i = 0; i < nodes().size(); ++i) {
    const Node& node = nodes()[i];
    if (options.renommage && *options.renommage == node.id) {
      out.own.push_back(stringify(shown(i)));  // never kept: the rename ends soon
      out.inOrder.push_back(&out.own.back());
      continue;
    }
    std::string& text = cache.texts[i];
    if (anonymise && node.isPerson()) {
      std::string contexte = std::to_string((*numbers)[i]);
      if (const std::string* label = householdLabelOf(node, labels)) {
        contexte += '|';
        contexte += *label;
      }
      if (contexte != cache.contextes[i]) {
        text.clear();
        cache.contextes[i] = std::move(contexte);
      }
    }
    if (text.empty()) text = stringify(shown(i));
    out.inOrder.push_back(&text);
  }
  return out;
}

std::string EditorSession::viewText(const OptionsVue& options) const {
  const NodeViewTexts nodeList = nodeViewTexts(options);
  const std::string& edgeList = edgesText(options.anonymat);
  const std::string foyers = stringify(foyersJson(nodes(), options.anonymat));
  std::size_t size = 48 + edgeList.size() + foyers.size();
  for (const std::string* text : nodeList.inOrder) size += text->size() + 1;

  std::string out;
  out.reserve(size);
  out += "{\"nodes\":[";
  for (std::size_t i = 0; i < nodeList.inOrder.size(); ++i) {
    if (i > 0) out += ',';
    out += *nodeList.inOrder[i];
  }
  out += "],\"edges\":";
  out += edgeList;
  out += ",\"foyers\":";
  out += foyers;
  out += '}';
  return out;
}

namespace {

// One list of a view written against the texts sent before: its length, the
// places whose text changed and their elements. Without earlier texts every
// element is written and "indices" is left out.
template <class Text>
void writeListChanges(std::string& out, const std::vector<Text>& texts,
                      const std::vector<std::string>* before) {
  const auto textOf = [](const Text& text) -> const std::string& {
    if constexpr (std::is_pointer_v<Text>) {
      return *text;
    } else {
      return text;
    }
  };
  std::vector<std::size_t> changed;
  for (std::size_t i = 0; i < texts.size(); ++i) {
    if (!before || i >= before->size() || (*before)[i] != textOf(texts[i])) changed.push_back(i);
  }
  out += "{\"taille\":";
  out += std::to_string(texts.size());
  if (before) {
    out += ",\"indices\":[";
    for (std::size_t k = 0; k < changed.size(); ++k) {
      if (k > 0) out += ',';
      out += std::to_string(changed[k]);
    }
    out += ']';
  }
  out += ",\"elements\":[";
  for (std::size_t k = 0; k < changed.size(); ++k) {
    if (k > 0) out += ',';
    out += textOf(texts[changed[k]]);
  }
  out += "]}";
}

}  // namespace

std::string EditorSession::viewChanges(const OptionsVue& options, std::uint64_t since) const {
  const NodeViewTexts nodeList = nodeViewTexts(options);
  edgesText(options.anonymat);
  const std::size_t slot = viewSlot(options.anonymat);
  const std::vector<std::string>& edgeList = edgeTexts_[slot].texts;

  // The answer named may be either view's: a mode switched on or off then
  // sends only what the mode changes.
  const SentView* base = nullptr;
  for (const SentView& view : sent_) {
    if (since != 0 && since == view.version) base = &view;
  }
  std::string out = "{\"version\":";
  out += std::to_string(++lastVersion_);
  out += ",\"nodes\":";
  writeListChanges(out, nodeList.inOrder, base != nullptr ? &base->nodes : nullptr);
  out += ",\"edges\":";
  writeListChanges(out, edgeList, base != nullptr ? &base->edges : nullptr);
  // Small enough to send whole: the household panel needs it at every answer.
  out += ",\"foyers\":";
  out += stringify(foyersJson(nodes(), options.anonymat));
  out += '}';

  SentView& sent = sent_[slot];
  sent.version = lastVersion_;
  sent.nodes.resize(nodeList.inOrder.size());
  for (std::size_t i = 0; i < nodeList.inOrder.size(); ++i) {
    if (sent.nodes[i] != *nodeList.inOrder[i]) sent.nodes[i] = *nodeList.inOrder[i];
  }
  sent.edges = edgeList;
  return out;
}

Json EditorSession::recordFields() const {
  Json out = Json::object();
  for (const Node& node : nodes()) {
    if (!node.isPerson() || !node.data.metadata.isPatient) continue;
    const Identity& identity = node.data.metadata.identity;
    out["firstName"] = identity.firstName;
    out["lastName"] = identity.lastName;
    out["birthDate"] = identity.birthDate;
    break;
  }
  Json nodeList = Json::array();
  for (const Node& node : nodes()) nodeList.push_back(node.toJson());
  Json edgeList = Json::array();
  for (const Edge& edge : edges()) edgeList.push_back(edge.toJson());
  out["nodes"] = std::move(nodeList);
  out["edges"] = std::move(edgeList);
  out["nextId"] = current_.nextId;
  out["structureSignature"] = structureSignatureDigest(signature_);
  return out;
}

}  // namespace zir
