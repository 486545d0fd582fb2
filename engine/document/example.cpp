/*
 * Builds the example genogram in three phases. First the script's steps run one at a time: each
 * step asks a kinship operation for a change against the current document, and that change is
 * applied before the next step looks persons up by first name. Next the half siblings are linked.
 * Last, the person, union and filiation details are written straight onto the typed fields. The id
 * counter is passed through every operation, and catalogue texts are translated once, while the
 * document is being built.
 */
#include "document/example.hpp"

#include <algorithm>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "document/kinship_ops.hpp"
#include "document/queries.hpp"
#include "i18n/catalogue.hpp"

namespace zir {
namespace {

// ---- The script -------------------------------------------------------------------
//
// Persons are named by first name: the first person of that first name is
// meant. The last name is the family's unless the step leaves the person
// unnamed (the perinatal losses and the pregnancy).

enum class StepKind { Relative, ChildOf, Couple, Twins, Bond };

// One line of the script; which fields are read depends on `kind`. Relative reads `first`,
// `relativeType` and the new person's fields. ChildOf also reads `second` to find the union.
// Couple reads the pair. Twins reads the pair and `quality` as the twin kind. Bond reads the pair,
// `quality` and `direction`.
struct Step {
  StepKind kind;
  std::string_view first;   // the existing person (or the first parent, the first of a pair)
  std::string_view second;  // the second parent or the second of a pair
  std::string_view relativeType;
  std::string_view firstName;  // the new person's; empty with no name at all
  std::string_view gender;
  std::string_view birthDate;
  std::string_view lifeSymbol;
  std::string_view quality;    // bonds; the twin kind for twins
  std::string_view direction;  // bonds, relative to the first person
};

// Adds a relative of the person named `of`. The type word (`pere`, `mere`, `frere`, `soeur`,
// `conjoint`) goes to addRelative unchanged. Gender is left empty unless given, and only the
// `conjoint` steps give it.
Step rel(std::string_view type, std::string_view of, std::string_view name, std::string_view date,
         std::string_view gender = {}) {
  return {StepKind::Relative, of, {}, type, name, gender, date, {}, {}, {}};
}

// The child hangs from the union the two parents share. sharedUnion throws if they have none yet,
// so their couple must exist earlier in the script: Théo and Zoé get `couple` before Emma.
Step childOf(std::string_view a, std::string_view b, std::string_view name, std::string_view gender,
             std::string_view date) {
  return {StepKind::ChildOf, a, b, "enfant", name, gender, date, {}, {}, {}};
}

// No name and no gender: a perinatal loss or a pregnancy.
Step lossOf(std::string_view a, std::string_view b, std::string_view date,
            std::string_view lifeSymbol) {
  // The non-empty life symbol also makes runStep leave the last name empty.
  return {StepKind::ChildOf, a, b, "enfant", {}, {}, date, lifeSymbol, {}, {}};
}

// Joins two persons who already exist. In the script this joins Théo and Zoé, children of Jean's
// brother Marc and of his sister Anne.
Step couple(std::string_view a, std::string_view b) {
  return {StepKind::Couple, a, b, {}, {}, {}, {}, {}, {}, {}};
}

Step twins(std::string_view a, std::string_view b, std::string_view kind) {
  // The twin kind is passed in the argument where a bond passes "normal", and the bond's quality
  // stays `normale`.
  return {StepKind::Twins, a, b, {}, {}, {}, {}, {}, kind, {}};
}

Step bond(std::string_view a, std::string_view b, std::string_view quality,
          std::string_view direction = {}) {
  return {StepKind::Bond, a, b, {}, {}, {}, {}, {}, quality, direction};
}

// The order matters, because each step may name only persons created by earlier steps or the
// patient. The first step names Camille, so the patient node given to buildExample must have that
// first name, or personNamed throws. Théo and Hugo, and Zoé and Louis, share a birth date and are
// linked as twins near the end.
std::vector<Step> script() {
  return {
      rel("pere", "Camille", "Jean", "1958-03-02"),
      rel("mere", "Camille", "Marie", "1960-07-19"),
      rel("pere", "Jean", "Henri", "1930-02-14"),
      rel("mere", "Jean", "Renée", "vers 1933"),
      rel("pere", "Marie", "Paul", "1928-04-12"),
      rel("mere", "Marie", "Alice", ""),
      rel("frere", "Jean", "Marc", "1962-05-08"),
      rel("soeur", "Jean", "Anne", "1965-09-21"),
      rel("soeur", "Marie", "Nadine", "1963-12-03"),
      rel("conjoint", "Marc", "Léa", "1965-04-17", "femme"),
      rel("conjoint", "Nadine", "Bruno", "1960-10-11", "homme"),
      rel("conjoint", "Anne", "Yann", "1964-06-30", "homme"),
      rel("soeur", "Camille", "Sophie", "1985-11-30"),
      rel("conjoint", "Jean", "Sylvie", "avant 1958", "femme"),
      childOf("Jean", "Sylvie", "Éric", "homme", "1978-02-09"),
      childOf("Marc", "Léa", "Théo", "homme", "1990-01-15"),
      childOf("Marc", "Léa", "Hugo", "homme", "1990-01-15"),
      childOf("Anne", "Yann", "Zoé", "femme", "1992-03-28"),
      childOf("Anne", "Yann", "Louis", "homme", "1992-03-28"),
      childOf("Nadine", "Bruno", "Sasha", "non-binaire", "1995-07-04"),
      childOf("Nadine", "Bruno", "Malo", "homme", "2013-04-08"),
      lossOf("Marc", "Léa", "1988", "fausse-couche"),
      lossOf("Marc", "Léa", "1996", "ivg"),
      lossOf("Nadine", "Bruno", "1998", "mort-ne"),
      rel("conjoint", "Camille", "Alex", "1986-01-22", "homme"),
      childOf("Camille", "Alex", "Noa", "homme", "2015-09-05"),
      childOf("Camille", "Alex", "Iris", "femme", "2019-06-12"),
      lossOf("Camille", "Alex", "", "grossesse"),
      rel("pere", "Alex", "Robert", "1958-11-02"),
      rel("mere", "Alex", "Chantal", "1961-01-30"),
      couple("Théo", "Zoé"),
      childOf("Théo", "Zoé", "Emma", "femme", "2018-05-19"),
      twins("Théo", "Hugo", "jumeaux-mono"),
      twins("Zoé", "Louis", "jumeaux"),
      bond("Camille", "Marie", "fusionnelle"),
      bond("Camille", "Sophie", "proche"),
      bond("Camille", "Jean", "distante"),
      bond("Sophie", "Marie", "conflictuelle"),
      bond("Sophie", "Jean", "proche-conflictuelle"),
      bond("Éric", "Jean", "rompue"),
      bond("Éric", "Marie", "rompue-reparee"),
      bond("Marc", "Anne", "distante-conflictuelle"),
      bond("Léa", "Anne", "fusionnelle-conflictuelle"),
      bond("Sophie", "Noa", "normale"),
      bond("Paul", "Marie", "violence-physique", "aToB"),
      bond("Renée", "Jean", "violence-psychologique", "aToB"),
      bond("Bruno", "Sasha", "negligence", "aToB"),
      bond("Yann", "Zoé", "violence-sexuelle", "aToB"),
      bond("Hugo", "Sasha", "violence-physique", "mutuelle"),
  };
}

// ---- The details --------------------------------------------------------------------

struct ExampleEvent {
  // `category` is stored as the event's type. `descriptionKey` is a catalogue key, translated when
  // the event is written.
  std::string_view date;
  std::string_view category;
  std::string_view descriptionKey;
};

// An empty field leaves whatever the operations set. A non-empty `clinical` replaces the whole
// list.
struct PersonDetails {
  std::string_view firstName;
  std::string_view deathDate;  // marks the person deceased
  std::vector<std::string> clinical;
  std::string_view household;
  std::string_view noteKey;
  std::string_view manualAge;
  std::string_view genderHistory;
  std::vector<ExampleEvent> events;
};

// Each first name must exist once the script has run. Alice has no birth date in the script, so
// she gets a manual age instead.
std::vector<PersonDetails> personDetails() {
  constexpr std::string_view parental = "Foyer parental";
  constexpr std::string_view camille = "Foyer de Camille";
  return {
      {"Henri",
       "2012-01-08",
       {"illnessPhysical"},
       {},
       "exemple.note.Henri",
       {},
       {},
       {{"1954-06-01", "migration", "exemple.evt.Henri1"},
        {"2012-01-08", "deuil", "exemple.evt.Henri2"}}},
      {"Renée",
       "2018-03-22",
       {"illnessMental"},
       {},
       {},
       {},
       {},
       {{"1975-01-01", "psy", "exemple.evt.Renee1"}}},
      {"Paul",
       "2005-09-14",
       {"addiction"},
       {},
       "exemple.note.Paul",
       {},
       {},
       {{"1988-04-02", "justice", "exemple.evt.Paul1"}}},
      {"Alice", {}, {}, {}, "exemple.note.Alice", "89", {}, {}},
      {"Jean",
       "2020-04-15",
       {"addiction"},
       parental,
       "exemple.note.Jean",
       {},
       {},
       {{"1980-06-01", "autre", "exemple.evt.Jean1"},
        {"2019-11-03", "sante", "exemple.evt.Jean2"},
        {"2020-04-15", "deuil", "exemple.evt.Jean3"}}},
      {"Marie",
       {},
       {},
       parental,
       "exemple.note.Marie",
       {},
       {},
       {{"2020-04-15", "deuil", "exemple.evt.Marie1"}}},
      {"Sylvie", {}, {}, {}, {}, {}, {}, {{"1980-01-01", "autre", "exemple.evt.Sylvie1"}}},
      {"Marc", {}, {"addiction"}, {}, {}, {}, {}, {}},
      {"Léa", {}, {"illnessPhysical"}, {}, {}, {}, {}, {}},
      {"Anne", {}, {}, {}, {}, {}, {}, {{"2001-09-01", "scolarite", "exemple.evt.Anne1"}}},
      {"Nadine", {}, {}, {}, {}, {}, {}, {{"1996-03-01", "migration", "exemple.evt.Nadine1"}}},
      {"Camille",
       {},
       {},
       camille,
       "exemple.note.Camille",
       {},
       {},
       {{"2003-09-01", "scolarite", "exemple.evt.Camille1"},
        {"2020-04-15", "deuil", "exemple.evt.Camille2"},
        {"2021-01-10", "psy", "exemple.evt.Camille3"}}},
      {"Sophie",
       {},
       {"recovery"},
       {},
       "exemple.note.Sophie",
       {},
       {},
       {{"2019-02-01", "psy", "exemple.evt.Sophie1"}}},
      {"Éric",
       {},
       {"illnessMental"},
       {},
       "exemple.note.Eric",
       {},
       {},
       {{"1998-01-01", "autre", "exemple.evt.Eric1"},
        {"2010-05-01", "travail", "exemple.evt.Eric2"}}},
      {"Alex", {}, {}, camille, {}, {}, {}, {}},
      {"Noa", {}, {}, camille, {}, {}, {}, {{"2021-09-01", "scolarite", "exemple.evt.Noa1"}}},
      {"Iris", {}, {}, camille, {}, {}, {}, {}},
      {"Sasha",
       {},
       {},
       {},
       "exemple.note.Sasha",
       {},
       "assignee-femme",
       {{"2013-06-01", "violence", "exemple.evt.Sasha1"}}},
      {"Zoé", {}, {}, {}, {}, {}, {}, {{"2005-01-01", "violence", "exemple.evt.Zoe1"}}},
      {"Théo", {}, {}, {}, {}, {}, {}, {{"2016-03-01", "travail", "exemple.evt.Theo1"}}},
      {"Robert",
       "2022-07-30",
       {},
       {},
       {},
       {},
       {},
       {{"2022-07-30", "deuil", "exemple.evt.Robert1"}}},
  };
}

// Each non-empty field is written through setCoupleField on one couple half of the union that
// `first` and `second` share. `kind` becomes `structuralType`, `quality` becomes `emotionalType`,
// and `label` becomes `eventLabel`.
struct UnionDetails {
  std::string_view first;
  std::string_view second;
  std::string_view kind;
  std::string_view dateUnion;
  std::string_view dateSeparation;
  std::string_view dateDivorce;
  std::string_view noteKey;
  std::string_view quality;
  std::string_view label;
  std::string_view consanguinity;
};

// Jean and Sylvie's divorce fills all three dates. Théo and Zoé, who are cousins, get the
// consanguinity `force`.
std::vector<UnionDetails> unionDetails() {
  return {
      {"Henri", "Renée", "mariage", "1955-05-21", {}, {}, {}, {}, {}, {}},
      {"Paul", "Alice", "mariage", "1956-09-08", {}, {}, {}, {}, {}, {}},
      {"Jean", "Marie", "mariage", "1983-06-11", {}, {}, "exemple.note.JeanMarie", {}, {}, {}},
      {"Jean", "Sylvie", "divorce", "1976-04-03", "1979-06-01", "1980-11-20", {}, {}, {}, {}},
      {"Marc", "Léa", "union-libre", "1987-01-01", {}, {}, {}, {}, {}, {}},
      {"Nadine", "Bruno", "fiancailles", "1994-05-15", {}, {}, {}, {}, {}, {}},
      {"Anne", "Yann", "separation", "1989-07-22", "2008-02-14", {}, {}, "conflictuelle", {}, {}},
      {"Camille", "Alex", "mariage", "2012-09-15", {}, {}, {}, {}, "PACS puis mariage", {}},
      {"Théo", "Zoé", "mariage", "2016-08-27", {}, {}, {}, {}, {}, "force"},
      {"Robert", "Chantal", "mariage", "1984-03-17", {}, {}, {}, {}, {}, {}},
  };
}

// Every filiation line ending at the person gets the kind.
constexpr std::pair<std::string_view, std::string_view> kFiliationKinds[] = {
    {"Iris", "adoption"},
    {"Malo", "placement"},
};

// ---- Building -----------------------------------------------------------------------

// The script names only persons it has created; a miss is a fault of the
// script itself, not of any user data.
const std::string& personNamed(std::string_view firstName, const std::vector<Node>& nodes) {
  // A linear search; the first person with that first name wins. The returned reference points
  // into `nodes`.
  const auto found = std::find_if(nodes.begin(), nodes.end(), [&](const Node& node) {
    return node.isPerson() && node.data.metadata.identity.firstName == firstName;
  });
  if (found == nodes.end()) {
    throw std::logic_error("example: no person named " + std::string(firstName));
  }
  return found->id;
}

// The first of the second person's unions that is also one of the first's.
std::string sharedUnion(std::string_view a, std::string_view b, const GenogramDocument& doc) {
  // Walks the second person's unions in the order partnerUnions gives them. For example,
  // sharedUnion("Jean", "Sylvie") checks Sylvie's single union against Jean's two unions (with
  // Marie and with Sylvie).
  const std::vector<std::string> ofFirst = partnerUnions(personNamed(a, doc.nodes), doc.edges);
  for (const std::string& unionId : partnerUnions(personNamed(b, doc.nodes), doc.edges)) {
    if (std::find(ofFirst.begin(), ofFirst.end(), unionId) != ofFirst.end()) return unionId;
  }
  throw std::logic_error("example: no union between " + std::string(a) + " and " + std::string(b));
}

// Computes the step's change against `doc` without modifying it. The operation draws ids by
// advancing `nextId`.
KinshipChange runStep(const Step& step, const GenogramDocument& doc, long long& nextId) {
  const auto& nodes = doc.nodes;
  const auto& edges = doc.edges;
  switch (step.kind) {
    case StepKind::Relative:
    case StepKind::ChildOf: {
      RelativeParameters parameters;
      parameters.firstName = std::string(step.firstName);
      // Perinatal losses and the pregnancy carry a life symbol and get no last name. Every other
      // person gets the family name.
      parameters.lastName = step.lifeSymbol.empty() ? std::string(kExampleLastName) : std::string();
      parameters.gender = std::string(step.gender);
      parameters.birthDate = std::string(step.birthDate);
      parameters.lifeSymbol = std::string(step.lifeSymbol);
      // Only ChildOf names the parents' union. For a Relative step, `unionId` keeps its default.
      if (step.kind == StepKind::ChildOf)
        parameters.unionId = sharedUnion(step.first, step.second, doc);
      return addRelative(step.relativeType, personNamed(step.first, nodes), parameters, nodes,
                         edges, nextId);
    }
    case StepKind::Couple:
      return createCouple(personNamed(step.first, nodes), personNamed(step.second, nodes), nodes,
                          edges, nextId);
    case StepKind::Twins:
      return createBond(personNamed(step.first, nodes), personNamed(step.second, nodes), "normale",
                        nodes, edges, nextId, step.quality);
    case StepKind::Bond:
      return createBond(personNamed(step.first, nodes), personNamed(step.second, nodes),
                        std::string(step.quality), nodes, edges, nextId, "normal", step.direction);
  }
  // Reached only when `kind` holds a value outside the enum.
  throw std::logic_error("example: unknown step");
}

// personNamed gives only a const view, so the node is found again by id in order to write to it. A
// death date is the only thing that marks a person deceased.
void applyPersonDetails(const PersonDetails& details, GenogramDocument& doc) {
  const std::string& id = personNamed(details.firstName, doc.nodes);
  Node& node = *std::find_if(doc.nodes.begin(), doc.nodes.end(),
                             [&](const Node& candidate) { return candidate.id == id; });
  PersonMetadata& metadata = node.data.metadata;
  Identity& identity = metadata.identity;
  if (!details.deathDate.empty()) {
    identity.isDeceased = true;
    identity.deathDate = std::string(details.deathDate);
  }
  if (!details.clinical.empty()) identity.clinical = details.clinical;
  if (!details.manualAge.empty()) identity.manualAge = std::string(details.manualAge);
  if (!details.genderHistory.empty()) identity.genderHistory = std::string(details.genderHistory);
  if (!details.household.empty()) metadata.household = std::string(details.household);
  // Translated now, in the current interface language, and stored as plain text.
  if (!details.noteKey.empty()) metadata.clinicalNotes = traduire(details.noteKey);
  // Events are appended after any timeline entries the operations left.
  for (const ExampleEvent& event : details.events) {
    PersonEvent written;
    written.date = std::string(event.date);
    written.type = std::string(event.category);
    written.description = traduire(event.descriptionKey);
    metadata.timeline.push_back(std::move(written));
  }
}

void applyUnionDetails(const UnionDetails& details, GenogramDocument& doc) {
  const std::string unionId = sharedUnion(details.first, details.second, doc);
  const auto half = std::find_if(doc.edges.begin(), doc.edges.end(), [&](const Edge& edge) {
    return edge.target == unionId && isCoupleHalf(edge);
  });
  // The id is copied out because `half` points into `doc.edges`, which every `set` call replaces
  // with a new list.
  const std::string halfId = half->id;
  const auto set = [&](std::string_view field, std::string_view value) {
    if (!value.empty()) {
      doc.edges = setCoupleField(halfId, field, Json(std::string(value)), doc.nodes, doc.edges);
    }
  };
  set("structuralType", details.kind);
  set("dateUnion", details.dateUnion);
  set("dateSeparation", details.dateSeparation);
  set("dateDivorce", details.dateDivorce);
  // Guarded here so that an empty key is never translated. The translated text only lives until
  // `set` has copied it into the Json.
  if (!details.noteKey.empty()) set("clinicalNotes", traduire(details.noteKey));
  set("emotionalType", details.quality);
  set("eventLabel", details.label);
  set("consanguinity", details.consanguinity);
}

// Every filiation line ending at the child gets the kind, so a child with two parents' lines has
// both set. The ids are gathered first because each setCoupleField call replaces `doc.edges`.
void applyFiliationKind(std::string_view firstName, std::string_view kind, GenogramDocument& doc) {
  const std::string& child = personNamed(firstName, doc.nodes);
  std::vector<std::string> lines;
  for (const Edge& edge : doc.edges) {
    if (edge.target == child && isFiliation(edge)) lines.push_back(edge.id);
  }
  for (const std::string& id : lines) {
    doc.edges = setCoupleField(id, "filiationKind", Json(std::string(kind)), doc.nodes, doc.edges);
  }
}

}  // namespace

// The patient is the first node, so steps that name Camille find it. The document's counter starts
// from `nextId`.
GenogramDocument buildExample(const Node& patient, long long nextId) {
  GenogramDocument doc;
  doc.nodes.push_back(patient);
  doc.nextId = nextId;

  for (const Step& step : script()) {
    // Each step works on a local copy of the counter. The operation advances it, and
    // applyKinshipChange receives the advanced value together with the change.
    long long counter = doc.nextId;
    const KinshipChange change = runStep(step, doc, counter);
    doc = applyKinshipChange(std::move(doc), change, counter);
  }

  // Every node is still at (0, 0): the connector joins Jean's children in
  // creation order, Camille first and Éric last.
  long long counter = doc.nextId;
  // Run once, after the script, so that every child of Jean exists. The links are turned into a
  // change and applied the same way a step's change is.
  const HalfSiblingLinks links = linkHalfSiblings(doc.nodes, doc.edges, counter);
  doc = applyKinshipChange(std::move(doc), links.asChange(), counter);

  // The details come after the structure because they look up persons and unions the script
  // creates. They are written directly, not through a KinshipChange.
  for (const PersonDetails& details : personDetails()) applyPersonDetails(details, doc);
  for (const UnionDetails& details : unionDetails()) applyUnionDetails(details, doc);
  for (const auto& [firstName, kind] : kFiliationKinds) applyFiliationKind(firstName, kind, doc);
  return doc;
}

}  // namespace zir
