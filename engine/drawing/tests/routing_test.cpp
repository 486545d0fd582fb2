#include "drawing/routing.hpp"

#include <gtest/gtest.h>

#include <map>

#include "drawing/tests/drawing_fixtures.hpp"

namespace zir {
namespace {

using testing::genogramme;
using testing::jonction;
using testing::lien;
using testing::nomme;
using testing::personne;

std::map<std::string, double> asMap(const IdMap<double>& values) {
  return std::map<std::string, double>(values.begin(), values.end());
}

// A union at (x, y) with its children at the given x, 230 lower.
void family(Json& nodes, Json& edges, const std::string& id, double x, double y,
            std::vector<double> children) {
  nodes.push_back(jonction(id, x, y));
  for (std::size_t i = 0; i < children.size(); ++i) {
    const std::string child = nomme(id + "c", i);
    nodes.push_back(personne(child, children[i], y + 196));
    edges.push_back(lien(nomme(id + "f", i), id, "union-children", child, "top",
                         {{"structuralType", "filiation"}}));
  }
}

TEST(RouteStagger, OverlappingChildrenBarsTakeNotchesCappedAtThree) {
  Json nodes = Json::array();
  Json edges = Json::array();
  // Five nested families in one band: longest first takes the highest bar.
  family(nodes, edges, "u1", 488, 34, {0, 1000});
  family(nodes, edges, "u2", 488, 34, {100, 900});
  family(nodes, edges, "u3", 488, 34, {200, 800});
  family(nodes, edges, "u4", 488, 34, {300, 700});
  family(nodes, edges, "u5", 488, 34, {400, 600});
  // Another band (y 264 rounds to 1), overlapping in x: untouched.
  family(nodes, edges, "v1", 488, 264, {0, 1000});
  // Apart in x, same band: no stagger either.
  family(nodes, edges, "w1", 2000, 34, {1900, 2100});
  const GenogramDocument doc = genogramme(nodes, edges);
  EXPECT_EQ(asMap(decalagesFiliation(doc.nodes, doc.edges)),
            (std::map<std::string, double>{{"u2", 16}, {"u3", 32}, {"u4", 48}, {"u5", 48}}));
}

TEST(RouteStagger, ASwapThatRemovesCrossingsIsKept) {
  // A (trunk 100, drops 0 and 200) is longer and would take the higher bar;
  // B (trunk 150, drop 250) would then cross it twice. Swapped, nothing crosses.
  Json nodes = Json::array();
  Json edges = Json::array();
  family(nodes, edges, "a", 88, 34, {-30, 170});
  family(nodes, edges, "b", 138, 34, {220});
  const GenogramDocument doc = genogramme(nodes, edges);
  EXPECT_EQ(asMap(decalagesFiliation(doc.nodes, doc.edges)),
            (std::map<std::string, double>{{"a", 16}}));

  // Children in different rows never count as crossing: the first order stays.
  Json nodes2 = nodes;
  for (Json& node : nodes2) {
    if (node["id"] == "bc0") node["position"]["y"] = 300;
  }
  const GenogramDocument rows = genogramme(nodes2, edges);
  EXPECT_EQ(asMap(decalagesFiliation(rows.nodes, rows.edges)),
            (std::map<std::string, double>{{"b", 16}}));
}

TEST(RouteStagger, ChildrenLinesFromASingleParentOrToNothingAreIgnored) {
  const GenogramDocument doc = genogramme(
      Json::array({personne("p", 0, 0), jonction("u", 100, 34), personne("c", 0, 230)}),
      Json::array(
          {lien("f1", "p", "bottom", "c", "top", {{"structuralType", "filiation"}}),
           lien("f2", "u", "union-children", "gone", "top", {{"structuralType", "filiation"}}),
           lien("f3", "gone", "union-children", "c", "top", {{"structuralType", "filiation"}})}));
  EXPECT_TRUE(decalagesFiliation(doc.nodes, doc.edges).empty());
}

TEST(RouteStagger, NestedSiblingLinksRiseBy16ThenStopAt41) {
  Json nodes = Json::array();
  Json edges = Json::array();
  for (std::size_t i = 0; i < 10; ++i)
    nodes.push_back(personne(nomme("p", i), 100.0 * static_cast<double>(i), 230));
  const auto sibling = [&](const std::string& id, std::size_t a, std::size_t b,
                           const char* handle = "right") {
    edges.push_back(
        lien(id, nomme("p", a), handle, nomme("p", b), "left", {{"structuralType", "germain"}}));
  };
  sibling("s4", 3, 4);
  sibling("s1", 0, 7);
  sibling("s3", 2, 5);
  sibling("s2", 1, 6);
  sibling("t", 7, 9);              // shares only an end with s1: no overlap
  sibling("low", 0, 9, "bottom");  // drawn between bottom and top: never staggered
  edges.push_back(lien("bond", "p0", "right", "p9", "left", {{"structuralType", "normal"}}));
  const GenogramDocument doc = genogramme(nodes, edges);
  EXPECT_EQ(asMap(decalagesFratrie(doc.nodes, doc.edges)),
            (std::map<std::string, double>{{"s2", 16}, {"s3", 32}, {"s4", 41}}));
}

}  // namespace
}  // namespace zir
