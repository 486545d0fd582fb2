#include "layout/sweep.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/tests/family_builder.hpp"
#include "layout/family_order.hpp"
#include "layout/generations.hpp"
#include "layout/moves.hpp"

namespace zir {
namespace {

using testing::FamilyBuilder;

// Two couples side by side, their children in the row below with the second
// couple's child first: both lines of the first couple cross the second's.
FamilyBuilder twoFamilies() {
  FamilyBuilder b;
  b.person("a1").person("a2").person("b1").person("b2");
  b.person("ca1", "1990").person("ca2", "1992").person("cb1", "1991");
  b.couple("ua", "a1", "a2").child("ua", "ca1").child("ua", "ca2");
  b.couple("ub", "b1", "b2").child("ub", "cb1");
  return b;
}

// Each node at 100 times its place in its row, as a placement of `order`.
std::vector<double> placesOf(const GenogramDocument& doc, const GenerationOrder& order) {
  std::vector<double> x(doc.nodes.size(), 0);
  for (const GenerationRow& row : order) {
    for (std::size_t k = 0; k < row.ids.size(); ++k) {
      for (std::size_t n = 0; n < doc.nodes.size(); ++n) {
        if (doc.nodes[n].id == row.ids[k]) x[n] = 100.0 * static_cast<double>(k);
      }
    }
  }
  return x;
}

TEST(LayoutSweep, CrossedSibshipsTakeTheOrderOfTheirParents) {
  struct Case {
    const char* what;
    std::vector<std::string> pinned;
    std::vector<std::string> above;  // the rows found
    std::vector<std::string> below;
  };
  const Case cases[] = {
      {"children follow their parents",
       {},
       {"a1", "ua", "a2", "b1", "ub", "b2"},
       {"ca1", "ca2", "cb1"}},
      // The pinned child's block stays (a block alone in its run):
      // the parents follow the children instead.
      {"a pinned child stays, the couples move",
       {"cb1"},
       {"b1", "ub", "b2", "a1", "ua", "a2"},
       {"cb1", "ca1", "ca2"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FamilyBuilder b = twoFamilies();
    for (Node& node : b.doc.nodes) {
      for (const std::string& id : c.pinned) {
        if (node.id == id) node.data.metadata.pinned = true;
      }
    }
    const IdMap<int> generations = computeGenerations(b.doc.nodes, b.doc.edges, "");
    const FamilyOrder familles = ordonnerFamilles(b.doc.nodes, b.doc.edges, generations, "");
    const IndexOrdre index(b.doc.nodes, familles);
    const GenerationOrder crossed = {{0, {"a1", "ua", "a2", "b1", "ub", "b2"}},
                                     {1, {"cb1", "ca1", "ca2"}}};
    const std::vector<double> x = placesOf(b.doc, crossed);
    EXPECT_EQ(croisementsFiliation(crossed, x, index), 2);
    // Already without crossings: nothing to do.
    const GenerationOrder straight = {{0, {"a1", "ua", "a2", "b1", "ub", "b2"}},
                                      {1, {"ca1", "ca2", "cb1"}}};
    EXPECT_FALSE(balayerRangees(straight, placesOf(b.doc, straight), index));

    const std::optional<GenerationOrder> swept = balayerRangees(crossed, x, index);
    ASSERT_TRUE(swept);
    EXPECT_EQ((*swept)[0].ids, c.above);
    EXPECT_EQ((*swept)[1].ids, c.below);
    EXPECT_EQ(croisementsFiliation(*swept, placesOf(b.doc, *swept), index), 0);
  }
}

// On the patient's side the placement mirrors the rows: a run stands right
// to left, and the sweep writes it so.
TEST(LayoutSweep, RunsOnThePatientsSideAreWrittenRightToLeft) {
  FamilyBuilder b;
  b.patient("p").person("q").person("k1", "1990").person("k2", "1992");
  b.person("s1").person("s2").person("g1", "2015").person("g2", "2016");
  b.couple("upq", "p", "q").child("upq", "k1").child("upq", "k2");
  b.couple("uk1", "k1", "s1").child("uk1", "g1");
  b.couple("uk2", "k2", "s2").child("uk2", "g2");
  const IdMap<int> generations = computeGenerations(b.doc.nodes, b.doc.edges, "p");
  const FamilyOrder familles = ordonnerFamilles(b.doc.nodes, b.doc.edges, generations, "p");
  const IndexOrdre index(b.doc.nodes, familles);
  ASSERT_TRUE(index.miroir("g1") && index.miroir("uk1"));
  const GenerationOrder crossed = {
      {0, {"p", "upq", "q"}}, {1, {"k1", "uk1", "s1", "k2", "uk2", "s2"}}, {2, {"g2", "g1"}}};
  // Where the placement puts them: mirrored rows read right to left.
  const GenerationOrder seen = {
      {0, {"q", "upq", "p"}}, {1, {"s2", "uk2", "k2", "s1", "uk1", "k1"}}, {2, {"g1", "g2"}}};
  const std::vector<double> x = placesOf(b.doc, seen);
  EXPECT_EQ(croisementsFiliation(crossed, x, index), 1);
  const std::optional<GenerationOrder> swept = balayerRangees(crossed, x, index);
  ASSERT_TRUE(swept);
  EXPECT_EQ((*swept)[2].ids, (std::vector<std::string>{"g1", "g2"}));
}

}  // namespace
}  // namespace zir
