#pragma once
// Anonymisation: display copies of a genogram whose names are replaced by
// initials or codes, whose households are lettered and whose free texts are
// emptied, while the structure and the dates stay. It is a way of showing the
// open record (canvas, picture, print, events list), never a change of the
// stored document: the inputs are never modified.

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/ecma_json.hpp"
#include "document/document.hpp"

namespace zir {

enum class ModeAnonymat { aucun, initiales, codes };

// `initiales` or `codes`; any other value (or none) is `aucun`.
ModeAnonymat modeAnonymatOf(std::string_view value);
// The same read from JSON: anything but one of those texts is `aucun`.
ModeAnonymat readModeAnonymat(const Json& value);
std::string_view cleModeAnonymat(ModeAnonymat mode);
inline bool anonymatActif(ModeAnonymat mode) { return mode != ModeAnonymat::aucun; }

// The first letter of a name, upper-cased, and a full stop: " élodie" gives
// "É.". The letter keeps the combining marks written after it (a decomposed
// é stays é); blank text gives empty text.
std::string initialOf(std::string_view text);

// Spreadsheet-column letters: 0 A, 25 Z, 26 AA, 701 ZZ, 702 AAA; empty below 0.
std::string householdLetters(long long index);

struct NomAnonyme {
  std::string firstName;
  std::string lastName;

  Json toJson() const;
};
// The names a person shows under `mode`, or none when they stay as they are
// (no mode, or no name at all: an unnamed person stays unnamed). `number` is
// the person's code number (P1, P2...).
std::optional<NomAnonyme> anonymiseName(const Identity& identity, ModeAnonymat mode,
                                        long long number);

// Each node's code number in node order, 0 for what is not a person: the
// index patient first, then the other persons by id in natural order (the id
// ending in 9 before the one ending in 10).
std::vector<long long> personNumbers(const std::vector<Node>& nodes);

// The anonymised label of each household in the persons' labels (trimmed),
// as (real label, anonymised label) in the labels' order: "Foyer A", "Foyer
// B"... in the interface language.
std::vector<std::pair<std::string, std::string>> householdLabels(const std::vector<Node>& nodes);
// The anonymised label of a person's household, or none when it has none.
const std::string* householdLabelOf(const Node& node,
                                    const std::vector<std::pair<std::string, std::string>>& labels);

// One person's display copy (a union node comes back as it is).
Node anonymiseNode(const Node& node, ModeAnonymat mode, long long number,
                   const std::string* householdLabel);
// A line's display copy: without its `eventLabel`.
Edge anonymiseEdge(const Edge& edge);

struct DocumentAnonyme {
  std::vector<Node> nodes;
  std::vector<Edge> edges;
  // Anonymised household label -> real label; empty when no mode is on.
  std::vector<std::pair<std::string, std::string>> foyers;

  // {"nodes", "edges", "foyers": {anonymised: real}}
  Json toJson() const;
};
DocumentAnonyme anonymiseDocument(const std::vector<Node>& nodes, const std::vector<Edge>& edges,
                                  ModeAnonymat mode);

// {anonymised label: real label} of householdLabels, empty when no mode is on.
Json foyersJson(const std::vector<Node>& nodes, ModeAnonymat mode);

}  // namespace zir
