#pragma once
// Family pattern analysis: what the clinician reads off a genogram during a
// consultation. Repetitions are counted (clinical conditions, deaths,
// separations, cutoffs, abuse, events), conditions that recur across
// generations are named, notable bonds and a family chronology are listed,
// and missing or contradictory entries are pointed at.
//
// Computed from the stored document on demand and never stored: the texts
// are in the interface language of the moment. The stored halves of each
// couple are read as they are, not reconciled: a separation typed on either
// half counts. A damaged document (unreadable dates, unions with one or three
// partners, filiation lines that loop) still gets an answer.

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/ecma_json.hpp"
#include "document/document.hpp"
#include "document/id_map.hpp"

namespace zir {

struct AnalysisCategory {
  std::string_view cle;
  std::string_view couleur;
  std::string_view libelle;  // catalogue key
};
// The counters' categories, in the order they are listed: the four clinical
// conditions in canonical order, then deaths, separations, cutoffs, abuse and
// events.
extern const std::array<AnalysisCategory, 9> kAnalysisCategories;

struct CompteurAnalyse {
  std::string cle;
  std::string couleur;
  std::string libelle;
  int n = 0;
  std::vector<std::string> noeuds;  // persons and union nodes, each once, in order met

  Json toJson() const;
  // Reads what toJson writes; a missing or wrong-typed field reads as its default.
  static CompteurAnalyse fromJson(const Json& value);
};

// A clinical condition found on two generations or more.
struct SchemaAnalyse {
  std::string cle;
  std::string texte;
  std::string detail;               // "Rose (G-2) → Léa (G0)"
  std::vector<std::string> noeuds;  // persons, older generations first

  Json toJson() const;
};

struct LienMarquant {
  std::string cle;  // the counter's category
  std::string texte;
  std::vector<std::string> noeuds;

  Json toJson() const;
};

struct EntreeChronologie {
  std::string tri;
  std::string affiche;
  std::string texte;

  Json toJson() const;
};

// A missing field or a contradiction: what the panel lists and can isolate.
struct ElementAnalyse {
  std::string cle;
  std::string libelle;
  std::string aide;
  int n = 0;
  std::vector<std::string> noeuds;

  Json toJson() const;
};

struct AnalyseFamille {
  std::vector<CompteurAnalyse> compteurs;
  std::vector<SchemaAnalyse> schemas;
  std::vector<LienMarquant> liensMarquants;
  std::vector<EntreeChronologie> chronologie;
  std::vector<ElementAnalyse> manques;
  std::vector<ElementAnalyse> incoherences;

  Json toJson() const;
};

// How a date sorts and shows in the chronology.
struct DateAnalyse {
  std::string tri;
  std::string affiche;

  Json toJson() const;
};

struct PastilleAnalyse {
  std::string couleur;
  std::string libelle;

  Json toJson() const;
};

// A full "YYYY-MM-DD" day keeps its day ("12/05/1980") and sorts by it; any
// other date the reader understands sorts by its year alone and shows it with
// its qualifier ("~1980", "avant 1980"). None for a blank or unreadable text.
std::optional<DateAnalyse> analysisDate(std::string_view text);

// "G0", "G+1", "G-2": a generation relative to the index patient's.
std::string generationLabel(long long generation);

// `nodes` and `edges` as stored: real names, not anonymised, not collapsed.
AnalyseFamille analyseFamily(const std::vector<Node>& nodes, const std::vector<Edge>& edges);

// Person id -> the dots drawn under the person while the panel is open, in
// counter order. Only persons among `nodes` get dots.
IdMap<std::vector<PastilleAnalyse>> analysisBadges(const std::vector<CompteurAnalyse>& compteurs,
                                                   const std::vector<Node>& nodes);

}  // namespace zir
