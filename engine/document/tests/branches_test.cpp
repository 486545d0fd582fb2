/*
 * Tests findBranches and the fold helpers built on it: a branch is the part of the genogram cut
 * off from the index patient when one person in the patient's connected core is taken away. A
 * plain version that runs one reachability search per candidate is written out here and compared
 * with candidatsBranches and findBranches, first on hand-built families with known trees, then on
 * generated genograms thinned by dropping lines and read from several roots. The last tests fold
 * branches with hiddenByBranches and remove the hidden nodes and their lines with withoutHidden.
 */
#include "document/branches.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "base/js_text.hpp"
#include "document/generator.hpp"
#include "document/tests/family_builder.hpp"
#include "i18n/catalogue.hpp"

namespace zir {
namespace {

using testing::FamilyBuilder;

// Written out so as not to trip g++ 12's false -Wrestrict on "text" + string.
std::string cat(std::string a, const std::string& b) {
  a += b;
  return a;
}

// ---- The plain reading, one reachability search per person -----------------
// Written straight from the rule so that the one-search version can be proved
// equal to it.

struct Plain {
  std::vector<std::string> ids;  // first node of each id, in node order
  std::unordered_map<std::string, const Node*> byId;
  std::unordered_map<std::string, std::vector<std::string>> adjacent;
};

Plain plainGraph(const std::vector<Node>& nodes, const std::vector<Edge>& edges) {
  Plain g;
  // emplace keeps the first node of a repeated id and returns false for the later ones, so ids
  // holds each id once, in node order.
  for (const Node& node : nodes)
    if (g.byId.emplace(node.id, &node).second) g.ids.push_back(node.id);
  for (const Edge& edge : edges) {
    const auto s = g.byId.find(edge.source);
    const auto t = g.byId.find(edge.target);
    // A line with an end that names no node joins nothing.
    if (s == g.byId.end() || t == g.byId.end()) continue;
    // Only lines with a union at one end or both join nodes; a line between two persons, such as a
    // bond or a child line hung on a person, is ignored.
    if (!s->second->isUnion() && !t->second->isUnion()) continue;
    // Adjacency is stored both ways; a repeated line adds a repeated neighbour, which the seen set
    // in reach makes harmless.
    g.adjacent[edge.source].push_back(edge.target);
    g.adjacent[edge.target].push_back(edge.source);
  }
  return g;
}

// A breadth-first search from `from` that never enters `without`, so anything reachable only
// through that node stays unseen.
std::unordered_set<std::string> reach(const Plain& g, const std::string& from,
                                      const std::string& without) {
  std::unordered_set<std::string> seen{from};
  std::deque<std::string> queue{from};
  while (!queue.empty()) {
    const std::string v = queue.front();
    queue.pop_front();
    const auto found = g.adjacent.find(v);
    if (found == g.adjacent.end()) continue;
    for (const std::string& w : found->second)
      if (w != without && seen.insert(w).second) queue.push_back(w);
  }
  return seen;
}

std::vector<CandidatBranche> plainCandidates(const std::vector<Node>& nodes,
                                             const std::vector<Edge>& edges,
                                             const std::string& patient) {
  const Plain g = plainGraph(nodes, edges);
  // A patient id that names no node gives no candidates.
  if (!g.byId.count(patient)) return {};
  // The core is everything connected to the patient; nodes outside it can never be members.
  const auto core = reach(g, patient, "");
  std::vector<CandidatBranche> out;
  for (const std::string& id : g.ids) {
    // Only persons in the core other than the patient are candidates; unions are never searched as
    // heads.
    if (id == patient || !core.count(id) || !g.byId.at(id)->isPerson()) continue;
    // Members are the core nodes no longer reachable once `id` is removed; removing Julie in the
    // simple family cuts off pj1, pj2 and u-julie, which is 2 persons.
    const auto still = reach(g, patient, id);
    CandidatBranche candidate{id, {}, 0};
    for (const std::string& other : g.ids) {
      // Members keep node order and include unions, but only persons are counted in nbPersonnes.
      if (other == id || !core.count(other) || still.count(other)) continue;
      candidate.membres.push_back(other);
      if (g.byId.at(other)->isPerson()) ++candidate.nbPersonnes;
    }
    out.push_back(candidate);
  }
  return out;
}

// Each level puts larger branches first and breaks ties by id as text, so "node-10" comes before
// "node-9"; the same order is then applied to every nested level.
void plainOrder(std::vector<Branche>& level) {
  std::sort(level.begin(), level.end(), [](const Branche& a, const Branche& b) {
    return a.nbPersonnes != b.nbPersonnes ? a.nbPersonnes > b.nbPersonnes
                                          : a.attacheId < b.attacheId;
  });
  for (Branche& branche : level) plainOrder(branche.enfants);
}

// Kept candidates, smallest first; each goes inside the first later one that
// is strictly larger and holds its person.
std::vector<Branche> plainTree(const std::vector<Node>& nodes, const std::vector<Edge>& edges,
                               const std::string& patient) {
  std::vector<Branche> kept;
  for (const CandidatBranche& c : plainCandidates(nodes, edges, patient)) {
    // Candidates below the minimum size are dropped before nesting, so a small branch never
    // appears as a nested child either.
    if (c.nbPersonnes < kBrancheTailleMinimale) continue;
    const Node& person = *std::find_if(nodes.begin(), nodes.end(),
                                       [&](const Node& n) { return n.id == c.attacheId; });
    Branche b;
    b.attacheId = c.attacheId;
    // The name is the trimmed "first last"; when both are blank the catalogue's unnamed label is
    // used.
    const std::string full(trimJs(person.data.metadata.identity.firstName + " " +
                                  person.data.metadata.identity.lastName));
    b.nom = full.empty() ? traduire("notation.sansNom") : full;
    b.membres = c.membres;
    b.nbPersonnes = c.nbPersonnes;
    kept.push_back(b);
  }
  // The sort is stable so that branches of equal size keep the candidates' node order.
  std::stable_sort(kept.begin(), kept.end(), [](const Branche& a, const Branche& b) {
    return a.membres.size() < b.membres.size();
  });
  std::vector<int> parent(kept.size(), -1);
  for (std::size_t i = 0; i < kept.size(); ++i)
    for (std::size_t j = 0; j < kept.size(); ++j) {
      // Only a strictly larger branch can contain this one; because the list is sorted by size,
      // the first match is the smallest container that holds this branch's head.
      if (kept[j].membres.size() <= kept[i].membres.size()) continue;
      const auto& m = kept[j].membres;
      if (std::find(m.begin(), m.end(), kept[i].attacheId) == m.end()) continue;
      parent[i] = static_cast<int>(j);
      break;
    }
  // Children before their containers: those are strictly larger, so later.
  std::vector<Branche> top;
  // The index rises through the sorted list, so a branch is copied into its container only after
  // its own children have been attached to it.
  for (std::size_t i = 0; i < kept.size(); ++i) {
    if (parent[i] < 0)
      top.push_back(kept[i]);
    else
      kept[static_cast<std::size_t>(parent[i])].enfants.push_back(kept[i]);
  }
  plainOrder(top);
  return top;
}

// Trees are compared as JSON so that names, members, counts and nesting are all checked in one
// comparison.
Json treeJson(const std::vector<Branche>& tree) {
  Json out = Json::array();
  for (const Branche& b : tree) out.push_back(b.toJson());
  return out;
}

std::vector<std::string> ids(const std::vector<Node>& nodes) {
  std::vector<std::string> out;
  for (const Node& n : nodes) out.push_back(n.id);
  return out;
}

// ---- Hand-written families ---------------------------------------------------

// Marc, the patient, with both parents; his partner Julie with both of hers
// (pj1, pj2); Julie's brother Hugo, whose partner Sara brought her own parents
// (ps1, ps2). The extended parts are switched on by the flags.
FamilyBuilder family(bool juliesSecondParent, bool hugo) {
  // The builder appends nodes in call order: patient, pere, mere, u-parents, then Julie at index
  // 4, which is the position the lines below edit.
  FamilyBuilder f;
  f.patient("patient")
      .person("pere")
      .person("mere")
      .couple("u-parents", "pere", "mere")
      .child("u-parents", "patient");
  f.person("julie").couple("u-couple", "patient", "julie");
  f.doc.nodes[4].data.metadata.identity.firstName = "Julie";
  f.doc.nodes[4].data.metadata.identity.lastName = "Brun";
  f.person("pj1");
  if (juliesSecondParent)
    f.person("pj2").couple("u-julie", "pj1", "pj2");
  else {
    // Without a second parent, a union with only a left half still carries Julie's child line, so
    // the branch cut off by Julie holds pj1 alone.
    f.doc.nodes.push_back(makeUnion("u-julie"));
    f.half("u-julie", "pj1", kHandleUnionLeft);
  }
  f.child("u-julie", "julie");
  if (hugo) {
    f.person("hugo").child("u-julie", "hugo");
    f.person("sara").couple("u-hs", "hugo", "sara");
    f.person("ps1").person("ps2").couple("u-sara", "ps1", "ps2").child("u-sara", "sara");
  }
  return f;
}

// The expected shape of a branch; an empty member list means its members are not checked.
struct Summary {
  std::string attacheId;
  int nbPersonnes;
  std::vector<std::string> membres;
  std::vector<Summary> enfants;
};

void expectTree(const std::vector<Branche>& got, const std::vector<Summary>& want,
                const std::string& where) {
  ASSERT_EQ(got.size(), want.size()) << where;
  for (std::size_t i = 0; i < got.size(); ++i) {
    EXPECT_EQ(got[i].attacheId, want[i].attacheId) << where;
    EXPECT_EQ(got[i].nbPersonnes, want[i].nbPersonnes) << where << " " << want[i].attacheId;
    if (!want[i].membres.empty()) {
      EXPECT_EQ(got[i].membres, want[i].membres) << where << " " << want[i].attacheId;
    }
    expectTree(got[i].enfants, want[i].enfants, where + " > " + want[i].attacheId);
  }
}

// Each case gives the expected tree; when a patient is given, the engine's tree must also equal
// the plain version's, JSON for JSON.
TEST(FindBranches, HandCases) {
  struct Case {
    const char* name;
    GenogramDocument doc;
    std::optional<std::string> patient;
    std::vector<Summary> tree;
  };
  GenogramDocument withBond = family(true, false).doc;
  // A direct bond from the patient to Julie's mother and a one-parent line from
  // the patient to her: neither holds the family to the core.
  FamilyBuilder bonded;
  bonded.doc = withBond;
  // Both the bond and a child line from the patient straight to pj1 link two persons, so they join
  // nothing and Julie still cuts her family off.
  bonded.bond("b1", "patient", "pj2", "normal", "proche").child("patient", "pj1");

  FamilyBuilder ordering;  // two in-law families of 2 and one of 3, ids that sort as text
  ordering.patient("patient");
  for (const auto& [partner, parents] :
       std::vector<std::pair<std::string, int>>{{"node-9", 2}, {"node-10", 2}, {"node-8", 3}}) {
    ordering.person(partner).couple(cat("u-", partner), "patient", partner);
    ordering.person(cat(partner, "-a")).person(cat(partner, "-b"));
    ordering.couple(cat("up-", partner), cat(partner, "-a"), cat(partner, "-b"))
        .child(cat("up-", partner), partner);
    if (parents == 3)
      ordering.person(cat(partner, "-c")).child(cat("up-", partner), cat(partner, "-c"));
  }

  // Adding the same child line a second time must not change any count.
  FamilyBuilder repeated = family(true, false);  // Julie's children line stored twice
  repeated.child("u-julie", "julie");

  // In the nested case, Julie's branch holds 6 persons (pj1, pj2, Hugo, Sara, ps1, ps2), Hugo's
  // holds 3 and Sara's 2. Read from pj1, Hugo and Julie tie at 3 and are ordered by id.
  const std::vector<Case> cases = {
      {"a partner with both parents heads a branch of 2 and their union",
       family(true, false).doc,
       "patient",
       {{"julie", 2, {"pj1", "pj2", "u-julie"}, {}}}},
      {"with a single parent the branch would hold 1 person",
       family(false, false).doc,
       "patient",
       {}},
      {"a partner's sibling who brought a family: nested branches",
       family(true, true).doc,
       "patient",
       {{"julie",
         6,
         {"pj1", "pj2", "u-julie", "hugo", "sara", "u-hs", "ps1", "ps2", "u-sara"},
         {{"hugo",
           3,
           {"sara", "u-hs", "ps1", "ps2", "u-sara"},
           {{"sara", 2, {"ps1", "ps2", "u-sara"}, {}}}}}}}},
      {"a repeated line counts once",
       repeated.doc,
       "patient",
       {{"julie", 2, {"pj1", "pj2", "u-julie"}, {}}}},
      {"direct bonds and one-parent lines join nothing",
       bonded.doc,
       "patient",
       {{"julie", 2, {}, {}}}},
      {"largest first, then ids in text order",
       ordering.doc,
       "patient",
       {{"node-8", 3, {}, {}}, {"node-10", 2, {}, {}}, {"node-9", 2, {}, {}}}},
      {"the tree is read from the given patient",
       family(true, true).doc,
       "pj1",
       // From Julie's mother's side, Marc's side hangs on Julie.
       {{"hugo", 3, {}, {{"sara", 2, {}, {}}}},
        {"julie",
         3,
         {"patient", "pere", "mere", "u-parents", "u-couple"},
         {{"patient", 2, {}, {}}}}}},
      {"no index patient", family(true, true).doc, std::nullopt, {}},
      {"a patient id that names no node", family(true, true).doc, "node-404", {}},
  };
  for (const Case& c : cases) {
    const auto tree = findBranches(c.doc.nodes, c.doc.edges, c.patient);
    expectTree(tree, c.tree, c.name);
    if (c.patient) {
      EXPECT_EQ(treeJson(tree), treeJson(plainTree(c.doc.nodes, c.doc.edges, *c.patient)))
          << c.name;
    }
  }
}

// The name is the trimmed first and last name, with the catalogue's unnamed label when both are
// blank; English is checked last and French restored because no fixture does it.
TEST(FindBranches, NamesTheAttachingPerson) {
  setLanguage(Langue::fr);
  struct Case {
    std::string first, last, want;
  };
  const std::vector<Case> cases = {
      {"Julie", "Brun", "Julie Brun"},
      {"Julie", "", "Julie"},
      {"", "Brun", "Brun"},
      {"", "", "Sans nom"},
      {"  ", " ", "Sans nom"},
  };
  for (const Case& c : cases) {
    GenogramDocument doc = family(true, false).doc;
    doc.nodes[4].data.metadata.identity.firstName = c.first;
    doc.nodes[4].data.metadata.identity.lastName = c.last;
    const auto tree = findBranches(doc.nodes, doc.edges, "patient");
    ASSERT_EQ(tree.size(), 1u);
    EXPECT_EQ(tree[0].nom, c.want) << "[" << c.first << "][" << c.last << "]";
  }
  setLanguage(Langue::en);
  const GenogramDocument doc = family(true, false).doc;
  GenogramDocument unnamed = doc;
  unnamed.nodes[4].data.metadata.identity = Identity{};
  EXPECT_EQ(findBranches(unnamed.nodes, unnamed.edges, "patient")[0].nom, "Unnamed");
  setLanguage(Langue::fr);
}

TEST(FindBranches, OnlyTheCoreCountsAndTheMinimumSizeHolds) {
  FamilyBuilder f = family(true, false);
  // A family nowhere near the patient: no branch of its own, never a member.
  f.person("x1").person("x2").couple("u-x", "x1", "x2").person("x3").child("u-x", "x3");
  EXPECT_EQ(treeJson(findBranches(f.doc.nodes, f.doc.edges, "patient")),
            treeJson(findBranches(family(true, false).doc.nodes, family(true, false).doc.edges,
                                  "patient")));

  // A minimum of 1 offers every cut-off person: the lone parent too.
  const GenogramDocument lone = family(false, false).doc;
  // The minimum is the fourth argument; with a value of 1, the lone parent's branch of 1 person is
  // kept.
  expectTree(findBranches(lone.nodes, lone.edges, "patient", 1),
             {{"julie", 1, {"pj1", "u-julie"}, {}}}, "minimum 1");
}

// ---- One search equals one search per person ---------------------------------

// Generated genograms, also with lines dropped at random (which leaves more
// persons holding families alone) and read from other persons than `patient`.
TEST(FindBranches, OneSearchEqualsOneSearchPerPerson) {
  for (const int size : {1, 2, 12, 60, 250, 600}) {
    for (const std::uint32_t seed : {1u, 7u, 31u}) {
      GenogramDocument doc = genererGenogramme(size, seed);
      for (int variant = 0; variant < 3; ++variant) {
        if (variant > 0) {
          // Drop every k-th line: k = 5, then 3 on top of it.
          const std::size_t k = variant == 1 ? 5 : 3;
          std::vector<Edge> kept;
          for (std::size_t i = 0; i < doc.edges.size(); ++i)
            if ((i + seed) % k != 0) kept.push_back(doc.edges[i]);
          doc.edges = kept;
        }
        // Reading from a middle node and from the last node, not only from the patient, tests
        // trees built from other roots.
        const std::vector<std::string> roots = {"patient", doc.nodes[doc.nodes.size() / 2].id,
                                                doc.nodes.back().id};
        for (const std::string& root : roots) {
          std::string where = cat("size ", std::to_string(size));
          where += cat(" seed ", std::to_string(seed));
          where += cat(" variant ", std::to_string(variant));
          where += cat(" from ", root);
          // The candidates must match in order, head, members and counts before the whole trees
          // are compared as text.
          const auto fast = candidatsBranches(doc.nodes, doc.edges, root);
          const auto plain = plainCandidates(doc.nodes, doc.edges, root);
          ASSERT_EQ(fast.size(), plain.size()) << where;
          for (std::size_t i = 0; i < fast.size(); ++i) {
            ASSERT_EQ(fast[i].attacheId, plain[i].attacheId) << where;
            ASSERT_EQ(fast[i].membres, plain[i].membres) << where << " " << fast[i].attacheId;
            ASSERT_EQ(fast[i].nbPersonnes, plain[i].nbPersonnes)
                << where << " " << fast[i].attacheId;
          }
          ASSERT_EQ(stringify(treeJson(findBranches(doc.nodes, doc.edges, root))),
                    stringify(treeJson(plainTree(doc.nodes, doc.edges, root))))
              << where;
        }
      }
    }
  }
}

TEST(FindBranches, GeneratedGenogramsOfferBranches) {
  // Guards the comparison above against a corpus that would hold no branch.
  const GenogramDocument doc = genererGenogramme(250, 7);
  const auto tree = findBranches(doc.nodes, doc.edges, "patient");
  ASSERT_FALSE(tree.empty());
  // At least one nested branch must exist, so that the nesting step is also exercised by the
  // comparison.
  bool nested = false;
  for (const Branche& b : tree) nested = nested || !b.enfants.empty();
  EXPECT_TRUE(nested);
}

// ---- Folding -------------------------------------------------------------------

TEST(HiddenByBranches, UnionOfFoldedBranchesAtAnyDepth) {
  const GenogramDocument doc = family(true, true).doc;
  const auto tree = findBranches(doc.nodes, doc.edges, "patient");
  const auto hidden = [&](const std::vector<std::string>& folded) {
    IdSet set;
    for (const std::string& id : folded) set.insert(id);
    return hiddenByBranches(tree, set).ids();
  };
  const std::vector<std::string> sarasFamily = {"ps1", "ps2", "u-sara"};
  EXPECT_EQ(hidden({}), std::vector<std::string>{});
  EXPECT_EQ(hidden({"sara"}), sarasFamily);
  EXPECT_EQ(hidden({"hugo", "sara"}),
            (std::vector<std::string>{"sara", "u-hs", "ps1", "ps2", "u-sara"}));
  EXPECT_EQ(hidden({"julie", "sara", "patient", "node-404"}), tree[0].membres);
}

// The bond from the patient to pj2 is added so that a line from a shown node to a hidden one must
// also be dropped.
TEST(WithoutHidden, DropsHiddenNodesAndEveryLineTouchingThem) {
  // Folding Julie's family: her parents, their union and its lines go; Julie
  // and her couple line with the patient stay.
  const GenogramDocument doc = family(true, false).doc;
  FamilyBuilder f;
  f.doc = doc;
  f.bond("b1", "patient", "pj2", "normal", "conflictuelle");
  const auto tree = findBranches(f.doc.nodes, f.doc.edges, "patient");
  IdSet folded;
  folded.insert("julie");
  const SansMasques shown = withoutHidden(f.doc.nodes, f.doc.edges, hiddenByBranches(tree, folded));
  EXPECT_EQ(ids(shown.nodes), (std::vector<std::string>{"patient", "pere", "mere", "u-parents",
                                                        "julie", "u-couple"}));
  for (const Edge& edge : shown.edges) {
    for (const std::string& end : {edge.source, edge.target})
      EXPECT_TRUE(end != "pj1" && end != "pj2" && end != "u-julie") << edge.id;
  }
  EXPECT_EQ(shown.edges.size(), 5u);  // parents' halves and child line, the couple's two halves
  // An empty hidden set must keep every node and every line.
  const SansMasques all = withoutHidden(f.doc.nodes, f.doc.edges, IdSet{});
  EXPECT_EQ(all.nodes.size(), f.doc.nodes.size());
  EXPECT_EQ(all.edges.size(), f.doc.edges.size());
}

}  // namespace
}  // namespace zir
