/*
 * Checks a placed layout against the geometry it should follow, and each function collects one
 * readable fault sentence per problem instead of stopping at the first. checkRows compares a
 * generation order with the node list and the generations. checkGenerationsUnchanged and
 * checkPinned pair the input and placed lists by index, so both lists must give nodes in the same
 * order; when their lengths differ, each returns that single fault. checkSpacing looks only at
 * placed persons. The constants at the top hold the geometry that all four checks use.
 */
#include "layout/checks.hpp"

#include <algorithm>
#include <cmath>
#include <set>
#include <unordered_map>

namespace zir {
namespace {

// ---- Constants (canvas units) ------------------------------------------------
constexpr double kRowHeight = 230;          // persons of generation g at y = 230 g
constexpr double kPersonSize = 60;          // a person's box is 60 x 60
constexpr double kUnionSize = 24;           // a union node's box is 24 x 24
// With this, a union node at stacking level k sits at y = 230 g + 34 - 16 k; in generation 1,
// level 1 puts it at 248.
constexpr double kUnionTop = 46 - 12;       // a level-0 union node's y below its row's y
constexpr double kStackStep = 16;           // each stacking level raises a union node by this
constexpr double kPinnedClearance = 20;     // kept free on both sides of a pinned node
constexpr double kPinnedRowTolerance = 60;  // a pinned node counts in rows within this of its y
// Placement adds and subtracts whole and half units; a pinned patient's offset
// may leave a rounding trace.
constexpr double kTolerance = 1e-6;

// A node without the pinned flag counts as unpinned.
bool isPinned(const Node& node) { return node.data.metadata.pinned.value_or(false); }

// An id without a generation counts as generation 0.
int generationOf(const IdMap<int>& generations, const std::string& id) {
  const int* generation = generations.find(id);
  return generation ? *generation : 0;
}

std::string num(double value) { return formatNumber(value); }

std::string at(const Node& node) {
  return node.id + " (" + num(node.position.x) + ", " + num(node.position.y) + ")";
}

// The node as written, without its position.
Json withoutPosition(const Node& node) {
  Json out = node.toJson();
  if (out.is_object()) out.erase("position");
  return out;
}

}  // namespace

std::vector<std::string> checkRows(const std::vector<Node>& nodes, const IdMap<int>& generations,
                                   const GenerationOrder& order) {
  std::vector<std::string> faults;
  // Counts how often each node id appears across rows; duplicate node ids share one entry, so one
  // appearance satisfies them all.
  std::unordered_map<std::string, int> times;
  for (const Node& node : nodes) times.emplace(node.id, 0);
  std::set<int> seenRows;
  for (const GenerationRow& row : order) {
    const std::string name = "row " + std::to_string(row.generation);
    // A row repeating an earlier generation is reported, but its ids are still checked.
    if (!seenRows.insert(row.generation).second) faults.push_back(name + " appears twice");
    for (const std::string& id : row.ids) {
      const auto found = times.find(id);
      if (found == times.end()) {
        faults.push_back(name + " holds " + id + ", which is no node");
        continue;
      }
      // Only the second appearance is reported, so an id listed three times yields one fault.
      if (++found->second == 2) faults.push_back(id + " stands in more than one place");
      const int generation = generationOf(generations, id);
      if (generation != row.generation) {
        faults.push_back(name + " holds " + id + " of generation " + std::to_string(generation));
      }
    }
  }
  std::set<std::string> reported;
  for (const Node& node : nodes) {
    // A count of zero means the id is in no row; the reported set keeps a duplicated node id from
    // being named twice.
    if (times[node.id] == 0 && reported.insert(node.id).second) {
      faults.push_back(node.id + " stands in no row");
    }
  }
  return faults;
}

std::vector<std::string> checkGenerationsUnchanged(const std::vector<Node>& nodes,
                                                   const std::vector<Node>& placed,
                                                   const IdMap<int>& generations) {
  std::vector<std::string> faults;
  // Nodes are paired by index, so a length mismatch makes every later comparison meaningless and
  // is reported alone.
  if (placed.size() != nodes.size()) {
    faults.push_back(std::to_string(placed.size()) + " nodes placed for " +
                     std::to_string(nodes.size()));
    return faults;
  }
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    const Node& before = nodes[i];
    const Node& after = placed[i];
    // Compares everything toJson writes except the position, so any other difference counts as a
    // change.
    if (withoutPosition(before) != withoutPosition(after)) {
      faults.push_back("node " + std::to_string(i) + " (" + before.id +
                       ") changed more than its position");
      continue;
    }
    if (!std::isfinite(after.position.x) || !std::isfinite(after.position.y)) {
      faults.push_back(after.id + " has no finite position");
      continue;
    }
    // A pinned node may stand off its row; checkPinned holds it to its input position instead.
    if (isPinned(before)) continue;
    const int generation = generationOf(generations, after.id);
    const double rowY = kRowHeight * generation;
    if (after.isUnion()) {
      // Recovers the stacking level from y. In generation 1, y = 248 gives (230 + 34 - 248) / 16 =
      // 1 and passes; y = 256 gives 0.5 and y = 270 gives a negative level, and both are reported.
      const double level = (rowY + kUnionTop - after.position.y) / kStackStep;
      if (level < -kTolerance || std::abs(level - std::round(level)) > kTolerance) {
        faults.push_back("union node " + at(after) + " is off the row of generation " +
                         std::to_string(generation));
      }
    } else if (std::abs(after.position.y - rowY) > kTolerance) {
      faults.push_back(at(after) + " is off the row of generation " + std::to_string(generation));
    }
  }
  return faults;
}

std::vector<std::string> checkSpacing(const std::vector<Node>& placed) {
  std::vector<std::string> faults;
  // Union nodes are left out, so only person boxes are tested for overlap.
  std::vector<const Node*> persons;
  for (const Node& node : placed) {
    if (!node.isUnion()) persons.push_back(&node);
  }
  // Sorting by x lets the inner loop stop at the first person 60 or more to the right, since every
  // later one is farther still.
  std::stable_sort(persons.begin(), persons.end(),
                   [](const Node* a, const Node* b) { return a->position.x < b->position.x; });
  // Boxes exactly 60 apart touch without overlapping; the tolerance absorbs rounding in that gap.
  const double reach = kPersonSize - kTolerance;
  for (std::size_t i = 0; i < persons.size(); ++i) {
    const Node& a = *persons[i];
    for (std::size_t j = i + 1; j < persons.size(); ++j) {
      const Node& b = *persons[j];
      if (b.position.x - a.position.x >= reach) break;
      // Overlaps between two pinned persons are not reported; every reported pair has at least one
      // unpinned person.
      if (isPinned(a) && isPinned(b)) continue;
      if (std::abs(b.position.y - a.position.y) >= reach) continue;
      // Example: persons at (0, 0) and (59, 230) pass because their y gap reaches 60; at (0, 0)
      // and (59, 10) they overlap.
      faults.push_back(at(a) + " and " + at(b) + " overlap");
    }
  }
  return faults;
}

std::vector<std::string> checkPinned(const std::vector<Node>& nodes,
                                     const std::vector<Node>& placed,
                                     const IdMap<int>& generations) {
  std::vector<std::string> faults;
  if (placed.size() != nodes.size()) {
    faults.push_back(std::to_string(placed.size()) + " nodes placed for " +
                     std::to_string(nodes.size()));
    return faults;
  }
  std::vector<std::size_t> pinned;
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    // Whether a node is pinned is read from the input node here.
    if (!isPinned(nodes[i])) continue;
    pinned.push_back(i);
    const Position& before = nodes[i].position;
    const Position& after = placed[i].position;
    // Both exact coordinate equality and whole-JSON equality are required, so even a rounding
    // trace on a pinned node is reported.
    if (before.x != after.x || before.y != after.y || nodes[i].toJson() != placed[i].toJson()) {
      faults.push_back("pinned " + at(nodes[i]) + " came out as " + at(placed[i]));
    }
  }
  for (const Node& node : placed) {
    if (isPinned(node)) continue;
    // The row comes from the node's generation, not its placed y, so a union node raised by
    // stacking is still compared with pinned nodes near its row.
    const double rowY = kRowHeight * generationOf(generations, node.id);
    const double width = node.isUnion() ? kUnionSize : kPersonSize;
    for (const std::size_t p : pinned) {
      const Node& pin = nodes[p];
      if (std::abs(pin.position.y - rowY) > kPinnedRowTolerance) continue;
      const double pinWidth = pin.isUnion() ? kUnionSize : kPersonSize;
      // Example: a pinned person at x = 100 and an unpinned person give lo = 100 - 60 - 20 = 20
      // and hi = 100 + 60 + 20 = 180; x = 20 leaves exactly 20 between the boxes and passes, while
      // x = 21 is reported.
      const double lo = pin.position.x - width - kPinnedClearance;
      const double hi = pin.position.x + pinWidth + kPinnedClearance;
      // The bounds are open and pulled in by the tolerance, so a node standing exactly at the
      // clearance passes.
      if (lo + kTolerance < node.position.x && node.position.x < hi - kTolerance) {
        faults.push_back(at(node) + " stands within " + num(kPinnedClearance) + " of pinned " +
                         at(pin));
      }
    }
  }
  return faults;
}

}  // namespace zir
