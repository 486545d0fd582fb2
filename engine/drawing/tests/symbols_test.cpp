/*
 * Tests the symbol layer. It covers the outline shapes per gender and inset and where lines meet
 * those outlines. It also covers the anchors, the text and badge width estimates, and the layered
 * person symbol: patient ring, clipped clinical shapes, assigned-gender mark and cross. It checks
 * that life symbols replace all of these. The annotation tests compare the standalone picture
 * (years, age, name, badges) with the canvas data (name lines, badges, spoken events) under a
 * fixture that pins the language to French.
 */
#include "drawing/symbols.hpp"

#include <gtest/gtest.h>

#include "drawing/tests/drawing_fixtures.hpp"
#include "i18n/catalogue.hpp"

namespace zir {
namespace {

using testing::personne;

// A fixed day keeps the date-dependent annotations stable from run to run.
const CalendarDay kToday{2026, 12, 15};

// Identity fields and extra node fields (isPatient, timeline) go into separate arguments of the
// fixture person; only its metadata is kept.
PersonMetadata metadata(Json identity, Json extra = Json::object()) {
  return testing::noeud(personne("p", 0, 0, std::move(identity), std::move(extra))).data.metadata;
}

std::string svg(const std::vector<ElementSvg>& elements) { return ecrireSvg(elements); }

// The symbol box is 60 wide with its centre at 30; the inset shrinks the shape on every side, so
// the square at inset 5 spans 5..55 (60 - 2*5 = 50 wide) and the circle at inset 2 has r = 30 - 2
// = 28.
TEST(SymbolGeometry, ShapesAtEachInset) {
  struct Case {
    const char* gender;
    double inset;
    const char* markup;
  };
  const Case cases[] = {
      {"homme", 5, R"s(<rect x="5" y="5" width="50" height="50"/>)s"},
      {"homme", 17, R"s(<rect x="17" y="17" width="26" height="26"/>)s"},
      {"femme", 2, R"s(<circle cx="30" cy="30" r="28"/>)s"},
      {"non-binaire", 5, R"s(<path d="M5,30 A 25,25 0 0 1 55,30 L 55,55 L 5,55 Z"/>)s"},
      {"non-binaire", 2, R"s(<path d="M2,30 A 28,28 0 0 1 58,30 L 58,58 L 2,58 Z"/>)s"},
      {"", 5, R"s(<polygon points="30,5 55,30 30,55 5,30"/>)s"},
      {"Homme", 2,
       R"s(<polygon points="30,2 58,30 30,58 2,30"/>)s"},  // unknown reads as undetermined
  };
  // The gender is matched exactly, so "Homme" falls to the diamond like an empty gender.
  for (const Case& c : cases)
    EXPECT_EQ(ecrireSvg(formeSymbole(c.gender, c.inset)), c.markup) << c.gender;

  // The assigned-gender mark is drawn at inset 17 (circle r = 30 - 17 = 13, square 17..43); only
  // the spellings "assignee-femme" and "assigne-homme" give a shape.
  EXPECT_EQ(ecrireSvg(*formeAssignee("assignee-femme")), R"s(<circle cx="30" cy="30" r="13"/>)s");
  EXPECT_EQ(ecrireSvg(*formeAssignee("assigne-homme")),
            R"s(<rect x="17" y="17" width="26" height="26"/>)s");
  for (const char* misspelt : {"assigne-femme", "assignee-homme", ""})
    EXPECT_FALSE(formeAssignee(misspelt));
}

// The half-width of the inset-5 outline at dy from the centre: femme is a circle of r 25, so at dy
// 16 it is sqrt(625 - 256) = 19.209..., rounded to 19.21, and at dy 7 it is sqrt(576) = 24;
// non-binaire is a square below the centre and an arch above; the diamond gives 25 - |dy|, so 9 at
// dy 16; beyond 25 there is no outline.
TEST(SymbolGeometry, OutlineHalfWidthsPointsAndAnchors) {
  struct Width {
    const char* gender;
    double dy;
    std::optional<double> w;
  };
  const Width widths[] = {{"homme", 16, 25},
                          {"femme", 16, 19.21},
                          {"non-binaire", 16, 25},
                          {"non-binaire", -16, 19.21},
                          {"", 16, 9},
                          {"femme", 0, 25},
                          {"femme", -25, 0},
                          {"femme", 26, std::nullopt},
                          {"homme", -25.5, std::nullopt},
                          {"femme", 7, 24}};
  for (const Width& c : widths)
    EXPECT_EQ(demiLargeurContour(c.gender, c.dy), c.w) << c.gender << " " << c.dy;

  // The first argument is the box's left edge, so the centre is 130: 130 + 25 = 155, 130 + 19.21 =
  // 149.21, 130 - 19.21 = 110.79 and 130 - 9 = 121.
  EXPECT_EQ(pointContour(100, "homme", "right", 16, ""), 155);
  EXPECT_EQ(pointContour(100, "femme", "right", 16, ""), 149.21);
  EXPECT_EQ(pointContour(100, "femme", "left", 16, ""), 110.79);
  EXPECT_EQ(pointContour(100, "", "left", 16, ""), 121);
  // Beyond the outline, and for every life symbol, lines stop at the box edge.
  EXPECT_EQ(pointContour(100, "femme", "left", 26, ""), 100);
  EXPECT_EQ(pointContour(100, "femme", "right", 26, ""), 160);
  EXPECT_EQ(pointContour(100, "femme", "right", 16, "grossesse"), 160);
  EXPECT_EQ(pointContour(100, "femme", "right", 16, "inconnu"), 149.21);  // drawn as a person born

  // Anchors sit at x + 30 and on the outline of a born person (y + 5 and y + 55, giving 25 and 75
  // for y 20); under a life symbol they move to the box edge (y and y + 60).
  EXPECT_EQ(ancrageHaut(10, 20, ""), (Point{40, 25}));
  EXPECT_EQ(ancrageBas(10, 20, ""), (Point{40, 75}));
  EXPECT_EQ(ancrageHaut(10, 20, "mort-ne"), (Point{40, 20}));
  EXPECT_EQ(ancrageBas(10, 20, "ivg"), (Point{40, 80}));
}

TEST(SymbolGeometry, TextAndBadgeWidths) {
  // Each UTF-16 unit counts 5.99 at the default size, so 30 units give 179.7; at size 22 each unit
  // counts twice that, and "é😀" is 1 + 2 = 3 units.
  EXPECT_DOUBLE_EQ(largeurTexte(std::string(30, 'a')), 179.7);
  EXPECT_DOUBLE_EQ(largeurTexte("é😀", 22), 3 * 5.99 * 2);  // UTF-16 units: 1 + 2
  EXPECT_EQ(largeurTexte(""), 0);
  // Badges are 13 wide with a gap of 3: one gives 13, three give 3*13 + 2*3 = 45, and a zero or
  // negative count gives 0.
  EXPECT_EQ(largeurBadges(0), 0);
  EXPECT_EQ(largeurBadges(-2), 0);
  EXPECT_EQ(largeurBadges(1), 13);
  EXPECT_EQ(largeurBadges(3), 45);
}

// A deceased female patient stacks, in order: the unfilled patient ring (r 28), the white circle
// (r 25), the clinical shapes clipped to that circle, the assigned-male square, then a cross at
// 9..51. The clip id is escaped both in its id and inside url().
TEST(SymbolDrawing, BornPersonLayersPatientOutlineFillsInnerShapeAndCross) {
  const PersonMetadata woman = metadata(
      {{"gender", "femme"},
       {"isDeceased", true},
       {"genderHistory", "assigne-homme"},
       {"clinical", {"recovery", "illnessMental", "autre", "illnessPhysical", "addiction"}}},
      {{"isPatient", true}});
  EXPECT_EQ(
      svg(SymbolePersonne(woman, "clin-p\"1")),
      R"s(<circle cx="30" cy="30" r="28" fill="none" stroke="#1f2937" stroke-width="2.5"/>)s"
      R"s(<circle cx="30" cy="30" r="25" fill="#ffffff" stroke="#1f2937" stroke-width="2.5"/>)s"
      R"s(<clipPath id="clin-p&quot;1"><circle cx="30" cy="30" r="25"/></clipPath>)s"
      R"s(<g clip-path="url(#clin-p&quot;1)">)s"
      R"s(<rect x="0" y="30" width="60" height="30" fill="#b45309" opacity="0.5"/>)s"
      R"s(<rect x="30" y="0" width="30" height="60" fill="#dc2626" opacity="0.5"/>)s"
      R"s(<rect x="0" y="0" width="30" height="60" fill="#6d28d9" opacity="0.5"/>)s"
      R"s(<polygon points="30,38 21,51 39,51" fill="#047857" opacity="0.92"/></g>)s"
      R"s(<rect x="17" y="17" width="26" height="26" fill="none" stroke="#1f2937" stroke-width="2.5"/>)s"
      R"s(<line x1="9" y1="9" x2="51" y2="51" stroke="#1f2937" stroke-width="2.5"/>)s"
      R"s(<line x1="51" y1="9" x2="9" y2="51" stroke="#1f2937" stroke-width="2.5"/>)s");

  // A square's cross meets its corners; an unknown gender is a diamond crossed at 9.
  EXPECT_EQ(
      svg(SymbolePersonne(metadata({{"gender", "homme"}, {"isDeceased", true}}), "c")),
      R"s(<rect x="5" y="5" width="50" height="50" fill="#ffffff" stroke="#1f2937" stroke-width="2.5"/>)s"
      R"s(<line x1="5" y1="5" x2="55" y2="55" stroke="#1f2937" stroke-width="2.5"/>)s"
      R"s(<line x1="55" y1="5" x2="5" y2="55" stroke="#1f2937" stroke-width="2.5"/>)s");
  // An unrecognised gender is drawn as the white diamond, cross included.
  EXPECT_NE(svg(SymbolePersonne(metadata({{"gender", "?"}, {"isDeceased", true}}), "c"))
                .find(R"s(<polygon points="30,5 55,30 30,55 5,30" fill="#ffffff")s"),
            std::string::npos);
  // With no gender at all the cross also starts at 9, as on the diamond.
  EXPECT_NE(svg(SymbolePersonne(metadata({{"isDeceased", true}}), "c")).find(R"s(x1="9" y1="9")s"),
            std::string::npos);
  // No clinical flag drawn, no clip path.
  EXPECT_EQ(svg(SymbolePersonne(metadata({{"gender", "homme"}, {"clinical", "addiction"}}), "c"))
                .find("clip"),
            std::string::npos);
}

TEST(SymbolDrawing, LifeSymbolsReplaceTheSymbolAndCancelEveryMark) {
  const Json marks{
      {"genderHistory", "assignee-femme"}, {"isDeceased", true}, {"clinical", {"addiction"}}};
  // Every person built here carries all the marks (assigned gender, death, clinical flag, patient
  // ring), so each expectation shows what a life symbol leaves of them.
  const auto drawn = [&](const char* life, const char* gender) {
    Json identity = marks;
    identity["lifeSymbol"] = life;
    identity["gender"] = gender;
    return svg(SymbolePersonne(metadata(identity, {{"isPatient", true}}), "c"));
  };
  EXPECT_EQ(
      drawn("grossesse", "femme"),
      R"s(<polygon points="30,12 48,46 12,46" fill="#ffffff" stroke="#1f2937" stroke-width="2.5"/>)s");
  EXPECT_EQ(
      drawn("fausse-couche", "femme"),
      R"s(<circle cx="30" cy="30" r="7" fill="#1f2937" stroke="#1f2937" stroke-width="2.5"/>)s");
  EXPECT_EQ(drawn("ivg", "femme"),
            R"s(<line x1="20" y1="20" x2="40" y2="40" stroke="#1f2937" stroke-width="3"/>)s"
            R"s(<line x1="40" y1="20" x2="20" y2="40" stroke="#1f2937" stroke-width="3"/>)s");
  // A stillbirth is the full born symbol with its cross, shrunk to 0.62 about the centre: 30 * (1
  // - 0.62) = 11.4.
  EXPECT_EQ(
      drawn("mort-ne", "homme"),
      R"s(<g transform="translate(11.4,11.4) scale(0.62)">)s"
      R"s(<rect x="5" y="5" width="50" height="50" fill="#ffffff" stroke="#1f2937" stroke-width="2.5"/>)s"
      R"s(<line x1="5" y1="5" x2="55" y2="55" stroke="#1f2937" stroke-width="2.5"/>)s"
      R"s(<line x1="55" y1="5" x2="5" y2="55" stroke="#1f2937" stroke-width="2.5"/></g>)s");
  // An unknown life symbol is drawn as a person born, with all its marks.
  const std::string unknown = drawn("naissance", "femme");
  EXPECT_NE(unknown.find(R"s(r="28")s"), std::string::npos);
  EXPECT_NE(unknown.find("clipPath"), std::string::npos);
}

class SymbolAnnotations : public ::testing::Test {
 protected:
  // Annotations use translated words ("Sans nom", event names), and one test switches to English,
  // so each test starts and ends in French.
  void SetUp() override { setLanguage(Langue::fr); }
  void TearDown() override { setLanguage(Langue::fr); }
};

TEST_F(SymbolAnnotations, PictureYearsAgeAndName) {
  const PersonMetadata stacked = metadata({{"gender", "homme"},
                                           {"firstName", "Luc"},
                                           {"birthDate", "vers 1980"},
                                           {"deathDate", "12/05/2020"},
                                           {"isDeceased", true}});
  // With both years shown, the birth year stacks at y -16 and the death year at -4 on the right;
  // "vers 1980" is shown as "~1980", and the age ~40 (2020 - 1980) sits in the symbol with a white
  // halo, above the name at 74.
  EXPECT_EQ(
      svg(annotationsImage(stacked, kToday, false)),
      R"s(<text x="0" y="-16" font-size="10" font-weight="600" fill="#6b7280" text-anchor="start">~1980</text>)s"
      R"s(<text x="60" y="-4" font-size="10" font-weight="600" fill="#6b7280" text-anchor="end">2020</text>)s"
      R"s(<text x="30" y="34" font-size="12" font-weight="700" fill="#1f2937" text-anchor="middle" stroke="#fff" stroke-width="3" paint-order="stroke">~40</text>)s"
      R"s(<text x="30" y="74" font-size="11" font-weight="600" fill="#1f2937" text-anchor="middle">Luc</text>)s");

  // A pregnancy loss shows no death year, no age and, without a name, nothing below.
  const PersonMetadata loss = metadata({{"lifeSymbol", "mort-ne"},
                                        {"birthDate", "2001"},
                                        {"deathDate", "2001"},
                                        {"isDeceased", true}});
  // The birth year alone moves down to y -4, the line the death year would use.
  EXPECT_EQ(
      svg(annotationsImage(loss, kToday, false)),
      R"s(<text x="0" y="-4" font-size="10" font-weight="600" fill="#6b7280" text-anchor="start">2001</text>)s");

  const std::string unnamed = svg(annotationsImage(metadata({{"gender", "femme"}}), kToday, false));
  // With no name the picture shows the italic grey placeholder in place of the name.
  EXPECT_EQ(
      unnamed,
      R"s(<text x="30" y="74" font-size="11" font-weight="400" font-style="italic" fill="#6b7280" text-anchor="middle">Sans nom</text>)s");
}

TEST_F(SymbolAnnotations, LongNamesSqueezeInThePictureAndBreakOnTheCanvas) {
  struct Case {
    const char* first;
    const char* last;
    bool squeezed;
    std::vector<std::string> lines;
  };
  // The canvas keeps "first last" on one line up to 16 UTF-16 units and breaks it into first and
  // last otherwise; the picture keeps one line and is squeezed to 108 once the width estimate
  // exceeds it: 31 units give 185.69, 17 units give 101.83, 18 give 107.82 and 21 give 125.79.
  const Case cases[] = {
      {"Marie-Christine",
       "Lefebvre-Dupont",
       true,
       {"Marie-Christine", "Lefebvre-Dupont"}},                        // 31 units
      {"Jean-Christophe", "", false, {"Jean-Christophe"}},             // 15: one line
      {"Anne-Marie", "Dupont", false, {"Anne-Marie", "Dupont"}},       // 17 > 16: two lines
      {"Marie-Christophine", "", false, {"Marie-Christophine"}},       // 18 units: 107.82, fits 108
      {"Bartholomé-Maximilien", "", true, {"Bartholomé-Maximilien"}},  // no last name: one line
  };
  for (const Case& c : cases) {
    const PersonMetadata person = metadata({{"firstName", c.first}, {"lastName", c.last}});
    const std::string picture = svg(annotationsImage(person, kToday, false));
    EXPECT_EQ(
        picture.find(R"s(textLength="108" lengthAdjust="spacingAndGlyphs")s") != std::string::npos,
        c.squeezed)
        << c.first;
    EXPECT_EQ(annotationsPersonne(person, kToday).lignesNom, c.lines) << c.first;
  }
  EXPECT_EQ(
      annotationsPersonne(metadata({{"firstName", "Jean-Christoph"}, {"lastName", "X"}}), kToday)
          .lignesNom,
      std::vector<std::string>{"Jean-Christoph X"});  // exactly 16: one line
  // The joined name is escaped in the picture text.
  EXPECT_NE(
      svg(annotationsImage(metadata({{"firstName", "A&B"}, {"lastName", "<C>"}}), kToday, false))
          .find(">A&amp;B &lt;C&gt;</text>"),
      std::string::npos);
}

TEST_F(SymbolAnnotations, EventBadgesSitCentredUnderTheName) {
  // The two health events share one badge counted twice, so the person gets two badges.
  const PersonMetadata person =
      metadata({{"firstName", "Ana"}}, {{"timeline",
                                         {{{"date", "1990"}, {"type", "sante"}},
                                          {{"date", "2001-02"}, {"type", "deuil"}},
                                          {{"date", "vers 2005"}, {"type", "sante"}}}}});
  const std::string picture = svg(annotationsImage(person, kToday, true));
  // Two badges are 2*13 + 3 = 29 wide, centred on 30, so the first starts at 15.5 and the second
  // at 15.5 + 16 = 31.5; each letter sits at its badge's centre (22, 38), below the name's line at
  // 74.
  EXPECT_NE(
      picture.find(
          R"s(<rect x="15.5" y="81" width="13" height="13" rx="3.5" fill="#182737"/>)s"
          R"s(<text x="22" y="90.5" font-size="9" font-weight="700" fill="#fff" text-anchor="middle">D</text>)s"
          R"s(<rect x="31.5" y="81" width="13" height="13" rx="3.5" fill="#dc2626"/>)s"
          R"s(<text x="38" y="90.5" font-size="9" font-weight="700" fill="#fff" text-anchor="middle">S</text>)s"),
      std::string::npos)
      << picture;
  // With event letters turned off the picture draws no badge.
  EXPECT_EQ(svg(annotationsImage(person, kToday, false)).find("rect"), std::string::npos);

  const AnnotationsPersonne canvas = annotationsPersonne(person, kToday);
  ASSERT_EQ(canvas.badges.size(), 2u);
  EXPECT_EQ(canvas.evenementsAria,
            "Événements : Deuil, perte d’un proche — 2001 ; Santé, hospitalisation (2) — 1990");
  setLanguage(Langue::en);
  // The badge letter follows the interface language: the first badge reads "B" in English.
  EXPECT_EQ(annotationsPersonne(person, kToday).badges[0].lettre, "B");
}

}  // namespace
}  // namespace zir
