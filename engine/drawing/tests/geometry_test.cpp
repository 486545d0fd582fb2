#include "drawing/geometry.hpp"

#include <gtest/gtest.h>

#include "drawing/tests/drawing_fixtures.hpp"

namespace zir {
namespace {

using testing::genogramme;
using testing::jonction;
using testing::lien;
using testing::noeud;
using testing::personne;
using Route = std::vector<Point>;

TEST(RouteAnchors, HandlesOfUnionsAndPersons) {
  const Node junction = noeud(jonction("u", 100, 200));
  EXPECT_EQ(ancrePoignee(junction, "union-children"), (Point{112, 212}));
  EXPECT_EQ(ancrePoignee(junction, "union-left"), (Point{100, 212}));
  EXPECT_EQ(ancrePoignee(junction, "union-right"), (Point{124, 212}));
  EXPECT_EQ(ancrePoignee(junction, "top"), (Point{112, 200}));

  const Node woman = noeud(personne("f", 100, 200, {{"gender", "femme"}}));
  EXPECT_EQ(ancrePoignee(woman, "top"), (Point{130, 205}));
  EXPECT_EQ(ancrePoignee(woman, "bottom"), (Point{130, 255}));
  EXPECT_EQ(ancrePoignee(woman, "left"), (Point{110.79, 246}));
  EXPECT_EQ(ancrePoignee(woman, "right"), (Point{149.21, 246}));
  EXPECT_EQ(ancrePoignee(woman, "union-left"), (Point{130, 246}));
  const Node loss = noeud(personne("l", 100, 200, {{"lifeSymbol", "fausse-couche"}}));
  EXPECT_EQ(ancrePoignee(loss, "top"), (Point{130, 200}));
  EXPECT_EQ(ancrePoignee(loss, "right"), (Point{160, 246}));
}

TEST(RouteCouple, LeavingHeightFollowsTheUnion) {
  struct Case {
    double unionCentreY;
    double offset;
    double height;
  };
  const Case cases[] = {
      {46, 0, 46},                    // standard
      {30, 0, 30},                    // stacked 16 above: straight at the union's height
      {66, 0, 26},                    // 20 below: leaves 20 above the standard height
      {66, 2.5, 28.5},   {90, 0, 5},  // 44 below would leave above the outline: kept at its top
      {161, 0, 46},                   // 115 or more away: another generation, standard height
      {-69, -2.5, 43.5},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(hauteurLigneCouple(0, c.unionCentreY, c.offset), c.height) << c.unionCentreY;
  }
}

TEST(RouteCouple, RoutesFromTheFacingOutlineToTheUnionCentre) {
  EXPECT_EQ(trajetCouple(55, 46, 125, 46), (Route{{55, 46}, {125, 46}}));
  EXPECT_EQ(trajetCouple(55, 26, 125, 66), (Route{{55, 26}, {113, 26}, {113, 66}, {125, 66}}));
  EXPECT_EQ(trajetCouple(200, 26, 125, 66), (Route{{200, 26}, {137, 26}, {137, 66}, {125, 66}}));
  EXPECT_EQ(trajetCouple(120, 26, 130, 66), (Route{{120, 26}, {125, 26}, {125, 66}, {130, 66}}));

  // A man at 0 and a woman at 190 with the union at the standard height.
  const Node man = noeud(personne("m", 0, 0, {{"gender", "homme"}}));
  const Node woman = noeud(personne("w", 190, 0, {{"gender", "femme"}}));
  EXPECT_EQ(routesCouple(man, "right", {125, 46}, false),
            (std::vector<Route>{{{55, 46}, {125, 46}}}));
  EXPECT_EQ(routesCouple(woman, "left", {125, 46}, false),
            (std::vector<Route>{{{200.79, 46}, {125, 46}}}));
  // A stacked union 16 above: the circle is left at its full radius.
  EXPECT_EQ(routesCouple(woman, "left", {125, 30}, false),
            (std::vector<Route>{{{195, 30}, {125, 30}}}));
  // A union 20 below: 12 before the union the line drops 40.
  EXPECT_EQ(routesCouple(man, "right", {125, 66}, false),
            (std::vector<Route>{{{55, 26}, {113, 26}, {113, 66}, {125, 66}}}));
}

TEST(RouteCouple, ConsanguineousRoutesRunParallelAlsoAlongTheBend) {
  const Node man = noeud(personne("m", 0, 0, {{"gender", "homme"}}));
  const Node woman = noeud(personne("w", 190, 0, {{"gender", "femme"}}));
  EXPECT_EQ(routesCouple(man, "right", {125, 46}, true),
            (std::vector<Route>{{{55, 43.5}, {125, 43.5}}, {{55, 48.5}, {125, 48.5}}}));
  // Rightwards and down: the upper route bends 2.5 further right.
  EXPECT_EQ(routesCouple(man, "right", {125, 66}, true),
            (std::vector<Route>{{{55, 23.5}, {115.5, 23.5}, {115.5, 63.5}, {125, 63.5}},
                                {{55, 28.5}, {110.5, 28.5}, {110.5, 68.5}, {125, 68.5}}}));
  // Leftwards and down, from the woman's circle (dy = −6.5 and −1.5).
  EXPECT_EQ(routesCouple(woman, "left", {125, 66}, true),
            (std::vector<Route>{{{195.86, 23.5}, {134.5, 23.5}, {134.5, 63.5}, {125, 63.5}},
                                {{195.05, 28.5}, {139.5, 28.5}, {139.5, 68.5}, {125, 68.5}}}));
  // Vertical first leg: the last leg's direction decides; no leg direction at all: 1.
  EXPECT_EQ(decalerCoude({{0, 0}, {0, 0}, {0, 10}, {-5, 10}}, 2),
            (Route{{0, 0}, {2, 0}, {2, 10}, {-5, 10}}));
  EXPECT_EQ(decalerCoude({{0, 0}, {0, 0}, {0, -10}, {0, -10}}, 2),
            (Route{{0, 0}, {2, 0}, {2, -10}, {0, -10}}));
  EXPECT_EQ(decalerCoude({{0, 0}, {5, 0}}, 2), (Route{{0, 0}, {5, 0}}));
}

TEST(RouteCoupleMark, DefaultBetweenTheSymbolsOrAtTheUnion) {
  EXPECT_EQ(xMarqueDefaut(0, 190, 125, false), 125);
  EXPECT_EQ(xMarqueDefaut(300, 0, 125, false), 180);
  EXPECT_EQ(xMarqueDefaut(300, 0, 125, true), 125);
  EXPECT_EQ(xMarqueDefaut(300, std::nullopt, 125, false), 125);
}

TEST(RouteCoupleMark, MarksMoveAlongTheLineClearOfSymbols) {
  const auto couple = [](Json extraNodes) {
    Json nodes =
        Json::array({personne("m", 0, 0, {{"gender", "homme"}}),
                     personne("w", 300, 0, {{"gender", "femme"}}), jonction("u", 138, 34)});
    for (Json& node : extraNodes) nodes.push_back(node);
    return genogramme(nodes, Json::array({lien("e1", "m", "right", "u", "union-left"),
                                          lien("e2", "w", "left", "u", "union-right")}));
  };
  // Free line: the middle of the gap between the symbols.
  const GenogramDocument open = couple(Json::array());
  EXPECT_EQ(*marquesCouple(DocumentIndex(open.nodes, open.edges)).find("u"), (Point{180, 46}));
  // A person standing on the line, inner box 145 to 195: the mark moves to the
  // nearer free part, 9.5 clear of it, on the woman's line.
  const GenogramDocument blocked = couple(Json::array({personne("x", 140, 10)}));
  EXPECT_EQ(*marquesCouple(DocumentIndex(blocked.nodes, blocked.edges)).find("u"),
            (Point{204.5, 46}));
  // Equally far on both sides: the first line in relation order wins.
  const GenogramDocument tie = couple(Json::array({personne("x", 150, 10)}));
  EXPECT_EQ(*marquesCouple(DocumentIndex(tie.nodes, tie.edges)).find("u"), (Point{145.5, 46}));
  // A person whose inner box only touches the line's height does not block it.
  const GenogramDocument touching = couple(Json::array({personne("x", 150, -9)}));
  EXPECT_EQ(*marquesCouple(DocumentIndex(touching.nodes, touching.edges)).find("u"),
            (Point{180, 46}));

  // One partner only: the union centre. Reference partner missing: no mark.
  const GenogramDocument single =
      genogramme(Json::array({personne("m", 0, 0), jonction("u", 138, 34)}),
                 Json::array({lien("e1", "m", "right", "u", "union-left")}));
  EXPECT_EQ(*marquesCouple(DocumentIndex(single.nodes, single.edges)).find("u"), (Point{150, 46}));
  const GenogramDocument orphan =
      genogramme(Json::array({personne("m", 0, 0), jonction("u", 138, 34)}),
                 Json::array({lien("e1", "m", "right", "u", "union-left"),
                              lien("e2", "gone", "left", "u", "union-right")}));
  EXPECT_FALSE(marquesCouple(DocumentIndex(orphan.nodes, orphan.edges)).contains("u"));
}

TEST(RouteLabels, CoupleLabelsWrapAtSeparatorsThenWords) {
  const std::string label = "m 1983-06-11 — s 1988 — d 1990";
  EXPECT_EQ(decoupageLibelle(label, 0, 190, false),
            (std::vector<std::string>{"m 1983-06-11", "s 1988", "d 1990"}));
  EXPECT_EQ(decoupageLibelle(label, 0, 300, false),
            (std::vector<std::string>{label}));  // 179.7 fits 240
  EXPECT_EQ(decoupageLibelle(label, 0, 190, true), (std::vector<std::string>{label}));
  EXPECT_EQ(decoupageLibelle(label, 0, std::nullopt, false), (std::vector<std::string>{label}));
  // Words fill a line while they fit 40 (6 characters); a longer word stays alone.
  EXPECT_EQ(decoupageLibelle("un deux trois anticonstitutionnel\u00a0x  y", 0, 100, false),
            (std::vector<std::string>{"un", "deux", "trois", "anticonstitutionnel", "x y"}));
  EXPECT_EQ(motsDe("  a\tb\u2003c "), (std::vector<std::string>{"a", "b", "c"}));
  // Only a dash standing between spaces separates: one inside a word, or
  // touching a word on one side, stays with that word.
  EXPECT_EQ(decoupageLibelle("Rencontre\u2014\u00e9t\u00e9 1983 \u2014 m 1990", 0, 190, false),
            (std::vector<std::string>{"Rencontre\u2014\u00e9t\u00e9 1983", "m 1990"}));
  EXPECT_EQ(decoupageLibelle("m 1983\u00a0\u2014\u2003s 1988 \u2014d 1990", 0, 100, false),
            (std::vector<std::string>{"m 1983", "s 1988", "\u2014d", "1990"}));
}

TEST(RouteTwins, InvertedVAboveTheHigherTwin) {
  const RouteJumeaux twins = routeJumeaux(30, 205, 130, 225);
  EXPECT_EQ(twins.apexX, 80);
  EXPECT_EQ(twins.apexY, 171);
  EXPECT_EQ(twins.path, "M 30,205 L 80,171 L 130,225");
  EXPECT_EQ(twins.barre.a, (Point{52.5, 189.7}));
  EXPECT_EQ(twins.barre.b.x, 107.5);
  EXPECT_DOUBLE_EQ(twins.barre.b.y, 200.7);
}

}  // namespace
}  // namespace zir
