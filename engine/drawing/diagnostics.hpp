#pragma once
// How good a placed genogram looks, measured on the lines as the picture
// draws them (the skeleton of composerSvg, taken straight from the relation
// geometry): structural lines that cross, couple lines passing over a person
// who is not a partner, persons standing inside a sibship they do not belong
// to, how far sibships are stretched and how wide the drawing is. The order
// search of the automatic layout scores every candidate with it, so the
// counts come from a spatial index rather than from every pair of lines, and
// the work that does not depend on positions can be done once for a whole
// search (ContexteDiagnostic).

#include <memory>
#include <string>
#include <vector>

#include "base/ecma_json.hpp"
#include "document/document.hpp"
#include "drawing/line_styles.hpp"
#include "drawing/svg_writer.hpp"

namespace zir {

// ---- Constants (canvas units) ---------------------------------------------------
inline constexpr double kUniteLargeur = 110;    // one person's slot in a row
inline constexpr double kToleranceRangee = 40;  // a person this close to a couple's row
inline constexpr double kCentrePersonne = 30;   // half a person's box

struct DiagnosticDessin {
  int fil = 0;      // crossings between two structural lines, neither a couple line
  int conj = 0;     // crossings where at least one line is a couple line
  int enj = 0;      // couple spans over a person
  int fra = 0;      // persons standing inside a sibship
  double etr = 0;   // stretch of sibships, in units of 110
  double larg = 0;  // width of the drawing, in units of 110

  Json toJson() const;  // {"fil", "conj", "enj", "fra", "etr", "larg"}
};

// Structural relations (couple lines, `filiation`, `germain`, `jumeaux`,
// `jumeaux-mono`) are measured; emotional bonds and decorations never are.
// Relations with a missing end, and nodes that cannot be drawn
// (positionDessinable), take no part.
DiagnosticDessin diagnosticDessin(const std::vector<Node>& nodes,
                                  const std::vector<Edge>& relations);

struct Croisement {
  std::string premier;  // the earlier relation, in relation order
  std::string second;
  Point point;  // first point of the crossing segment of `premier`

  // "premier × second vers (x,y)"
  std::string texte() const;
};
// Each crossing pair of segments, by pair of relations in relation order,
// then by segment of the first and of the second.
std::vector<Croisement> croisementsLiens(const std::vector<Node>& nodes,
                                         const std::vector<Edge>& relations);

struct Enjambement {
  std::string unionId;
  std::string personId;

  std::string texte() const;  // "unionId enjambe personId"
};
// By union node in node order, then by person in node order.
std::vector<Enjambement> enjambements(const std::vector<Node>& nodes,
                                      const std::vector<Edge>& relations);

struct Intrus {
  std::string personId;
  std::string sourceId;

  std::string texte() const;  // "personId dans la fratrie de sourceId"
};
// By family source in relation order, then by row, neighbour pair and person x.
std::vector<Intrus> intrusFratries(const std::vector<Node>& nodes,
                                   const std::vector<Edge>& relations);

double etirementFratries(const std::vector<Node>& nodes, const std::vector<Edge>& relations);

// One measured relation as the skeleton draws it: every segment of its paths
// and lines (a curve by its control polygon), in drawing order.
struct LigneMesuree {
  std::string id;
  bool couple = false;
  std::vector<Segment> segments;
};

// The position-independent part of the measures: the relations harmonised
// as the picture draws them, their kinds, styles and ends, the unions'
// partners and the sibships with their spouses. It also remembers the
// children-bar staggers of the placements it measured (see
// MemoireDecalages) and the order of the persons in their rows at the last
// one, so one context serves one thread at a time.
class ContexteDiagnostic {
 public:
  ContexteDiagnostic(const std::vector<Node>& nodes, const std::vector<Edge>& relations);
  ~ContexteDiagnostic();
  ContexteDiagnostic(ContexteDiagnostic&&) noexcept;
  ContexteDiagnostic& operator=(ContexteDiagnostic&&) noexcept;

  // `placed` holds the nodes the context was built from, in the same order,
  // with any positions: the same record as diagnosticDessin(placed, relations).
  DiagnosticDessin mesurer(const std::vector<Node>& placed) const;

  // The measured relations of a placement, in relation order.
  std::vector<LigneMesuree> lignes(const std::vector<Node>& placed) const;

  struct Tables;

 private:
  std::unique_ptr<Tables> tables_;

  friend std::vector<Croisement> croisementsLiens(const std::vector<Node>&,
                                                  const std::vector<Edge>&);
  friend std::vector<Enjambement> enjambements(const std::vector<Node>&, const std::vector<Edge>&);
  friend std::vector<Intrus> intrusFratries(const std::vector<Node>&, const std::vector<Edge>&);
  friend double etirementFratries(const std::vector<Node>&, const std::vector<Edge>&);
};

}  // namespace zir
