#pragma once
// The events recap: every dated fact of a record (births, deaths, union dates,
// timelines) gathered into one list that the clinician filters, sorts, ticks
// and exports as a small file for timeline software.
//
// It works on what the editor displays: when names are anonymised on screen,
// the nodes handed in are already the anonymised copies. The export date is
// given by the caller; nothing here reads a clock.

#include <array>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "base/ecma_json.hpp"
#include "document/document.hpp"

namespace zir {

// The recap categories, in the order the category sort and the toggles use;
// labels are `recap.categorie.<categorie>`.
extern const std::array<std::string_view, 6> kRecapCategories;

enum class RecapOrder { date, personne, categorie };
// `date`, `personne`, `categorie`; none for any other word.
std::optional<RecapOrder> recapOrderFromKey(std::string_view key);

struct RecapPerson {
  std::string id;
  std::string nom;  // the drawn name, or "Sans nom" when that is empty

  bool operator==(const RecapPerson&) const = default;
};

struct RecapEvent {
  // Stable across openings: `p:<id>:naissance`, `p:<id>:deces`, `p:<id>:tl:<i>`,
  // `u:<id>:union`, `u:<id>:separation`, `u:<id>:divorce`, `u:<id>:tl:<edge>:<i>`.
  std::string cle;
  std::string categorie;
  std::string date;  // as typed
  std::optional<std::string> tri;
  std::optional<int> annee;
  std::vector<RecapPerson> personnes;
  std::string libelle;
  std::string type;  // event category of a timeline event, else empty

  bool operator==(const RecapEvent&) const = default;

  // Every field, `tri` and `annee` as null when absent.
  Json toJson() const;
  // Reads what toJson writes; a missing or wrong-typed field reads as its default.
  static RecapEvent fromJson(const Json& value);
};

struct RecapFilters {
  std::set<std::string> categories;  // empty: every category
  std::optional<std::string> personneId;
  std::optional<double> deAnnee;
  std::optional<double> aAnnee;

  // {"categories": [...], "personneId": id or null, "deAnnee": n or null, "aAnnee": n or null}
  static RecapFilters fromJson(const Json& value);
};

// Trimmed; a full "YYYY-MM-DD" is its own key, anything else that the date
// reader understands gives its year; none for blank or unreadable text.
std::optional<std::string> recapSortKey(std::string_view date);

// Every event of the persons and the union nodes among `nodes`, in date order.
std::vector<RecapEvent> collectRecordEvents(const std::vector<Node>& nodes,
                                            const std::vector<Edge>& edges);

std::vector<RecapEvent> filterRecapEvents(const std::vector<RecapEvent>& events,
                                          const RecapFilters& filters);

std::vector<RecapEvent> sortRecapEvents(std::vector<RecapEvent> events, RecapOrder order);

// The events file: the displayed events that are checked, in the order given.
// `date` is the export's UTC day, "YYYY-MM-DD"; the language is the
// interface's. Written with stringify(file, 2).
Json buildEventsFile(const std::vector<RecapEvent>& displayed, const std::set<std::string>& checked,
                     std::string_view date, std::string_view titre, bool anonymise);

}  // namespace zir
