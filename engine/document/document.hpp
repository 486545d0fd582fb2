#pragma once
// The genogram document: persons, union nodes (couple junctions) and the lines
// between them, in the shape the canvas displays, plus the id counter.
//
// Every struct keeps the JSON value it was read from in `raw`. Writing copies
// `raw` and replaces only the fields whose typed value no longer matches what
// `raw` reads as, so unknown keys, canvas bookkeeping (`selected`, `width`,
// `style`...) and even wrong-typed values come back unchanged and in order; a
// field set for the first time is appended. A struct with a null `raw` was
// built in code and writes all its fields. Texts are stored exactly as read;
// the `...Of` readers below interpret them (an unknown gender word stays
// stored but reads as unknown).

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/ecma_json.hpp"

namespace zir {

inline constexpr std::string_view kPersonType = "genogram";
inline constexpr std::string_view kUnionType = "union";
inline constexpr std::string_view kRelationType = "relation";

// Handle names.
inline constexpr std::string_view kHandleTop = "top";
inline constexpr std::string_view kHandleBottom = "bottom";
inline constexpr std::string_view kHandleLeft = "left";
inline constexpr std::string_view kHandleRight = "right";
inline constexpr std::string_view kHandleUnionLeft = "union-left";
inline constexpr std::string_view kHandleUnionRight = "union-right";
inline constexpr std::string_view kHandleUnionChildren = "union-children";

struct Position {
  double x = 0;
  double y = 0;
  Json raw;

  static Position fromJson(const Json& value);
  Json toJson() const;
  bool operator==(const Position&) const = default;
};

// An element of a person's `timeline`.
struct PersonEvent {
  std::string date;
  std::string description;
  std::string type;  // category as stored; see eventCategoryOf
  Json raw;

  static PersonEvent fromJson(const Json& value);
  Json toJson() const;
  bool operator==(const PersonEvent&) const = default;
};

struct Identity {
  std::string firstName;
  std::string lastName;
  std::string gender;
  std::optional<std::string> genderHistory;
  std::string birthDate;
  std::string deathDate;
  std::string manualAge;
  bool isDeceased = false;
  std::string lifeSymbol;
  std::vector<std::string> clinical;
  Json raw;

  static Identity fromJson(const Json& value);
  Json toJson() const;
  bool operator==(const Identity&) const = default;
};

struct PersonMetadata {
  Identity identity;
  bool isPatient = false;
  std::optional<bool> pinned;
  std::string household;
  std::string clinicalNotes;
  std::vector<PersonEvent> timeline;
  Json raw;

  static PersonMetadata fromJson(const Json& value);
  Json toJson() const;
  bool operator==(const PersonMetadata&) const = default;
};

// A node's `data`: `metadata` for a person; a union node's data is empty and
// its `metadata` stays at the defaults and is never written.
struct NodeData {
  PersonMetadata metadata;
  Json raw;

  static NodeData fromJson(const Json& value);
  Json toJson() const;
  bool operator==(const NodeData&) const = default;
};

struct Node {
  std::string id;
  // `genogram` or `union`; any other type read from outside is kept as it is
  // so that the caller can refuse the node.
  std::string type;
  Position position;
  NodeData data;
  Json raw;

  bool isPerson() const { return type == kPersonType; }
  bool isUnion() const { return type == kUnionType; }

  static Node fromJson(const Json& value);
  Json toJson() const;
  bool operator==(const Node&) const = default;
};

// An element of a relation's `timeline`.
struct RelationEvent {
  std::string date;
  std::string description;
  Json raw;

  static RelationEvent fromJson(const Json& value);
  Json toJson() const;
  bool operator==(const RelationEvent&) const = default;
};

struct RelationData {
  std::optional<std::string> structuralType;  // see structuralTypeOf
  std::string emotionalType = "normale";
  std::string direction;
  std::string eventLabel;
  std::string clinicalNotes;
  std::vector<RelationEvent> timeline;
  std::optional<std::string> consanguinity;  // see consanguinityOf
  std::optional<std::string> filiationKind;  // see filiationKindOf
  std::string dateUnion;
  std::string dateSeparation;
  std::string dateDivorce;
  std::optional<std::string> siblingClass;
  Json raw;

  static RelationData fromJson(const Json& value);
  Json toJson() const;
  bool operator==(const RelationData&) const = default;
};

struct Edge {
  std::string id;
  std::string source;
  std::string target;
  std::string sourceHandle;
  std::string targetHandle;
  std::string type;
  RelationData data;
  Json raw;

  static Edge fromJson(const Json& value);
  Json toJson() const;
  bool operator==(const Edge&) const = default;
};

struct GenogramDocument {
  std::vector<Node> nodes;
  std::vector<Edge> edges;
  long long nextId = 1;
};

// Reads `nodes`, `edges` and `nextId` from an object. Never throws on shape:
// a missing or wrong-typed field reads as its default (no nodes, no edges,
// counter 1); a fractional counter is rounded up so that drawn ids stay above it.
GenogramDocument documentFromJson(const Json& value);
// {"nodes": [...], "edges": [...], "nextId": n}
Json documentToJson(const GenogramDocument& document);

// ---- Readers: stored texts interpreted by the document's rules -------------

// `homme`, `femme`, `non-binaire`, or empty for unknown (any other word).
std::string_view genderOf(const Identity& identity);
// `assignee-femme`, `assigne-homme`, or empty.
std::string_view genderHistoryOf(const Identity& identity);
// `fausse-couche`, `ivg` or `mort-ne`: no name, age or death date is shown.
bool isPerinatalLoss(const Identity& identity);
// One of the nine categories; anything else reads as `autre`.
std::string_view eventCategoryOf(const PersonEvent& event);
// `normal` when absent.
std::string_view structuralTypeOf(const RelationData& data);
// `aToB`, `bToA`, `mutuelle`, or empty.
std::string_view directionOf(const RelationData& data);
// The direction an arrow is drawn in: only abuse qualities carry one.
std::string_view arrowDirectionOf(const RelationData& data);
// `auto`, `force` or `off`; anything else reads as `auto`.
std::string_view consanguinityOf(const RelationData& data);
// `biologique`, `adoption` or `placement`; absent or unknown is `biologique`.
std::string_view filiationKindOf(const RelationData& data);
// `violence-physique`, `violence-psychologique`, `violence-sexuelle`, `negligence`.
bool isAbuseQuality(std::string_view emotionalType);

// The size the canvas measured for a node (its `width` / `height`), if stored.
std::optional<double> measuredWidth(const Node& node);
std::optional<double> measuredHeight(const Node& node);

// ---- Constructors ----------------------------------------------------------

// "<prefix>-<nextId>", then the counter moves on.
std::string drawId(std::string_view prefix, long long& nextId);

Node makePerson(std::string id, std::string firstName, std::string lastName,
                std::string gender = {}, std::string birthDate = {}, std::string lifeSymbol = {});
Node makeUnion(std::string id);
RelationData defaultRelationData(std::string structuralType);
Edge makeCoupleEdge(std::string id, std::string partnerId, std::string partnerHandle,
                    std::string unionId, std::string unionHandle);
Edge makeFiliationEdge(std::string id, std::string sourceId, std::string sourceHandle,
                       std::string childId);
// One person `patient`, the index patient, at (0, 0); no edge; counter 2.
GenogramDocument newRecordDocument();

}  // namespace zir
