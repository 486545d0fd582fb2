/*
 * Builds the kinship edits of a genogram: adding a relative, bonding or coupling two persons,
 * attaching a child, joining half-siblings, deleting, and editing line fields. Each operation runs
 * its guards and checks first, raising KinshipError (or invalid_argument for malformed field
 * values), and only then makes an IdDrawer, so ids are taken from the caller's counter only once
 * the edit is known to go through. Adding and linking operations return a KinshipChange of new
 * nodes, new edges and removed edge ids instead of changing the lists; applyKinshipChange merges
 * such a change and then calls removeOrphanUnions. Deleting and field editing return fresh copies
 * of the lists.
 */
#include "document/kinship_ops.hpp"

#include <algorithm>
#include <array>
#include <stdexcept>
#include <unordered_set>

#include "document/cleanup.hpp"
#include "document/queries.hpp"
#include "layout/generations.hpp"

namespace zir {
namespace {

// In menu order; the last four are the abuse qualities.
constexpr std::array<std::string_view, 14> kQualities{"proche",
                                                      "proche-conflictuelle",
                                                      "fusionnelle",
                                                      "fusionnelle-conflictuelle",
                                                      "distante",
                                                      "distante-conflictuelle",
                                                      "conflictuelle",
                                                      "rompue",
                                                      "rompue-reparee",
                                                      "normale",
                                                      "violence-physique",
                                                      "violence-psychologique",
                                                      "violence-sexuelle",
                                                      "negligence"};
// Structural types a couple half may take; checkStructuralType accepts only these on a couple
// half.
constexpr std::array<std::string_view, 5> kCoupleKinds{"mariage", "union-libre", "fiancailles",
                                                       "separation", "divorce"};
// Kinds of direct bond between two persons; joinsDirectly counts a line as a bond only when its
// structural type is one of these.
constexpr std::array<std::string_view, 4> kBondKinds{"normal", "germain", "jumeaux",
                                                     "jumeaux-mono"};
// Values writeField accepts for consanguinity; nonDefaultFields treats "auto" as the untouched
// value.
constexpr std::array<std::string_view, 3> kConsanguinities{"auto", "force", "off"};
constexpr std::array<std::string_view, 3> kFiliationKinds{"biologique", "adoption", "placement"};
// The empty text is accepted and counts as unset in nonDefaultFields; createBond swaps aToB and
// bToA when it stores the line the other way round.
constexpr std::array<std::string_view, 4> kDirections{"", "aToB", "bToA", "mutuelle"};

// Linear search, enough for these short lists.
template <std::size_t N>
bool isOneOf(std::string_view value, const std::array<std::string_view, N>& values) {
  return std::find(values.begin(), values.end(), value) != values.end();
}

// Twin kinds get a top-to-top line and require both persons in one generation, both in createBond
// and in checkStructuralType.
bool isTwinKind(std::string_view kind) { return kind == "jumeaux" || kind == "jumeaux-mono"; }

// Marked noreturn, so callers can use it as a one-line guard and the compiler knows nothing
// follows.
[[noreturn]] void raise(std::string cle, Json parametres = Json::object()) {
  throw KinshipError(KinshipReason{std::move(cle), std::move(parametres)});
}

// Turns a guard's answer into an exception; an empty answer lets the operation go on.
void raiseIf(const std::optional<KinshipReason>& reason) {
  if (reason) throw KinshipError(*reason);
}

// Draws ids from the counter, passing over any already in the document.
class IdDrawer {
 public:
  // Collects every node and edge id of the document, so a drawn id never collides with one already
  // there; the counter is held by reference, so drawing advances the caller's counter.
  IdDrawer(const std::vector<Node>& nodes, const std::vector<Edge>& edges, long long& nextId)
      : nextId_(nextId) {
    for (const Node& node : nodes) used_.insert(node.id);
    for (const Edge& edge : edges) used_.insert(edge.id);
  }

  // Asks drawId for an id on each pass until one is not yet used; the insert also records it, so
  // one drawer never hands out the same id twice within an operation.
  std::string draw(std::string_view prefix) {
    for (;;) {
      std::string id = drawId(prefix, nextId_);
      if (used_.insert(id).second) return id;
    }
  }

 private:
  // Refers to the caller's counter, so the drawer must not outlive it.
  long long& nextId_;
  std::unordered_set<std::string> used_;
};

// The partner's half of a couple: the left partner leaves its `right` handle.
Edge coupleHalf(std::string id, const std::string& partnerId, const std::string& unionId,
                bool onLeft) {
  // The left partner runs from its right handle into the union's left handle, the right partner
  // from its left handle into the union's right handle.
  return makeCoupleEdge(std::move(id), partnerId, std::string(onLeft ? kHandleRight : kHandleLeft),
                        unionId, std::string(onLeft ? kHandleUnionLeft : kHandleUnionRight));
}

// A child line leaves a union from its children handle and a single person from its bottom handle.
Edge filiationFrom(const Node& source, std::string id, const std::string& childId) {
  return makeFiliationEdge(std::move(id), source.id,
                           std::string(source.isUnion() ? kHandleUnionChildren : kHandleBottom),
                           childId);
}

// Every direct bond is typed as a relation line; the ends and handles come from orientBond or from
// the twin layout in createBond.
Edge bondEdge(std::string id, BondEnds ends, RelationData data) {
  Edge edge;
  edge.id = std::move(id);
  edge.source = std::move(ends.source);
  edge.target = std::move(ends.target);
  edge.sourceHandle = std::move(ends.sourceHandle);
  edge.targetHandle = std::move(ends.targetHandle);
  edge.type = std::string(kRelationType);
  edge.data = std::move(data);
  return edge;
}

// An id missing from the map counts as generation 0, so it compares equal to any person at
// generation 0.
int generationOf(const IdMap<int>& generations, const std::string& id) {
  const int* found = generations.find(id);
  return found ? *found : 0;
}

// Generations are reckoned from the index patient found among the nodes.
IdMap<int> documentGenerations(const std::vector<Node>& nodes, const std::vector<Edge>& edges) {
  return computeGenerations(nodes, edges, indexPatientId(nodes));
}

bool contains(const std::vector<std::string>& ids, const std::string& id) {
  return std::find(ids.begin(), ids.end(), id) != ids.end();
}

// The person's unions that exist as union nodes, once each, in edge order.
std::vector<const Node*> unionsOf(const std::string& personId, const std::vector<Node>& nodes,
                                  const std::vector<Edge>& edges) {
  // partnerUnions may name an id more than once or one that is not a union node; only real union
  // nodes are kept, each once.
  std::vector<const Node*> out;
  for (const std::string& unionId : partnerUnions(personId, edges)) {
    const Node* node = findNode(unionId, nodes);
    if (node && node->isUnion() && std::find(out.begin(), out.end(), node) == out.end()) {
      out.push_back(node);
    }
  }
  return out;
}

// The union a new child of the person hangs from, or null for a new one:
// the chosen union, or the person's only union when nothing was chosen.
const Node* childUnion(const std::string& personId, const std::optional<std::string>& choice,
                       const std::vector<Node>& nodes, const std::vector<Edge>& edges) {
  // An explicit choice must name a union node that has the person among its partners; otherwise
  // the operation raises before anything is built.
  if (choice && *choice != kNouvelleUnion) {
    const Node* node = findNode(*choice, nodes);
    if (!node || !node->isUnion()) raise("relation.err.unionIntrouvable");
    if (!contains(unionPartners(node->id, edges), personId)) raise("relation.err.unionEtrangere");
    return node;
  }
  // With no choice, a person with exactly one union gets the child under it; with none or several,
  // or with kNouvelleUnion chosen, null makes the caller build a new union, e.g. a person in two
  // couples with no choice gets a third union for the child.
  if (!choice) {
    const std::vector<const Node*> unions = unionsOf(personId, nodes, edges);
    if (unions.size() == 1) return unions.front();
  }
  return nullptr;
}

// The shared parent of a new half-sibling, after the checks of its origin.
std::string sharedParentOf(const Edge* origin, const Node* source,
                           const std::optional<std::string>& choice, const std::vector<Node>& nodes,
                           const std::vector<Edge>& edges) {
  // Without an incoming child line there is no parent to share.
  if (!origin) raise("relation.err.aucunParent");
  if (!source) raise("relation.err.sourceFiliation");
  std::string parent;
  // For a union origin the choice must be one of its partners; with no choice the first partner
  // listed is shared.
  if (source->isUnion()) {
    const std::vector<std::string> partners = unionPartners(source->id, edges);
    if (partners.empty()) raise("relation.err.aucunParent");
    if (choice && !contains(partners, *choice)) raise("relation.err.parentPartage");
    parent = choice ? *choice : partners.front();
  } else {
    // A one-parent origin offers only that parent.
    if (choice && *choice != source->id) raise("relation.err.parentPartage");
    parent = source->id;
  }
  // A couple line from a node that is gone cannot be drawn again.
  if (!findPerson(parent, nodes)) raise("relation.err.parentPartage");
  return parent;
}

// A value that is not an object, or a member that is missing or not text, gives nothing, so
// fromJson can fall back to a default.
std::optional<std::string> textMember(const Json& object, const char* key) {
  if (!object.is_object()) return std::nullopt;
  const auto found = object.find(key);
  if (found == object.end() || !found->is_string()) return std::nullopt;
  return found->get<std::string>();
}

// A non-text value raises invalid_argument rather than KinshipError; the returned reference points
// into value, so it lives only as long as value.
const std::string& textValue(std::string_view field, const Json& value) {
  if (!value.is_string()) {
    throw std::invalid_argument("setCoupleField: " + std::string(field) + " takes a text");
  }
  return value.get_ref<const std::string&>();
}

// Two kinds of refusal: non-text raises invalid_argument through textValue, text outside the list
// raises relation.err.typeInconnu.
template <std::size_t N>
const std::string& enumValue(std::string_view field, const Json& value,
                             const std::array<std::string_view, N>& allowed) {
  const std::string& text = textValue(field, value);
  if (!isOneOf(text, allowed)) raise("relation.err.typeInconnu", {{"type", text}});
  return text;
}

// Every field but filiationKind and direction belongs to the whole couple, so setCoupleField also
// writes it on the other half of a couple.
bool isUnionLevelField(std::string_view field) {
  return field != "filiationKind" && field != "direction";
}

// structuralType is written here without a check; setCoupleField runs checkStructuralType before
// calling this. Any field not listed raises invalid_argument.
void writeField(RelationData& data, std::string_view field, const Json& value) {
  if (field == "structuralType") {
    data.structuralType = textValue(field, value);
  } else if (field == "emotionalType") {
    data.emotionalType = enumValue(field, value, kQualities);
  } else if (field == "consanguinity") {
    data.consanguinity = enumValue(field, value, kConsanguinities);
  } else if (field == "filiationKind") {
    data.filiationKind = enumValue(field, value, kFiliationKinds);
  } else if (field == "direction") {
    data.direction = enumValue(field, value, kDirections);
  } else if (field == "eventLabel") {
    data.eventLabel = textValue(field, value);
  } else if (field == "clinicalNotes") {
    data.clinicalNotes = textValue(field, value);
  } else if (field == "dateUnion") {
    data.dateUnion = textValue(field, value);
  } else if (field == "dateSeparation") {
    data.dateSeparation = textValue(field, value);
  } else if (field == "dateDivorce") {
    data.dateDivorce = textValue(field, value);
  } else if (field == "timeline") {
    if (!value.is_array()) throw std::invalid_argument("setCoupleField: timeline takes a list");
    // Cleared only after the type check, so a non-list leaves the timeline as it was; each item is
    // rebuilt by RelationEvent::fromJson.
    data.timeline.clear();
    for (const Json& item : value) data.timeline.push_back(RelationEvent::fromJson(item));
  } else {
    throw std::invalid_argument("setCoupleField: unknown field " + std::string(field));
  }
}

// A structural type that would turn a line into another kind of line (a
// couple half into a children line, a bond into a couple...) is refused: the
// kinds are read from it, and the structure would no longer hold.
void checkStructuralType(const Edge& edge, const std::string& kind, const std::vector<Node>& nodes,
                         const std::vector<Edge>& edges) {
  // The allowed kinds depend on the line as it is now: a couple half takes couple kinds, a
  // children line only "filiation", anything else a bond kind.
  const bool fits = isCoupleHalf(edge)  ? isOneOf(kind, kCoupleKinds)
                    : isFiliation(edge) ? kind == "filiation"
                                        : isOneOf(kind, kBondKinds);
  if (!fits) raise("relation.err.typeInapplicable", {{"type", kind}});
  // Turning a bond into twins needs equal generations, e.g. a normal bond between a parent at one
  // generation and a child at the next raises relation.err.jumeauxGeneration.
  if (isTwinKind(kind) && !isCoupleHalf(edge) && !isFiliation(edge)) {
    const IdMap<int> generations = documentGenerations(nodes, edges);
    if (generationOf(generations, edge.source) != generationOf(generations, edge.target)) {
      raise("relation.err.jumeauxGeneration");
    }
  }
}

// A sibling bond with no siblingClass; every connector made by linkHalfSiblings carries one, so
// only bonds made otherwise match.
bool isOldSiblingBond(const Edge& edge) {
  return structuralTypeOf(edge.data) == "germain" && !edge.data.siblingClass;
}

// Either direction counts; couple halves and children lines are not direct bonds.
bool joinsDirectly(const Edge& edge, const std::string& a, const std::string& b) {
  return ((edge.source == a && edge.target == b) || (edge.source == b && edge.target == a)) &&
         isOneOf(structuralTypeOf(edge.data), kBondKinds);
}

}  // namespace

// ---- Results ------------------------------------------------------------------

RelativeParameters RelativeParameters::fromJson(const Json& value) {
  // Missing or non-text fields become empty text, while sharedParentId and unionId stay absent, so
  // "no choice" differs from a chosen empty id.
  RelativeParameters out;
  out.firstName = textMember(value, "firstName").value_or("");
  out.lastName = textMember(value, "lastName").value_or("");
  out.gender = textMember(value, "gender").value_or("");
  out.birthDate = textMember(value, "birthDate").value_or("");
  out.lifeSymbol = textMember(value, "lifeSymbol").value_or("");
  out.sharedParentId = textMember(value, "sharedParentId");
  out.unionId = textMember(value, "unionId");
  return out;
}

// newPersonId is written as null when the change adds no person.
Json KinshipChange::toJson() const {
  Json nodes = Json::array();
  for (const Node& node : newNodes) nodes.push_back(node.toJson());
  Json edges = Json::array();
  for (const Edge& edge : newEdges) edges.push_back(edge.toJson());
  Json out = Json::object();
  out["newNodes"] = std::move(nodes);
  out["newEdges"] = std::move(edges);
  out["removedEdgeIds"] = removedEdgeIds;
  out["newPersonId"] = newPersonId ? Json(*newPersonId) : Json();
  return out;
}

Json KeptSiblingBond::toJson() const { return Json{{"id", id}, {"motif", motif}}; }

// A change with new edges and retired ones only; the kept bonds are a report and add nothing to
// it.
KinshipChange HalfSiblingLinks::asChange() const {
  KinshipChange out;
  out.newEdges = newEdges;
  out.removedEdgeIds = retirees;
  return out;
}

Json HalfSiblingLinks::toJson() const {
  Json edges = Json::array();
  for (const Edge& edge : newEdges) edges.push_back(edge.toJson());
  Json kept = Json::array();
  for (const KeptSiblingBond& bond : conservees) kept.push_back(bond.toJson());
  Json out = Json::object();
  out["newEdges"] = std::move(edges);
  out["retirees"] = retirees;
  out["conservees"] = std::move(kept);
  return out;
}

// Removed edges are erased before the new ones are appended, so the erase only hits lines already
// in the document; the counter is taken from the argument rather than from the change, then
// removeOrphanUnions runs on the merged result.
GenogramDocument applyKinshipChange(GenogramDocument document, const KinshipChange& change,
                                    long long nextId) {
  document.nodes.insert(document.nodes.end(), change.newNodes.begin(), change.newNodes.end());
  std::erase_if(document.edges,
                [&](const Edge& edge) { return contains(change.removedEdgeIds, edge.id); });
  document.edges.insert(document.edges.end(), change.newEdges.begin(), change.newEdges.end());
  document.nextId = nextId;
  removeOrphanUnions(document);
  return document;
}

// ---- Adding a relative ------------------------------------------------------------

KinshipChange addRelative(std::string_view type, const std::string& personId,
                          const RelativeParameters& parameters, const std::vector<Node>& nodes,
                          const std::vector<Edge>& edges, long long& nextId) {
  // Unknown type or missing person raise before anything else, with the same keys checkAddRelative
  // reports.
  const RelativeType* relative = findRelativeType(type);
  if (!relative) raise("relation.err.typeInconnu", {{"type", std::string(type)}});
  if (!findPerson(personId, nodes)) raise("relation.err.personneIntrouvableId", {{"id", personId}});
  // The person's incoming child line and its source node; an origin whose source node is gone
  // leaves source null.
  const Edge* origin = incomingFiliation(personId, edges);
  const Node* source = origin ? findNode(origin->source, nodes) : nullptr;

  // Every check before the first id is drawn.
  const bool parent = type == "pere" || type == "mere";
  const bool sibling = type == "frere" || type == "soeur";
  const bool halfSibling = type == "demi-frere" || type == "demi-soeur";
  std::string sharedParent;
  const Node* unionForChild = nullptr;
  if (parent || sibling) {
    if (origin && !source) raise("relation.err.sourceFiliation");
    // A union origin that already has two partners has both parents, so a third cannot be added.
    if (parent && source && source->isUnion() && unionPartners(source->id, edges).size() >= 2) {
      raise("relation.err.dejaDeuxParents");
    }
  } else if (halfSibling) {
    sharedParent = sharedParentOf(origin, source, parameters.sharedParentId, nodes, edges);
  } else if (type == "enfant") {
    unionForChild = childUnion(personId, parameters.unionId, nodes, edges);
  }

  // From here on nothing raises, so ids are drawn only for an edit that will be returned.
  IdDrawer ids(nodes, edges, nextId);
  KinshipChange out;
  // For a type with callerGender the gender comes from the parameters, otherwise from the type.
  Node person = makePerson(
      ids.draw("node"), parameters.firstName, parameters.lastName,
      std::string(relative->callerGender ? std::string_view(parameters.gender) : relative->gender),
      parameters.birthDate, parameters.lifeSymbol);
  // A reference into person; it stays valid until person is moved into newNodes at the very end.
  const std::string& newId = person.id;

  if (parent) {
    if (source && source->isUnion()) {
      // The new parent takes the union's left handle when no line already enters it, else the
      // right, e.g. with a father on the left the new mother goes right.
      bool leftTaken = false;
      for (const Edge& edge : edges) {
        leftTaken =
            leftTaken || (edge.target == source->id && edge.targetHandle == kHandleUnionLeft);
      }
      out.newEdges.push_back(coupleHalf(ids.draw("edge"), newId, source->id, !leftTaken));
    } else {
      // A single parent or no origin at all: the new parent needs a union of its own for the child
      // to hang from.
      Node unionNode = makeUnion(ids.draw("union"));
      if (source) {
        // The single parent and the new one become a couple the child hangs from.
        out.newEdges.push_back(coupleHalf(ids.draw("edge"), source->id, unionNode.id, true));
        out.newEdges.push_back(coupleHalf(ids.draw("edge"), newId, unionNode.id, false));
        // The old one-parent line is dropped and replaced by the line from the new union added
        // below, keeping one origin for the person.
        out.removedEdgeIds.push_back(origin->id);
      } else {
        // No origin: the new parent stands alone on the left of a new union.
        out.newEdges.push_back(coupleHalf(ids.draw("edge"), newId, unionNode.id, true));
      }
      out.newEdges.push_back(filiationFrom(unionNode, ids.draw("edge"), personId));
      out.newNodes.push_back(std::move(unionNode));
    }
  } else if (sibling) {
    // The sibling hangs from the same origin node as the person, union or single parent alike.
    if (source) {
      out.newEdges.push_back(filiationFrom(*source, ids.draw("edge"), newId));
    } else {
      // Siblings need a common origin: an unnamed parent stands for it.
      Node unnamed = makePerson(ids.draw("node"), "", parameters.lastName);
      Node unionNode = makeUnion(ids.draw("union"));
      out.newEdges.push_back(coupleHalf(ids.draw("edge"), unnamed.id, unionNode.id, true));
      out.newEdges.push_back(filiationFrom(unionNode, ids.draw("edge"), personId));
      out.newEdges.push_back(filiationFrom(unionNode, ids.draw("edge"), newId));
      out.newNodes.push_back(std::move(unnamed));
      out.newNodes.push_back(std::move(unionNode));
    }
  } else if (halfSibling) {
    // Always a union of its own: the other parent stays outside the genogram.
    Node unionNode = makeUnion(ids.draw("union"));
    // The shared parent takes the left side; the new half-sibling is its union's only child.
    out.newEdges.push_back(coupleHalf(ids.draw("edge"), sharedParent, unionNode.id, true));
    out.newEdges.push_back(filiationFrom(unionNode, ids.draw("edge"), newId));
    out.newNodes.push_back(std::move(unionNode));
  } else if (type == "conjoint") {
    // The person takes the left side and the new partner the right.
    Node unionNode = makeUnion(ids.draw("union"));
    out.newEdges.push_back(coupleHalf(ids.draw("edge"), personId, unionNode.id, true));
    out.newEdges.push_back(coupleHalf(ids.draw("edge"), newId, unionNode.id, false));
    out.newNodes.push_back(std::move(unionNode));
  } else {
    // The remaining case, reached by enfant: the chosen or only union, or a new one with the
    // person alone on its left.
    std::string unionId;
    if (unionForChild) {
      unionId = unionForChild->id;
    } else {
      Node unionNode = makeUnion(ids.draw("union"));
      unionId = unionNode.id;
      out.newEdges.push_back(coupleHalf(ids.draw("edge"), personId, unionId, true));
      out.newNodes.push_back(std::move(unionNode));
    }
    out.newEdges.push_back(
        makeFiliationEdge(ids.draw("edge"), unionId, std::string(kHandleUnionChildren), newId));
  }

  // The new person is appended after any union or unnamed parent, so it is the last entry of
  // newNodes.
  out.newPersonId = newId;
  out.newNodes.push_back(std::move(person));
  return out;
}

// ---- Linking persons present ----------------------------------------------------

BondEnds orientBond(const Node& first, const Node& second, const IdMap<int>& generations) {
  // Same generation: the leftmost person is the source, right handle into left handle; on equal x
  // the first person is the source.
  const int a = generationOf(generations, first.id);
  const int b = generationOf(generations, second.id);
  if (a == b) {
    const bool secondLeft = second.position.x < first.position.x;
    const Node& source = secondLeft ? second : first;
    const Node& target = secondLeft ? first : second;
    return {source.id, target.id, std::string(kHandleRight), std::string(kHandleLeft)};
  }
  // Different generations: the lower generation number is the source, leaving its bottom handle
  // into the other's top, e.g. generations 1 and 2 make the person at 1 the source.
  const Node& source = a < b ? first : second;
  const Node& target = a < b ? second : first;
  return {source.id, target.id, std::string(kHandleBottom), std::string(kHandleTop)};
}

KinshipChange createBond(const std::string& firstId, const std::string& secondId,
                         const std::string& quality, const std::vector<Node>& nodes,
                         const std::vector<Edge>& edges, long long& nextId,
                         std::string_view structuralKind, std::string_view direction) {
  // checkBond first refuses a bond with oneself, between partners, or a second one between the
  // same two persons.
  raiseIf(checkBond(firstId, secondId, edges));
  const Node* first = findPerson(firstId, nodes);
  const Node* second = findPerson(secondId, nodes);
  if (!first || !second) raise("relation.err.personneIntrouvable");
  // The structural kind is either normal or a twin kind; for twins the quality is not read at all.
  const bool twins = isTwinKind(structuralKind);
  if (!twins && structuralKind != "normal") {
    raise("relation.err.typeInconnu", {{"type", std::string(structuralKind)}});
  }
  if (!twins && !isOneOf(quality, kQualities))
    raise("relation.err.typeInconnu", {{"type", quality}});
  // The direction is checked for every kind, twins included.
  if (!isOneOf(direction, kDirections)) {
    raise("relation.err.typeInconnu", {{"type", std::string(direction)}});
  }

  const IdMap<int> generations = documentGenerations(nodes, edges);
  BondEnds ends;
  RelationData data;
  if (twins) {
    if (generationOf(generations, firstId) != generationOf(generations, secondId)) {
      raise("relation.err.jumeauxGeneration");
    }
    // Twins are drawn top to top, the leftmost person as source.
    const bool secondLeft = second->position.x < first->position.x;
    ends = {secondLeft ? secondId : firstId, secondLeft ? firstId : secondId,
            std::string(kHandleTop), std::string(kHandleTop)};
    data = defaultRelationData(std::string(structuralKind));
  } else {
    ends = orientBond(*first, *second, generations);
    // A normal bond carries the chosen quality as its emotional type.
    data = defaultRelationData("normal");
    data.emotionalType = quality;
  }
  // The direction was given from the first person's side: turn it round when
  // the line starts at the second, so the arrow still points at the victim.
  std::string stored(direction);
  // Example: direction aToB with the first person to the right at the same generation gives a line
  // from the second to the first, so it is stored as bToA; mutuelle and empty stay as they are.
  if (ends.target == firstId) {
    if (stored == "aToB") {
      stored = "bToA";
    } else if (stored == "bToA") {
      stored = "aToB";
    }
  }
  data.direction = stored;

  IdDrawer ids(nodes, edges, nextId);
  KinshipChange out;
  out.newEdges.push_back(bondEdge(ids.draw("edge"), std::move(ends), std::move(data)));
  return out;
}

KinshipChange createCouple(const std::string& firstId, const std::string& secondId,
                           const std::vector<Node>& nodes, const std::vector<Edge>& edges,
                           long long& nextId) {
  // checkCouple refuses the pair before the persons are looked up; blood relationship alone never
  // refuses it.
  raiseIf(checkCouple(firstId, secondId, edges));
  if (!findPerson(firstId, nodes) || !findPerson(secondId, nodes)) {
    raise("relation.err.personneIntrouvable");
  }
  IdDrawer ids(nodes, edges, nextId);
  KinshipChange out;
  // The first person takes the left side of the new union, the second the right.
  Node unionNode = makeUnion(ids.draw("union"));
  out.newEdges.push_back(coupleHalf(ids.draw("edge"), firstId, unionNode.id, true));
  out.newEdges.push_back(coupleHalf(ids.draw("edge"), secondId, unionNode.id, false));
  out.newNodes.push_back(std::move(unionNode));
  return out;
}

KinshipChange attachChild(const std::string& parentId, const std::string& childId,
                          const std::optional<std::string>& unionId, const std::vector<Node>& nodes,
                          const std::vector<Edge>& edges, long long& nextId) {
  // checkAttachChild runs first, then childUnion may still raise for a union choice that is
  // missing or not the parent's.
  raiseIf(checkAttachChild(parentId, childId, nodes, edges));
  const Node* unionNode = childUnion(parentId, unionId, nodes, edges);
  if (unionNode) {
    // The union's other partner becomes a parent too: they must not descend
    // from the child either.
    const std::set<std::string> below = lineOfDescent(childId, edges);
    for (const std::string& partner : unionPartners(unionNode->id, edges)) {
      if (partner != parentId && (partner == childId || below.count(partner) > 0)) {
        raise("lien.garde.cycle");
      }
    }
  }

  KinshipChange out;
  // Every line into the child goes: one origin per person.
  for (const Edge& edge : edges) {
    // Each incoming child line is removed once, even if several reach the child.
    if (edge.target == childId && isFiliation(edge) && !contains(out.removedEdgeIds, edge.id)) {
      out.removedEdgeIds.push_back(edge.id);
    }
  }
  // All raises are behind us, so ids may be drawn now.
  IdDrawer ids(nodes, edges, nextId);
  std::string targetUnion;
  if (unionNode) {
    targetUnion = unionNode->id;
  } else {
    // No union chosen or found: a new union with the parent alone on its left.
    Node fresh = makeUnion(ids.draw("union"));
    targetUnion = fresh.id;
    out.newEdges.push_back(coupleHalf(ids.draw("edge"), parentId, targetUnion, true));
    out.newNodes.push_back(std::move(fresh));
  }
  out.newEdges.push_back(
      makeFiliationEdge(ids.draw("edge"), targetUnion, std::string(kHandleUnionChildren), childId));
  return out;
}

// ---- Half-siblings --------------------------------------------------------------

std::optional<std::string> nonDefaultFields(const Edge& edge) {
  // Lists the fields of the line's data that differ from their untouched values, in the data's
  // member order, joined by ", "; nothing when all are untouched, e.g. emotionalType "proche" plus
  // clinicalNotes "vu" gives "emotionalType, clinicalNotes".
  const Json data = edge.data.toJson();
  std::string out;
  auto add = [&](const std::string& name) {
    if (!out.empty()) out += ", ";
    out += name;
  };
  auto isText = [](const Json& value, std::string_view text) {
    return value.is_string() && value.get_ref<const std::string&>() == text;
  };
  for (const auto* member : membersInJsOrder(data)) {
    const std::string& key = member->first;
    const Json& value = member->second;
    // Skipped because an old sibling bond's structural type is always "germain" and says nothing
    // the user entered.
    if (key == "structuralType") continue;
    if (key == "emotionalType") {
      if (!isText(value, "normale")) add(key);
    } else if (key == "direction" || key == "eventLabel" || key == "clinicalNotes") {
      // Null and empty text both count as untouched.
      if (!value.is_null() && !isText(value, "")) add(key);
    } else if (key == "timeline") {
      if (!(value.is_array() && value.empty())) add(key);
    } else if (key == "consanguinity") {
      if (!isText(value, "auto")) add(key);
    } else {
      // Any other member is always reported, marked as unknown, so a field this code does not know
      // is never dropped in silence.
      add(key + " (champ inconnu)");
    }
  }
  if (out.empty()) return std::nullopt;
  return out;
}

HalfSiblingLinks linkHalfSiblings(const std::vector<Node>& nodes, const std::vector<Edge>& edges,
                                  long long& nextId) {
  // Each child's origin node, and the children of every parent (parents in
  // the order first met, children in person order).
  IdMap<std::string> originOf;
  IdMap<std::vector<std::string>> childrenOf;
  for (const Node& node : nodes) {
    // A person id met twice is handled once.
    if (!node.isPerson() || originOf.contains(node.id)) continue;
    const Edge* origin = incomingFiliation(node.id, edges);
    const Node* source = origin ? findNode(origin->source, nodes) : nullptr;
    // Persons with no child line, or whose origin node is gone, have no parent to group by.
    if (!source) continue;
    originOf.set(node.id, source->id);
    const std::vector<std::string> parents =
        source->isUnion() ? unionPartners(source->id, edges) : std::vector<std::string>{source->id};
    for (const std::string& parent : parents) {
      std::vector<std::string>& children = childrenOf[parent];
      if (!contains(children, node.id)) children.push_back(node.id);
    }
  }

  const IdMap<int> generations = documentGenerations(nodes, edges);
  // A copy that grows with each connector, so later parents see connectors made for earlier ones.
  std::vector<Edge> current = edges;  // with the connectors made so far
  IdDrawer ids(nodes, edges, nextId);
  HalfSiblingLinks out;
  for (const auto& entry : childrenOf) {
    const std::string& parent = entry.first;
    const std::vector<std::string>& children = entry.second;
    std::vector<std::string> origins;
    // Distinct origins among this parent's children; fewer than two means they all hang from one
    // origin and are full siblings.
    for (const std::string& child : children) {
      if (!contains(origins, *originOf.find(child))) origins.push_back(*originOf.find(child));
    }
    if (origins.size() < 2) continue;

    auto isChild = [&](const std::string& id) { return contains(children, id); };
    std::vector<const Edge*> crossing;
    bool connectorThere = false;
    for (const Edge& edge : current) {
      // Only lines between two different children of this parent are looked at.
      if (!isChild(edge.source) || !isChild(edge.target) || edge.source == edge.target) continue;
      // A connector of this parent, even between children of one union, is
      // enough: running again must not add a second one.
      if (edge.data.siblingClass && *edge.data.siblingClass == parent) connectorThere = true;
      // Lines joining children of different origins are the ones a connector would replace.
      if (*originOf.find(edge.source) != *originOf.find(edge.target)) crossing.push_back(&edge);
    }
    if (connectorThere) continue;
    // Old bonds are retired only together with the connector that replaces them.
    std::vector<std::string> replaced;
    if (!crossing.empty()) {
      const bool allOld = std::all_of(crossing.begin(), crossing.end(),
                                      [](const Edge* edge) { return isOldSiblingBond(*edge); });
      // Any crossing line that is not an old sibling bond leaves this parent alone, so no line
      // made otherwise is ever retired here.
      if (!allOld) continue;
      const bool withInput = std::any_of(crossing.begin(), crossing.end(), [](const Edge* edge) {
        return nonDefaultFields(*edge).has_value();
      });
      // Old bonds carrying input are kept and reported with the fields that differ, and this
      // parent gets no connector.
      if (withInput) {
        for (const Edge* edge : crossing) {
          out.conservees.push_back({edge->id, nonDefaultFields(*edge).value_or("")});
        }
        continue;
      }
      // Old bonds without input are marked for replacement, but retired only once a connector is
      // really made below.
      for (const Edge* edge : crossing) replaced.push_back(edge->id);
    }

    std::vector<const Node*> sorted;
    for (const std::string& child : children) {
      if (const Node* node = findPerson(child, nodes)) sorted.push_back(node);
    }
    // Ordered by x; children at equal x keep their person order.
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const Node* a, const Node* b) { return a->position.x < b->position.x; });
    // Fewer than two of the children are still person nodes, so there is nothing to join.
    if (sorted.size() < 2) continue;
    // The connector spans the leftmost and rightmost child of this parent.
    const Node& left = *sorted.front();
    const Node& right = *sorted.back();
    // Two persons keep at most one direct bond (twins at both ends, say).
    const bool alreadyBonded = std::any_of(current.begin(), current.end(), [&](const Edge& edge) {
      // Bonds being replaced now, or retired for an earlier parent, do not count as an existing
      // bond.
      return joinsDirectly(edge, left.id, right.id) && !contains(replaced, edge.id) &&
             !contains(out.retirees, edge.id);
    });
    if (alreadyBonded) continue;
    // Each retired id is listed once, even when two parents replace the same bond.
    for (const std::string& id : replaced) {
      if (!contains(out.retirees, id)) out.retirees.push_back(id);
    }

    RelationData data = defaultRelationData("germain");
    // The parent's id marks the connector, which is what makes connectorThere true on a later run.
    data.siblingClass = parent;
    Edge connector =
        bondEdge(ids.draw("edge"), orientBond(left, right, generations), std::move(data));
    current.push_back(connector);
    out.newEdges.push_back(std::move(connector));
  }
  // A bond kept by one parent but replaced under another is replaced.
  out.conservees.erase(
      std::remove_if(out.conservees.begin(), out.conservees.end(),
                     [&](const KeptSiblingBond& kept) { return contains(out.retirees, kept.id); }),
      out.conservees.end());
  return out;
}

// ---- Deleting -------------------------------------------------------------------

KinshipDeletion deletePerson(const std::string& personId, const std::vector<Node>& nodes,
                             const std::vector<Edge>& edges) {
  // Every line touching the person goes with it, and touching counts them; unions are then cleaned
  // by removeOrphanUnions.
  if (!findPerson(personId, nodes)) raise("relation.err.personneIntrouvableId", {{"id", personId}});
  std::vector<Node> keptNodes;
  for (const Node& node : nodes) {
    if (node.id != personId) keptNodes.push_back(node);
  }
  std::vector<Edge> keptEdges;
  int touching = 0;
  for (const Edge& edge : edges) {
    if (edge.source == personId || edge.target == personId) {
      ++touching;
    } else {
      keptEdges.push_back(edge);
    }
  }
  OrphanRemoval cleaned = removeOrphanUnions(keptNodes, keptEdges);
  return {std::move(cleaned.nodes), std::move(cleaned.edges), touching};
}

KinshipDeletion deleteEdge(const std::string& edgeId, const std::vector<Node>& nodes,
                           const std::vector<Edge>& edges) {
  std::vector<Edge> keptEdges;
  for (const Edge& edge : edges) {
    if (edge.id != edgeId) keptEdges.push_back(edge);
  }
  // Nothing was removed, so no edge has this id.
  if (keptEdges.size() == edges.size()) raise("relation.err.lienIntrouvable");
  OrphanRemoval cleaned = removeOrphanUnions(nodes, keptEdges);
  // The number of further edges removeOrphanUnions dropped beyond the deleted one.
  const int cascade = static_cast<int>(keptEdges.size() - cleaned.edges.size());
  return {std::move(cleaned.nodes), std::move(cleaned.edges), cascade};
}

// ---- Editing fields -------------------------------------------------------------

std::vector<Edge> setCoupleField(const std::string& edgeId, std::string_view field,
                                 const Json& value, const std::vector<Node>& nodes,
                                 const std::vector<Edge>& edges) {
  // Finds the first edge with the id; the loop stops once it is found.
  std::size_t at = edges.size();
  for (std::size_t i = 0; i < edges.size() && at == edges.size(); ++i) {
    if (edges[i].id == edgeId) at = i;
  }
  if (at == edges.size()) raise("relation.err.lienIntrouvable");
  const Edge& edge = edges[at];
  // A new structural type is checked against the line's current kind before anything is copied;
  // non-text raises invalid_argument here.
  if (field == "structuralType") checkStructuralType(edge, textValue(field, value), nodes, edges);

  // Changes go into a copy, so a raise from writeField leaves the caller's list untouched.
  std::vector<Edge> out = edges;
  writeField(out[at].data, field, value);
  // On a couple half, a union-level field is also written on the first other couple half into the
  // same union, e.g. setting dateUnion on the left half sets it on the right half; direction and
  // filiationKind stay on the edited half.
  if (isUnionLevelField(field) && isCoupleHalf(edge)) {
    for (std::size_t i = 0; i < out.size(); ++i) {
      if (i != at && out[i].target == edge.target && isCoupleHalf(out[i])) {
        writeField(out[i].data, field, value);
        break;
      }
    }
  }
  return out;
}

std::vector<Node> setPatient(const std::string& personId, bool value,
                             const std::vector<Node>& nodes) {
  // Setting true clears every other person's flag, leaving that person the only patient; setting
  // false clears only that person.
  if (!findPerson(personId, nodes)) raise("relation.err.personneIntrouvableId", {{"id", personId}});
  std::vector<Node> out = nodes;
  for (Node& node : out) {
    if (!node.isPerson()) continue;
    if (node.id == personId) {
      node.data.metadata.isPatient = value;
    } else if (value) {
      node.data.metadata.isPatient = false;
    }
  }
  return out;
}

}  // namespace zir
