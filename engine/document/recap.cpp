/*
 * Gathers the dated facts of a record into RecapEvent values and serves the recap list built from
 * them. collectRecordEvents walks the persons, then the union nodes through one DocumentIndex, and
 * returns the events in date order. The caller then narrows them with filterRecapEvents, reorders
 * them with sortRecapEvents and passes the ticked ones to buildEventsFile. Each event's `cle` is
 * the id the ticked set is matched against, and its `tri` and `annee` are derived once from the
 * typed date by makeEvent. RecapEvent and RecapFilters also convert to and from JSON so the list
 * can cross to the front end.
 */
#include "document/recap.hpp"

#include <algorithm>
#include <utility>

#include "base/js_text.hpp"
#include "document/dates.hpp"
#include "document/identity.hpp"
#include "document/queries.hpp"
#include "i18n/catalogue.hpp"
#include "i18n/collation.hpp"

namespace zir {

// The position of a category here is its rank in the category sort; categoryRank gives any other
// word rank 6, so unknown categories sort after these.
const std::array<std::string_view, 6> kRecapCategories{"naissance",  "deces",   "union",
                                                       "separation", "divorce", "chronologie"};

namespace {

// Written into the events file header by buildEventsFile, together with kFileVersion.
constexpr std::string_view kFileFormat = "genogramme-evenements";
constexpr int kFileVersion = 2;

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Exactly four digits, hyphen, two digits, hyphen, two digits.
bool isIsoDay(std::string_view text) {
  // Only the shape is tested: "2021-3-05" fails on length, while any ten-character text with
  // digits around the two hyphens passes.
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (i != 4 && i != 7 && !isDigit(text[i])) return false;
  }
  return true;
}

// A blank date is no date: a space left in a field must not make an undated event.
bool isBlank(std::string_view text) { return trimJs(text).empty(); }

// Keys are either a full day such as "1987-04-02" or a bare year such as "1987", so the first four
// digits give 1987 in both cases; a key shorter than four characters, such as "987", gives no
// year.
std::optional<int> yearOfKey(const std::optional<std::string>& tri) {
  if (!tri || tri->size() < 4) return std::nullopt;
  int year = 0;
  for (std::size_t i = 0; i < 4; ++i) {
    if (!isDigit((*tri)[i])) return std::nullopt;
    year = year * 10 + ((*tri)[i] - '0');
  }
  return year;
}

// `tri` and `annee` are computed here from the same date, so an event has a year only when it has
// a sort key.
RecapEvent makeEvent(std::string cle, std::string_view categorie, const std::string& date,
                     std::vector<RecapPerson> personnes) {
  RecapEvent event;
  event.cle = std::move(cle);
  event.categorie = std::string(categorie);
  event.date = date;
  event.tri = recapSortKey(date);
  event.annee = yearOfKey(event.tri);
  event.personnes = std::move(personnes);
  return event;
}

// The name is the display name's text, so an anonymised node handed in yields its anonymised name.
RecapPerson recapPerson(const Node& person) {
  std::string nom = displayName(person.data.metadata.identity).texte;
  // Perinatal losses draw no name; the list still has to say whose event it is.
  if (nom.empty()) nom = traduire("notation.sansNom");
  return {person.id, std::move(nom)};
}

// Keys and names are compared through the collation's compareText, wrapped as JSON strings.
int compareKeys(const std::string& a, const std::string& b) {
  return compareText(Json(a), Json(b));
}

// Dated before undated; dated by key then `cle`; undated by `cle`.
int compareByDate(const RecapEvent& a, const RecapEvent& b) {
  if (a.tri && b.tri) {
    if (*a.tri != *b.tri) return *a.tri < *b.tri ? -1 : 1;
    return compareKeys(a.cle, b.cle);
  }
  if (a.tri) return -1;
  if (b.tri) return 1;
  return compareKeys(a.cle, b.cle);
}

// std::find returns the end iterator for an unknown word, giving rank 6.
std::size_t categoryRank(const std::string& categorie) {
  const auto* found = std::find(kRecapCategories.begin(), kRecapCategories.end(), categorie);
  return static_cast<std::size_t>(found - kRecapCategories.begin());
}

// The static empty string gives a reference that stays valid for an event with no persons.
const std::string& firstName(const RecapEvent& event) {
  static const std::string none;
  return event.personnes.empty() ? none : event.personnes.front().nom;
}

// Birth and death are skipped when blank; a death date counts only when the person is marked
// deceased. Timeline events are keyed by their position, so `p:<id>:tl:2` names the third item of
// the person's timeline.
void addPersonEvents(const Node& person, std::vector<RecapEvent>& out) {
  const PersonMetadata& metadata = person.data.metadata;
  const Identity& identity = metadata.identity;
  const std::string prefix = "p:" + person.id;
  const std::vector<RecapPerson> who{recapPerson(person)};
  if (!isBlank(identity.birthDate))
    out.push_back(makeEvent(prefix + ":naissance", "naissance", identity.birthDate, who));
  if (identity.isDeceased && !isBlank(identity.deathDate))
    out.push_back(makeEvent(prefix + ":deces", "deces", identity.deathDate, who));
  for (std::size_t i = 0; i < metadata.timeline.size(); ++i) {
    const PersonEvent& item = metadata.timeline[i];
    RecapEvent event =
        makeEvent(prefix + ":tl:" + std::to_string(i), "chronologie", item.date, who);
    event.libelle = item.description;
    event.type = std::string(eventCategoryOf(item));
    out.push_back(std::move(event));
  }
}

// Halves are the couple half-edges reaching the union, in edge order; a union with none yields no
// events at all.
void addUnionEvents(const Node& unionNode, const DocumentIndex& index,
                    std::vector<RecapEvent>& out) {
  std::vector<const Edge*> halves;
  for (const std::size_t at : index.edgesTo(unionNode.id)) {
    const Edge& edge = index.edges()[at];
    if (isCoupleHalf(edge)) halves.push_back(&edge);
  }
  if (halves.empty()) return;

  // Sources that match no node or a non-person are left out, so an event may list fewer partners
  // than there are halves, possibly none.
  std::vector<RecapPerson> partners;
  for (const Edge* half : halves) {
    const Node* partner = index.node(half->source);
    if (partner && partner->isPerson()) partners.push_back(recapPerson(*partner));
  }

  const std::string prefix = "u:" + unionNode.id;
  // Both halves of a couple line carry the dates; they may disagree while one
  // is being edited, so the first half that holds any date speaks for the couple.
  for (const Edge* half : halves) {
    const RelationData& data = half->data;
    if (isBlank(data.dateUnion) && isBlank(data.dateSeparation) && isBlank(data.dateDivorce))
      continue;
    if (!isBlank(data.dateUnion))
      out.push_back(makeEvent(prefix + ":union", "union", data.dateUnion, partners));
    if (!isBlank(data.dateSeparation))
      out.push_back(makeEvent(prefix + ":separation", "separation", data.dateSeparation, partners));
    if (!isBlank(data.dateDivorce))
      out.push_back(makeEvent(prefix + ":divorce", "divorce", data.dateDivorce, partners));
    break;
  }

  // The same timeline is usually copied onto both halves: one event per fact.
  std::set<std::pair<std::string, std::string>> seen;
  for (const Edge* half : halves) {
    const std::vector<RelationEvent>& timeline = half->data.timeline;
    for (std::size_t i = 0; i < timeline.size(); ++i) {
      const RelationEvent& item = timeline[i];
      if (!seen.emplace(item.date, item.description).second) continue;
      RecapEvent event = makeEvent(prefix + ":tl:" + half->id + ":" + std::to_string(i),
                                   "chronologie", item.date, partners);
      event.libelle = item.description;
      event.type = "autre";
      out.push_back(std::move(event));
    }
  }
}

}  // namespace

// Any other key, including case variants such as "Date", gives none.
std::optional<RecapOrder> recapOrderFromKey(std::string_view key) {
  if (key == "date") return RecapOrder::date;
  if (key == "personne") return RecapOrder::personne;
  if (key == "categorie") return RecapOrder::categorie;
  return std::nullopt;
}

// Absent `tri` and `annee` are written as null so fromJson can tell them from empty text.
Json RecapEvent::toJson() const {
  Json people = Json::array();
  for (const RecapPerson& person : personnes)
    people.push_back(Json{{"id", person.id}, {"nom", person.nom}});
  return Json{{"cle", cle},
              {"categorie", categorie},
              {"date", date},
              {"tri", tri ? Json(*tri) : Json(nullptr)},
              {"annee", annee ? Json(*annee) : Json(nullptr)},
              {"personnes", std::move(people)},
              {"libelle", libelle},
              {"type", type}};
}

namespace {

// A missing key or a non-string value reads as empty text.
std::string textField(const Json& object, std::string_view key) {
  const auto found = object.find(key);
  return found != object.end() && found->is_string() ? found->get<std::string>() : std::string();
}

}  // namespace

// A non-object gives a default event; entries of `personnes` that are not objects are skipped, not
// read as empty persons.
RecapEvent RecapEvent::fromJson(const Json& value) {
  RecapEvent event;
  if (!value.is_object()) return event;
  event.cle = textField(value, "cle");
  event.categorie = textField(value, "categorie");
  event.date = textField(value, "date");
  const auto tri = value.find("tri");
  if (tri != value.end() && tri->is_string()) event.tri = tri->get<std::string>();
  const auto annee = value.find("annee");
  if (annee != value.end() && annee->is_number_integer()) event.annee = annee->get<int>();
  const auto personnes = value.find("personnes");
  if (personnes != value.end() && personnes->is_array()) {
    for (const Json& person : *personnes) {
      if (person.is_object())
        event.personnes.push_back({textField(person, "id"), textField(person, "nom")});
    }
  }
  event.libelle = textField(value, "libelle");
  event.type = textField(value, "type");
  return event;
}

// Non-string entries in `categories` are ignored; an empty list after that means no category
// filter.
RecapFilters RecapFilters::fromJson(const Json& value) {
  RecapFilters filters;
  if (!value.is_object()) return filters;
  const auto categories = value.find("categories");
  if (categories != value.end() && categories->is_array()) {
    for (const Json& item : *categories) {
      if (item.is_string()) filters.categories.insert(item.get<std::string>());
    }
  }
  const auto personne = value.find("personneId");
  if (personne != value.end() && personne->is_string())
    filters.personneId = personne->get<std::string>();
  // Null, a missing key or a non-number leaves the bound unset; numbers are kept as doubles, so a
  // bound of 1980.5 is compared as is.
  const auto year = [&](std::string_view key) -> std::optional<double> {
    const auto found = value.find(key);
    if (found == value.end() || !found->is_number()) return std::nullopt;
    return found->get<double>();
  };
  filters.deAnnee = year("deAnnee");
  filters.aAnnee = year("aAnnee");
  return filters;
}

// " 1987-04-02 " gives "1987-04-02"; other text goes to parseApproxDate and, when read, keeps only
// its year as text.
std::optional<std::string> recapSortKey(std::string_view date) {
  const std::string_view trimmed = trimJs(date);
  if (trimmed.empty()) return std::nullopt;
  if (isIsoDay(trimmed)) return std::string(trimmed);
  const std::optional<ApproxDate> parsed = parseApproxDate(trimmed);
  if (!parsed) return std::nullopt;
  return std::to_string(parsed->annee);
}

// Persons come before unions in `out`, but the final date sort decides the order, with `cle`
// breaking ties between equal keys.
std::vector<RecapEvent> collectRecordEvents(const std::vector<Node>& nodes,
                                            const std::vector<Edge>& edges) {
  std::vector<RecapEvent> out;
  for (const Node& node : nodes) {
    if (node.isPerson()) addPersonEvents(node, out);
  }
  const DocumentIndex index(nodes, edges);
  for (const Node& node : nodes) {
    if (node.isUnion()) addUnionEvents(node, index, out);
  }
  return sortRecapEvents(std::move(out), RecapOrder::date);
}

// An event is kept only when it passes every set filter: category, person and year range.
std::vector<RecapEvent> filterRecapEvents(const std::vector<RecapEvent>& events,
                                          const RecapFilters& filters) {
  // With any year bound set, undated events are dropped at the next check, which also guarantees
  // `annee` is present before the comparisons below.
  const bool yearBound = filters.deAnnee.has_value() || filters.aAnnee.has_value();
  std::vector<RecapEvent> out;
  for (const RecapEvent& event : events) {
    if (!filters.categories.empty() && filters.categories.count(event.categorie) == 0) continue;
    if (filters.personneId &&
        std::none_of(event.personnes.begin(), event.personnes.end(),
                     [&](const RecapPerson& p) { return p.id == *filters.personneId; }))
      continue;
    if (yearBound && !event.annee) continue;
    // Both bounds are inclusive: with 1980 and 1990, events of 1980 and of 1990 are kept.
    if (filters.deAnnee && *event.annee < *filters.deAnnee) continue;
    if (filters.aAnnee && *event.annee > *filters.aAnnee) continue;
    out.push_back(event);
  }
  return out;
}

// The chosen order compares first; equal names or ranks fall back to compareByDate, and
// stable_sort keeps the input order for events that still compare equal.
std::vector<RecapEvent> sortRecapEvents(std::vector<RecapEvent> events, RecapOrder order) {
  const auto before = [order](const RecapEvent& a, const RecapEvent& b) {
    if (order == RecapOrder::personne) {
      // Only the first listed person is compared, so a union event sorts under its first partner's
      // name.
      const int byName = compareText(Json(firstName(a)), Json(firstName(b)));
      if (byName != 0) return byName < 0;
    } else if (order == RecapOrder::categorie) {
      const std::size_t ra = categoryRank(a.categorie);
      const std::size_t rb = categoryRank(b.categorie);
      if (ra != rb) return ra < rb;
    }
    return compareByDate(a, b) < 0;
  };
  std::stable_sort(events.begin(), events.end(), before);
  return events;
}

// The displayed order is kept and only events whose `cle` is in `checked` are written. `type` and
// `libelle` are omitted when empty, and `annee` is null when the date gave no year.
Json buildEventsFile(const std::vector<RecapEvent>& displayed, const std::set<std::string>& checked,
                     std::string_view date, std::string_view titre, bool anonymise) {
  Json list = Json::array();
  for (const RecapEvent& event : displayed) {
    if (checked.count(event.cle) == 0) continue;
    Json item = Json::object();
    item["date"] = event.date;
    item["annee"] = event.annee ? Json(*event.annee) : Json(nullptr);
    item["categorie"] = event.categorie;
    if (!event.type.empty()) {
      item["type"] = event.type;
      // Only a known category has a label; eventCategory answers `autre` for any other word.
      if (eventCategory(event.type) == event.type)
        item["typeLibelle"] = traduire("notation.evt." + event.type);
    }
    if (!event.libelle.empty()) item["libelle"] = event.libelle;
    Json people = Json::array();
    for (const RecapPerson& person : event.personnes)
      people.push_back(Json{{"id", person.id}, {"nom", person.nom}});
    item["personnes"] = std::move(people);
    list.push_back(std::move(item));
  }
  Json file = Json::object();
  file["format"] = std::string(kFileFormat);
  file["version"] = kFileVersion;
  // The language key is taken from the interface language at the moment of export.
  file["langue"] = std::string(cleLangue(currentLanguage()));
  file["exporteLe"] = std::string(date);
  file["dossier"] = Json{{"titre", std::string(titre)}, {"anonymise", anonymise}};
  file["evenements"] = std::move(list);
  return file;
}

}  // namespace zir
