/*
 * Checks the relation line styles: how styleLien resolves an emotional type and a structural kind
 * into a style, how one segment is written as SVG strokes, cuts, arcs and zigzags, when
 * flechesLien sets arrows, where separation slashes fall, and how union labels are built, filtered
 * by handle and stacked. The small helpers below parse a JSON literal into RelationData and render
 * through ecrireSvg, so each expectation is one exact string. The label tests switch the global
 * language, and their fixture puts French back after each test so later tests start from the same
 * catalogue.
 */
#include "drawing/line_styles.hpp"

#include <gtest/gtest.h>

#include "i18n/catalogue.hpp"

namespace zir {
namespace {

// Every case builds its relation from a JSON literal through this parse, so keys left out take
// whatever defaults RelationData::fromJson gives.
RelationData relation(Json data) { return RelationData::fromJson(data); }

// Styles are compared as their serialised JSON text, so key order and number formatting are part
// of every expectation below.
std::string style(const Json& data) { return stringify(styleLien(relation(data)).toJson()); }

// The style and the arrows both come from the same parsed relation, and marker is the id that ends
// up in each url(#...) reference, as the x marker shows further down.
std::string segment(Point a, Point b, const Json& data, const std::string& marker = "abuse-arrow") {
  const RelationData d = relation(data);
  return ecrireSvg(dessinSegment(a.x, a.y, b.x, b.y, styleLien(d), flechesLien(d, marker)));
}

TEST(StyleLien, EmotionalTypesOnABondCarryTheirFullPattern) {
  struct Case {
    const char* type;
    const char* resolved;
  };
  const Case cases[] = {
      {"normale",
       R"s({"c":"#1f2937","w":2,"d":"","zig":false,"n":1,"coupure":false,"pont":false})s"},
      {"proche",
       R"s({"c":"#059669","w":2,"d":"","zig":false,"n":2,"coupure":false,"pont":false})s"},
      {"fusionnelle",
       R"s({"c":"#059669","w":2,"d":"","zig":false,"n":3,"coupure":false,"pont":false})s"},
      {"distante",
       R"s({"c":"#6b7280","w":1.5,"d":"3,4","zig":false,"n":1,"coupure":false,"pont":false})s"},
      {"rompue", R"s({"c":"#6b7280","w":2,"d":"","zig":false,"n":1,"coupure":true,"pont":false})s"},
      {"rompue-reparee",
       R"s({"c":"#059669","w":2,"d":"","zig":false,"n":1,"coupure":true,"pont":true})s"},
      {"conflictuelle",
       R"s({"c":"#dc2626","w":2,"d":"","zig":true,"n":1,"coupure":false,"pont":false})s"},
      {"proche-conflictuelle",
       R"s({"c":"#dc2626","w":2,"d":"","zig":true,"n":2,"coupure":false,"pont":false})s"},
      {"fusionnelle-conflictuelle",
       R"s({"c":"#dc2626","w":2,"d":"","zig":true,"n":3,"coupure":false,"pont":false})s"},
      {"distante-conflictuelle",
       R"s({"c":"#dc2626","w":2,"d":"3,4","zig":true,"n":1,"coupure":false,"pont":false})s"},
      {"violence-physique",
       R"s({"c":"#b91c1c","w":2.5,"d":"","zig":true,"n":1,"coupure":false,"pont":false})s"},
      {"violence-psychologique",
       R"s({"c":"#b91c1c","w":2.5,"d":"10,4","zig":false,"n":1,"coupure":false,"pont":false})s"},
      {"violence-sexuelle",
       R"s({"c":"#b91c1c","w":3,"d":"10,4,2,4","zig":false,"n":1,"coupure":false,"pont":false})s"},
      {"negligence",
       R"s({"c":"#b91c1c","w":2,"d":"1,6","zig":false,"n":1,"coupure":false,"pont":false})s"},
      {"colere",
       R"s({"c":"#1f2937","w":2,"d":"","zig":false,"n":1,"coupure":false,"pont":false})s"},
  };
  // Each type must resolve to the same string on a normal bond and on a germain link, so both
  // kinds take the full emotional pattern unchanged.
  for (const Case& c : cases) {
    EXPECT_EQ(style({{"structuralType", "normal"}, {"emotionalType", c.type}}), c.resolved)
        << c.type;
    EXPECT_EQ(style({{"structuralType", "germain"}, {"emotionalType", c.type}}), c.resolved)
        << c.type;
  }
  // Missing and unknown kinds are emotional bonds.
  EXPECT_EQ(style({{"emotionalType", "proche"}}),
            style({{"structuralType", "normal"}, {"emotionalType", "proche"}}));
  // The expected value is computed from the normal kind rather than written out, so this fallback
  // keeps following the table above if the table changes.
  EXPECT_EQ(style({{"structuralType", "cousinage"}, {"emotionalType", "rompue"}}),
            style({{"structuralType", "normal"}, {"emotionalType", "rompue"}}));
}

TEST(StyleLien, StructuralKindsTakeColourAndWidthButTheirOwnDash) {
  struct Case {
    Json data;
    const char* resolved;
  };
  // Each case pairs a kind with an emotional type. In all of these cases zig, coupure and pont are
  // false and n is 1, even where the emotional type alone would set them. The colour and width
  // still come from the emotional type, but the pattern is the kind's own, and it is empty for
  // several kinds. A filiation with no emotional type takes the default values.
  const Case cases[] = {
      {{{"structuralType", "separation"}, {"emotionalType", "conflictuelle"}},
       R"s({"c":"#dc2626","w":2,"d":"","zig":false,"n":1,"coupure":false,"pont":false})s"},
      {{{"structuralType", "union-libre"}, {"emotionalType", "distante"}},
       R"s({"c":"#6b7280","w":1.5,"d":"5,4","zig":false,"n":1,"coupure":false,"pont":false})s"},
      {{{"structuralType", "fiancailles"}, {"emotionalType", "rompue-reparee"}},
       R"s({"c":"#059669","w":2,"d":"2,3","zig":false,"n":1,"coupure":false,"pont":false})s"},
      {{{"structuralType", "mariage"}, {"emotionalType", "violence-sexuelle"}},
       R"s({"c":"#b91c1c","w":3,"d":"","zig":false,"n":1,"coupure":false,"pont":false})s"},
      {{{"structuralType", "filiation"},
        {"filiationKind", "adoption"},
        {"emotionalType", "distante"}},
       R"s({"c":"#6b7280","w":1.5,"d":"7,4","zig":false,"n":1,"coupure":false,"pont":false})s"},
      {{{"structuralType", "filiation"}, {"filiationKind", "placement"}},
       R"s({"c":"#1f2937","w":2,"d":"2,4","zig":false,"n":1,"coupure":false,"pont":false})s"},
      {{{"structuralType", "filiation"},
        {"filiationKind", "tutelle"},
        {"emotionalType", "fusionnelle"}},
       R"s({"c":"#059669","w":2,"d":"","zig":false,"n":1,"coupure":false,"pont":false})s"},
      {{{"structuralType", "jumeaux-mono"}, {"emotionalType", "proche-conflictuelle"}},
       R"s({"c":"#dc2626","w":2,"d":"","zig":false,"n":1,"coupure":false,"pont":false})s"},
  };
  // The case's JSON dump is printed on failure so the cases can be told apart.
  for (const Case& c : cases) EXPECT_EQ(style(c.data), c.resolved) << c.data.dump();
}

TEST(StyleSegment, ParallelStrokesCutsAndArcsAreRoundedOffTheLine) {
  // Horizontal: the normal points down, so −2 is above.
  EXPECT_EQ(segment({0, 0}, {100, 0}, {{"emotionalType", "proche"}}),
            R"s(<line x1="0" y1="-2" x2="100" y2="-2" stroke="#059669" stroke-width="2"/>)s"
            R"s(<line x1="0" y1="2" x2="100" y2="2" stroke="#059669" stroke-width="2"/>)s");
  // A 3-4-5 diagonal: u = (0.6, 0.8), nv = (−0.8, 0.6); the middle stroke stays exact.
  EXPECT_EQ(
      segment({0.123, 0}, {30.123, 40}, {{"emotionalType", "fusionnelle"}}),
      R"s(<line x1="3.32" y1="-2.4" x2="33.32" y2="37.6" stroke="#059669" stroke-width="2"/>)s"
      R"s(<line x1="0.123" y1="0" x2="30.123" y2="40" stroke="#059669" stroke-width="2"/>)s"
      R"s(<line x1="-3.08" y1="2.4" x2="26.92" y2="42.4" stroke="#059669" stroke-width="2"/>)s");
  // For rompue-reparee the line is cut by a gap 5 wide, centred on the midpoint 50, which runs
  // from 47.5 to 52.5. Each cut end gets a tick reaching 4.5 on either side. A quadratic arc from
  // 45.5 to 54.5, with its control point 18 above, bridges the gap.
  EXPECT_EQ(
      segment({0, 0}, {100, 0}, {{"emotionalType", "rompue-reparee"}}),
      R"s(<line x1="0" y1="0" x2="47.5" y2="0" stroke="#059669" stroke-width="2"/>)s"
      R"s(<line x1="52.5" y1="0" x2="100" y2="0" stroke="#059669" stroke-width="2"/>)s"
      R"s(<line x1="47.5" y1="-4.5" x2="47.5" y2="4.5" stroke="#059669" stroke-width="2"/>)s"
      R"s(<line x1="52.5" y1="-4.5" x2="52.5" y2="4.5" stroke="#059669" stroke-width="2"/>)s"
      R"s(<path d="M 45.5,0 Q 50,-18 54.5,0" fill="none" stroke="#059669" stroke-width="2"/>)s");
  // √2 directions: the cut ends are rounded, the outer ends stay as given.
  EXPECT_EQ(
      segment({0, 0}, {10, 10}, {{"emotionalType", "rompue"}}),
      R"s(<line x1="0" y1="0" x2="3.23" y2="3.23" stroke="#6b7280" stroke-width="2"/>)s"
      R"s(<line x1="6.77" y1="6.77" x2="10" y2="10" stroke="#6b7280" stroke-width="2"/>)s"
      R"s(<line x1="6.41" y1="0.05" x2="0.05" y2="6.41" stroke="#6b7280" stroke-width="2"/>)s"
      R"s(<line x1="9.95" y1="3.59" x2="3.59" y2="9.95" stroke="#6b7280" stroke-width="2"/>)s");
  // Ends that coincide: one plain stroke, whatever the pattern.
  for (const char* type : {"fusionnelle", "rompue-reparee", "conflictuelle"}) {
    // A find at 0 shows the output opens with a line element, and an rfind of the first '<' also
    // at 0 shows no second tag follows, so exactly one stroke is written.
    EXPECT_EQ(segment({5, 5}, {5, 5}, {{"emotionalType", type}}).find("<line"), 0u) << type;
    EXPECT_EQ(segment({5, 5}, {5, 5}, {{"emotionalType", type}}).rfind("<"), 0u) << type;
  }
}

// The expected zigzag paths are produced by cheminZigzag itself, so the composition checks only
// test what is wrapped around the path; a segment 120 long uses 12 steps.
TEST(StyleSegment, ZigzagsAndTheirCombinations) {
  // There are four steps of 10 along x, the inner points alternate −7 and +7, and both ends stay
  // on the line.
  EXPECT_EQ(cheminZigzag(0, 0, 40, 0, 4), "M 0,0 L 10,-7 L 20,7 L 30,-7 L 40,0");
  // With |dy| > |dx| the steps run along y and the ±7 moves x, so the inner x values 2.5, 5 and
  // 7.5 become −4.5, 12 and 0.5.
  EXPECT_EQ(cheminZigzag(0, 0, 10, 40, 4),
            "M 0,0 L -4.5,10 L 12,20 L 0.5,30 L 10,40");              // steep: along x
  // With two steps there is one inner point, at the midpoint (20, 20), moved by −7 in y to 13.
  EXPECT_EQ(cheminZigzag(0, 0, 40, 40, 2), "M 0,0 L 20,13 L 40,40");  // |dy| = |dx|: along y

  // A zigzag alone carries the arrows.
  EXPECT_EQ(
      segment({0, 0}, {120, 0},
              {{"emotionalType", "violence-physique"}, {"direction", "mutuelle"}}),
      "<path d=\"" + cheminZigzag(0, 0, 120, 0, 12) +
          R"s(" fill="none" stroke="#b91c1c" stroke-width="2.5" marker-start="url(#abuse-arrow)" marker-end="url(#abuse-arrow)"/>)s");
  // A dashed zigzag: the dashed straight stroke, then the zigzag without dash.
  EXPECT_EQ(
      segment({0, 0}, {120, 0}, {{"emotionalType", "distante-conflictuelle"}}),
      R"s(<line x1="0" y1="0" x2="120" y2="0" stroke="#dc2626" stroke-width="2" stroke-dasharray="3,4"/>)s"
      "<path d=\"" +
          cheminZigzag(0, 0, 120, 0, 12) +
          R"s(" fill="none" stroke="#dc2626" stroke-width="2"/>)s");
}

TEST(StyleSegment, ArrowsOnlyForAbuseWithADirection) {
  struct Case {
    const char* type;
    const char* direction;
    bool debut;
    bool fin;
  };
  // Direction counts only for abuse types, and negligence is one of them. aToB sets the end, bToA
  // the start and mutuelle both. An empty or unrecognised direction, or a type such as
  // conflictuelle, sets neither.
  const Case cases[] = {
      {"violence-psychologique", "aToB", false, true}, {"violence-sexuelle", "bToA", true, false},
      {"negligence", "mutuelle", true, true},          {"violence-physique", "", false, false},
      {"negligence", "versB", false, false},           {"conflictuelle", "aToB", false, false},
  };
  for (const Case& c : cases) {
    // Only the two flags are read here, so the marker id m is arbitrary.
    const Fleches f =
        flechesLien(relation({{"emotionalType", c.type}, {"direction", c.direction}}), "m");
    EXPECT_EQ(f.debut, c.debut) << c.type << c.direction;
    EXPECT_EQ(f.fin, c.fin) << c.type << c.direction;
  }
  // Only the first stroke of several carries them.
  const std::string two = segment(
      {0, 0}, {50, 0}, {{"emotionalType", "violence-sexuelle"}, {"direction", "aToB"}}, "x");
  // The pattern goes on the same line element as the marker, as stroke-dasharray, and aToB adds
  // marker-end only.
  EXPECT_EQ(
      two,
      R"s(<line x1="0" y1="0" x2="50" y2="0" stroke="#b91c1c" stroke-width="3" stroke-dasharray="10,4,2,4" marker-end="url(#x)"/>)s");
  // The orient argument is passed through as given, the triangle is filled with kCouleurAbus, and
  // the size argument 5 becomes both markerWidth and markerHeight.
  EXPECT_EQ(
      ecrireSvg(marqueurFleche("abuse-arrow", kCouleurAbus, 5, "auto-start-reverse")),
      R"s(<marker id="abuse-arrow" viewBox="0 0 10 10" refX="9" refY="5" markerWidth="5" markerHeight="5" orient="auto-start-reverse">)s"
      R"s(<path d="M 0 0 L 10 5 L 0 10 z" fill="#b91c1c"/></marker>)s");
}

TEST(StyleSegment, SeparationAndDivorceSlashes) {
  // A separation is one slash from 4 left and 8 above the point to 4 right and 8 below. A divorce
  // is two such slashes centred 5.5 either side of the point, at 94.5 and 105.5.
  EXPECT_EQ(marquesSeparation("separation", 100, 50),
            (std::vector<Segment>{{{96, 42}, {104, 58}}}));
  EXPECT_EQ(marquesSeparation("divorce", 100, 50),
            (std::vector<Segment>{{{90.5, 42}, {98.5, 58}}, {{101.5, 42}, {109.5, 58}}}));
  // Kinds other than separation and divorce give no slashes at all.
  EXPECT_TRUE(marquesSeparation("mariage", 100, 50).empty());
  EXPECT_EQ(ecrireSvg(dessinMarquesSeparation("separation", 0, 0)),
            R"s(<line x1="-4" y1="-8" x2="4" y2="8" stroke="#1f2937" stroke-width="2"/>)s");
}

// The language is global state, so TearDown restores French after each label test, including those
// that switch to English.
class StyleLabels : public ::testing::Test {
 protected:
  void TearDown() override { setLanguage(Langue::fr); }
};

TEST_F(StyleLabels, UnionLabelsAndWhereTheyShow) {
  setLanguage(Langue::fr);
  // Dates take precedence over eventLabel. The union date gets the m prefix and the divorce date
  // the d prefix, and the two are joined by a dash.
  EXPECT_EQ(libelleUnion(relation({{"structuralType", "divorce"},
                                   {"dateUnion", "1983-06-11"},
                                   {"dateDivorce", "1990"},
                                   {"eventLabel", "ignoré"}})),
            "m 1983-06-11 — d 1990");
  EXPECT_EQ(libelleUnion(relation({{"structuralType", "union-libre"},
                                   {"dateUnion", "vers 1990"},
                                   {"dateSeparation", "2000"}})),
            "u.l. vers 1990 — s 2000");
  // With no union date only the separation part is written, with no leading dash.
  EXPECT_EQ(libelleUnion(relation({{"structuralType", "fiancailles"}, {"dateSeparation", "2001"}})),
            "s 2001");
  // With no date, eventLabel becomes the label, and with nothing at all the label is empty.
  EXPECT_EQ(libelleUnion(relation({{"structuralType", "mariage"}, {"eventLabel", "Rencontre"}})),
            "Rencontre");
  EXPECT_EQ(libelleUnion(relation(Json::object())), "");
  // The English catalogue changes the prefixes, here to LT and eng. for the same kinds.
  setLanguage(Langue::en);
  EXPECT_EQ(libelleUnion(relation({{"structuralType", "union-libre"}, {"dateUnion", "1990"}})),
            "LT 1990");
  EXPECT_EQ(libelleUnion(relation({{"structuralType", "fiancailles"}, {"dateUnion", "1990"}})),
            "eng. 1990");

  // libelleAffiche returns an optional. A union label shows only on the union-right handle, so the
  // two halves of a couple never both show it. Other handles pass the text through, and an empty
  // text never shows.
  EXPECT_FALSE(libelleAffiche("m 1990", "union-left"));
  EXPECT_EQ(libelleAffiche("m 1990", "union-right"), "m 1990");
  EXPECT_EQ(libelleAffiche("note", "left"), "note");
  EXPECT_FALSE(libelleAffiche("", "union-right"));
}

TEST_F(StyleLabels, LabelLinesStackUpwardsAndTextsAreEscaped) {
  setLanguage(Langue::fr);
  // & is escaped as &amp;, while the em dash is written as it is.
  EXPECT_EQ(
      ecrireSvg(texteLibelle({"m 1990 — A&B"}, {50, 20})),
      R"s(<text x="50" y="20" font-size="11" font-weight="600" fill="#1f2937" text-anchor="middle" stroke="#fff" stroke-width="3" paint-order="stroke">m 1990 — A&amp;B</text>)s");
  // Lines stack upwards 12 apart, with the last one on the anchor's y, so the values read 20, 8
  // and −4 from the bottom up; the angle brackets are escaped.
  EXPECT_EQ(
      ecrireSvg(texteLibelle({"a", "<b>", "c"}, {50, 20})),
      R"s(<text x="50" y="20" font-size="11" font-weight="600" fill="#1f2937" text-anchor="middle" stroke="#fff" stroke-width="3" paint-order="stroke">)s"
      R"s(<tspan x="50" y="-4">a</tspan><tspan x="50" y="8">&lt;b&gt;</tspan><tspan x="50" y="20">c</tspan></text>)s");
  // The incest mark is placed 15 below its point, going from 20 to 35, with a size, weight and
  // colour of its own.
  EXPECT_EQ(
      ecrireSvg(marqueInceste({10, 20})),
      R"s(<text x="10" y="35" font-size="10.5" font-weight="700" fill="#b91c1c" text-anchor="middle" stroke="#fff" stroke-width="3" paint-order="stroke">Inceste</text>)s");
}

}  // namespace
}  // namespace zir
