/*
 * Analyses a genogram for the clinician. It produces per-category counts with the nodes each
 * concerns, conditions recurring across generations, notable bonds, a dated chronology, missing
 * fields and contradictions. Analysis first indexes the nodes and reads each union's couple halves
 * and distinct children in one pass over the edges. run() then calls the finders in a fixed order,
 * each appending to one AnalyseFamille. countPersons must run before findPatterns, because it
 * fills the per-condition person lists. The result types also serialise to Json, and
 * analysisBadges turns counters into per-person badges.
 */
#include "document/family_analysis.hpp"

#include <algorithm>
#include <set>
#include <unordered_map>
#include <utility>

#include "base/js_text.hpp"
#include "document/cleanup.hpp"
#include "document/dates.hpp"
#include "document/identity.hpp"
#include "document/queries.hpp"
#include "i18n/catalogue.hpp"
#include "layout/generations.hpp"

namespace zir {

// Counters come out in this order. The first four keys are clinical condition keys, because
// countPersons counts a person under the key of each condition they have. Each entry pairs a
// colour and a catalogue key for the label.
const std::array<AnalysisCategory, 9> kAnalysisCategories{{
    {"addiction", "#b45309", "notation.clinique.addiction"},
    {"illnessPhysical", "#dc2626", "notation.clinique.illnessPhysical"},
    {"illnessMental", "#6d28d9", "notation.clinique.illnessMental"},
    {"recovery", "#047857", "notation.clinique.recovery"},
    {"deces", "#182737", "analyse.categorie.deces"},
    {"separation", "#64748b", "analyse.categorie.separation"},
    {"rompu", "#e11d48", "analyse.categorie.rompu"},
    {"violence", "#991b1b", "analyse.categorie.violence"},
    {"evenements", "#5b8db8", "analyse.categorie.evenements"},
}};

namespace {

// ---- Constants --------------------------------------------------------------
// Between a name and what happened to it, in the chronology.
constexpr std::string_view kChronologySeparator = " — ";
// Between the persons of a pattern, older generations first.
constexpr std::string_view kPatternArrow = " → ";
// The couple fields whose disagreement has a label of its own.
constexpr std::array<std::string_view, 8> kLabelledFields{
    "structuralType", "emotionalType", "consanguinity",  "eventLabel",
    "clinicalNotes",  "dateUnion",     "dateSeparation", "dateDivorce"};

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Exactly four digits, hyphen, two digits, hyphen, two digits.
bool isIsoDay(std::string_view text) {
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (i != 4 && i != 7 && !isDigit(text[i])) return false;
  }
  return true;
}

// A text made only of whitespace counts as blank.
bool isBlank(std::string_view text) { return trimJs(text).empty(); }

// A person with any life symbol (a perinatal loss or a pregnancy) is left out of the counts, the
// chronology and the missing-field checks.
bool isBorn(const Node& node) {
  return node.isPerson() && node.data.metadata.identity.lifeSymbol.empty();
}

bool isBreakup(std::string_view structuralType) {
  return structuralType == "separation" || structuralType == "divorce";
}

// Returns `size()` when the key is not a category.
std::size_t categoryIndex(std::string_view cle) {
  for (std::size_t i = 0; i < kAnalysisCategories.size(); ++i) {
    if (kAnalysisCategories[i].cle == cle) return i;
  }
  return kAnalysisCategories.size();
}

std::string joined(const std::vector<std::string>& parts, std::string_view separator) {
  std::string out;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) out += separator;
    out += parts[i];
  }
  return out;
}

Json idList(const std::vector<std::string>& ids) {
  Json out = Json::array();
  for (const std::string& id : ids) out.push_back(id);
  return out;
}

template <class T>
Json listJson(const std::vector<T>& items) {
  Json out = Json::array();
  for (const T& item : items) out.push_back(item.toJson());
  return out;
}

// One count per category with the nodes it concerns.
struct Tally {
  // `n` can exceed the number of nodes: a person with three timeline events adds 3 to `evenements`
  // but only one node.
  int n = 0;
  IdSet noeuds;
};

// A union node with what the analysis reads of it, gathered in one pass
// over the edges.
struct UnionRead {
  // Index of the union node in `nodes_`.
  std::size_t node = 0;
  std::vector<std::size_t> halves;    // couple half-edges, in edge order
  std::vector<std::size_t> children;  // distinct children, in edge order
};

// Holds references to the caller's nodes and edges, so an Analysis must not outlive them;
// analyseFamily uses one as a temporary. The no-name placeholder and the "and" word are translated
// once, in the constructor.
class Analysis {
 public:
  Analysis(const std::vector<Node>& nodes, const std::vector<Edge>& edges)
      : nodes_(nodes),
        edges_(edges),
        sansNom_(traduire("notation.sansNom")),
        et_(traduire("commun.et")) {
    index();
  }

  AnalyseFamille run() {
    countPersons();
    readUnions();
    readDirectBonds();
    findPatterns();
    buildChronology();
    findMissingFields();
    findContradictions();
    // A category with a zero count gets no counter.
    for (std::size_t i = 0; i < kAnalysisCategories.size(); ++i) {
      if (tallies_[i].n == 0) continue;
      const AnalysisCategory& category = kAnalysisCategories[i];
      out_.compteurs.push_back({std::string(category.cle), std::string(category.couleur),
                                traduire(category.libelle), tallies_[i].n,
                                tallies_[i].noeuds.ids()});
    }
    // The result is moved out, so run is meant to be called once.
    return std::move(out_);
  }

 private:
  void index() {
    nodeById_.reserve(nodes_.size());
    std::unordered_map<std::string, std::size_t> unionById;
    for (std::size_t i = 0; i < nodes_.size(); ++i) {
      // With duplicate ids the first node wins. A later duplicate is neither indexed nor read as a
      // union.
      if (!nodeById_.emplace(nodes_[i].id, i).second) continue;
      if (nodes_[i].isUnion()) {
        unionById.emplace(nodes_[i].id, unions_.size());
        unions_.push_back({i, {}, {}});
      }
    }
    const auto unionOf = [&](const std::string& id) -> UnionRead* {
      const auto found = unionById.find(id);
      return found == unionById.end() ? nullptr : &unions_[found->second];
    };
    // A couple half goes to its target union. A filiation line goes to its source union's
    // children, and only when both the union and the child exist. Every other edge is kept as a
    // direct bond. A couple half whose target is not a known union is dropped, not treated as a
    // direct bond.
    for (std::size_t e = 0; e < edges_.size(); ++e) {
      const Edge& edge = edges_[e];
      if (isCoupleHalf(edge)) {
        if (UnionRead* read = unionOf(edge.target)) read->halves.push_back(e);
      } else if (isFiliation(edge)) {
        UnionRead* read = unionOf(edge.source);
        const Node* child = node(edge.target);
        if (read == nullptr || child == nullptr) continue;
        const std::size_t c = nodeById_.at(edge.target);
        // The check keeps each child once, even if two filiation lines join it to the same union.
        if (std::find(read->children.begin(), read->children.end(), c) == read->children.end())
          read->children.push_back(c);
      } else {
        directBonds_.push_back(e);
      }
    }
  }

  const Node* node(const std::string& id) const {
    const auto found = nodeById_.find(id);
    return found == nodeById_.end() ? nullptr : &nodes_[found->second];
  }

  // The trimmed first name, or the translated no-name text when it is blank.
  std::string shortName(const Node& person) const {
    const std::string_view first = trimJs(person.data.metadata.identity.firstName);
    return first.empty() ? sansNom_ : std::string(first);
  }

  std::string shortName(const std::string& id) const {
    const Node* found = node(id);
    return found == nullptr ? sansNom_ : shortName(*found);
  }

  // The sources of the union's halves that exist as nodes, in edge order.
  std::vector<const Node*> partners(const UnionRead& read) const {
    std::vector<const Node*> out;
    for (const std::size_t e : read.halves) {
      if (const Node* partner = node(edges_[e].source)) out.push_back(partner);
    }
    return out;
  }

  std::string partnerNames(const std::vector<const Node*>& partners) const {
    std::vector<std::string> names;
    names.reserve(partners.size());
    for (const Node* partner : partners) names.push_back(shortName(*partner));
    return joined(names, et_);
  }

  // The union's id comes first, then the ids of its existing partners.
  static std::vector<std::string> concerned(const Node& unionNode,
                                            const std::vector<const Node*>& partners) {
    std::vector<std::string> out{unionNode.id};
    for (const Node* partner : partners) out.push_back(partner->id);
    return out;
  }

  // `by` adds to the count, but each id is recorded once, however often it is counted.
  void count(std::string_view category, const std::vector<std::string>& ids, int by = 1) {
    Tally& tally = tallies_[categoryIndex(category)];
    tally.n += by;
    for (const std::string& id : ids) tally.noeuds.insert(id);
  }

  void recordBond(std::string_view category, std::string texte, std::vector<std::string> ids) {
    count(category, ids);
    out_.liensMarquants.push_back({std::string(category), std::move(texte), std::move(ids)});
  }

  // The union's timeline events, once per distinct pair of date and
  // description: both halves usually carry the same list.
  std::vector<const RelationEvent*> unionEvents(const UnionRead& read) const {
    std::vector<const RelationEvent*> out;
    std::set<std::pair<std::string_view, std::string_view>> seen;
    for (const std::size_t e : read.halves) {
      for (const RelationEvent& event : edges_[e].data.timeline) {
        if (seen.emplace(event.date, event.description).second) out.push_back(&event);
      }
    }
    return out;
  }

  void countPersons() {
    for (const Node& person : nodes_) {
      if (!isBorn(person)) continue;
      const PersonMetadata& metadata = person.data.metadata;
      for (const std::string& condition : normaliseClinical(metadata.identity.clinical)) {
        // Only conditions returned by normaliseClinical are counted and remembered for the
        // generation patterns.
        count(condition, {person.id});
        remembered_[categoryIndex(condition)].push_back(&person);
      }
      if (metadata.identity.isDeceased) count("deces", {person.id});
      if (!metadata.timeline.empty()) {
        count("evenements", {person.id}, static_cast<int>(metadata.timeline.size()));
      }
    }
  }

  void readUnions() {
    for (const UnionRead& read : unions_) {
      const Node& unionNode = nodes_[read.node];
      const std::vector<const Node*> members = partners(read);
      const std::string noms = partnerNames(members);
      const std::vector<std::string> ids = concerned(unionNode, members);

      // A union is recorded as separated once, from the first half that has a breakup type. If the
      // halves say `separation` then `divorce`, the text is the separation one.
      for (const std::size_t e : read.halves) {
        const std::string_view kind = structuralTypeOf(edges_[e].data);
        if (!isBreakup(kind)) continue;
        recordBond("separation",
                   traduire(kind == "divorce" ? "analyse.lien.divorce" : "analyse.lien.separation",
                            Json{{"noms", noms}}),
                   ids);
        break;
      }

      // Only the first half with a quality other than empty or `normale` is considered. If that
      // half is `conflictuelle`, nothing is recorded, even when the second half is `rompue`.
      for (const std::size_t e : read.halves) {
        const std::string& quality = edges_[e].data.emotionalType;
        if (quality.empty() || quality == "normale") continue;
        if (quality == "rompue") {
          recordBond("rompu", traduire("analyse.lien.rompu", Json{{"noms", noms}}), ids);
        } else if (isAbuseQuality(quality)) {
          recordBond("violence", abuseText(quality, noms), ids);
        }
        break;
      }

      const std::vector<const RelationEvent*> events = unionEvents(read);
      // The union's events are counted under `evenements` against the union and its partners.
      if (!events.empty()) count("evenements", ids, static_cast<int>(events.size()));
    }
  }

  static std::string abuseText(const std::string& quality, const std::string& noms) {
    return traduire(
        "analyse.lien.violence",
        Json{{"maltraitance", traduire("lien.maltraitance." + quality)}, {"noms", noms}});
  }

  // Only bonds between two existing persons count, and only the `rompue` and abuse qualities are
  // recorded. The text reads source, sign, target.
  void readDirectBonds() {
    for (const std::size_t e : directBonds_) {
      const Edge& edge = edges_[e];
      const Node* source = node(edge.source);
      const Node* target = node(edge.target);
      if (source == nullptr || target == nullptr || !source->isPerson() || !target->isPerson())
        continue;
      const std::string& quality = edge.data.emotionalType;
      const auto names = [&](std::string_view sign) {
        return shortName(*source) + " " + std::string(sign) + " " + shortName(*target);
      };
      if (quality == "rompue") {
        recordBond("rompu", traduire("analyse.lien.rompu", Json{{"noms", names("⇸")}}),
                   {source->id, target->id});
      } else if (isAbuseQuality(quality)) {
        const std::string_view direction = directionOf(edge.data);
        // `bToA` draws ←, `mutuelle` draws ↔, and anything else, including an empty direction,
        // draws →.
        const std::string_view sign = direction == "bToA"       ? "←"
                                      : direction == "mutuelle" ? "↔"
                                                                : "→";
        recordBond("violence", abuseText(quality, names(sign)), {source->id, target->id});
      }
    }
  }

  // For each clinical condition held by at least two born persons, places them by generation
  // relative to the index patient. The finder stops at once when there is no index patient, or
  // when the patient has no generation.
  void findPatterns() {
    const std::string patient = indexPatientId(nodes_);
    if (patient.empty()) return;
    std::optional<IdMap<int>> generations;
    for (const ClinicalCondition& condition : kClinicalConditions) {
      const std::vector<const Node*>& persons = remembered_[categoryIndex(condition.cle)];
      if (persons.size() < 2) continue;
      // Only now: most documents have no condition on two persons.
      if (!generations) generations = computeGenerations(nodes_, edges_, patient);
      const int* patientGeneration = generations->find(patient);
      if (patientGeneration == nullptr) return;

      std::vector<std::pair<int, const Node*>> placed;
      std::set<int> distinct;
      for (const Node* person : persons) {
        const int* generation = generations->find(person->id);
        // Persons the generation computation did not reach are skipped. A pattern needs at least
        // two placed persons in at least two distinct generations.
        if (generation == nullptr) continue;
        placed.emplace_back(*generation, person);
        distinct.insert(*generation);
      }
      if (placed.size() < 2 || distinct.size() < 2) continue;
      // The sort is stable, so persons in the same generation keep their node order. For example,
      // relative generations −2, −1 and −1 give `n` = 2 and a detail such as "A (G-2) → B (G-1) →
      // C (G-1)".
      std::stable_sort(placed.begin(), placed.end(),
                       [](const auto& a, const auto& b) { return a.first < b.first; });

      SchemaAnalyse schema;
      schema.cle = std::string(condition.cle);
      schema.texte = traduire(
          "analyse.schema.generations",
          Json{{"libelle", traduire("notation.clinique." + schema.cle)}, {"n", distinct.size()}});
      std::vector<std::string> parts;
      for (const auto& [generation, person] : placed) {
        parts.push_back(shortName(*person) + " (" +
                        generationLabel(static_cast<long long>(generation) - *patientGeneration) +
                        ")");
        schema.noeuds.push_back(person->id);
      }
      schema.detail = joined(parts, kPatternArrow);
      out_.schemas.push_back(std::move(schema));
    }
  }

  void addEntry(std::vector<EntreeChronologie>& entries, const std::string& date,
                std::string texte) const {
    // An entry whose date analysisDate cannot read is dropped without notice.
    if (std::optional<DateAnalyse> read = analysisDate(date)) {
      entries.push_back({std::move(read->tri), std::move(read->affiche), std::move(texte)});
    }
  }

  void buildChronology() {
    std::vector<EntreeChronologie>& entries = out_.chronologie;
    // A deceased person whose death date cannot be read gets no entry.
    for (const Node& person : nodes_) {
      if (!isBorn(person)) continue;
      const std::string nom = shortName(person);
      for (const PersonEvent& event : person.data.metadata.timeline) {
        if (isBlank(event.description)) continue;
        addEntry(entries, event.date, nom + std::string(kChronologySeparator) + event.description);
      }
      const Identity& identity = person.data.metadata.identity;
      if (identity.isDeceased) {
        addEntry(entries, identity.deathDate, traduire("analyse.chrono.deces", Json{{"nom", nom}}));
      }
    }
    for (const UnionRead& read : unions_) {
      const std::vector<const RelationEvent*> events = unionEvents(read);
      if (events.empty()) continue;
      const std::string noms = partnerNames(partners(read));
      for (const RelationEvent* event : events) {
        if (isBlank(event->description)) continue;
        addEntry(entries, event->date,
                 noms + std::string(kChronologySeparator) + event->description);
      }
    }
    // `tri` holds either an ISO day or a year, and they are compared as strings. So "1988" sorts
    // before "1988-04-02", because it is a prefix of it. Ties keep insertion order: persons in
    // node order, then unions.
    std::stable_sort(
        entries.begin(), entries.end(),
        [](const EntreeChronologie& a, const EntreeChronologie& b) { return a.tri < b.tri; });
  }

  // Nothing is added for an empty list. The label and its help text come from the key and the same
  // key with `.aide`.
  void addMissing(std::string_view cle, std::string_view key, const std::vector<std::string>& ids,
                  int n) {
    if (ids.empty()) return;
    const std::string label = "analyse.manque." + std::string(key);
    out_.manques.push_back({std::string(cle), traduire(label), traduire(label + ".aide"), n, ids});
  }

  void findMissingFields() {
    std::vector<std::string> deaths;
    std::vector<std::string> births;
    for (const Node& person : nodes_) {
      if (!isBorn(person)) continue;
      const Identity& identity = person.data.metadata.identity;
      // A born person lacks a birth only when no birth date can be read and the manual age is
      // blank too. An age such as "89" is enough.
      if (identity.isDeceased && !parseApproxDate(identity.deathDate)) deaths.push_back(person.id);
      if (!parseApproxDate(identity.birthDate) && isBlank(identity.manualAge))
        births.push_back(person.id);
    }
    addMissing("manque-deces", "deces", deaths, static_cast<int>(deaths.size()));
    addMissing("manque-naissance", "naissance", births, static_cast<int>(births.size()));

    IdSet siblings;
    for (const UnionRead& read : unions_) {
      std::vector<const Node*> born;
      bool undated = false;
      for (const std::size_t c : read.children) {
        if (!isBorn(nodes_[c])) continue;
        born.push_back(&nodes_[c]);
        undated = undated || !parseApproxDate(nodes_[c].data.metadata.identity.birthDate);
      }
      // A union is flagged only when it has at least two born children and at least one of them is
      // undated. All of its born children are then listed.
      if (born.size() < 2 || !undated) continue;
      for (const Node* child : born) siblings.insert(child->id);
    }
    addMissing("manque-ordre-fratrie", "fratrie", siblings.ids(),
               static_cast<int>(siblings.size()));

    IdSet undatedUnions;
    int unionCount = 0;
    for (const UnionRead& read : unions_) {
      // Only unions with two or more halves are checked. `n` counts the unions, while the ids
      // include each union and its partners.
      if (read.halves.size() < 2 || unionIsDated(read)) continue;
      ++unionCount;
      for (const std::string& id : concerned(nodes_[read.node], partners(read)))
        undatedUnions.insert(id);
    }
    addMissing("manque-date-union", "union", undatedUnions.ids(), unionCount);
  }

  // A date or a free label on some half draws a label on the line; a dated
  // event of the couple's timeline also places it.
  bool unionIsDated(const UnionRead& read) const {
    for (const std::size_t e : read.halves) {
      const RelationData& data = edges_[e].data;
      if (!data.dateUnion.empty() || !data.dateSeparation.empty() || !data.dateDivorce.empty() ||
          !data.eventLabel.empty())
        return true;
      for (const RelationEvent& event : data.timeline) {
        if (analysisDate(event.date)) return true;
      }
    }
    return false;
  }

  void findContradictions() {
    // The names are taken from `noeuds` starting at its second entry. A field without a label of
    // its own is shown by its raw key. The entry's id is "desaccord-" followed by the union id and
    // the field name.
    for (const CoupleDisagreement& desaccord : reconcileCoupleFields(edges_).desaccords) {
      std::vector<std::string> names;
      for (std::size_t i = 1; i < desaccord.noeuds.size(); ++i)
        names.push_back(shortName(desaccord.noeuds[i]));
      const bool labelled = std::find(kLabelledFields.begin(), kLabelledFields.end(),
                                      desaccord.champ) != kLabelledFields.end();
      const std::string champ =
          labelled ? traduire("analyse.champ." + desaccord.champ) : desaccord.champ;
      out_.incoherences.push_back(
          {"desaccord-" + desaccord.unionId + "-" + desaccord.champ,
           traduire("analyse.desaccord.libelle",
                    Json{{"noms", joined(names, et_)}, {"champ", champ}}),
           traduire("analyse.desaccord.aide", Json{{"gauche", desaccord.gauche},
                                                   {"droite", desaccord.droite},
                                                   {"retenu", desaccord.retenu}}),
           1, desaccord.noeuds});
    }

    // The breakup bars are drawn between two partners: with one, the
    // separation the clinician typed does not show.
    for (const UnionRead& read : unions_) {
      // Only unions with a single half and a breakup type are flagged. The ids list the partner
      // first, when it exists, then the union.
      if (read.halves.size() != 1) continue;
      const Edge& half = edges_[read.halves.front()];
      const std::string_view kind = structuralTypeOf(half.data);
      if (!isBreakup(kind)) continue;
      const Node& unionNode = nodes_[read.node];
      const Node* partner = node(half.source);
      std::vector<std::string> ids;
      if (partner != nullptr) ids.push_back(partner->id);
      ids.push_back(unionNode.id);
      out_.incoherences.push_back(
          {"rupture-invisible-" + unionNode.id,
           traduire("analyse.rupture.libelle",
                    Json{{"nom", partner != nullptr ? shortName(*partner)
                                                    : traduire("analyse.rupture.uneUnion")},
                         {"type", traduire(kind == "divorce" ? "analyse.rupture.divorce"
                                                             : "analyse.rupture.separation")}}),
           traduire("analyse.rupture.aide"), 1, std::move(ids)});
    }
  }

  const std::vector<Node>& nodes_;
  const std::vector<Edge>& edges_;
  const std::string sansNom_;
  const std::string et_;
  std::unordered_map<std::string, std::size_t> nodeById_;
  std::vector<UnionRead> unions_;
  std::vector<std::size_t> directBonds_;
  // Indexed like kAnalysisCategories, through categoryIndex.
  std::array<Tally, kAnalysisCategories.size()> tallies_;
  // Born persons under each clinical condition, in node order.
  std::array<std::vector<const Node*>, kAnalysisCategories.size()> remembered_;
  AnalyseFamille out_;
};

}  // namespace

Json CompteurAnalyse::toJson() const {
  return Json{{"cle", cle},
              {"couleur", couleur},
              {"libelle", libelle},
              {"n", n},
              {"noeuds", idList(noeuds)}};
}

// Never fails on shape. A non-object gives the defaults, wrong-typed fields read as empty or 0,
// `n` is taken only when it is an integer, and non-string ids are skipped.
CompteurAnalyse CompteurAnalyse::fromJson(const Json& value) {
  CompteurAnalyse out;
  if (!value.is_object()) return out;
  const auto text = [&](std::string_view key) {
    const auto found = value.find(key);
    return found != value.end() && found->is_string() ? found->get<std::string>() : std::string();
  };
  out.cle = text("cle");
  out.couleur = text("couleur");
  out.libelle = text("libelle");
  const auto n = value.find("n");
  if (n != value.end() && n->is_number_integer()) out.n = n->get<int>();
  const auto noeuds = value.find("noeuds");
  if (noeuds != value.end() && noeuds->is_array()) {
    for (const Json& id : *noeuds) {
      if (id.is_string()) out.noeuds.push_back(id.get<std::string>());
    }
  }
  return out;
}

Json SchemaAnalyse::toJson() const {
  return Json{{"cle", cle}, {"texte", texte}, {"detail", detail}, {"noeuds", idList(noeuds)}};
}

Json LienMarquant::toJson() const {
  return Json{{"cle", cle}, {"texte", texte}, {"noeuds", idList(noeuds)}};
}

Json EntreeChronologie::toJson() const {
  return Json{{"tri", tri}, {"affiche", affiche}, {"texte", texte}};
}

Json ElementAnalyse::toJson() const {
  return Json{
      {"cle", cle}, {"libelle", libelle}, {"aide", aide}, {"n", n}, {"noeuds", idList(noeuds)}};
}

Json AnalyseFamille::toJson() const {
  return Json{{"compteurs", listJson(compteurs)},
              {"schemas", listJson(schemas)},
              {"liensMarquants", listJson(liensMarquants)},
              {"chronologie", listJson(chronologie)},
              {"manques", listJson(manques)},
              {"incoherences", listJson(incoherences)}};
}

Json DateAnalyse::toJson() const { return Json{{"tri", tri}, {"affiche", affiche}}; }

Json PastilleAnalyse::toJson() const { return Json{{"couleur", couleur}, {"libelle", libelle}}; }

std::optional<DateAnalyse> analysisDate(std::string_view text) {
  // A stray space around a date typed in full must not cost it its day.
  const std::string_view trimmed = trimJs(text);
  const std::optional<ApproxDate> date = parseApproxDate(trimmed);
  if (!date) return std::nullopt;
  // A full day sorts by itself and is shown as day/month/year: "1983-06-11" sorts as that text and
  // shows "11/06/1983".
  if (isIsoDay(trimmed)) {
    std::string affiche;
    affiche.append(trimmed.substr(8, 2)).append("/").append(trimmed.substr(5, 2)).append("/");
    affiche.append(trimmed.substr(0, 4));
    return DateAnalyse{std::string(trimmed), std::move(affiche)};
  }
  // Any other accepted date sorts by its year alone. A date read with the qualifier `vers` and the
  // year 1933 sorts as "1933" and shows the catalogue's `analyse.date.vers` text for that year.
  std::string annee = std::to_string(date->annee);
  const Json parametres{{"annee", annee}};
  switch (date->qualificatif) {
    case Qualificatif::vers: return DateAnalyse{annee, traduire("analyse.date.vers", parametres)};
    case Qualificatif::avant: return DateAnalyse{annee, traduire("analyse.date.avant", parametres)};
    case Qualificatif::apres: return DateAnalyse{annee, traduire("analyse.date.apres", parametres)};
    case Qualificatif::exact: break;
  }
  // An exact date that is not a full ISO day shows only its year.
  return DateAnalyse{annee, annee};
}

std::string generationLabel(long long generation) {
  if (generation == 0) return "G0";
  // 2 gives "G+2". −1 gives "G-1", because to_string supplies the minus sign.
  return (generation > 0 ? "G+" : "G") + std::to_string(generation);
}

AnalyseFamille analyseFamily(const std::vector<Node>& nodes, const std::vector<Edge>& edges) {
  return Analysis(nodes, edges).run();
}

// Each person id in a counter's nodes gets that counter's colour and label, while union ids are
// skipped. A person in two categories gets two badges, in counter order.
IdMap<std::vector<PastilleAnalyse>> analysisBadges(const std::vector<CompteurAnalyse>& compteurs,
                                                   const std::vector<Node>& nodes) {
  IdSet persons;
  for (const Node& node : nodes) {
    if (node.isPerson()) persons.insert(node.id);
  }
  IdMap<std::vector<PastilleAnalyse>> out;
  for (const CompteurAnalyse& compteur : compteurs) {
    for (const std::string& id : compteur.noeuds) {
      if (persons.contains(id)) out[id].push_back({compteur.couleur, compteur.libelle});
    }
  }
  return out;
}

}  // namespace zir
