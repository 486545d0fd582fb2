/*
 * Checks household frames and names taken from each person's metadata "household": names are
 * trimmed, blank ones give nothing, and the name list follows the collator's order.
 */
#include "drawing/households.hpp"

#include <gtest/gtest.h>

#include "drawing/tests/drawing_fixtures.hpp"
#include "i18n/collation.hpp"
#include "native/icu_collator.hpp"

namespace zir {
namespace {

using testing::genogramme;
using testing::personne;

TEST(DrawHouseholds, FramesGrowTheMembersBoxesBy30) {
  Json measured = personne("b", 200, 0, Json::object(), {{"household", "Roux"}});
  // These override the 80 × 95 size that a never-measured person gets.
  measured["width"] = 100;
  measured["height"] = 120;
  const GenogramDocument doc = genogramme(Json::array({
      personne("a", 0, 50, Json::object(), {{"household", " Roux "}}),  // never measured: 80 × 95
      personne("x", 500, 500, Json::object(), {{"household", "  "}}),
      measured,
      personne("c", 400, 300, Json::object(), {{"household", "A&B"}}),
  }));
  // Roux spans a (0..80, 50..145) and b (200..300, 0..120), so 0..300 by 0..145. Grown by 30 on
  // every side, that gives origin (−30, −30) and a 360 × 205 frame.
  const std::vector<CadreFoyer> frames = cadresFoyers(doc.nodes);
  ASSERT_EQ(frames.size(), 2u);
  EXPECT_EQ(
      stringify(frames[0].toJson()),
      R"s({"id":"foyer:Roux","type":"household","position":{"x":-30,"y":-30},)s"
      R"s("data":{"label":"Roux","width":360,"height":205},"width":360,"height":205,)s"
      R"s("draggable":false,"selectable":false,"connectable":false,"focusable":false,"deletable":false,"zIndex":0})s");
  EXPECT_EQ(frames[1].nom, "A&B");
  EXPECT_EQ(frames[1].largeur, 140);
  EXPECT_EQ(frames[1].hauteur, 155);
}

TEST(DrawHouseholds, NamesInTheInterfaceLanguageOrder) {
  // With the ICU collator "Été" sorts between "abri" and "Zèbre", unlike byte order, which would
  // put "Zèbre" first. "Été " trims to a duplicate and appears once.
  setTextCollator(makeIcuCollator());
  const GenogramDocument doc = genogramme(Json::array({
      personne("a", 0, 0, Json::object(), {{"household", "Zèbre"}}),
      personne("b", 0, 0, Json::object(), {{"household", "Été"}}),
      personne("c", 0, 0, Json::object(), {{"household", "abri"}}),
      personne("d", 0, 0, Json::object(), {{"household", "Été "}}),
  }));
  EXPECT_EQ(nomsFoyers(doc.nodes), (std::vector<std::string>{"abri", "Été", "Zèbre"}));
}

}  // namespace
}  // namespace zir
