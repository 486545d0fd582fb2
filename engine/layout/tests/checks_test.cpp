/*
 * Checks that the layout checks accept an untouched placement of a small family and flag each
 * single change to it, with a case on each side of every boundary. laid() builds the family,
 * computes generations from p, orders the families and places the nodes. allChecks joins the
 * faults of the four checks. Each case changes a fresh Laid, so no change carries into the next.
 */
#include "layout/checks.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "document/tests/family_builder.hpp"
#include "layout/family_order.hpp"
#include "layout/generations.hpp"
#include "layout/placement.hpp"

namespace zir {
namespace {

using testing::FamilyBuilder;
using Faults = std::vector<std::string>;

// A patient p (pinned) with parents f + mo, a sister and a partner q; and the
// placement of it that every check accepts.
struct Laid {
  GenogramDocument doc;
  IdMap<int> generations;
  GenerationOrder order;
  std::vector<Node> placed;

  // Returns a mutable node of the placement so a case can shift it; an id that was not placed
  // throws out_of_range with that id, so a case cannot pass by changing nothing.
  Node& at(const std::string& id) {
    for (Node& node : placed) {
      if (node.id == id) return node;
    }
    throw std::out_of_range(id);
  }
};

Laid laid() {
  FamilyBuilder b;
  b.person("f").person("mo").patient("p", "1980").person("sis", "1984").person("q");
  b.couple("u0", "f", "mo").child("u0", "p").child("u0", "sis");
  b.couple("u", "p", "q");
  for (Node& node : b.doc.nodes) {
    // Only p is pinned, at x 500 and y 10, so the pinned cases below measure their room from x
    // 500.
    if (node.id == "p") {
      node.data.metadata.pinned = true;
      node.position = Position::fromJson({{"x", 500}, {"y", 10}});
    }
  }
  // Generations must exist before the order and the placement, which both read them; order and
  // placed start empty and are filled next.
  Laid out{b.doc, computeGenerations(b.doc.nodes, b.doc.edges, "p"), {}, {}};
  const FamilyOrder indexes = ordonnerFamilles(out.doc.nodes, out.doc.edges, out.generations, "p");
  out.order = indexes.order;
  out.placed = placerNoeuds(out.doc.nodes, nodesByIdOf(out.doc.nodes), "p", out.generations,
                            out.order, indexes);
  return out;
}

Faults allChecks(const Laid& l) {
  Faults faults = checkRows(l.doc.nodes, l.generations, l.order);
  for (const Faults& more :
       {checkGenerationsUnchanged(l.doc.nodes, l.placed, l.generations), checkSpacing(l.placed),
        checkPinned(l.doc.nodes, l.placed, l.generations)}) {
    faults.insert(faults.end(), more.begin(), more.end());
  }
  return faults;
}

TEST(LayoutChecks, EachFaultIsFoundAndItsBoundaryIsNot) {
  struct Case {
    const char* what;
    std::function<void(Laid&)> change;
    bool fault;
  };
  // Boundaries as the cases trace them: q at 59 right of sis overlaps, but 60 does not. With p at
  // 500, sis at 580 leaves p's 60 plus 20 clear, while 579 does not. u at 500 - 24 - 20 keeps its
  // x plus 24 exactly 20 short of p. u may rise 16 but not 8, and may not drop 16. f at 520 is in
  // another row than p, so it gives no fault.
  const Case cases[] = {
      {"nothing", [](Laid&) {}, false},
      // Rows of the order.
      {"a node left out", [](Laid& l) { l.order[0].ids.pop_back(); }, true},
      {"a node twice", [](Laid& l) { l.order[0].ids.push_back(l.order[0].ids.front()); }, true},
      {"an unknown id", [](Laid& l) { l.order[0].ids.push_back("ghost"); }, true},
      {"a row twice",
       [](Laid& l) {
         // Adds a second, empty row for a generation that already has one.
         l.order.push_back({l.order[0].generation, {}});
       },
       true},
      {"a node in another generation's row",
       [](Laid& l) { std::swap(l.order[0].ids.back(), l.order[1].ids.back()); }, true},
      // Generations of the placed nodes.
      {"a person off its row", [](Laid& l) { l.at("sis").position.y += 1; }, true},
      {"a union node between levels", [](Laid& l) { l.at("u").position.y -= 8; }, true},
      {"a union node one level up", [](Laid& l) { l.at("u").position.y -= 16; }, false},
      {"a union node below its row", [](Laid& l) { l.at("u").position.y += 16; }, true},
      {"another field changed", [](Laid& l) { l.at("q").data.metadata.identity.firstName = "Zoé"; },
       true},
      {"a node lost", [](Laid& l) { l.placed.pop_back(); }, true},
      // Spacing between persons.
      {"two persons overlapping",
       [](Laid& l) { l.at("q").position.x = l.at("sis").position.x + 59; }, true},
      {"two persons touching", [](Laid& l) { l.at("q").position.x = l.at("sis").position.x + 60; },
       false},
      // Pinned nodes and the room around them.
      {"a pinned node moved", [](Laid& l) { l.at("p").position.x += 1; }, true},
      {"a person within 20 of a pinned one", [](Laid& l) { l.at("sis").position.x = 579; }, true},
      {"a person 20 from a pinned one", [](Laid& l) { l.at("sis").position.x = 580; }, false},
      {"a union node within 20 of a pinned one",
       [](Laid& l) { l.at("u").position.x = 500 - 24 - 19; }, true},
      {"a union node 20 from a pinned one", [](Laid& l) { l.at("u").position.x = 500 - 24 - 20; },
       false},
      {"a person of a row the pin does not reach", [](Laid& l) { l.at("f").position.x = 520; },
       false},
  };
  // The untouched placement must show no fault; otherwise a case expecting none could not pass,
  // and a case expecting one would prove nothing.
  ASSERT_EQ(allChecks(laid()), Faults{});
  for (const Case& c : cases) {
    // Each case starts from a new placement, so only its own change is checked.
    Laid l = laid();
    c.change(l);
    const Faults faults = allChecks(l);
    EXPECT_EQ(!faults.empty(), c.fault) << c.what << ": " << ::testing::PrintToString(faults);
  }
}

}  // namespace
}  // namespace zir
