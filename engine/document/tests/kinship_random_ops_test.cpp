// Seeded runs of random kinship edits. Each step asks the guard first, then
// the operation, and checks that the two agree; after each step the document
// must still hold the structure every later reader counts on. A failing run
// prints its seed and every step taken.

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "document/cleanup.hpp"
#include "document/generator.hpp"
#include "document/kinship_ops.hpp"
#include "document/queries.hpp"
#include "document/record_file.hpp"
#include "document/tests/document_invariants.hpp"
#include "document/tests/kinship_test_support.hpp"

namespace zir {
namespace {

// splitmix64: the same sequence on every compiler and standard library.
class Rng {
 public:
  // The seed is the whole starting state, so a seed printed by a failing run replays exactly the
  // same choices.
  explicit Rng(std::uint64_t seed) : state_(seed) {}
  std::uint64_t next() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
  }
  // Reduces a 64-bit draw modulo n, so n must be nonzero and pick must be given a nonempty vector.
  std::size_t below(std::size_t n) { return static_cast<std::size_t>(next() % n); }
  // below(100) yields 0 to 99, so chance(70) holds for 70 of the 100 values: 69 passes and 70
  // fails.
  bool chance(int percent) { return below(100) < static_cast<std::size_t>(percent); }
  template <class T>
  const T& pick(const std::vector<T>& items) {
    return items[below(items.size())];
  }

 private:
  std::uint64_t state_;
};

// Bond qualities drawn uniformly for createBond.
const std::vector<std::string> kQualities{
    "proche", "fusionnelle", "distante",          "conflictuelle",
    "rompue", "normale",     "violence-physique", "negligence"};
// The two empty entries make an unset direction twice as likely as each named one, 2 draws in 5.
const std::vector<std::string> kDirections{"", "", "aToB", "bToA", "mutuelle"};
// Types tried by setCoupleField on any edge, including types that may not suit that edge, so both
// acceptance and refusal get exercised.
const std::vector<std::string> kStructuralTypes{"mariage",   "divorce",     "union-libre",
                                                "filiation", "normal",      "germain",
                                                "jumeaux",   "jumeaux-mono"};

// ---- Steps -----------------------------------------------------------------------

// The operation's key for a guard's refusal (guards and operations word two
// of them differently).
std::string operationKey(const std::string& guardKey) {
  // Every other key is passed through unchanged.
  if (guardKey == "lien.garde.deuxParents") return "relation.err.dejaDeuxParents";
  if (guardKey == "lien.garde.parentDabord") return "relation.err.aucunParent";
  return guardKey;
}

// Holds one seeded document and the log of steps taken; any check may set failure_, and run stops
// once the current step ends.
class RandomRun {
 public:
  RandomRun(std::uint64_t seed, GenogramDocument start) : rng_(seed), doc_(std::move(start)) {}

  // Empty when every step kept the invariants; otherwise the steps and the problem.
  std::string run(int steps) {
    // A document that already breaks the invariants is reported before any step, so later failures
    // can only come from steps.
    if (const std::string start = problems("start"); !start.empty()) return start;
    for (int i = 0; i < steps; ++i) {
      step(i);
      // Checks made during the step are reported before the invariant check, so the first problem
      // found is the one printed.
      if (!failure_.empty()) return report();
      if (const std::string after = problems("after step " + std::to_string(i)); !after.empty())
        return after;
    }
    return {};
  }

 private:
  // Only the first invariant problem is kept, prefixed with when it was seen, for example "after
  // step 7: ...".
  std::string problems(const std::string& when) {
    const std::vector<std::string> found = testing::invariantProblems(doc_);
    if (found.empty()) return {};
    failure_ = when + ": " + found.front();
    return report();
  }

  std::string report() const {
    std::string out = failure_ + "\nsteps:\n";
    for (const std::string& line : log_) out += "  " + line + "\n";
    return out;
  }

  std::vector<std::string> persons() const {
    std::vector<std::string> out;
    for (const Node& node : doc_.nodes) {
      if (node.isPerson()) out.push_back(node.id);
    }
    return out;
  }

  // Runs an operation; a refusal must be one of `allowed` and change nothing.
  template <class F>
  bool attempt(const std::string& what, const std::set<std::string>& allowed, F&& operation) {
    // The operation gets a copy of the id counter; comparing that copy with doc_.nextId afterwards
    // shows whether a refused operation advanced it.
    long long counter = doc_.nextId;
    std::string refusal;
    try {
      operation(counter);
    } catch (const KinshipError& error) {
      refusal = error.reason().cle;
    }
    // Every attempt is logged, refused or not, so the printed steps show the whole path.
    log_.push_back(what + (refusal.empty() ? "" : " -> refused " + refusal));
    if (!refusal.empty()) {
      if (!allowed.count(refusal)) failure_ = "unexpected refusal " + refusal;
      // This check runs after the allowed-key check, so when both fail only the counter message
      // survives.
      if (counter != doc_.nextId) failure_ = "a refusal moved the counter";
      return false;
    }
    // An empty key in allowed means the guard raised no objection, so success is expected;
    // otherwise the guard predicted a refusal that never came.
    if (allowed.count("")) return true;
    failure_ = "expected a refusal";
    return false;
  }

  void apply(const KinshipChange& change, long long counter) {
    // Ids the operation handed out must not be reused, so the counter may only stay the same or
    // grow.
    if (counter < doc_.nextId) failure_ = "the counter went down";
    doc_ = applyKinshipChange(doc_, change, counter);
  }

  void step(int index) {
    const std::vector<std::string> people = persons();
    // When deletions leave no person, the run restarts from a fresh record instead of stopping.
    if (people.empty()) {
      doc_ = newRecordDocument();
      log_.push_back(std::to_string(index) + " new record");
      return;
    }
    const std::string prefix = std::to_string(index) + " ";
    const std::string a = rng_.pick(people);
    const std::string b = rng_.pick(people);
    // roll splits the step kinds out of 100: 34 add a relative, 12 bonds, 8 couples, 10 attach a
    // child, 7 delete a person, 8 delete an edge, 4 link half siblings, 7 structural types, 4
    // patient flags, 6 moves.
    const std::size_t roll = rng_.below(100);
    if (roll < 34) {
      addRelativeStep(prefix, a);
    } else if (roll < 46) {
      // 75 percent normal; the rest splits evenly, so each twin kind comes up about 12.5 percent
      // of the time.
      const std::string kind = rng_.chance(75)   ? "normal"
                               : rng_.chance(50) ? "jumeaux"
                                                 : "jumeaux-mono";
      const std::string quality = rng_.pick(kQualities);
      const std::string direction = rng_.pick(kDirections);
      const auto guard = checkBond(a, b, doc_.edges);
      std::set<std::string> allowed{guard ? guard->cle : ""};
      // The twin-generation refusal is tolerated even when checkBond raises nothing.
      if (!guard) allowed.insert("relation.err.jumeauxGeneration");
      KinshipChange change;
      long long after = 0;
      if (attempt(
              prefix + "createBond " + a + " " + b + " " + quality + " " + kind + " " + direction,
              allowed, [&](long long& counter) {
                change =
                    createBond(a, b, quality, doc_.nodes, doc_.edges, counter, kind, direction);
                // The advanced counter is captured here because attempt's copy is local to
                // attempt.
                after = counter;
              })) {
        apply(change, after);
      }
    } else if (roll < 54) {
      const auto guard = checkCouple(a, b, doc_.edges);
      KinshipChange change;
      long long after = 0;
      if (attempt(prefix + "createCouple " + a + " " + b, {guard ? guard->cle : ""},
                  [&](long long& counter) {
                    change = createCouple(a, b, doc_.nodes, doc_.edges, counter);
                    after = counter;
                  })) {
        apply(change, after);
      }
    } else if (roll < 64) {
      const auto guard = checkAttachChild(a, b, doc_.nodes, doc_.edges);
      std::optional<std::string> choice;
      const GuardAnswer unions = checkAddRelative("enfant", a, doc_.nodes, doc_.edges);
      // When checkAddRelative offers unions for a child, 70 percent of steps pass one of them;
      // otherwise choice stays empty.
      if (unions.choices && rng_.chance(70)) choice = rng_.pick(unions.choices->options).id;
      std::set<std::string> allowed{guard ? guard->cle : ""};
      if (!guard) allowed.insert("lien.garde.cycle");  // through the union's other partner
      KinshipChange change;
      long long after = 0;
      if (attempt(prefix + "attachChild " + a + " " + b + " " + choice.value_or("-"), allowed,
                  [&](long long& counter) {
                    change = attachChild(a, b, choice, doc_.nodes, doc_.edges, counter);
                    after = counter;
                  })) {
        apply(change, after);
      }
    } else if (roll < 71) {
      // Deletion is skipped while fewer than four persons remain; skipped steps add no log entry,
      // so the printed step numbers can have gaps.
      if (people.size() < 4) return;
      // deletePerson is not run through attempt: its result replaces nodes and edges directly and
      // nextId is left alone.
      const KinshipDeletion result = deletePerson(a, doc_.nodes, doc_.edges);
      log_.push_back(prefix + "deletePerson " + a);
      doc_.nodes = result.nodes;
      doc_.edges = result.edges;
    } else if (roll < 79) {
      if (doc_.edges.empty()) return;
      const std::string edge = doc_.edges[rng_.below(doc_.edges.size())].id;
      const KinshipDeletion result = deleteEdge(edge, doc_.nodes, doc_.edges);
      // The cascade count records how many items the deletion took with it.
      log_.push_back(prefix + "deleteEdge " + edge + " (cascade " + std::to_string(result.count) +
                     ")");
      doc_.nodes = result.nodes;
      doc_.edges = result.edges;
    } else if (roll < 83) {
      long long counter = doc_.nextId;
      const HalfSiblingLinks links = linkHalfSiblings(doc_.nodes, doc_.edges, counter);
      log_.push_back(prefix + "linkHalfSiblings +" + std::to_string(links.newEdges.size()) + " -" +
                     std::to_string(links.retirees.size()));
      // Going through apply also checks that the counter did not go down.
      apply(links.asChange(), counter);
      // A second pass on the updated document must add nothing, so linking half siblings has to be
      // idempotent.
      long long again = doc_.nextId;
      if (!linkHalfSiblings(doc_.nodes, doc_.edges, again).newEdges.empty())
        failure_ = "a second run added connectors";
    } else if (roll < 90) {
      if (doc_.edges.empty()) return;
      const std::string edge = doc_.edges[rng_.below(doc_.edges.size())].id;
      const std::string kind = rng_.pick(kStructuralTypes);
      std::vector<Edge> edges;
      if (attempt(prefix + "setCoupleField " + edge + " structuralType " + kind,
                  {"", "relation.err.typeInapplicable", "relation.err.jumeauxGeneration"},
                  [&](long long&) {
                    edges = setCoupleField(edge, "structuralType", kind, doc_.nodes, doc_.edges);
                  })) {
        // Only edges are replaced; nodes and nextId stay as they were.
        doc_.edges = edges;
      }
    } else if (roll < 94) {
      // Patients are set in 80 percent of these steps and cleared in the rest.
      const bool value = rng_.chance(80);
      doc_.nodes = setPatient(a, value, doc_.nodes);
      log_.push_back(prefix + "setPatient " + a + (value ? " true" : " false"));
    } else {
      // Dragging a person changes which end of a new bond is further left.
      const double x = static_cast<double>(rng_.below(2000)) / 2;
      // below(2000) halved gives x from 0 to 999.5 in steps of 0.5, for example 1999 gives 999.5.
      testing::nodeOf(doc_, a).position.x = x;
      log_.push_back(prefix + "move " + a + " to x " + std::to_string(x));
    }
  }

  void addRelativeStep(const std::string& prefix, const std::string& person) {
    // Any type in kRelativeTypes may be drawn, whether or not the guard will allow it for this
    // person.
    const RelativeType& relative = kRelativeTypes[rng_.below(kRelativeTypes.size())];
    const std::string type(relative.type);
    const GuardAnswer guard = checkAddRelative(type, person, doc_.nodes, doc_.edges);
    RelativeParameters parameters;
    parameters.firstName = rng_.chance(70) ? "Prénom" + std::to_string(rng_.below(50)) : "";
    parameters.lastName = rng_.chance(50) ? "Nom" : "";
    parameters.gender = rng_.chance(50) ? "femme" : "homme";
    std::string choice = "-";
    if (guard.choices && rng_.chance(85)) {
      choice = rng_.pick(guard.choices->options).id;
      (guard.choices->key == "unionId" ? parameters.unionId : parameters.sharedParentId) = choice;
    }
    KinshipChange change;
    long long after = 0;
    // A blocked guard's key is translated into the operation's wording; when the guard is not
    // blocked, success is the only allowed outcome.
    const std::string allowed = guard.blocked ? operationKey(guard.reason->cle) : "";
    if (attempt(prefix + "addRelative " + type + " " + person + " " + choice, {allowed},
                [&](long long& counter) {
                  change = addRelative(type, person, parameters, doc_.nodes, doc_.edges, counter);
                  after = counter;
                })) {
      // The new person must be named by newPersonId and be the last of the new nodes.
      if (!change.newPersonId || change.newNodes.back().id != *change.newPersonId)
        failure_ = "new person not last";
      apply(change, after);
    }
  }

  Rng rng_;
  GenogramDocument doc_;
  std::vector<std::string> log_;
  std::string failure_;
};

constexpr int kSteps = 300;

GenogramDocument startFor(std::uint64_t seed) {
  // Odd seeds grow a record from its patient; even ones edit a generated family.
  return seed % 2 == 1 ? newRecordDocument()
                       : genererGenogramme(12, static_cast<std::uint32_t>(seed));
}

// Sixteen seeds alternate between the two starting documents; EXPECT_TRUE keeps looping, so every
// failing seed is reported.
TEST(RandomOps, GuardsAgreeWithOperationsAndTheStructureHolds) {
  for (std::uint64_t seed = 1; seed <= 16; ++seed) {
    // Each seed gets a fresh RandomRun, so no state carries over from one seed to the next.
    const std::string failure = RandomRun(seed, startFor(seed)).run(kSteps);
    EXPECT_TRUE(failure.empty()) << "seed " << seed << ": " << failure;
  }
}

}  // namespace
}  // namespace zir
