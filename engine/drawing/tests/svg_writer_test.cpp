/*
 * Pins down the SVG writer's output. ecrireSvg keeps attributes in insertion order, prints numbers
 * in ECMAScript form, escapes attribute values and text, and joins a list of elements. toJson
 * gives the kind/attrs/text/children shape, arrondi2 rounds like Math.round to two decimals, and
 * cheminPolyligne builds M/L path data.
 */
#include "drawing/svg_writer.hpp"

#include <gtest/gtest.h>

namespace zir {
namespace {

TEST(DrawSvgWriter, WritesAttributesInOrderNumbersInEcmaFormAndEscapesTexts) {
  // y is given before x and stays first in the output, so attributes are never sorted; -0.0 prints
  // as "0" and 0.1 + 0.2 keeps its full round-trip digits.
  ElementSvg text = element("text", Json{{"y", 0.1 + 0.2}, {"x", -0.0}, {"data-edge", "a\"<b>&c"}});
  // In text content only &, < and > are escaped; the double quotes stay literal, unlike in the
  // attribute above.
  text.text = "Tom & Jerry <3 \"quoted\"";
  ElementSvg group = element("g", Json{{"transform", "translate(1e21,1e-7)"}});
  group.children.push_back(text);
  group.children.push_back(element("rect", Json{{"width", 2.0}, {"height", 100.0}}));

  EXPECT_EQ(ecrireSvg(group),
            "<g transform=\"translate(1e21,1e-7)\">"
            "<text y=\"0.30000000000000004\" x=\"0\" data-edge=\"a&quot;&lt;b&gt;&amp;c\">"
            "Tom &amp; Jerry &lt;3 \"quoted\"</text>"
            "<rect width=\"2\" height=\"100\"/></g>");
  // A list serialises as its elements back to back with no separator; elements without text or
  // children self-close.
  EXPECT_EQ(ecrireSvg(std::vector<ElementSvg>{element("circle"), element("line")}),
            "<circle/><line/>");
}

TEST(DrawSvgWriter, ElementsCrossTheSeamAsKindAttrsTextAndChildren) {
  ElementSvg group = element("g");
  ElementSvg label = element("text", Json{{"x", 1}});
  label.text = "m 1990";
  group.children.push_back(label);
  // attrs appears even when empty, while text and children appear only when set: the group has no
  // text key and the label no children key.
  EXPECT_EQ(
      stringify(group.toJson()),
      R"({"kind":"g","attrs":{},"children":[{"kind":"text","attrs":{"x":1},"text":"m 1990"}]})");
}

TEST(DrawSvgWriter, RoundsToTwoDecimalsAsMathRoundDoes) {
  struct Case {
    double in;
    double out;
  };
  // Halves go toward +infinity: 0.125 becomes 12.5, then 13, then 0.13, but -0.125 becomes -12.5,
  // then -12, then -0.12.
  const Case cases[] = {
      {19.209372712298546, 19.21},
      {0.125, 0.13},
      {-0.125, -0.12},             // halves go up, also below zero
      {1.005, 1},                  // 100.49999999999999 before rounding
      {0.0049999999999999994, 0},  // floor(v + 0.5) would give 0.01
      {-4.8, -4.8},
      {7, 7},
  };
  for (const Case& c : cases) EXPECT_EQ(arrondi2(c.in), c.out) << c.in;
}

TEST(DrawSvgWriter, PolylinePathData) {
  // The first point takes "M ", each later one " L ", and each is written "x,y"; 1e-7 keeps its
  // exponent form, and no points give an empty string rather than a bare "M".
  EXPECT_EQ(cheminPolyligne({{0, 0}, {12.5, -3}, {1e-7, 4}}), "M 0,0 L 12.5,-3 L 1e-7,4");
  EXPECT_EQ(cheminPolyligne({}), "");
}

}  // namespace
}  // namespace zir
