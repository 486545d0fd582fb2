// The drawing conventions the automatic layout keeps on whole genograms, how
// little it moves a laid-out genogram when one child is added, and the
// refinement of the x that follows the families.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "document/generator.hpp"
#include "document/tests/family_builder.hpp"
#include "drawing/diagnostics.hpp"
#include "layout/generations.hpp"
#include "layout/search.hpp"

namespace zir {
namespace {

using testing::FamilyBuilder;

bool pinned(const Node& node) { return node.data.metadata.pinned.value_or(false); }

std::map<std::string, const Node*> byId(const std::vector<Node>& nodes) {
  std::map<std::string, const Node*> out;
  for (const Node& node : nodes) out.emplace(node.id, &node);
  return out;
}

bool isCouple(const Edge& e) {
  return e.targetHandle == kHandleUnionLeft || e.targetHandle == kHandleUnionRight;
}

// Every seventh person pinned a little off where the layout put it.
GenogramDocument withPins(GenogramDocument doc) {
  const std::vector<Node> laid = organiserGenogramme(doc.nodes, doc.edges);
  for (std::size_t i = 5; i < doc.nodes.size(); i += 7) {
    if (!doc.nodes[i].isPerson() || doc.nodes[i].data.metadata.isPatient) continue;
    doc.nodes[i].data.metadata.pinned = true;
    doc.nodes[i].position = {laid[i].position.x + 45, laid[i].position.y, {}};
  }
  return doc;
}

TEST(LayoutConventions, HoldOnGeneratedGenogramsWithAndWithoutPins) {
  for (const int size : {1, 12, 60, 150, 400}) {
    for (const std::uint32_t seed : {3u, 11u}) {
      for (const bool pins : {false, true}) {
        SCOPED_TRACE(::testing::Message()
                     << size << " persons, seed " << seed << (pins ? ", pinned" : ""));
        GenogramDocument doc = genererGenogramme(size, seed);
        if (pins) doc = withPins(std::move(doc));
        const std::vector<Node> laid = organiserGenogramme(doc.nodes, doc.edges);
        const auto at = byId(laid);
        const std::string patient = indexPatientId(doc.nodes);

        // The index patient stands at x 0 (room made around a pinned
        // neighbour may move it off).
        if (!pins) {
          EXPECT_EQ(at.at(patient)->position.x, 0);
        }

        // Pinned persons stay exactly where they were pinned.
        for (std::size_t i = 0; i < doc.nodes.size(); ++i) {
          if (!pinned(doc.nodes[i])) continue;
          EXPECT_EQ(laid[i].position.x, doc.nodes[i].position.x) << doc.nodes[i].id;
          EXPECT_EQ(laid[i].position.y, doc.nodes[i].position.y) << doc.nodes[i].id;
        }

        // Partners on their couple line: the union node between them, on the
        // line 46 below their row (stacked up by steps of 16 at most eight
        // times when lines overlap).
        std::map<std::string, std::vector<const Node*>> partners;
        for (const Edge& e : doc.edges) {
          if (isCouple(e)) partners[e.target].push_back(at.at(e.source));
        }
        for (const auto& [u, ps] : partners) {
          const Node& un = *at.at(u);
          if (ps.size() != 2 || pinned(un) || pinned(*ps[0]) || pinned(*ps[1])) continue;
          if (ps[0]->position.y != ps[1]->position.y) continue;
          const double lo = std::min(ps[0]->position.x, ps[1]->position.x) + 30;
          const double hi = std::max(ps[0]->position.x, ps[1]->position.x) + 30;
          EXPECT_GT(un.position.x + 12, lo) << u;
          EXPECT_LT(un.position.x + 12, hi) << u;
          const double drop = un.position.y + 12 - ps[0]->position.y;
          EXPECT_LE(drop, 46) << u;
          EXPECT_GE(drop, 46 - 16 * 16) << u;
        }
      }
    }
  }
}

// Grandparents with married children, each couple with children of its own:
// the grandchildren's row is the widest, and placed top down alone it drifts
// away from its parents, its lines crossing the other families'.
TEST(LayoutRefinement, CouplesStandOverTheirChildrenWhenTheRowBelowIsWider) {
  for (const int width : {4, 7}) {
    SCOPED_TRACE(width);
    FamilyBuilder b;
    b.person("gf", "1920").person("gm", "1922").couple("u0", "gf", "gm", "1945");
    for (int i = 0; i < width; ++i) {
      const std::string s = FamilyBuilder::numbered("s", i);
      const std::string w = FamilyBuilder::numbered("w", i);
      const std::string u = FamilyBuilder::numbered("u", i + 1);
      if (i == width / 2) {
        b.patient(s, std::to_string(1946 + i));
      } else {
        b.person(s, std::to_string(1946 + i));
      }
      b.child("u0", s).person(w, std::to_string(1947 + i)).couple(u, s, w, "1970");
      for (int k = 0; k < 2 + i % 3; ++k) {
        const std::string c = FamilyBuilder::numbered(u + "c", k);
        b.person(c, std::to_string(1971 + k)).child(u, c);
      }
    }
    const std::vector<Node> laid = organiserGenogramme(b.doc.nodes, b.doc.edges);
    const DiagnosticDessin d = diagnosticDessin(laid, b.doc.edges);
    EXPECT_EQ(d.fil + d.conj, 0);
    EXPECT_EQ(d.enj, 0);
  }
}

// Persons drawn under a couple line, over eight generated genograms: packed
// rows let an order part two partners by a sibship and still score better
// on width. A regression bound (67 measured; 72 before the refinement of
// the x).
TEST(LayoutRefinement, PartnersStayTogetherRatherThanPackTheRows) {
  int under = 0;
  for (std::uint32_t seed = 1; seed <= 8; ++seed) {
    const GenogramDocument doc = genererGenogramme(150, seed);
    under += diagnosticDessin(organiserGenogramme(doc.nodes, doc.edges), doc.edges).enj;
  }
  EXPECT_LE(under, 72);
}

// Two partners with only their union node between them stand at least the
// spacing's 60 + 60 apart: closer, their names run together under the line.
TEST(LayoutRefinement, PartnersKeepTheSpacingAroundTheirUnionNode) {
  for (const std::uint32_t seed : {1U, 2U, 3U}) {
    SCOPED_TRACE(seed);
    const GenogramDocument doc = genererGenogramme(100, seed);
    const std::vector<Node> laid = organiserGenogramme(doc.nodes, doc.edges);
    const auto at = byId(laid);
    std::map<std::string, std::vector<const Node*>> partners;
    for (const Edge& e : doc.edges) {
      if (isCouple(e) && at.count(e.source) != 0) partners[e.target].push_back(at.at(e.source));
    }
    for (const auto& [id, pair] : partners) {
      if (pair.size() != 2) continue;
      const double left = std::min(pair[0]->position.x, pair[1]->position.x);
      const double right = std::max(pair[0]->position.x, pair[1]->position.x);
      const bool aloneBetween = std::none_of(laid.begin(), laid.end(), [&](const Node& n) {
        return n.id != id && n.id != pair[0]->id && n.id != pair[1]->id &&
               std::abs(n.position.y - pair[0]->position.y) < 60 && n.position.x > left &&
               n.position.x < right;
      });
      if (aloneBetween) {
        EXPECT_GE(right - left, 120 - 1e-6) << id;
      }
    }
  }
}

// Mean distance moved by the persons of a laid-out genogram when one child
// is added to a family and the whole is laid out again.
double meanMoveAfterAddingAChild(int persons, std::uint32_t seed) {
  GenogramDocument doc = genererGenogramme(persons, seed);
  doc.nodes = organiserGenogramme(doc.nodes, doc.edges);
  const std::vector<Node> before = doc.nodes;
  std::string family;
  for (const Edge& e : doc.edges) {
    if (e.data.structuralType == std::optional<std::string>("filiation")) family = e.source;
  }
  doc.nodes.push_back(makePerson("added-child", "", "", "femme", "2024"));
  doc.edges.push_back(makeFiliationEdge("added-line", family, "union-children", "added-child"));
  const std::vector<Node> after = organiserGenogramme(doc.nodes, doc.edges);
  double sum = 0;
  int count = 0;
  for (std::size_t i = 0; i < before.size(); ++i) {
    if (!before[i].isPerson()) continue;
    sum += std::hypot(after[i].position.x - before[i].position.x,
                      after[i].position.y - before[i].position.y);
    ++count;
  }
  return sum / count;
}

TEST(LayoutStability, AddingAChildMovesTheOthersNoMoreThanBefore) {
  double sum = 0;
  for (const std::uint32_t seed : {7u, 42u, 5u}) sum += meanMoveAfterAddingAChild(300, seed);
  // A regression bound, in canvas units (25.3 measured): a layout that
  // spreads an added child's room over the whole genogram moves every
  // person the clinician has learnt to find.
  EXPECT_LE(sum / 3, 26.0) << "mean move " << sum / 3;
}

}  // namespace
}  // namespace zir
