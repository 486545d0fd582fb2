#include "layout/placement.hpp"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <numeric>
#include <optional>
#include <unordered_map>
#include <utility>

#include "base/nearly_sorted.hpp"
#include "drawing/geometry.hpp"

namespace zir {
namespace {

// ---- Constants (canvas units: one unit is one pixel at zoom 1) ---------------
// Every x is the left edge of a box.
constexpr double kRowHeight = 230;  // persons of generation g stand at y = 230 g
constexpr double kPersonHalf = 30;  // a person is a 60 x 60 box
constexpr double kPersonWidth = 60;
constexpr double kUnionHalf = 12;  // a union node is a 24 x 24 box
constexpr double kUnionWidth = 24;
constexpr double kCoupleLineHeight = 46;    // union centre below its row's y
constexpr double kSpacingPersons = 130;     // related neighbours, person to person
constexpr double kSpacingWithUnion = 60;    // related neighbours, one a union node
constexpr double kSpacingUnrelated = 240;   // unrelated neighbours, whatever their types
constexpr double kStackStep = 16;           // a union node rises this much per level
constexpr int kStackRetries = 8;            // extra levels tried when union nodes coincide
constexpr double kPinnedClearance = 20;     // kept free on both sides of a pinned node
constexpr double kPinnedRowTolerance = 60;  // a pinned node counts in rows within this of its y
constexpr double kSingleChildSnap = 24;     // largest move of a single child under its parents
constexpr int kPullPasses = 2;              // passes sliding the other parts towards the patient
// A couple's label stands between the partners' symbols: when it does not
// fit the gap that the spacing above leaves a couple (partners 138 apart),
// they move apart so that its widest line (each " — " part on a line of its
// own) keeps this margin on both sides. A part wider than kLabelLineMax wraps
// word by word rather than spreading the couple further.
constexpr double kLabelMargin = 10;
constexpr double kLabelLineMax = 180;
constexpr int kClearingPasses = 3;  // passes clearing room around pinned nodes, at most

// A person's x centred under a union node at `unionX`.
constexpr double kUnderUnion = kUnionHalf - kPersonHalf;
// A union node's x centred on a person at `personX`.
constexpr double kOverPerson = kPersonHalf - kUnionHalf;
// The x distance of two partners placed around their union node by the
// spacing alone: 60 to the node, which centred stands 60 + 18 from the first.
constexpr double kCoupleDistance = 2 * kSpacingWithUnion + kOverPerson;

int signOf(double value) { return (value > 0) - (value < 0); }

// ---- The inputs as dense tables ----------------------------------------------
// Every node is a dense index: its position in the node list. A node whose id
// appeared earlier is a copy and takes the place computed for the first one.

struct PlacementTables {
  const std::vector<Node>* nodes = nullptr;
  const IdMap<std::size_t>* nodesById = nullptr;
  int count = 0;
  std::vector<int> first;  // node -> the first node with its id
  std::vector<char> isUnion;
  std::vector<char> pinned;
  std::vector<double> ownX;  // less `reference`
  std::vector<double> ownY;
  std::vector<int> generation;
  std::vector<std::vector<int>> partners;  // union -> distinct partners, couple lines in order
  std::vector<std::vector<int>> children;  // family source -> distinct children
  std::vector<int> sources;                // family sources, in `childrenByUnion` order
  std::vector<std::vector<int>> unions;    // person -> distinct unions, earliest first
  std::vector<int> persons;                // persons with unions, in `unionsByPerson` order
  std::vector<int> familySource;           // -1: none (or not a node)
  std::vector<double> coupleDistance;      // union -> x distance its label needs, 0: standard
  std::vector<std::vector<int>> bySource;  // family source -> the nodes it is the source of
  std::vector<char> childOfUnion;
  std::vector<char> mirrored;
  std::vector<int> root;         // walk root as a number, -1: none
  int rootCount = 0;             // roots are numbered below this
  std::vector<int> unionNodes;   // first nodes of union ids, in node order
  std::vector<int> pinnedNodes;  // first nodes of pinned ids, in node order
  std::unordered_map<int, std::vector<int>> sourcesByChildGeneration;
  std::vector<std::vector<int>> childGenerations;  // family source -> its lists above
  int patient = -1;
  // A pinned patient's own x: everything is placed as if the patient stood at
  // 0 and moved over by this at the end.
  double reference = 0;

  int lookup(const std::string& id) const {
    const std::size_t* at = nodesById->find(id);
    if (!at || *at >= nodes->size() || (*nodes)[*at].id != id) return -1;
    return first[*at];
  }
};

void readTables(PlacementTables& t, const std::vector<Node>& nodes,
                const IdMap<std::size_t>& nodesById, const std::string& patientId,
                const IdMap<int>& generations, const FamilyOrder& indexes) {
  t.nodes = &nodes;
  t.nodesById = &nodesById;
  t.count = static_cast<int>(nodes.size());
  const int n = t.count;
  // A map that misses an id or points elsewhere: the node is taken as it stands.
  t.first.resize(n);
  std::iota(t.first.begin(), t.first.end(), 0);
  for (int i = 0; i < n; ++i) {
    const std::size_t* at = nodesById.find(nodes[i].id);
    if (at && *at < static_cast<std::size_t>(i) && nodes[*at].id == nodes[i].id) {
      t.first[i] = t.first[*at];
    }
  }
  t.isUnion.resize(n);
  t.pinned.resize(n);
  t.ownX.resize(n);
  t.ownY.resize(n);
  t.generation.resize(n);
  for (int i = 0; i < n; ++i) {
    const Node& node = nodes[i];
    t.isUnion[i] = node.isUnion();
    t.pinned[i] = node.data.metadata.pinned.value_or(false);
    t.ownX[i] = node.position.x;
    t.ownY[i] = node.position.y;
    const int* generation = generations.find(node.id);
    t.generation[i] = generation ? *generation : 0;
    if (t.first[i] != i) continue;
    if (t.isUnion[i]) t.unionNodes.push_back(i);
    if (t.pinned[i]) t.pinnedNodes.push_back(i);
  }

  const auto distinctNodes = [&](const std::vector<std::string>& ids) {
    std::vector<int> out;
    for (const std::string& id : ids) {
      const int node = t.lookup(id);
      if (node >= 0 && std::find(out.begin(), out.end(), node) == out.end()) out.push_back(node);
    }
    return out;
  };
  t.partners.resize(n);
  t.children.resize(n);
  t.unions.resize(n);
  for (const auto& [id, ids] : indexes.parentsByUnion) {
    const int node = t.lookup(id);
    if (node >= 0) t.partners[node] = distinctNodes(ids);
  }
  for (const auto& [id, ids] : indexes.childrenByUnion) {
    const int node = t.lookup(id);
    if (node < 0 || !t.children[node].empty()) continue;
    t.children[node] = distinctNodes(ids);
    if (!t.children[node].empty()) t.sources.push_back(node);
  }
  for (const auto& [id, ids] : indexes.unionsByPerson) {
    const int node = t.lookup(id);
    if (node < 0 || !t.unions[node].empty()) continue;
    t.unions[node] = distinctNodes(ids);
    if (!t.unions[node].empty()) t.persons.push_back(node);
  }
  t.coupleDistance.assign(n, 0);
  for (const auto& [id, label] : indexes.libellesCouple) {
    const int node = t.lookup(id);
    if (node < 0 || !t.isUnion[node] || t.partners[node].size() != 2) continue;
    const double distance =
        kPersonWidth + largeurLibelleCouple(label, kLabelLineMax) + 2 * kLabelMargin;
    if (distance > kCoupleDistance) t.coupleDistance[node] = distance;
  }
  t.familySource.assign(n, -1);
  for (const auto& [id, source] : indexes.parentUnionOfPerson) {
    const int node = t.lookup(id);
    if (node >= 0) t.familySource[node] = t.lookup(source);
  }
  t.bySource.resize(n);
  for (int i = 0; i < n; ++i) {
    if (t.first[i] == i && t.familySource[i] >= 0) t.bySource[t.familySource[i]].push_back(i);
  }
  t.childOfUnion.assign(n, 0);
  for (const std::string& id : indexes.childOfUnion) {
    const int node = t.lookup(id);
    if (node >= 0) t.childOfUnion[node] = 1;
  }
  t.mirrored.assign(n, 0);
  for (const std::string& id : indexes.mirrorSet) {
    const int node = t.lookup(id);
    if (node >= 0) t.mirrored[node] = 1;
  }
  // Roots are compared, never placed: a root that is no node gets a number of its own.
  t.root.assign(n, -1);
  std::unordered_map<std::string, int> otherRoots;
  for (const auto& [id, rootId] : indexes.rootOf) {
    const int node = t.lookup(id);
    if (node < 0) continue;
    int code = t.lookup(rootId);
    if (code < 0)
      code = otherRoots.emplace(rootId, n + static_cast<int>(otherRoots.size())).first->second;
    t.root[node] = code;
  }
  t.rootCount = n + static_cast<int>(otherRoots.size());
  t.childGenerations.resize(n);
  for (const int source : t.sources) {
    std::vector<int> seen;
    for (const int child : t.children[source]) {
      const int generation = t.generation[child];
      if (std::find(seen.begin(), seen.end(), generation) != seen.end()) continue;
      seen.push_back(generation);
      t.sourcesByChildGeneration[generation].push_back(source);
      t.childGenerations[source].push_back(generation);
    }
  }

  t.patient = patientId.empty() ? -1 : t.lookup(patientId);
  if (t.patient >= 0 && t.pinned[t.patient]) t.reference = t.ownX[t.patient];
  if (t.reference != 0) {
    for (double& x : t.ownX) x -= t.reference;
  }
}

// ---- The placement of one order ----------------------------------------------

// One object places every order of a search: its work lists keep their
// memory from one order to the next.
class Placement {
 public:
  explicit Placement(const PlacementTables& t)
      : t_(t),
        groupOfSource_(t.count, -1),
        refineAt_(t.count, -1),
        refineSeen_(t.count, 0),
        refineLast_(t.count, -1) {}

  // Writes the position of every unpinned node of `order` into `out`, a copy
  // of the nodes.
  void run(const GenerationOrder& order, std::vector<Node>& out) {
    readRows(order);
    placerLignes();
    patientAtZero();
    mirror();
    rapprocherComposantes();
    placerEnfants();
    for (const int node : sequence_) {
      if (t_.pinned[node]) x_[node] = t_.ownX[node];
    }
    spaceRows();
    patientAtZeroAgain();
    centreUnions();
    snapSingleChildren();
    if (affiner) {
      affinerX();
      centreUnions();
      patientAtZeroAgain();
    }
    degagerEpingles();
    stackUnions();
    output(out);
  }

  // Whether the placement ends with the refinement of the x (affinerX).
  bool affiner = false;

 private:
  // ---- Shared readings

  // `a` stands left of `b`.
  double ecartMinimal(int a, int b, bool related) const {
    const double base = !related                         ? kSpacingUnrelated
                        : t_.isUnion[a] || t_.isUnion[b] ? kSpacingWithUnion
                                                         : kSpacingPersons;
    return std::max(base, ecartLibelle(a, b));
  }

  // Room for a couple's label: its left partner and its union node, then its
  // union node and its right partner, stand far enough apart that the
  // partners, the node centred between them, are the couple's distance apart.
  // 0 for any other pair, and for couples without a label.
  double ecartLibelle(int a, int b) const {
    const bool unionRight = t_.isUnion[b] && !t_.isUnion[a];
    if (!unionRight && !(t_.isUnion[a] && !t_.isUnion[b])) return 0;
    const int u = unionRight ? b : a;
    const int partner = unionRight ? a : b;
    const double distance = t_.coupleDistance[u];
    if (distance == 0) return 0;
    const std::vector<int>& partners = t_.partners[u];
    if (std::find(partners.begin(), partners.end(), partner) == partners.end()) return 0;
    return distance / 2 + (unionRight ? kOverPerson : -kOverPerson);
  }

  bool apparentes(int a, int b) const {
    if (t_.root[a] >= 0 && t_.root[a] == t_.root[b]) return true;
    return t_.familySource[a] >= 0 && t_.familySource[a] == t_.familySource[b];
  }

  double width(int node) const { return t_.isUnion[node] ? kUnionWidth : kPersonWidth; }

  // The placed x, or the own x of a pinned node; 0 for a node in no row.
  double finalX(int node) const {
    if (t_.pinned[node]) return t_.ownX[node];
    return hasX_[node] ? x_[node] : 0;
  }

  int rowWithGeneration(int generation) const {
    const auto it = std::lower_bound(rowGeneration_.begin(), rowGeneration_.end(), generation);
    if (it == rowGeneration_.end() || *it != generation) return -1;
    return static_cast<int>(it - rowGeneration_.begin());
  }

  // `row` sorted by x into `out`, ties in row order.
  void sortByX(const std::vector<int>& row, std::vector<int>& out) const {
    out.assign(row.begin(), row.end());
    std::stable_sort(out.begin(), out.end(), [&](int a, int b) { return x_[a] < x_[b]; });
  }

  std::vector<int> sortedByX(const std::vector<int>& row) const {
    std::vector<int> out;
    sortByX(row, out);
    return out;
  }

  // Rows in ascending generation; the working positions are kept in this
  // order (`sequence_`), each row in its own order.
  // Also sets every other per-order list back to its state before placing.
  void readRows(const GenerationOrder& order) {
    rowOf_.assign(t_.count, -1);
    posInRow_.assign(t_.count, -1);
    x_.assign(t_.count, 0);
    hasX_.assign(t_.count, 0);
    sequence_.clear();
    sequence_.reserve(t_.count);
    std::vector<std::size_t>& byGeneration = byGeneration_;
    byGeneration.resize(order.size());
    std::iota(byGeneration.begin(), byGeneration.end(), 0);
    std::stable_sort(byGeneration.begin(), byGeneration.end(), [&](std::size_t a, std::size_t b) {
      return order[a].generation < order[b].generation;
    });
    rows_.resize(order.size());
    rowGeneration_.clear();
    for (std::size_t k = 0; k < byGeneration.size(); ++k) {
      const GenerationRow& from = order[byGeneration[k]];
      std::vector<int>& row = rows_[k];
      row.clear();
      for (const std::string& id : from.ids) {
        const int node = t_.lookup(id);
        if (node < 0 || rowOf_[node] >= 0) continue;
        rowOf_[node] = static_cast<int>(k);
        posInRow_[node] = static_cast<int>(row.size());
        row.push_back(node);
      }
      rowGeneration_.push_back(from.generation);
    }
  }

  // ---- Rows, generation by generation

  void placerLignes() {
    // Every entry is back to -1 after each row.
    std::vector<int>& groupOfSource = groupOfSource_;
    for (std::size_t r = 0; r < rows_.size(); ++r) {
      const std::vector<int>& row = rows_[r];
      const std::size_t size = row.size();

      // Sibling runs under a family source placed in an earlier row.
      std::vector<Kind>& kind = kind_;
      kind.assign(size, plain);
      std::vector<double>& runTarget = runTarget_;
      runTarget.assign(size, 0);
      // Groups keep their lists from row to row: only the first `groupCount` are this row's.
      std::vector<Group>& groups = groups_;
      std::size_t groupCount = 0;
      for (std::size_t i = 0; i < size; ++i) {
        const int e = row[i];
        const int source = t_.familySource[e];
        if (t_.isUnion[e] || !t_.childOfUnion[e] || source < 0 || !hasX_[source]) continue;
        if (groupOfSource[source] < 0) {
          groupOfSource[source] = static_cast<int>(groupCount);
          if (groupCount == groups.size()) groups.emplace_back();
          groups[groupCount].source = source;
          groups[groupCount].positions.clear();
          ++groupCount;
        }
        groups[groupOfSource[source]].positions.push_back(i);
      }
      for (std::size_t g = 0; g < groupCount; ++g) {
        const Group& group = groups[g];
        groupOfSource[group.source] = -1;
        const std::size_t f = group.positions.front();
        const std::size_t l = group.positions.back();
        if (l - f + 1 != group.positions.size()) continue;
        std::size_t inRow = 0;
        for (const int child : t_.children[group.source]) {
          if (rowOf_[child] == static_cast<int>(r)) ++inRow;
        }
        if (inRow != group.positions.size()) continue;
        double w = 0;
        for (std::size_t k = f; k < l; ++k) {
          w += ecartMinimal(row[k], row[k + 1], apparentes(row[k], row[k + 1]));
        }
        kind[f] = runStart;
        runTarget[f] = x_[group.source] + kUnderUnion - w / 2;
        for (std::size_t k = f + 1; k <= l; ++k) kind[k] = follower;
      }

      // Left to right: at the target, unless the left neighbour needs more room.
      for (std::size_t i = 0; i < size; ++i) {
        const int e = row[i];
        std::optional<double> target;
        if (kind[i] == runStart) {
          target = runTarget[i];
        } else if (kind[i] == plain && !t_.isUnion[e] && t_.childOfUnion[e]) {
          const int source = t_.familySource[e];
          if (source >= 0 && hasX_[source]) target = x_[source];
        }
        std::optional<double> minimum;
        if (i > 0) {
          const int p = row[i - 1];
          minimum = x_[p] + ecartMinimal(p, e, apparentes(p, e));
        }
        if (target && minimum) {
          x_[e] = std::max(*target, *minimum);
        } else {
          x_[e] = target ? *target : minimum.value_or(0);
        }
        hasX_[e] = 1;
        sequence_.push_back(e);
      }

      for (const int e : row) {
        if (t_.isUnion[e]) centreOnPartners(e);
      }

      for (std::size_t i = 1; i < size; ++i) {
        const int p = row[i - 1];
        const int e = row[i];
        x_[e] = std::max(x_[e], x_[p] + ecartMinimal(p, e, apparentes(p, e)));
      }
    }
  }

  // The union node centred between the centres of its partners that have an
  // x; unchanged when none has one.
  void centreOnPartners(int u) {
    double sum = 0;
    int placed = 0;
    for (const int partner : t_.partners[u]) {
      if (!hasX_[partner]) continue;
      sum += x_[partner];
      ++placed;
    }
    if (placed == 0) return;
    x_[u] = sum / placed + kOverPerson;
    hasX_[u] = 1;
  }

  // ---- Around the patient

  void patientAtZero() {
    const int patient = t_.patient;
    if (patient < 0 || !hasX_[patient]) return;
    const double shift = -x_[patient];
    for (const int node : sequence_) x_[node] += shift;
  }

  void mirror() {
    for (const int node : sequence_) {
      if (t_.mirrored[node]) x_[node] = -x_[node];
    }
  }

  // Parts of the genogram walked from another root slide towards the
  // patient, nearest parts first, until a neighbour in some row stops them.
  void rapprocherComposantes() {
    const int patient = t_.patient;
    if (patient < 0 || t_.root[patient] < 0) return;
    if (!t_.pinned[patient] && !hasX_[patient]) return;
    const auto s = [&](int node) { return t_.pinned[node] ? t_.ownX[node] : x_[node]; };
    const double c = s(patient);

    // Groups keep their lists from order to order: only the first `groupCount` are this order's.
    std::vector<std::vector<int>>& members = members_;
    std::vector<char>& holdsPinned = holdsPinned_;
    std::vector<int>& groupOf = groupOf_;
    std::vector<int>& groupOfRoot = groupOfRoot_;
    holdsPinned.clear();
    groupOf.assign(t_.count, -1);
    groupOfRoot.assign(static_cast<std::size_t>(t_.rootCount), -1);
    std::size_t groupCount = 0;
    for (const int node : sequence_) {
      const int root = t_.root[node];
      if (root < 0 || root == t_.root[patient]) continue;
      int& group = groupOfRoot[static_cast<std::size_t>(root)];
      if (group < 0) {
        group = static_cast<int>(groupCount);
        if (groupCount == members.size()) members.emplace_back();
        members[groupCount].clear();
        holdsPinned.push_back(0);
        ++groupCount;
      }
      members[group].push_back(node);
      groupOf[node] = group;
      if (t_.pinned[node]) holdsPinned[group] = 1;
    }
    if (groupCount == 0) return;

    std::vector<std::vector<int>>& sortedRows = sortedRows_;
    sortedRows.resize(rows_.size());
    std::vector<int>& rank = rank_;
    rank.assign(t_.count, -1);
    for (std::size_t r = 0; r < rows_.size(); ++r) {
      sortedRows[r] = rows_[r];
      std::stable_sort(sortedRows[r].begin(), sortedRows[r].end(),
                       [&](int a, int b) { return s(a) < s(b); });
      for (std::size_t k = 0; k < sortedRows[r].size(); ++k) {
        rank[sortedRows[r][k]] = static_cast<int>(k);
      }
    }

    std::vector<std::pair<double, int>>& byDistance = byDistance_;
    for (int pass = 0; pass < kPullPasses; ++pass) {
      byDistance.clear();
      for (std::size_t g = 0; g < groupCount; ++g) {
        if (holdsPinned[g]) continue;
        double distance = std::numeric_limits<double>::infinity();
        for (const int m : members[g]) distance = std::min(distance, std::abs(s(m) - c));
        byDistance.emplace_back(distance, static_cast<int>(g));
      }
      std::stable_sort(byDistance.begin(), byDistance.end(),
                       [](const auto& a, const auto& b) { return a.first < b.first; });

      for (const auto& [distance, g] : byDistance) {
        const std::vector<int>& group = members[g];
        int nearest = group.front();
        for (const int m : group) {
          if (std::abs(s(m) - c) < std::abs(s(nearest) - c)) nearest = m;
        }
        const int d = signOf(c - s(nearest));
        if (d == 0) continue;
        double smallest = std::numeric_limits<double>::infinity();
        for (const int m : group) {
          const std::vector<int>& row = sortedRows[rowOf_[m]];
          for (const int step : {-1, 1}) {
            const int k = rank[m] + step;
            if (k < 0 || k >= static_cast<int>(row.size())) continue;
            const int o = row[k];
            if (groupOf[o] == g || signOf(s(o) - s(m)) != d) continue;
            const double needed = apparentes(m, o) ? kSpacingPersons : kSpacingUnrelated;
            smallest = std::min(smallest, std::abs(s(o) - s(m)) - needed);
          }
        }
        if (!std::isfinite(smallest) || smallest <= 0) continue;
        for (const int m : group) x_[m] += d * smallest;
      }
    }
  }

  // ---- Childless children next to their siblings

  // Sorted values, none that is not a number (it lies between nothing).
  struct Sorted {
    bool read = false;
    std::vector<double> values;

    void clear() {
      read = false;
      values.clear();
    }

    void replace(double from, double to) {
      if (!std::isnan(from)) {
        const auto at = std::lower_bound(values.begin(), values.end(), from);
        if (at != values.end() && *at == from) values.erase(at);
      }
      if (!std::isnan(to)) values.insert(std::upper_bound(values.begin(), values.end(), to), to);
    }
  };

  static std::ptrdiff_t strictlyBetween(const std::vector<double>& sorted, double lo, double hi) {
    return std::lower_bound(sorted.begin(), sorted.end(), hi) -
           std::upper_bound(sorted.begin(), sorted.end(), lo);
  }

  // The x of every node of row r that has a family source.
  const std::vector<double>& rowObstacles(int r) {
    Sorted& cached = rowObstacles_[static_cast<std::size_t>(r)];
    if (!cached.read) {
      cached.read = true;
      for (const int o : rows_[r]) {
        if (t_.familySource[o] >= 0 && !std::isnan(x_[o])) cached.values.push_back(x_[o]);
      }
      // Read along a row, mostly in x order already.
      sortNearlySorted(cached.values, std::less<>());
    }
    return cached.values;
  }

  // The x of a person centred under each family source that has an x and
  // children in this generation, the generation of row r.
  const std::vector<double>& sourceObstacles(int r, int generation) {
    Sorted& cached = sourceObstacles_[static_cast<std::size_t>(r)];
    if (!cached.read) {
      cached.read = true;
      if (const auto found = t_.sourcesByChildGeneration.find(generation);
          found != t_.sourcesByChildGeneration.end()) {
        for (const int v : found->second) {
          if (hasX_[v] && !std::isnan(x_[v])) cached.values.push_back(x_[v] + kUnderUnion);
        }
      }
      sortNearlySorted(cached.values, std::less<>());
    }
    return cached.values;
  }

  // A child moved by placerEnfants, the obstacles it stands for kept sorted.
  void moveChild(int node, double to) {
    const double from = x_[node];
    x_[node] = to;
    if (from == to) return;
    if (rowOf_[node] >= 0 && t_.familySource[node] >= 0) {
      Sorted& row = rowObstacles_[static_cast<std::size_t>(rowOf_[node])];
      if (row.read) row.replace(from, to);
    }
    if (!hasX_[node]) return;
    for (const int generation : t_.childGenerations[node]) {
      const int r = rowWithGeneration(generation);
      if (r < 0) continue;
      Sorted& cached = sourceObstacles_[static_cast<std::size_t>(r)];
      if (cached.read) cached.replace(from + kUnderUnion, to + kUnderUnion);
    }
  }

  void placerEnfants() {
    for (std::vector<Sorted>* cache : {&rowObstacles_, &sourceObstacles_}) {
      cache->resize(rows_.size());
      for (Sorted& sorted : *cache) sorted.clear();
    }
    std::vector<char>& isChild = isChild_;
    std::vector<char>& inBlock = inBlock_;
    isChild.assign(t_.count, 0);
    inBlock.assign(t_.count, 0);
    for (const int u : t_.sources) {
      const std::vector<int>& kids = t_.children[u];
      for (const int child : kids) isChild[child] = 1;
      placerEnfantsDe(u, isChild, inBlock);
      for (const int child : kids) isChild[child] = 0;
    }
  }

  // `isChild` marks U's children; `inBlock` comes and goes back cleared.
  void placerEnfantsDe(int u, const std::vector<char>& isChild, std::vector<char>& inBlock) {
    const std::vector<int>& kids = t_.children[u];
    if (kids.empty() || !hasX_[u]) return;
    const int generation = t_.generation[kids.front()];
    const int r = rowWithGeneration(generation);
    if (r < 0) return;
    const std::vector<int>& row = rows_[r];
    const double b = x_[u] + kUnderUnion;

    // The obstacles: every node of the row with a family source other than
    // U, and the place under every other family source with children in
    // this generation. Counted from sorted copies shared by all families,
    // less U's own.
    const auto between = [&](double a, double z) -> std::ptrdiff_t {
      const double lo = std::min(a, z);
      const double hi = std::max(a, z);
      if (!(lo < hi)) return 0;
      const auto inside = [&](double o) { return lo < o && o < hi; };
      std::ptrdiff_t n = strictlyBetween(rowObstacles(r), lo, hi) +
                         strictlyBetween(sourceObstacles(r, generation), lo, hi);
      for (const int o : t_.bySource[u]) {
        if (rowOf_[o] == r && inside(x_[o])) --n;
      }
      if (hasX_[u] && inside(x_[u] + kUnderUnion)) --n;
      return n;
    };
    const auto isMarried = [&](int child) { return !t_.unions[child].empty(); };
    const auto inThisRow = [&](int node) { return rowOf_[node] == r; };

    if (std::none_of(kids.begin(), kids.end(), isMarried)) {
      // Leaves only: gathered under U when something stands between them.
      std::vector<int>& standing = standing_;
      standing.clear();
      double lo = b;
      double hi = b;
      for (const int child : kids) {
        if (!inThisRow(child)) continue;
        standing.push_back(child);
        lo = std::min(lo, x_[child]);
        hi = std::max(hi, x_[child]);
      }
      if (between(lo, hi) == 0) return;
      std::stable_sort(standing.begin(), standing.end(),
                       [&](int a, int z) { return x_[a] < x_[z]; });
      const double n = static_cast<double>(standing.size());
      const double start = b - kSpacingPersons * (n - 1) / 2;
      const double end = start + kSpacingPersons * (n - 1) + kSpacingPersons;
      for (const int o : row) {
        if (isChild[o]) continue;
        const double reference = t_.isUnion[o] ? x_[o] + kUnderUnion : x_[o];
        if (start - kSpacingPersons < reference && reference < end) return;
      }
      for (std::size_t i = 0; i < standing.size(); ++i) {
        moveChild(standing[i], start + kSpacingPersons * static_cast<double>(i));
      }
      return;
    }

    // Some married: the leaves cut off from every married sibling by someone
    // else go beside the block of the married ones and their families.
    if (kids.size() < 2 || std::all_of(kids.begin(), kids.end(), isMarried)) return;
    // Two children are cut off from each other when some node between them
    // is not U's child: when they stand in different runs of consecutive
    // positions of U's children. A leaf is detached when no married child
    // shares its run.
    std::vector<int>& childPositions = childPositions_;
    childPositions.clear();
    for (const int child : kids) {
      if (inThisRow(child)) childPositions.push_back(posInRow_[child]);
    }
    std::sort(childPositions.begin(), childPositions.end());
    std::vector<int>& runOf = runOf_;  // by index in `childPositions`
    runOf.assign(childPositions.size(), 0);
    for (std::size_t k = 1; k < childPositions.size(); ++k) {
      runOf[k] = runOf[k - 1] + (childPositions[k] != childPositions[k - 1] + 1);
    }
    const auto runOfChild = [&](int child) {
      const auto at =
          std::lower_bound(childPositions.begin(), childPositions.end(), posInRow_[child]);
      return static_cast<std::size_t>(runOf[static_cast<std::size_t>(at - childPositions.begin())]);
    };
    std::vector<char>& runHoldsMarried = runHoldsMarried_;
    runHoldsMarried.assign(childPositions.empty() ? 0 : runOf.back() + 1, 0);
    for (const int child : kids) {
      if (isMarried(child) && inThisRow(child)) runHoldsMarried[runOfChild(child)] = 1;
    }
    std::vector<int>& detached = detached_;
    detached.clear();
    for (const int leaf : kids) {
      if (isMarried(leaf) || !inThisRow(leaf)) continue;
      if (!runHoldsMarried[runOfChild(leaf)]) detached.push_back(leaf);
    }
    if (detached.empty()) return;

    std::vector<int>& block = block_;
    block.clear();
    const auto addToBlock = [&](int node) {
      if (!inBlock[node]) {
        inBlock[node] = 1;
        block.push_back(node);
      }
    };
    for (const int child : kids) {
      addToBlock(child);
      for (const int unionNode : t_.unions[child]) {
        addToBlock(unionNode);
        for (const int partner : t_.partners[unionNode]) addToBlock(partner);
      }
    }
    for (const int leaf : detached) inBlock[leaf] = 0;

    // The block's nodes of this row in x order (ties in row order), and which
    // gaps between them hold another node of the row.
    const auto before = [&](int a, int z) {
      return x_[a] < x_[z] || (x_[a] == x_[z] && posInRow_[a] < posInRow_[z]);
    };
    std::vector<int>& inRow = inRow_;
    inRow.clear();
    for (const int node : block) {
      if (inBlock[node] && inThisRow(node)) inRow.push_back(node);
    }
    std::sort(inRow.begin(), inRow.end(), before);
    std::vector<char>& gapHeld = gapHeld_;
    gapHeld.assign(inRow.size() + 1, 0);
    for (const int node : row) {
      if (inBlock[node]) continue;
      gapHeld[std::lower_bound(inRow.begin(), inRow.end(), node, before) - inRow.begin()] = 1;
    }
    int anchor = -1;
    for (std::size_t k = 0; k < inRow.size(); ++k) {
      const int node = inRow[k];
      if (!isChild[node] || !isMarried(node)) continue;
      if (anchor < 0 || std::abs(x_[node] - b) < std::abs(x_[inRow[anchor]] - b)) {
        anchor = static_cast<int>(k);
      }
    }
    if (anchor >= 0) {
      int firstK = anchor;
      int lastK = anchor;
      while (firstK > 0 && !gapHeld[firstK]) --firstK;
      while (lastK + 1 < static_cast<int>(inRow.size()) && !gapHeld[lastK + 1]) ++lastK;
      const double n = x_[inRow[firstK]];
      const double p = x_[inRow[lastK]];
      const double left = n - kSpacingPersons;
      const double right = p + kSpacingPersons;
      const auto toLeft = between(left, b);
      const auto toRight = between(right, b);
      const bool goLeft =
          toLeft < toRight || (toLeft == toRight && std::abs(left - b) <= std::abs(right - b));
      const double count = static_cast<double>(detached.size());
      for (std::size_t i = 0; i < detached.size(); ++i) {
        const double index = static_cast<double>(i);
        moveChild(detached[i], goLeft ? n - kSpacingPersons * (count - index)
                                      : p + kSpacingPersons * (index + 1));
      }
    }
    for (const int node : block) inBlock[node] = 0;
  }

  // ---- Final passes

  void spaceRows() {
    std::vector<int>& sorted = sortedRow_;
    for (const std::vector<int>& row : rows_) {
      sortByX(row, sorted);
      for (std::size_t k = 1; k < sorted.size(); ++k) {
        const int p = sorted[k - 1];
        const int e = sorted[k];
        x_[e] = std::max(x_[e], x_[p] + ecartMinimal(p, e, true));
      }
    }
  }

  void patientAtZeroAgain() {
    const int patient = t_.patient;
    if (patient < 0 || !hasX_[patient] || x_[patient] == 0) return;
    const double shift = -x_[patient];
    for (const int node : sequence_) {
      if (!t_.pinned[node]) x_[node] += shift;
    }
  }

  void centreUnions() {
    std::vector<char>& used = used_;
    used.assign(t_.count, 0);
    for (const int u : t_.unionNodes) {
      if (t_.pinned[u]) continue;
      int placed = 0;
      int only = -1;
      for (const int partner : t_.partners[u]) {
        if (!hasX_[partner]) continue;
        ++placed;
        only = partner;
      }
      if (placed >= 2) {
        centreOnPartners(u);
      } else if (placed == 1 && !used[only]) {
        used[only] = 1;
        centreOnPartners(u);
      }
    }
  }

  void snapSingleChildren() {
    for (const int u : t_.unionNodes) {
      if (t_.pinned[u] || !hasX_[u]) continue;
      int child = -1;
      int placed = 0;
      for (const int kid : t_.children[u]) {
        if (!hasX_[kid]) continue;
        ++placed;
        child = kid;
      }
      if (placed != 1 || t_.pinned[child] || rowOf_[child] < 0) continue;
      const double target = x_[u] + kUnderUnion;
      if (target == x_[child] || std::abs(target - x_[child]) > kSingleChildSnap) continue;
      int left = -1;
      int right = -1;
      for (const int node : rows_[rowOf_[child]]) {
        if (node == child) continue;
        if (x_[node] <= target && (left < 0 || x_[node] > x_[left])) left = node;
        if (x_[node] >= target && (right < 0 || x_[node] < x_[right])) right = node;
      }
      const bool roomLeft =
          left < 0 || target - x_[left] >= ecartMinimal(left, child, apparentes(left, child));
      const bool roomRight =
          right < 0 || x_[right] - target >= ecartMinimal(right, child, apparentes(right, child));
      if (roomLeft && roomRight) x_[child] = target;
    }
  }

  struct Interval {
    double lo;
    double hi;
  };
  using Intervals = std::vector<Interval>;

  // The interval holding `x` strictly inside, or null.
  static const Interval* holding(const Intervals& intervals, double x) {
    auto it = std::upper_bound(intervals.begin(), intervals.end(), x,
                               [](double value, const Interval& i) { return value <= i.lo; });
    if (it == intervals.begin()) return nullptr;
    --it;
    return x < it->hi ? &*it : nullptr;
  }

  // Unpinned nodes that stand too near a pinned node of their row move to
  // the nearer side of the room it needs, pushing their neighbours on.
  void degagerEpingles() {
    if (t_.pinnedNodes.empty()) return;
    struct Blocked {
      std::size_t row;
      Intervals forUnion;
      Intervals forPerson;
    };
    std::vector<Blocked> blockedRows;
    for (std::size_t r = 0; r < rows_.size(); ++r) {
      const double rowY = kRowHeight * rowGeneration_[r];
      std::vector<int> near;
      for (const int p : t_.pinnedNodes) {
        if (std::abs(t_.ownY[p] - rowY) <= kPinnedRowTolerance) near.push_back(p);
      }
      if (near.empty()) continue;
      const auto intervalsFor = [&](double w) {
        Intervals out;
        for (const int p : near) {
          out.push_back(
              {t_.ownX[p] - w - kPinnedClearance, t_.ownX[p] + width(p) + kPinnedClearance});
        }
        std::stable_sort(out.begin(), out.end(),
                         [](const Interval& a, const Interval& b) { return a.lo < b.lo; });
        Intervals merged;
        for (const Interval& i : out) {
          if (!merged.empty() && i.lo <= merged.back().hi) {
            merged.back().hi = std::max(merged.back().hi, i.hi);
          } else {
            merged.push_back(i);
          }
        }
        return merged;
      };
      blockedRows.push_back({r, intervalsFor(kUnionWidth), intervalsFor(kPersonWidth)});
    }

    for (int pass = 0; pass < kClearingPasses; ++pass) {
      bool moved = false;
      for (const Blocked& blocked : blockedRows) {
        std::vector<int> l;
        for (const int node : rows_[blocked.row]) {
          if (!t_.pinned[node]) l.push_back(node);
        }
        l = sortedByX(l);
        const auto intervalsOf = [&](int node) -> const Intervals& {
          return t_.isUnion[node] ? blocked.forUnion : blocked.forPerson;
        };
        for (std::size_t i = 0; i < l.size(); ++i) {
          const int node = l[i];
          const Interval* inside = holding(intervalsOf(node), x_[node]);
          if (!inside) continue;
          moved = true;
          if (x_[node] - inside->lo <= inside->hi - x_[node]) {
            x_[node] = inside->lo;
            for (std::size_t e = i; e-- > 0;) {
              const double room = ecartMinimal(l[e], l[e + 1], true);
              if (x_[l[e]] + room <= x_[l[e + 1]]) break;
              double to = x_[l[e + 1]] - room;
              if (const Interval* other = holding(intervalsOf(l[e]), to)) to = other->lo;
              x_[l[e]] = to;
            }
          } else {
            x_[node] = inside->hi;
            for (std::size_t e = i + 1; e < l.size(); ++e) {
              const double room = ecartMinimal(l[e - 1], l[e], true);
              if (x_[l[e - 1]] + room <= x_[l[e]]) break;
              double to = x_[l[e - 1]] + room;
              if (const Interval* other = holding(intervalsOf(l[e]), to)) to = other->hi;
              x_[l[e]] = to;
            }
          }
        }
      }
      if (!moved) break;
    }
  }

  // ---- Refinement of the x
  //
  // The rows are placed top down, each from the one above: a row wider than
  // its parents' drifts to the right, sibships stretch and their lines cross
  // other families'. The refinement keeps every row's left-to-right order
  // and moves the nodes, row after row, down and up again, towards where
  // their families want them: a sibship (with the partners and union nodes
  // standing among and beside it) packed and centred under its source, a
  // couple centred over its children. Each row is solved exactly as a
  // weighted least squares fit under the order and spacing constraints
  // (pool-adjacent-violators). Neighbours never come closer than the
  // spacing rules, nor than they already stood.

  // Two passes: more reach further through the rows, and an added child
  // then moves families far from its own.
  static constexpr int kRefinePasses = 2;
  static constexpr double kPinWeight = 1e6;
  static constexpr double kRestWeight = 0.05;
  static constexpr double kPackWeight = 0.3;
  // A couple away from its children costs crossing lines; a loose sibship
  // only stretch: the first pulls harder.
  static constexpr double kChildrenWeight = 1;

  double centreOf(int node) const {
    return x_[node] + (t_.isUnion[node] ? kUnionHalf : kPersonHalf);
  }

  // A sibship of a row with the couples standing in and beside it: its
  // members' offsets from the first when packed, and its children's mean
  // centre in that packing. Read once per placement: the refinement keeps
  // the order of every row.
  struct Fratrie {
    int source;
    std::size_t first;
    std::size_t last;
    std::size_t offsets;  // into refineOffsets_
    int count;
    double packedCentre;
  };

  // A union node centred between its partners stands nearer the right one
  // than the spacing allows, so the pairwise separations alone would let the
  // refinement close a couple to 102 and run the partners' names together:
  // the couple keeps the distance the spacing gives its partners (or less
  // when it already stands closer), its node centred in it.
  void tenirCouples(const std::vector<int>& row, std::vector<double>& sep) const {
    for (std::size_t k = 1; k + 1 < row.size(); ++k) {
      const int u = row[k];
      if (!t_.isUnion[u]) continue;
      const int a = row[k - 1];
      const int b = row[k + 1];
      const std::vector<int>& partners = t_.partners[u];
      if (std::find(partners.begin(), partners.end(), a) == partners.end() ||
          std::find(partners.begin(), partners.end(), b) == partners.end()) {
        continue;
      }
      const double need =
          std::min(x_[b] - x_[a], ecartMinimal(a, u, true) + ecartMinimal(u, b, true));
      if (sep[k] + sep[k + 1] >= need) continue;
      sep[k] = need / 2 + kOverPerson;
      sep[k + 1] = need / 2 - kOverPerson;
    }
  }

  void affinerX() {
    std::vector<std::vector<int>>& sorted = refineRows_;
    sorted.resize(rows_.size());
    std::vector<std::vector<double>>& seps = refineSeps_;
    seps.resize(rows_.size());
    std::vector<std::vector<Fratrie>>& fratries = refineFratries_;
    fratries.resize(rows_.size());
    refineOffsets_.clear();
    for (std::size_t r = 0; r < rows_.size(); ++r) {
      sorted[r].clear();
      for (const int node : rows_[r]) {
        if (hasX_[node]) sorted[r].push_back(node);
      }
      std::stable_sort(sorted[r].begin(), sorted[r].end(),
                       [&](int a, int b) { return x_[a] < x_[b]; });
      seps[r].assign(sorted[r].size(), 0);
      for (std::size_t k = 1; k < sorted[r].size(); ++k) {
        const int a = sorted[r][k - 1];
        const int b = sorted[r][k];
        seps[r][k] = std::min(x_[b] - x_[a], ecartMinimal(a, b, true));
      }
      tenirCouples(sorted[r], seps[r]);
      for (std::size_t k = 0; k < sorted[r].size(); ++k) {
        refineAt_[sorted[r][k]] = static_cast<int>(k);
      }
    }
    for (std::size_t r = 0; r < rows_.size(); ++r) lireFratries(sorted[r], seps[r], fratries[r]);
    for (int pass = 0; pass < kRefinePasses; ++pass) {
      for (std::size_t r = 0; r < sorted.size(); ++r) affinerLigne(sorted[r], seps[r], fratries[r]);
      for (std::size_t r = sorted.size(); r-- > 0;) affinerLigne(sorted[r], seps[r], fratries[r]);
    }
    for (std::size_t r = 0; r < sorted.size(); ++r) affinerLigne(sorted[r], seps[r], fratries[r]);
    for (const std::vector<int>& row : sorted) {
      for (const int node : row) refineAt_[node] = -1;
    }
  }

  void lireFratries(const std::vector<int>& row, const std::vector<double>& sep,
                    std::vector<Fratrie>& out) {
    out.clear();
    const std::size_t n = row.size();
    const std::vector<int>& at = refineAt_;
    std::vector<int>& seen = refineSeen_;
    std::vector<int>& lastOf = refineLast_;
    for (std::size_t k = 0; k < n; ++k) {
      const int source = t_.familySource[row[k]];
      if (source >= 0) lastOf[source] = static_cast<int>(k);
    }
    for (std::size_t k = 0; k < n; ++k) {
      const int node = row[k];
      const int source = t_.familySource[node];
      if (t_.isUnion[node] || source < 0 || !hasX_[source] || rowOf_[source] == rowOf_[node] ||
          seen[source] == refineStamp_) {
        continue;
      }
      seen[source] = refineStamp_;
      std::size_t first = k;
      auto last = static_cast<std::size_t>(lastOf[source]);
      const auto sibling = [&](int p) {
        return at[p] >= 0 && rowOf_[p] == rowOf_[node] && t_.familySource[p] == source;
      };
      // Widened over the union nodes and partners of the siblings at each end.
      const auto member = [&](std::size_t j) {
        const int other = row[j];
        if (t_.familySource[other] == source) return true;
        if (t_.isUnion[other]) {
          return std::any_of(t_.partners[other].begin(), t_.partners[other].end(), sibling);
        }
        for (const int u : t_.unions[other]) {
          for (const int p : t_.partners[u]) {
            if (p != other && sibling(p)) return true;
          }
        }
        return false;
      };
      while (first > 0 && member(first - 1)) --first;
      while (last + 1 < n && member(last + 1)) ++last;
      Fratrie f{source, first, last, refineOffsets_.size(), 0, 0};
      double offset = 0;
      double sumCentres = 0;
      for (std::size_t j = first; j <= last; ++j) {
        if (j > first) offset += sep[j];
        refineOffsets_.push_back(offset);
        if (t_.familySource[row[j]] == source) {
          sumCentres += offset + (t_.isUnion[row[j]] ? kUnionHalf : kPersonHalf);
          ++f.count;
        }
      }
      f.packedCentre = sumCentres / f.count;
      out.push_back(f);
    }
    ++refineStamp_;
  }

  void affinerLigne(const std::vector<int>& row, const std::vector<double>& sep,
                    const std::vector<Fratrie>& fratries) {
    const std::size_t n = row.size();
    if (n == 0) return;
    std::vector<double>& sum = refineSum_;
    std::vector<double>& weight = refineWeight_;
    sum.assign(n, 0);
    weight.assign(n, 0);
    const std::vector<int>& at = refineAt_;
    const auto want = [&](std::size_t k, double x, double w) {
      sum[k] += w * x;
      weight[k] += w;
    };

    // Each sibship centred under its source as it stands, and, more weakly,
    // packed.
    for (const Fratrie& f : fratries) {
      double standing = 0;
      for (std::size_t j = f.first; j <= f.last; ++j) {
        if (t_.familySource[row[j]] == f.source) standing += centreOf(row[j]);
      }
      const double shift = centreOf(f.source) - standing / f.count;
      const double start = centreOf(f.source) - f.packedCentre;
      for (std::size_t j = f.first; j <= f.last; ++j) {
        want(j, x_[row[j]] + shift, 1);
        want(j, start + refineOffsets_[f.offsets + j - f.first], kPackWeight);
      }
    }

    // Couples centred over their children.
    for (std::size_t k = 0; k < n; ++k) {
      const int node = row[k];
      if (t_.children[node].empty()) continue;
      double childSum = 0;
      int placed = 0;
      for (const int child : t_.children[node]) {
        if (!hasX_[child] || rowOf_[child] < 0 || rowOf_[child] == rowOf_[node]) continue;
        childSum += centreOf(child);
        ++placed;
      }
      if (placed == 0) continue;
      const double pull = childSum / placed - centreOf(node);
      want(k, x_[node] + pull, kChildrenWeight);
      if (!t_.isUnion[node]) continue;
      for (const int partner : t_.partners[node]) {
        if (at[partner] >= 0 && rowOf_[partner] == rowOf_[node]) {
          want(static_cast<std::size_t>(at[partner]), x_[partner] + pull, kChildrenWeight);
        }
      }
    }

    // Pool adjacent violators on y = x - (spacing so far): y must not decrease.
    std::vector<Pool>& pools = refinePools_;
    pools.clear();
    double spacing = 0;
    for (std::size_t k = 0; k < n; ++k) {
      const int node = row[k];
      if (k > 0) spacing += sep[k];
      double w = weight[k];
      double target = w > 0 ? sum[k] / w : x_[node];
      if (t_.pinned[node]) {
        w = kPinWeight;
        target = t_.ownX[node];
      } else {
        target = (w * target + kRestWeight * x_[node]) / (w + kRestWeight);
        w += kRestWeight;
      }
      pools.push_back({w, w * (target - spacing), 1});
      while (pools.size() > 1) {
        const Pool& b = pools.back();
        const Pool& a = pools[pools.size() - 2];
        if (a.sum / a.weight <= b.sum / b.weight) break;
        const Pool merged{a.weight + b.weight, a.sum + b.sum, a.count + b.count};
        pools.pop_back();
        pools.back() = merged;
      }
    }
    spacing = 0;
    std::size_t k = 0;
    for (const Pool& pool : pools) {
      const double y = pool.sum / pool.weight;
      for (std::size_t c = 0; c < pool.count; ++c, ++k) {
        if (k > 0) spacing += sep[k];
        const int node = row[k];
        if (!t_.pinned[node]) x_[node] = y + spacing;
      }
    }
  }

  struct Pool {
    double weight;
    double sum;
    std::size_t count;
  };

  // ---- Union heights

  void stackUnions() {
    const auto centre = [&](int node) {
      return finalX(node) + (t_.isUnion[node] ? kUnionHalf : kPersonHalf);
    };
    std::vector<int>& level = level_;
    level.assign(t_.count, 0);
    std::vector<Interval>& spans = spans_;
    for (const int person : t_.persons) {
      const std::vector<int>& unions = t_.unions[person];
      spans.clear();
      for (const int u : unions) {
        Interval span{centre(person), centre(person)};
        const auto include = [&](int node) {
          span.lo = std::min(span.lo, centre(node));
          span.hi = std::max(span.hi, centre(node));
        };
        include(u);
        for (const int partner : t_.partners[u]) {
          if (partner != person) include(partner);
        }
        for (std::size_t k = 0; k < spans.size(); ++k) {
          if (spans[k].lo < span.hi && span.lo < spans[k].hi) {
            level[u] = std::max(level[u], 1 + level[unions[k]]);
          }
        }
        spans.push_back(span);
      }
    }

    unionY_.assign(t_.count, 0);
    // Sorted, as a set would keep them, in one block of memory.
    std::vector<std::pair<double, double>>& taken = taken_;
    taken.clear();
    const auto isTaken = [&](const std::pair<double, double>& p) {
      const auto at = std::lower_bound(taken.begin(), taken.end(), p);
      return at != taken.end() && !(p < *at);
    };
    for (const int u : t_.unionNodes) {
      const double rowY = kRowHeight * t_.generation[u];
      const auto yAt = [&](int k) {
        return rowY + kCoupleLineHeight - kUnionHalf - kStackStep * k;
      };
      int k = level[u];
      for (int retry = 0; retry < kStackRetries && isTaken({finalX(u), yAt(k)}); ++retry) {
        ++k;
      }
      unionY_[u] = yAt(k);
      if (!t_.pinned[u]) {
        const std::pair<double, double> p{finalX(u), unionY_[u]};
        const auto at = std::lower_bound(taken.begin(), taken.end(), p);
        if (at == taken.end() || p < *at) taken.insert(at, p);
      }
    }
  }

  void output(std::vector<Node>& out) const {
    for (int i = 0; i < t_.count; ++i) {
      if (t_.pinned[i]) continue;
      const int node = t_.first[i];
      Position& position = out[i].position;
      // + 0.0 turns a mirrored -0 into 0.
      position.x = finalX(node) + t_.reference + 0.0;
      position.y = t_.isUnion[node] ? unionY_[node] : kRowHeight * t_.generation[node];
    }
  }

  const PlacementTables& t_;
  std::vector<std::vector<int>> rows_;  // ascending generation
  std::vector<int> rowGeneration_;
  std::vector<int> rowOf_;
  std::vector<int> posInRow_;
  std::vector<int> sequence_;  // nodes in the order they received an x
  std::vector<double> x_;
  std::vector<char> hasX_;
  std::vector<double> unionY_;
  // The obstacles of placerEnfants, read once and kept up to date.
  std::vector<Sorted> rowObstacles_;     // by row
  std::vector<Sorted> sourceObstacles_;  // by row, for the generation of the row
  // Work lists of placerLignes, kept between rows.
  enum Kind : char { plain, runStart, follower };
  struct Group {
    int source = -1;
    std::vector<std::size_t> positions;
  };
  std::vector<Kind> kind_;
  std::vector<double> runTarget_;
  std::vector<Group> groups_;
  std::vector<int> sortedRow_;  // of spaceRows, kept between rows
  // Work lists of placerEnfantsDe, kept between families.
  std::vector<int> standing_;
  std::vector<int> childPositions_;
  std::vector<int> detached_;
  std::vector<int> runOf_;
  std::vector<char> runHoldsMarried_;
  std::vector<int> block_;
  std::vector<int> inRow_;
  std::vector<char> gapHeld_;
  std::vector<char> isChild_;
  std::vector<char> inBlock_;
  // Work lists of the other stages.
  std::vector<std::size_t> byGeneration_;
  std::vector<int> groupOfSource_;
  std::vector<std::vector<int>> members_;
  std::vector<char> holdsPinned_;
  std::vector<int> groupOf_;
  std::vector<int> groupOfRoot_;
  std::vector<std::vector<int>> sortedRows_;
  std::vector<int> rank_;
  std::vector<std::pair<double, int>> byDistance_;
  std::vector<char> used_;
  std::vector<int> level_;
  std::vector<Interval> spans_;
  std::vector<std::pair<double, double>> taken_;
  // Work lists of affinerX.
  std::vector<std::vector<int>> refineRows_;
  std::vector<std::vector<double>> refineSeps_;
  std::vector<double> refineSum_;
  std::vector<double> refineWeight_;
  std::vector<double> refineOffsets_;
  std::vector<std::vector<Fratrie>> refineFratries_;
  std::vector<int> refineAt_;
  std::vector<int> refineSeen_;
  std::vector<int> refineLast_;  // each source's last child in the row
  int refineStamp_ = 1;
  std::vector<Pool> refinePools_;
};

}  // namespace

IdMap<std::size_t> nodesByIdOf(const std::vector<Node>& nodes) {
  IdMap<std::size_t> out;
  for (std::size_t i = 0; i < nodes.size(); ++i) out.insert(nodes[i].id, i);
  return out;
}

struct PlacementPrepare::Tables {
  PlacementTables tables;
  std::unique_ptr<Placement> work;  // made with the tables, which it reads
};

PlacementPrepare::PlacementPrepare(const std::vector<Node>& nodes,
                                   const IdMap<std::size_t>& nodesById,
                                   const std::string& patientId, const IdMap<int>& generations,
                                   const FamilyOrder& indexes)
    : tables_(std::make_unique<Tables>()) {
  readTables(tables_->tables, nodes, nodesById, patientId, generations, indexes);
  tables_->work = std::make_unique<Placement>(tables_->tables);
}

PlacementPrepare::~PlacementPrepare() = default;

void PlacementPrepare::placer(const GenerationOrder& order, std::vector<Node>& out) {
  if (out.size() != tables_->tables.nodes->size()) return;
  tables_->work->run(order, out);
}

void PlacementPrepare::affiner(bool on) { tables_->work->affiner = on; }

std::vector<Node> PlacementPrepare::placer(const GenerationOrder& order) {
  std::vector<Node> out = *tables_->tables.nodes;
  placer(order, out);
  return out;
}

std::vector<Node> placerNoeuds(const std::vector<Node>& nodes, const IdMap<std::size_t>& nodesById,
                               const std::string& patientId, const IdMap<int>& generations,
                               const GenerationOrder& order, const FamilyOrder& indexes) {
  return PlacementPrepare(nodes, nodesById, patientId, generations, indexes).placer(order);
}

}  // namespace zir
