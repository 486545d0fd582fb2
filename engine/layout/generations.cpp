#include "layout/generations.hpp"

#include <algorithm>
#include <limits>
#include <numeric>
#include <unordered_map>

#include "document/queries.hpp"

namespace zir {
namespace {

// ---- Constants --------------------------------------------------------------
// Level propagation stops after (node count + kExtraPasses) passes: enough for
// any genealogy to settle, and a bound on documents whose filiation lines loop.
constexpr int kExtraPasses = 3;
constexpr int kNoNumber = std::numeric_limits<int>::min();
// Levels climb by up to a cycle's length per pass on looping documents: wide
// enough not to overflow within the pass bound.
using Level = long long;
constexpr Level kNoLevel = std::numeric_limits<Level>::min();

class Groups {
 public:
  explicit Groups(std::size_t size) : parent_(size) {
    std::iota(parent_.begin(), parent_.end(), 0);
  }
  int find(int x) {
    while (parent_[x] != x) {
      parent_[x] = parent_[parent_[x]];
      x = parent_[x];
    }
    return x;
  }
  void join(int a, int b) {
    a = find(a);
    b = find(b);
    if (a != b) parent_[b] = a;
  }

 private:
  std::vector<int> parent_;
};

}  // namespace

std::string indexPatientId(const std::vector<Node>& nodes) {
  for (const Node& node : nodes) {
    if (node.isPerson() && node.data.metadata.isPatient) return node.id;
  }
  return {};
}

IdMap<int> computeGenerations(const std::vector<Node>& nodes, const std::vector<Edge>& relations,
                              const std::string& patientId) {
  // Work on dense indices: the first node of each id.
  std::unordered_map<std::string, int> indexOf;
  std::vector<const Node*> byIndex;
  indexOf.reserve(nodes.size());
  for (const Node& node : nodes) {
    if (indexOf.emplace(node.id, static_cast<int>(byIndex.size())).second) byIndex.push_back(&node);
  }
  const int count = static_cast<int>(byIndex.size());
  const auto lookup = [&](const std::string& id) {
    auto it = indexOf.find(id);
    return it == indexOf.end() ? -1 : it->second;
  };

  struct Line {
    int source;
    int target;
  };
  std::vector<Line> filiations;
  std::vector<std::vector<int>> partners(count);
  std::vector<int> unionOrder;  // unions in order of their first couple line
  for (const Edge& edge : relations) {
    const int source = lookup(edge.source);
    const int target = lookup(edge.target);
    if (source < 0 || target < 0) continue;
    if (isCoupleHalf(edge)) {
      if (partners[target].empty()) unionOrder.push_back(target);
      partners[target].push_back(source);
    }
    if (isFiliation(edge)) filiations.push_back({source, target});
  }

  // 1. Parents of each child, by its last filiation line.
  std::vector<std::vector<int>> parentsOfChild(count);
  std::vector<char> isChild(count, 0);
  std::vector<int> children;  // in the order first met
  for (const Line& line : filiations) {
    if (!isChild[line.target]) {
      isChild[line.target] = 1;
      children.push_back(line.target);
    }
    parentsOfChild[line.target] =
        byIndex[line.source]->isUnion() ? partners[line.source] : std::vector<int>{line.source};
  }

  // 2. Levels around the patient.
  std::vector<Level> level(count, kNoLevel);
  const int patient = patientId.empty() ? -1 : lookup(patientId);
  if (patient >= 0) {
    level[patient] = 0;
    bool changed = true;
    for (int pass = 0; changed && pass < count + kExtraPasses; ++pass) {
      changed = false;
      for (const int child : children) {
        Level highest = kNoLevel;
        for (const int parent : parentsOfChild[child]) highest = std::max(highest, level[parent]);
        if (highest != kNoLevel && (level[child] == kNoLevel || level[child] < highest + 1)) {
          level[child] = highest + 1;
          changed = true;
        }
        if (level[child] == kNoLevel) continue;
        for (const int parent : parentsOfChild[child]) {
          if (level[parent] == kNoLevel) {
            level[parent] = level[child] - 1;
            changed = true;
          }
        }
      }
    }
  }

  // 3. Partners join their union's group, unless their levels disagree: then
  // only the later generation (and partners without a level) join it.
  Groups groups(count);
  for (const int unionNode : unionOrder) {
    const std::vector<int>& members = partners[unionNode];
    int distinct = 0;
    Level firstLevel = kNoLevel;
    int highest = -1;
    for (const int partner : members) {
      if (level[partner] == kNoLevel) continue;
      if (firstLevel == kNoLevel) {
        firstLevel = level[partner];
        distinct = 1;
      } else if (distinct == 1 && level[partner] != firstLevel) {
        distinct = 2;
      }
      if (highest < 0 || level[partner] > level[highest]) highest = partner;
    }
    for (const int partner : members) {
      if (distinct <= 1 || partner == highest || level[partner] == kNoLevel) {
        groups.join(unionNode, partner);
      }
    }
  }

  // 4. Number the groups breadth first along the filiation arcs.
  std::vector<Line> arcs;
  arcs.reserve(filiations.size());
  std::vector<std::vector<int>> arcsOfGroup(count);
  for (const Line& line : filiations) {
    const Line arc{groups.find(line.source), groups.find(line.target)};
    const int at = static_cast<int>(arcs.size());
    arcs.push_back(arc);
    arcsOfGroup[arc.source].push_back(at);
    if (arc.target != arc.source) arcsOfGroup[arc.target].push_back(at);
  }
  std::vector<int> number(count, kNoNumber);
  std::vector<int> queue;
  const auto walkFrom = [&](int start) {
    number[start] = 0;
    queue.assign(1, start);
    for (std::size_t head = 0; head < queue.size(); ++head) {
      const int group = queue[head];
      const int k = number[group];
      for (const int at : arcsOfGroup[group]) {
        const Line& arc = arcs[at];
        if (arc.source == group && number[arc.target] == kNoNumber) {
          number[arc.target] = k + 1;
          queue.push_back(arc.target);
        } else if (arc.target == group && number[arc.source] == kNoNumber) {
          number[arc.source] = k - 1;
          queue.push_back(arc.source);
        }
      }
    }
  };
  if (patient >= 0) walkFrom(groups.find(patient));
  for (int i = 0; i < count; ++i) {
    const int group = groups.find(i);
    if (number[group] == kNoNumber) walkFrom(group);
  }

  // 5. A node's generation is its group's number.
  IdMap<int> out;
  for (int i = 0; i < count; ++i) out.insert(byIndex[i]->id, number[groups.find(i)]);
  return out;
}

}  // namespace zir
