/*
 * Computes the left-to-right order of the nodes in each generation row, together with id tables
 * saying who is partner, child, parent source and branch member of what. readFamily turns nodes
 * and lines into dense integer indices. mirrorSide finds the patient's own side, and Walk then
 * visits the family starting from the patient, appending each node to its generation's row the
 * first time it is reached and recording the branches it opens toward parents. buildOrder turns
 * the indices back into ids. regrouperBranches then reorders each row so that members of different
 * branches follow the order of their anchors.
 */
#include "layout/family_order.hpp"

#include <algorithm>
#include <initializer_list>
#include <unordered_map>
#include <utility>

#include "document/dates.hpp"
#include "document/queries.hpp"
#include "drawing/line_styles.hpp"

namespace zir {
namespace {

// ---- Constants --------------------------------------------------------------
// Two-digit years in a union label: up to this value they are read as 20xx,
// above as 19xx (years).
constexpr int kTwoDigitYearPivot = 30;

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Every run of digits cut from its left into pieces of four: "1985" is a
// year, "85" is 1985 and "12" is 2012; pieces of one or three digits say nothing.
void yearsInLabel(std::string_view text, std::optional<int>& earliest) {
  // Only the smallest year is kept, and earliest is never reset, so calls for several fields build
  // one shared minimum.
  const auto keep = [&](int year) {
    if (!earliest || year < *earliest) earliest = year;
  };
  std::size_t i = 0;
  while (i < text.size()) {
    if (!isDigit(text[i])) {
      ++i;
      continue;
    }
    std::size_t end = i;
    while (end < text.size() && isDigit(text[end])) ++end;
    // Example: the run "198512" splits into "1985" and "12", which keep 1985 and 2012; the minimum
    // stays 1985.
    for (std::size_t piece = i; piece < end; piece += 4) {
      const std::size_t length = std::min<std::size_t>(4, end - piece);
      int value = 0;
      for (std::size_t k = piece; k < piece + length; ++k) value = value * 10 + (text[k] - '0');
      if (length == 4) keep(value);
      // With the pivot, "30" reads as 2030 and "31" as 1931.
      if (length == 2) keep(value <= kTwoDigitYearPivot ? 2000 + value : 1900 + value);
    }
    i = end;
  }
}

// The year a date field stands for: the year of a readable date, so that
// "12/05/2010" counts as 2010 and not as the "05" in it; otherwise the digits
// as a label reads them.
void yearsInDateField(const std::string& text, std::optional<int>& earliest) {
  if (const auto date = parseApproxDate(text)) {
    if (!earliest || date->annee < *earliest) earliest = date->annee;
    return;
  }
  yearsInLabel(text, earliest);
}

// ---- Dense indices ----------------------------------------------------------

struct Family {
  std::vector<std::string> ids;  // node ids, first node of each id
  std::vector<const Node*> nodes;
  std::unordered_map<std::string, int> indexOf;

  std::vector<std::vector<int>> partners;  // union -> partners, couple lines in order
  std::vector<int> unionKeys;              // unions in order of their first couple line
  std::vector<std::vector<const Edge*>> coupleLines;
  std::vector<std::vector<int>> children;  // family source -> children
  std::vector<int> sourceKeys;             // family sources in order of their first line
  // Holds the source from the last filiation line naming the child, while childKeys lists the
  // child only once.
  std::vector<int> familySource;           // child -> source, -1 when none
  std::vector<int> childKeys;              // children in order of their first line
  std::vector<std::vector<int>> unions;    // person -> unions, earliest first
  std::vector<int> personKeys;             // persons in order of their first couple line
  std::vector<char> isFiliationTarget;
  // Birth-date sort keys; cleChronologiqueUnion reads key / 10000 as the year.
  std::vector<std::optional<int>> birthKey;
  std::vector<int> generation;

  // Returns -1 for an unknown id; readFamily skips lines with such ends.
  int lookup(const std::string& id) const {
    auto it = indexOf.find(id);
    return it == indexOf.end() ? -1 : it->second;
  }
  int count() const { return static_cast<int>(ids.size()); }
};

Family readFamily(const std::vector<Node>& nodes, const std::vector<Edge>& relations,
                  const IdMap<int>& generations) {
  Family f;
  f.indexOf.reserve(nodes.size());
  for (const Node& node : nodes) {
    // For a repeated node id, the first node keeps the index and later copies are ignored
    // everywhere.
    if (!f.indexOf.emplace(node.id, f.count()).second) continue;
    f.ids.push_back(node.id);
    f.nodes.push_back(&node);
  }
  const int n = f.count();
  f.partners.resize(n);
  f.coupleLines.resize(n);
  f.children.resize(n);
  f.familySource.assign(n, -1);
  f.unions.resize(n);
  f.isFiliationTarget.assign(n, 0);
  f.birthKey.resize(n);
  f.generation.resize(n);
  for (int i = 0; i < n; ++i) {
    f.birthKey[i] = dateSortKey(f.nodes[i]->data.metadata.identity.birthDate);
    const int* generation = generations.find(f.ids[i]);
    f.generation[i] = generation ? *generation : 0;
  }

  for (const Edge& edge : relations) {
    const int source = f.lookup(edge.source);
    const int target = f.lookup(edge.target);
    if (source < 0 || target < 0) continue;
    // A couple line runs from a person to a union, and it is recorded in both directions in line
    // order.
    if (isCoupleHalf(edge)) {
      if (f.partners[target].empty()) f.unionKeys.push_back(target);
      f.partners[target].push_back(source);
      f.coupleLines[target].push_back(&edge);
      if (f.unions[source].empty()) f.personKeys.push_back(source);
      f.unions[source].push_back(target);
    }
    // Not an else: a line that is both a couple half and a filiation is recorded both ways.
    if (isFiliation(edge)) {
      if (f.children[source].empty()) f.sourceKeys.push_back(source);
      f.children[source].push_back(target);
      if (f.familySource[target] < 0) f.childKeys.push_back(target);
      f.familySource[target] = source;
      f.isFiliationTarget[target] = 1;
    }
  }

  // For each union, the earliest year given by its couple lines or its children's births, or
  // nothing when none gives a year.
  std::vector<std::optional<int>> chronology(n);
  for (const int unionNode : f.unionKeys) {
    std::vector<int> keys;
    for (const int child : f.children[unionNode]) {
      if (f.birthKey[child]) keys.push_back(*f.birthKey[child]);
    }
    chronology[unionNode] = cleChronologiqueUnion(f.coupleLines[unionNode], keys);
  }
  for (const int person : f.personKeys) {
    // Dated unions come first, earliest year first, and undated ones keep their line order after
    // them.
    std::stable_sort(f.unions[person].begin(), f.unions[person].end(), [&](int a, int b) {
      if (!chronology[a]) return false;
      return !chronology[b] || *chronology[a] < *chronology[b];
    });
  }
  return f;
}

// The patient's side: everything reached from the patient's unions without
// passing through the patient. A family source leads to its partners and
// children, a person to their unions and their own family source.
std::vector<int> mirrorSide(const Family& f, int patient) {
  std::vector<int> out;
  // Without a patient, the side is empty, so no family counts as mirrored.
  if (patient < 0) return out;
  std::vector<char> visited(f.count(), 0);
  // Marking the patient first keeps the walk from passing through them.
  visited[patient] = 1;
  struct Visit {
    int id;
    bool asFamily;
  };
  std::vector<Visit> stack;
  // Reversed pushes pop in order: the same visit order as a recursive walk.
  const auto pushAll = [&](const std::vector<int>& ids, bool asFamily) {
    for (auto it = ids.rbegin(); it != ids.rend(); ++it) stack.push_back({*it, asFamily});
  };
  pushAll(f.unions[patient], true);
  while (!stack.empty()) {
    const Visit visit = stack.back();
    stack.pop_back();
    if (visited[visit.id]) continue;
    visited[visit.id] = 1;
    out.push_back(visit.id);
    if (visit.asFamily) {
      pushAll(f.children[visit.id], false);
      // Partners are pushed after children, so they pop and are visited first.
      pushAll(f.partners[visit.id], false);
    } else {
      // A person leads back up to their own family source and on to their unions; the unions are
      // pushed last and so come first.
      if (f.familySource[visit.id] >= 0) stack.push_back({f.familySource[visit.id], true});
      pushAll(f.unions[visit.id], true);
    }
  }
  return out;
}

// A stable merge sort. The birth-order comparison holds a pair equal as soon
// as one key is missing, which is not a strict weak order: std::stable_sort
// may then order differently from one standard library to another, and both
// builds must agree.
template <class Less>
void mergeSort(std::vector<int>& items, Less less) {
  std::vector<int> buffer(items.size());
  for (std::size_t width = 1; width < items.size(); width *= 2) {
    for (std::size_t left = 0; left < items.size(); left += 2 * width) {
      const std::size_t middle = std::min(left + width, items.size());
      const std::size_t right = std::min(left + 2 * width, items.size());
      std::size_t a = left;
      std::size_t b = middle;
      std::size_t out = left;
      // The right item is taken only when strictly less, so items that compare equal keep their
      // order.
      while (a < middle && b < right)
        buffer[out++] = less(items[b], items[a]) ? items[b++] : items[a++];
      while (a < middle) buffer[out++] = items[a++];
      while (b < right) buffer[out++] = items[b++];
    }
    // Each pass writes every index of buffer, so a swap hands the merged runs to the next pass
    // without copying.
    items.swap(buffer);
  }
}

// ---- The placement walk -----------------------------------------------------

struct IntBranch {
  // The person whose parents opened the branch, and the family source placed for them.
  int anchor;
  int source;
  std::size_t from;  // members: log[from, to)
  std::size_t to;
};

// Places each node once, in the order that becomes its row order. From a person, the walk goes on
// to that person's unions, then partners, children and parents. placed_ marks visited nodes. While
// new partners are laid out, children and parents are queued as actions, and the outermost
// placeFamily works through them in turn.
class Walk {
 public:
  Walk(const Family& f, const std::vector<char>& mirrored)
      : f_(f),
        mirrored_(mirrored),
        placed_(f.count(), 0),
        childOfUnion_(f.count(), 0),
        rootOf_(f.count(), -1) {}

  // The patient comes first so that their family leads; then every person without parents; then
  // anything still unplaced, in node order.
  void run(int patient) {
    if (patient >= 0) placePerson(patient, false, patient, nullptr);
    for (int i = 0; i < f_.count(); ++i) {
      if (f_.nodes[i]->isPerson() && !f_.isFiliationTarget[i]) placePerson(i, false, i, nullptr);
    }
    for (int i = 0; i < f_.count(); ++i) {
      if (f_.nodes[i]->isUnion()) {
        placeFamily(i, i, nullptr, false);
      } else {
        placePerson(i, false, i, nullptr);
      }
    }
  }

 private:
  struct Action {
    bool parents;  // a parents step, else a children step
    int id;
    int root;
  };
  using Queue = std::vector<Action>;

  void append(int x) {
    const int generation = f_.generation[x];
    // Rows appear in the order their generation is first reached, not sorted by generation.
    auto [row, inserted] = rowOf_.emplace(generation, rows_.size());
    if (inserted) rows_.push_back({generation, {}});
    rows_[row->second].second.push_back(x);
    log_.push_back(x);
  }

  // x is a union or family source. With postpone set, its children go to the queue instead of
  // being placed now, so the partners' other unions are laid out before any of their children.
  void placeFamily(int x, int root, Queue* given, bool postpone) {
    if (placed_[x]) return;
    placed_[x] = 1;
    rootOf_[x] = root;

    std::vector<int> newcomers;
    for (const int partner : f_.partners[x]) {
      if (!placed_[partner] &&
          std::find(newcomers.begin(), newcomers.end(), partner) == newcomers.end()) {
        newcomers.push_back(partner);
      }
    }
    const auto placePartner = [&](int partner) {
      placed_[partner] = 1;
      rootOf_[partner] = root;
      append(partner);
    };
    // With at most one new partner, the union stands left of them; with two or more, one partner
    // goes left of the union and the rest to its right.
    if (newcomers.size() < 2) {
      append(x);
      for (const int partner : newcomers) placePartner(partner);
    } else {
      // The partner with fewer unions stands left, where no other union pulls.
      std::stable_sort(newcomers.begin(), newcomers.end(),
                       [&](int a, int b) { return f_.unions[a].size() < f_.unions[b].size(); });
      // Example: new partners p with one union and q with three come out as p, union, q.
      placePartner(newcomers[0]);
      append(x);
      for (std::size_t i = 1; i < newcomers.size(); ++i) placePartner(newcomers[i]);
    }

    Queue own;
    // A nested call shares its caller's queue; only the outermost call owns a queue and works
    // through it.
    Queue* queue = given ? given : &own;
    if (postpone) queue->push_back({false, x, root});
    for (const int partner : newcomers) {
      for (const int unionNode : f_.unions[partner]) placeFamily(unionNode, root, queue, true);
    }
    if (!postpone) childrenStep(x, root, queue);
    if (!given) {
      for (std::size_t head = 0; head < own.size(); ++head) {
        // The action is copied because childrenStep may push onto own and move its storage;
        // own.size() is read again on each pass, so actions added meanwhile also run.
        const Action action = own[head];
        if (action.parents) {
          parentsStep(action.id);
        } else {
          childrenStep(action.id, action.root, &own);
        }
      }
    }
    // Parents come last: queued when a caller holds the queue, otherwise placed at once as their
    // own branch.
    for (const int partner : newcomers) {
      if (given) {
        given->push_back({true, partner, partner});
      } else {
        parentsStep(partner);
      }
    }
  }

  void placePerson(int p, bool asChild, int root, Queue* queue) {
    if (placed_[p]) return;
    placed_[p] = 1;
    append(p);
    // childOrder_ lists each person placed as someone's child, once, in placement order.
    if (asChild && !childOfUnion_[p]) {
      childOfUnion_[p] = 1;
      childOrder_.push_back(p);
    }
    rootOf_[p] = root;
    // A person's unions and partners are placed before that person's parents.
    for (const int unionNode : f_.unions[p]) placeFamily(unionNode, root, queue, false);
    if (queue) {
      queue->push_back({true, p, p});
    } else {
      parentsStep(p);
    }
  }

  // Children eldest first; on the patient's own side youngest first, so that
  // once that side is mirrored the eldest again stands nearest the patient.
  void childrenStep(int x, int root, Queue* queue) {
    std::vector<int> kids = f_.children[x];
    const bool youngestFirst = mirrored_[x] != 0;
    mergeSort(kids, [&](int a, int b) {
      const auto& ka = f_.birthKey[a];
      const auto& kb = f_.birthKey[b];
      // A child without a birth key compares equal to every other. Example: keys 1990, none, 1985
      // come out as 1985, 1990, none.
      if (!ka || !kb) return false;
      return youngestFirst ? *ka > *kb : *ka < *kb;
    });
    for (const int child : kids) placePerson(child, true, root, queue);
  }

  void parentsStep(int p) {
    const int source = f_.familySource[p];
    // A family source that is already placed opens no branch.
    if (source < 0 || placed_[source]) return;
    const std::size_t from = log_.size();
    // The call runs with its own queue, so the whole branch is placed before the log range closes.
    placeFamily(source, p, nullptr, false);
    // The range covers every node logged during that call, nested branches included; those are
    // pushed first because their calls end first.
    branches_.push_back({p, source, from, log_.size()});
  }

  const Family& f_;
  const std::vector<char>& mirrored_;
  std::vector<char> placed_;
  std::vector<char> childOfUnion_;
  std::vector<int> childOrder_;
  std::vector<int> rootOf_;
  std::vector<std::pair<int, std::vector<int>>> rows_;
  std::unordered_map<int, std::size_t> rowOf_;
  std::vector<int> log_;  // every node, in placement order
  std::vector<IntBranch> branches_;

  friend FamilyOrder buildOrder(const Family& f, const Walk& walk, const std::vector<int>& mirror);
};

std::vector<std::string> idsOf(const Family& f, const std::vector<int>& indices) {
  std::vector<std::string> out;
  out.reserve(indices.size());
  for (const int i : indices) out.push_back(f.ids[i]);
  return out;
}

// Rows and branches follow the walk, and the other tables follow line order through the key lists.
FamilyOrder buildOrder(const Family& f, const Walk& walk, const std::vector<int>& mirror) {
  FamilyOrder out;
  for (const auto& [generation, row] : walk.rows_) out.order.push_back({generation, idsOf(f, row)});
  for (const int u : f.unionKeys) out.parentsByUnion.insert(f.ids[u], idsOf(f, f.partners[u]));
  for (const int s : f.sourceKeys) out.childrenByUnion.insert(f.ids[s], idsOf(f, f.children[s]));
  for (const int p : f.personKeys) out.unionsByPerson.insert(f.ids[p], idsOf(f, f.unions[p]));
  for (const int c : f.childKeys)
    out.parentUnionOfPerson.insert(f.ids[c], f.ids[f.familySource[c]]);
  for (const int c : walk.childOrder_) out.childOfUnion.insert(f.ids[c]);
  // Every index is placed once during run, so rootOf names a root for each node.
  for (const int x : walk.log_) out.rootOf.insert(f.ids[x], f.ids[walk.rootOf_[x]]);
  for (const int m : mirror) out.mirrorSet.insert(f.ids[m]);
  for (const int u : f.unionKeys) {
    // A couple's label is drawn once, from the line that shows it.
    for (const Edge* line : f.coupleLines[u]) {
      if (auto label = libelleAffiche(libelleUnion(line->data), line->targetHandle)) {
        out.libellesCouple.insert(f.ids[u], std::move(*label));
        break;
      }
    }
  }
  for (const IntBranch& branch : walk.branches_) {
    std::vector<int> members(walk.log_.begin() + static_cast<std::ptrdiff_t>(branch.from),
                             walk.log_.begin() + static_cast<std::ptrdiff_t>(branch.to));
    out.branches.push_back({f.ids[branch.anchor], f.ids[branch.source], idsOf(f, members)});
  }
  return out;
}

Json idList(const std::vector<std::string>& ids) { return Json(ids); }

template <class V, class F>
Json objectOf(const IdMap<V>& map, F convert) {
  Json out = Json::object();
  for (const auto& [id, value] : map) out[id] = convert(value);
  return out;
}

}  // namespace

// Returns the earliest year that any couple line or child gives, or nothing.
std::optional<int> cleChronologiqueUnion(const std::vector<const Edge*>& coupleLines,
                                         const std::vector<int>& childBirthKeys) {
  std::optional<int> earliest;
  for (const Edge* line : coupleLines) {
    const RelationData& data = line->data;
    // The line's label shows its dates, or its free label when no date is set.
    bool dated = false;
    for (const std::string* field : {&data.dateUnion, &data.dateSeparation, &data.dateDivorce}) {
      if (field->empty()) continue;
      dated = true;
      yearsInDateField(*field, earliest);
    }
    // Example: a line with dateUnion "12/05/2010" gives 2010 and its label is ignored; a line with
    // no dates and the label "married 85" gives 1985.
    if (!dated) yearsInLabel(data.eventLabel, earliest);
    for (const RelationEvent& event : data.timeline) {
      const std::string& date = event.date;
      // A timeline date counts only if its first four characters are digits, and those four are
      // read as the year.
      if (date.size() >= 4 && std::all_of(date.begin(), date.begin() + 4, isDigit)) {
        const int year = std::stoi(date.substr(0, 4));
        if (!earliest || year < *earliest) earliest = year;
      }
    }
  }
  for (const int key : childBirthKeys) {
    // Example: a key of 19850312 gives 1985.
    const int year = key / 10000;
    if (!earliest || year < *earliest) earliest = year;
  }
  return earliest;
}

FamilyOrder ordonnerFamilles(const std::vector<Node>& nodes, const std::vector<Edge>& relations,
                             const IdMap<int>& generations, const std::string& patientId) {
  const Family f = readFamily(nodes, relations, generations);
  // An empty or unknown patient id gives -1: no mirrored side, and the walk starts from the first
  // person without parents.
  const int patient = patientId.empty() ? -1 : f.lookup(patientId);

  const std::vector<int> mirror = mirrorSide(f, patient);
  std::vector<char> mirrored(f.count(), 0);
  for (const int m : mirror) mirrored[m] = 1;

  Walk walk(f, mirrored);
  walk.run(patient);
  FamilyOrder out = buildOrder(f, walk, mirror);
  if (!out.branches.empty()) regrouperBranches(out.order, out.branches);
  return out;
}

// Example: in row [a1, b1, x, a2], a1 and a2 belong to a branch anchored at index 3 and b1 to one
// anchored at index 1. The row becomes [b1, a1, x, a2]: x keeps its slot, and the branch slots are
// refilled one group after another.
void regrouperBranches(GenerationOrder& order, const std::vector<FamilyBranch>& branches) {
  std::unordered_map<std::string, std::size_t> indexInRow;
  for (const GenerationRow& row : order) {
    // An anchor's index is its place in its own row, which may not be the row being reordered.
    for (std::size_t i = 0; i < row.ids.size(); ++i) indexInRow.emplace(row.ids[i], i);
  }
  // Nested branches are recorded before the branch that holds them: the last
  // one naming a node is the outermost.
  std::unordered_map<std::string, std::size_t> branchOf;
  for (std::size_t b = 0; b < branches.size(); ++b) {
    for (const std::string& id : branches[b].memberIds) branchOf[id] = b;
  }

  struct Group {
    std::size_t branch;
    std::size_t anchorIndex;
    std::vector<std::string> members;
  };
  for (GenerationRow& row : order) {
    std::vector<std::size_t> positions;
    std::vector<Group> groups;
    std::unordered_map<std::size_t, std::size_t> groupOf;
    for (std::size_t i = 0; i < row.ids.size(); ++i) {
      const auto found = branchOf.find(row.ids[i]);
      if (found == branchOf.end()) continue;
      positions.push_back(i);
      auto [group, inserted] = groupOf.emplace(found->second, groups.size());
      if (inserted) {
        const auto anchor = indexInRow.find(branches[found->second].anchorPersonId);
        // An anchor that stands in no row counts as index 0.
        groups.push_back({found->second, anchor == indexInRow.end() ? 0 : anchor->second, {}});
      }
      groups[group->second].members.push_back(row.ids[i]);
    }
    // A row holding fewer than two branches has nothing to reorder.
    if (groups.size() < 2) continue;
    std::stable_sort(groups.begin(), groups.end(),
                     [](const Group& a, const Group& b) { return a.anchorIndex < b.anchorIndex; });
    std::size_t next = 0;
    for (const Group& group : groups) {
      for (const std::string& id : group.members) row.ids[positions[next++]] = id;
    }
  }
}

Json FamilyOrder::toJson() const {
  const auto same = [](const auto& value) { return Json(value); };
  Json rows = Json::object();
  // Rows are keyed by their generation written as a string.
  for (const GenerationRow& row : order) rows[std::to_string(row.generation)] = idList(row.ids);
  Json branchList = Json::array();
  for (const FamilyBranch& branch : branches) {
    branchList.push_back({{"anchorPersonId", branch.anchorPersonId},
                          {"unionId", branch.unionId},
                          {"memberIds", branch.memberIds}});
  }
  Json out = Json::object();
  out["order"] = std::move(rows);
  out["parentsByUnion"] = objectOf(parentsByUnion, same);
  out["childrenByUnion"] = objectOf(childrenByUnion, same);
  out["unionsByPerson"] = objectOf(unionsByPerson, same);
  out["parentUnionOfPerson"] = objectOf(parentUnionOfPerson, same);
  out["childOfUnion"] = idList(childOfUnion.ids());
  out["rootOf"] = objectOf(rootOf, same);
  out["mirrorSet"] = idList(mirrorSet.ids());
  out["libellesCouple"] = objectOf(libellesCouple, same);
  out["branches"] = std::move(branchList);
  return out;
}

}  // namespace zir
