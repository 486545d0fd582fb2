/*
 * Checks geometrieRelations and dessinRelation together. The first turns nodes and edges into one
 * geometry per drawable relation, holding routes, mark point, slashes, label, stagger and twin
 * apex. The second turns that geometry into SVG parts. Each check targets the image rendering, the
 * canvas rendering or both. Most documents come from family, a couple with a union junction and
 * one child, and are read back by edge id through byId. The fixture sets French before each test
 * because labels come from the catalogue.
 */
#include "drawing/relation_geometry.hpp"

#include <gtest/gtest.h>

#include <map>

#include "drawing/canvas_view.hpp"
#include "drawing/line_styles.hpp"
#include "drawing/relation_drawing.hpp"
#include "drawing/tests/drawing_fixtures.hpp"
#include "i18n/catalogue.hpp"

namespace zir {
namespace {

using testing::genogramme;
using testing::jonction;
using testing::lien;
using testing::personne;
using Route = std::vector<Point>;

// Keys each geometry by its edge id so the tests can pick relations by name; if an id appears
// twice, emplace keeps the first.
std::map<std::string, GeometrieRelation> byId(const GenogramDocument& doc, Rendu rendu) {
  std::map<std::string, GeometrieRelation> out;
  for (GeometrieRelation& g : geometrieRelations(doc.nodes, doc.edges, rendu))
    out.emplace(g.id, std::move(g));
  return out;
}

// A man at 0 and a woman at 190, their union `u` (centre at `unionY` + 12),
// and a child `c` below.
GenogramDocument family(double unionY, Json rightData, Json extraNodes = Json::array(),
                        Json extraEdges = Json::array()) {
  // The junction at x 113 puts the union centre at x 125, which is where both halves of the couple
  // end.
  Json nodes = Json::array(
      {personne("m", 0, 0, {{"gender", "homme"}}), personne("w", 190, 0, {{"gender", "femme"}}),
       jonction("u", 113, unionY), personne("c", 95, 230, {{"gender", "femme"}})});
  for (Json& node : extraNodes) nodes.push_back(node);
  // The left half carries the same data minus dateUnion.
  Json leftData = rightData;
  leftData.erase("dateUnion");
  Json edges = Json::array(
      {lien("e1", "m", "right", "u", "union-left", leftData),
       lien("e2", "w", "left", "u", "union-right", rightData),
       lien("f", "u", "union-children", "c", "top", {{"structuralType", "filiation"}})});
  for (Json& edge : extraEdges) edges.push_back(edge);
  return genogramme(nodes, edges);
}

class DrawRelations : public ::testing::Test {
 protected:
  void SetUp() override { setLanguage(Langue::fr); }
};

TEST_F(DrawRelations, RelationsWithAMissingEndAreLeftOut) {
  const GenogramDocument doc = family(
      34, {{"structuralType", "mariage"}},
      Json::array(
          {{{"id", "foyer:Roux"}, {"type", "household"}, {"position", {{"x", 0}, {"y", 0}}}}}),
      Json::array({lien("x1", "m", "right", "nobody", "left"),
                   lien("x2", "ghost", "union-children", "c", "top"),
                   lien("x3", "m", "right", "foyer:Roux", "left"), lien("x4", "", "", "", "")}));
  // x1 ends at no node, x2 starts at none, x3 ends on a household node and x4 has empty ids. Both
  // renderings drop all four and keep the other edges in their input order.
  for (Rendu rendu : {Rendu::image, Rendu::canevas}) {
    std::vector<std::string> ids;
    for (const GeometrieRelation& g : geometrieRelations(doc.nodes, doc.edges, rendu))
      ids.push_back(g.id);
    EXPECT_EQ(ids, (std::vector<std::string>{"e1", "e2", "f"}));
  }
}

TEST_F(DrawRelations, CoupleLinesCarryTheirMarkOnTheRightHalfOnly) {
  const GenogramDocument doc = family(34, {{"structuralType", "divorce"},
                                           {"dateUnion", "1983-06-11"},
                                           {"dateSeparation", "1988"},
                                           {"dateDivorce", "1990"}});
  const auto lines = byId(doc, Rendu::image);
  const GeometrieRelation& left = lines.at("e1");
  const GeometrieRelation& right = lines.at("e2");
  EXPECT_EQ(left.famille, "couple");
  // Both halves end at the union centre (125, 46), where 46 = 34 + 12, and that centre is also the
  // mark point.
  EXPECT_EQ(left.traces, (std::vector<Route>{{{55, 46}, {125, 46}}}));
  EXPECT_EQ(right.traces, (std::vector<Route>{{{200.79, 46}, {125, 46}}}));
  EXPECT_EQ(left.marque, (Point{125, 46}));
  EXPECT_TRUE(left.barres.empty());
  EXPECT_FALSE(left.libelle);
  // Only the right half gets the divorce slashes and the label. The label sits 10 above the mark
  // and has one line per date, the separation date included.
  EXPECT_EQ(right.barres, marquesSeparation("divorce", 125, 46));
  ASSERT_TRUE(right.libelle);
  EXPECT_EQ(right.libelle->ancre, (Point{125, 36}));
  EXPECT_EQ(right.libelle->lignes, (std::vector<std::string>{"m 1983-06-11", "s 1988", "d 1990"}));

  // Once drawn, the trace is a single line in the default colour, the two slashes are separate
  // elements, and the label goes into avant as one element with three children.
  const DessinRelation drawn = dessinRelation(right, Rendu::image);
  EXPECT_EQ(ecrireSvg(drawn.trace),
            R"s(<line x1="200.79" y1="46" x2="125" y2="46" stroke="#1f2937" stroke-width="2"/>)s");
  EXPECT_EQ(drawn.barres.size(), 2u);
  ASSERT_EQ(drawn.avant.size(), 1u);
  EXPECT_EQ(drawn.avant[0].children.size(), 3u);
}

TEST_F(DrawRelations, AStackedUnionWrapsItsLabelInThePictureOnly) {
  const Json data{{"structuralType", "mariage"},
                  {"eventLabel", "rencontre au bal du village en 1962"}};
  const GenogramDocument doc = family(18, data);  // 16 above the standard height
  const GeometrieRelation picture = byId(doc, Rendu::image).at("e2");
  const GeometrieRelation canvas = byId(doc, Rendu::canevas).at("e2");
  // The picture route follows the raised union to y 18 + 12 = 30. The picture wraps the long label
  // onto two lines, while the canvas keeps it on one.
  EXPECT_EQ(picture.traces, (std::vector<Route>{{{195, 30}, {125, 30}}}));
  EXPECT_EQ(picture.libelle->lignes,
            (std::vector<std::string>{"rencontre au bal du", "village en 1962"}));
  EXPECT_EQ(canvas.libelle->lignes,
            (std::vector<std::string>{data["eventLabel"].get<std::string>()}));
  EXPECT_EQ(canvas.marque, (Point{125, 30}));  // off the standard height: the union centre
}

TEST_F(DrawRelations, ConsanguineousCoupleDrawsTwoParallelRoutes) {
  const GenogramDocument doc =
      family(54, {{"structuralType", "union-libre"}, {"consanguineous", true}});
  // With consanguineous set, the canvas doubles the route. The centre route 55,26 → 113,26 →
  // 113,66 → 125,66 is offset by 2.5 each way: the first copy goes up and right (23.5, 115.5,
  // 63.5), the second down and left (28.5, 110.5, 68.5).
  const GeometrieRelation left = byId(doc, Rendu::canevas).at("e1");
  ASSERT_EQ(left.traces.size(), 2u);
  EXPECT_EQ(left.source, (Point{55, 26}));
  EXPECT_EQ(left.traces[0], (Route{{55, 23.5}, {115.5, 23.5}, {115.5, 63.5}, {125, 63.5}}));
  // On the canvas the first copy becomes the principal path and the second the trace, both with
  // the union-libre pattern 5,4. The picture puts both copies in its trace.
  const DessinRelation canvas = dessinRelation(left, Rendu::canevas);
  EXPECT_EQ(
      ecrireSvg(*canvas.principal),
      R"s(<path d="M 55,23.5 L 115.5,23.5 L 115.5,63.5 L 125,63.5" fill="none" stroke="#1f2937" stroke-width="2" stroke-dasharray="5,4"/>)s");
  EXPECT_EQ(
      ecrireSvg(canvas.trace),
      R"s(<path d="M 55,28.5 L 110.5,28.5 L 110.5,68.5 L 125,68.5" fill="none" stroke="#1f2937" stroke-width="2" stroke-dasharray="5,4"/>)s");
  EXPECT_EQ(dessinRelation(left, Rendu::image).trace.size(), 2u);
}

TEST_F(DrawRelations, ChildrenBarsAndTheirLabels) {
  // A second union whose children's span overlaps: one of the bars runs 16 lower.
  const GenogramDocument doc =
      family(34, {{"structuralType", "mariage"}},
             Json::array({jonction("v", 300, 34), personne("d", 20, 230), personne("e", 400, 230)}),
             Json::array({lien("fd", "v", "union-children", "d", "top",
                               {{"structuralType", "filiation"}, {"eventLabel", "né sous X"}}),
                          lien("fe", "v", "union-children", "e", "top",
                               {{"structuralType", "filiation"}, {"incest", true}})}));
  const auto picture = byId(doc, Rendu::image);
  const auto canvas = byId(doc, Rendu::canevas);
  // v spans 50..430 and goes first; u (125 to 125) overlaps it and takes the lower bar.
  EXPECT_EQ(picture.at("f").decalage, 16);
  // Bars sit midway between the union centre at 46 and the child tops at 235, which is 140.5. The
  // bar of f is 16 lower, at 156.5, and has zero length because its trunk and drop are both at
  // 125.
  EXPECT_EQ(picture.at("f").traces,
            (std::vector<Route>{{{125, 46}, {125, 156.5}, {125, 156.5}, {125, 235}}}));
  // fd runs from its trunk at 312 (the union's x + 12) to the drop at 50 (the child's x + 30), on
  // the bar that is not staggered.
  EXPECT_EQ(picture.at("fd").traces,
            (std::vector<Route>{{{312, 46}, {312, 140.5}, {50, 140.5}, {50, 235}}}));
  // The label anchor is the middle of the bar, (312 + 50) / 2 = 181, placed 8 above it at 132.5;
  // it is the same in both renderings because fd is not staggered.
  EXPECT_EQ(picture.at("fd").libelle->ancre, (Point{181, 132.5}));
  EXPECT_EQ(canvas.at("fd").libelle->ancre, (Point{181, 132.5}));
  // Both renderings give the same staggered route.
  EXPECT_EQ(canvas.at("f").traces, picture.at("f").traces);
  // The picture marks incest on emotional bonds only; the canvas on any relation.
  EXPECT_FALSE(picture.at("fe").inceste);
  // The canvas mark sits on the bar of fe, midway between the trunk at 312 and the drop at 430.
  EXPECT_EQ(canvas.at("fe").inceste, (Point{371, 140.5}));
}

TEST_F(DrawRelations, FiliationLabelFollowsTheStaggerInThePictureOnly) {
  Json nodes =
      Json::array({jonction("a", 88, 34), personne("a1", -30, 230), personne("a2", 170, 230),
                   jonction("b", 138, 34), personne("b1", 220, 230)});
  Json edges = Json::array(
      {lien("fa1", "a", "union-children", "a1", "top", {{"structuralType", "filiation"}}),
       lien("fa2", "a", "union-children", "a2", "top",
            {{"structuralType", "filiation"}, {"eventLabel", "adopté"}}),
       lien("fb1", "b", "union-children", "b1", "top", {{"structuralType", "filiation"}})});
  const GenogramDocument doc = genogramme(nodes, edges);
  const GeometrieRelation picture = byId(doc, Rendu::image).at("fa2");
  const GeometrieRelation canvas = byId(doc, Rendu::canevas).at("fa2");
  // a has trunk 100 and drops 0 and 200, and b has trunk 150 and drop 250. Swapping them removes
  // the crossings, so a takes the lower bar, and the x of the fa2 label is the middle of 100 and
  // 200.
  EXPECT_EQ(picture.decalage, 16);
  EXPECT_EQ(picture.libelle->ancre, (Point{150, 148.5}));  // (46 + 235) / 2 + 16 − 8
  EXPECT_EQ(canvas.libelle->ancre, (Point{150, 132.5}));   // midway − 8
}

TEST_F(DrawRelations, TwinsAndSiblingLinks) {
  const GenogramDocument doc = genogramme(
      Json::array({personne("a", 0, 230, {{"gender", "homme"}}),
                   personne("b", 100, 230, {{"gender", "femme"}}),
                   personne("c", 200, 230, {{"gender", "homme"}})}),
      Json::array({lien("t", "a", "top", "b", "top",
                        {{"structuralType", "jumeaux-mono"}, {"emotionalType", "conflictuelle"}}),
                   lien("wide", "a", "right", "c", "left", {{"structuralType", "germain"}}),
                   lien("near", "a", "right", "b", "left",
                        {{"structuralType", "germain"}, {"emotionalType", "proche"}})}));
  const auto picture = byId(doc, Rendu::image);
  const GeometrieRelation& twins = picture.at("t");
  // The apex lies midway between the two tops, at x 80, and 34 above them, at y 201.
  EXPECT_EQ(twins.apex, (Point{80, 201}));
  const DessinRelation twinsPicture = dessinRelation(twins, Rendu::image);
  EXPECT_EQ(
      ecrireSvg(twinsPicture.trace),
      R"s(<path d="M 30,235 L 80,201 L 130,235" fill="none" stroke="#1f2937" stroke-width="2"/>)s");
  // For jumeaux-mono the bar crosses the V at 45% of the way from the tops to the apex: 235 − 0.45
  // × 34 = 219.7 and 30 + 0.45 × 50 = 52.5.
  EXPECT_EQ(
      ecrireSvg(twinsPicture.traceBis),
      R"s(<line x1="52.5" y1="219.7" x2="107.5" y2="219.7" stroke="#1f2937" stroke-width="2"/>)s");
  // The picture draws the V in the default colour, but the canvas keeps the conflictuelle colour
  // on both the principal path and the last trace element.
  const DessinRelation twinsCanvas =
      dessinRelation(byId(doc, Rendu::canevas).at("t"), Rendu::canevas);
  EXPECT_EQ(twinsCanvas.principal->attrs["stroke"],
            "#dc2626");  // the canvas keeps the style's colour
  EXPECT_EQ(twinsCanvas.trace.back().attrs["stroke"], "#dc2626");

  // The shorter link inside the longer one is raised by 16, from the outlines at that height.
  EXPECT_EQ(picture.at("wide").traces, (std::vector<Route>{{{55, 276}, {205, 276}}}));
  // wide stays at the height of the side handles, 276, while near, which lies inside it, is moved
  // 16 up.
  EXPECT_EQ(picture.at("near").decalage, 16);
  EXPECT_EQ(picture.at("near").traces, (std::vector<Route>{{{55, 260}, {105, 260}}}));
}

// A sibling link retyped to twins keeps its side handles: the V still joins
// the two tops, in the picture, the canvas geometry and the canvas view.
TEST_F(DrawRelations, TwinsJoinTheTopsWhateverTheStoredHandles) {
  const Json a = personne("a", 0, 230, {{"gender", "homme"}});
  const Json b = personne("b", 100, 230, {{"gender", "femme"}});
  const Json retyped = lien("t", "a", "right", "b", "left", {{"structuralType", "jumeaux-mono"}});
  const GenogramDocument doc = genogramme(Json::array({a, b}), Json::array({retyped}));
  // The V runs from the top handles, 30 in from each person's x, whatever the stored right and
  // left handles say.
  const std::vector<Route> v{{{30, 235}, {80, 201}, {130, 235}}};
  EXPECT_EQ(byId(doc, Rendu::image).at("t").traces, v);
  EXPECT_EQ(byId(doc, Rendu::canevas).at("t").traces, v);
  // The canvas view is built directly from the edge, two end points on the side handles, the two
  // nodes and an empty optional. Its V still joins the tops, and its twin bar matches the
  // picture's.
  const DessinCanevas view = dessinRelationCanevas({Edge::fromJson(retyped),
                                                    {55, 276},
                                                    {105, 276},
                                                    testing::noeud(a),
                                                    testing::noeud(b),
                                                    std::nullopt});
  EXPECT_EQ(view.geometrie.traces, v);
  EXPECT_EQ(view.geometrie.barreJumeaux, byId(doc, Rendu::image).at("t").barreJumeaux);
}

TEST_F(DrawRelations, CanvasCompositionOfPatternsAndArrows) {
  const GenogramDocument doc = genogramme(
      Json::array({personne("a", 0, 0, {{"gender", "homme"}}),
                   personne("b", 200, 0, {{"gender", "homme"}})}),
      Json::array({lien("close", "a", "right", "b", "left", {{"emotionalType", "proche"}}),
                   lien("hit", "a", "right", "b", "left",
                        {{"emotionalType", "violence-physique"}, {"direction", "bToA"}}),
                   lien("odd", "a", "right", "b", "left", {{"structuralType", "separation"}}),
                   lien("what", "a", "right", "b", "left",
                        {{"structuralType", "amitie"}, {"emotionalType", "distante"}})}));
  const auto canvas = byId(doc, Rendu::canevas);

  const DessinRelation close = dessinRelation(canvas.at("close"), Rendu::canevas);
  // A bond drawn as parallel strokes gets a transparent principal path along the plain route, and
  // the visible strokes go in the trace, 2 on either side.
  EXPECT_EQ(ecrireSvg(*close.principal),
            R"s(<path d="M 55,46 L 205,46" fill="none" stroke="transparent" stroke-width="2"/>)s");
  EXPECT_EQ(ecrireSvg(close.trace),
            R"s(<line x1="55" y1="44" x2="205" y2="44" stroke="#059669" stroke-width="2"/>)s"
            R"s(<line x1="55" y1="48" x2="205" y2="48" stroke="#059669" stroke-width="2"/>)s");

  const DessinRelation hit = dessinRelation(canvas.at("hit"), Rendu::canevas);
  ASSERT_EQ(hit.definitions.size(), 1u);
  // The abuse marker definition takes the edge id as a suffix, so each edge has its own marker id.
  EXPECT_EQ(hit.definitions[0].attrs["id"], "abuse-arrow-hit");
  EXPECT_EQ(hit.definitions[0].children[0].attrs["fill"], "#b91c1c");
  // A lone zigzag is itself the principal path, carrying marker-start for bToA, so nothing is left
  // for the trace. This route is 150 long and uses 10 zigzag steps.
  EXPECT_EQ(
      ecrireSvg(*hit.principal),
      "<path d=\"" + cheminZigzag(55, 46, 205, 46, 10) +
          R"s(" fill="none" stroke="#b91c1c" stroke-width="2.5" marker-start="url(#abuse-arrow-hit)"/>)s");
  EXPECT_TRUE(hit.trace.empty());

  // A union kind between two persons: a square route, slashes at its middle on the canvas only.
  EXPECT_EQ(canvas.at("odd").famille, "etages");
  // The slashes sit at the middle of the route, (55 + 205) / 2 = 130.
  EXPECT_EQ(canvas.at("odd").barres, marquesSeparation("separation", 130, 46));
  EXPECT_TRUE(byId(doc, Rendu::image).at("odd").barres.empty());
  // An unknown kind is an emotional bond with its full pattern.
  EXPECT_EQ(canvas.at("what").famille, "lien");
  // amitie gets 3,4, the same value as distante in the emotional style table.
  EXPECT_EQ(canvas.at("what").style.d, "3,4");
}

TEST_F(DrawRelations, LabelsAreEscapedWhenWritten) {
  const GenogramDocument doc =
      genogramme(Json::array({personne("a", 0, 0), personne("b", 200, 0)}),
                 Json::array({lien("x", "a", "right", "b", "left",
                                   {{"eventLabel", "<b>Tom & \"Jo\"</b>"}, {"incest", true}})}));
  const DessinRelation drawn = dessinRelation(byId(doc, Rendu::image).at("x"), Rendu::image);
  // In the label text, <, > and & are escaped, while the double quotes are written as they are.
  EXPECT_NE(ecrireSvg(drawn.avant).find(">&lt;b&gt;Tom &amp; \"Jo\"&lt;/b&gt;</text>"),
            std::string::npos);
  // The mark's y of 61 is the route's y of 46 plus 15.
  EXPECT_NE(ecrireSvg(drawn.avant).find(R"s(y="61" font-size="10.5")s"),
            std::string::npos);  // incest 15 below
}

}  // namespace
}  // namespace zir
