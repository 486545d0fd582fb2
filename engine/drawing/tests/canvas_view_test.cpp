/*
 * Checks that a relation drawn by dessinRelationCanevas matches the document geometry from
 * geometrieRelations, and how the drawing falls back while positions are missing. The canvas view
 * holds the edge, two connection points, and the source, target and other-partner nodes when they
 * are known. decorer must run before both sides are computed, because both read the staggers and
 * couple marks it writes into each edge's data. vueDe builds a full view from a document; the
 * later cases build partial views by hand with fixed points.
 */
#include "drawing/canvas_view.hpp"

#include <gtest/gtest.h>

#include "document/id_map.hpp"
#include "drawing/geometry.hpp"
#include "drawing/relation_geometry.hpp"
#include "drawing/routing.hpp"
#include "drawing/tests/drawing_fixtures.hpp"
#include "i18n/catalogue.hpp"

namespace zir {
namespace {

using testing::genogramme;
using testing::jonction;
using testing::lien;
using testing::noeud;
using testing::personne;
using Route = std::vector<Point>;

// French is set before each case because expected labels such as "m 1983" come from the
// catalogue's French words.
class CanvasRelationView : public ::testing::Test {
 protected:
  void SetUp() override { setLanguage(Langue::fr); }
};

// A linear search that returns nullptr for an unknown id. vueDe dereferences the result unchecked,
// so every edge end must name an existing node.
const Node* trouver(const GenogramDocument& doc, const std::string& id) {
  for (const Node& node : doc.nodes) {
    if (node.id == id) return &node;
  }
  return nullptr;
}

// The editor's routing annotations, written on each relation's data.
void decorer(GenogramDocument& doc) {
  // Each map is computed from a fresh index over the undecorated document. Sibling staggers are
  // keyed by edge id and filiation staggers by the edge's source union. Couple marks are keyed by
  // union and copied only onto edges that enter it by a union-left or union-right handle.
  const IdMap<Point> marques = marquesCouple(DocumentIndex(doc.nodes, doc.edges));
  const IdMap<double> filiation = decalagesFiliation(DocumentIndex(doc.nodes, doc.edges));
  const IdMap<double> fratrie = decalagesFratrie(DocumentIndex(doc.nodes, doc.edges));
  for (Edge& edge : doc.edges) {
    // The data is set through a JSON round trip, and Edge::fromJson rebuilds the edge in place.
    Json raw = edge.toJson();
    Json& data = raw["data"];
    if (const double* s = fratrie.find(edge.id)) data["siblingStagger"] = *s;
    if (const double* s = filiation.find(edge.source)) data["filiationStagger"] = *s;
    if (edge.targetHandle == "union-left" || edge.targetHandle == "union-right") {
      if (const Point* m = marques.find(edge.target)) data["marqueCouple"] = m->toJson();
    }
    edge = Edge::fromJson(raw);
  }
}

// What the canvas knows about one relation of a document whose positions are
// all known; its connection points stand where the document anchors them.
VueRelationCanevas vueDe(const GenogramDocument& doc, const Edge& edge) {
  // Fields in order: the edge, the two connection points, then the source, target and
  // other-partner nodes, which are filled in below.
  VueRelationCanevas vue{edge, {}, {}, std::nullopt, std::nullopt, std::nullopt};
  const Node* source = trouver(doc, edge.source);
  const Node* cible = trouver(doc, edge.target);
  vue.source = *source;
  vue.cible = *cible;
  // The points come from ancrePoignee, the document's own anchors, so both sides start from the
  // same ends.
  vue.pointSource = ancrePoignee(*source, edge.sourceHandle);
  vue.pointCible = ancrePoignee(*cible, edge.targetHandle);
  // The other partner is the source of the first different edge entering the same target by a
  // union handle. For one half of a couple this is the opposite spouse; for the other edges in
  // these documents there is none.
  for (const Edge& other : doc.edges) {
    if (&other != &edge && other.target == edge.target &&
        (other.targetHandle == "union-left" || other.targetHandle == "union-right")) {
      vue.autrePartenaire = *trouver(doc, other.source);
      break;
    }
  }
  return vue;
}

TEST_F(CanvasRelationView, DrawsWhatTheDocumentGeometryDrawsOnceEverythingIsKnown) {
  // A divorced couple whose label wraps, a consanguineous couple on a stacked
  // union, two overlapping children bars, nested sibling links, identical
  // twins, and bonds with patterns, arrows and the incest mark.
  GenogramDocument doc = genogramme(
      Json::array({personne("m", 0, 0, {{"gender", "homme"}}),
                   personne("w", 190, 0, {{"gender", "femme"}}), jonction("u", 113, 34),
                   personne("m2", 400, 0, {{"gender", "homme"}, {"lifeSymbol", "grossesse"}}),
                   personne("w2", 560, 0, {{"gender", "non-binaire"}}), jonction("v", 498, 18),
                   personne("a", 0, 230, {{"gender", "homme"}}),
                   personne("b", 100, 230, {{"gender", "femme"}}),
                   personne("c", 200, 230, {{"gender", ""}}), personne("d", 560, 230)}),
      Json::array({lien("e1", "m", "right", "u", "union-left", {{"structuralType", "divorce"}}),
                   lien("e2", "w", "left", "u", "union-right",
                        {{"structuralType", "divorce"},
                         {"dateUnion", "1983-06-11"},
                         {"dateSeparation", "1988"},
                         {"dateDivorce", "1990"}}),
                   lien("k1", "m2", "right", "v", "union-left",
                        {{"structuralType", "union-libre"}, {"consanguineous", true}}),
                   lien("k2", "w2", "left", "v", "union-right",
                        {{"structuralType", "union-libre"},
                         {"consanguineous", true},
                         {"eventLabel", "rencontre au bal du village en 1962"}}),
                   lien("fa", "u", "union-children", "a", "top", {{"structuralType", "filiation"}}),
                   lien("fc", "u", "union-children", "c", "top",
                        {{"structuralType", "filiation"}, {"filiationKind", "adoption"}}),
                   lien("fd", "v", "union-children", "d", "top",
                        {{"structuralType", "filiation"}, {"eventLabel", "né sous X"}}),
                   lien("fb", "v", "union-children", "b", "top", {{"structuralType", "filiation"}}),
                   lien("t", "a", "top", "b", "top",
                        {{"structuralType", "jumeaux-mono"}, {"eventLabel", "1990"}}),
                   lien("s1", "a", "right", "c", "left", {{"structuralType", "germain"}}),
                   lien("s2", "a", "right", "b", "left",
                        {{"structuralType", "germain"}, {"emotionalType", "rompue-reparee"}}),
                   lien("x", "m", "bottom", "c", "left",
                        {{"emotionalType", "violence-physique"}, {"direction", "bToA"}}),
                   lien("y", "b", "right", "d", "left",
                        {{"emotionalType", "distante-conflictuelle"}, {"incest", true}}),
                   lien("z", "c", "right", "d", "left", {{"emotionalType", "fusionnelle"}})}));
  // Decorated before both computations so that both see the same staggers and marks.
  decorer(doc);

  const std::vector<GeometrieRelation> expected =
      geometrieRelations(doc.nodes, doc.edges, Rendu::canevas);
  // Expected geometries come in edge order, so index i pairs each edge with its own geometry; the
  // size check guards that pairing.
  ASSERT_EQ(expected.size(), doc.edges.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(expected[i].id);
    const DessinCanevas got = dessinRelationCanevas(vueDe(doc, doc.edges[i]));
    EXPECT_EQ(got.geometrie.famille, expected[i].famille);
    EXPECT_EQ(got.geometrie.traces, expected[i].traces);
    EXPECT_EQ(got.geometrie.marque, expected[i].marque);
    // The whole drawing is compared through JSON, the form the canvas receives.
    EXPECT_EQ(got.dessin.toJson(), dessinRelation(expected[i], Rendu::canevas).toJson());
    ASSERT_EQ(got.libelle.has_value(), expected[i].libelle.has_value());
    if (got.libelle) {
      EXPECT_EQ(got.libelle->libelle.lignes, expected[i].libelle->lignes);
      EXPECT_EQ(got.libelle->libelle.ancre, expected[i].libelle->ancre);
    }
  }
}

TEST_F(CanvasRelationView, OnlyTheRightHalfOfACoupleCarriesItsLabelAndSlashes) {
  const Node m = noeud(personne("m", 0, 0, {{"gender", "homme"}}));
  const Node w = noeud(personne("w", 190, 0, {{"gender", "femme"}}));
  const Node u = noeud(jonction("u", 113, 34));
  const Json data{{"structuralType", "separation"}, {"dateUnion", "1983"}};
  // Both halves of one separated couple, each naming the opposite spouse as its other partner.
  const DessinCanevas left =
      dessinRelationCanevas({Edge::fromJson(lien("e1", "m", "right", "u", "union-left", data)),
                             {60, 40},
                             {113, 46},
                             m,
                             u,
                             w});
  const DessinCanevas right =
      dessinRelationCanevas({Edge::fromJson(lien("e2", "w", "left", "u", "union-right", data)),
                             {190, 40},
                             {137, 46},
                             w,
                             u,
                             m});
  // Only the half entering by union-right carries the slashes and the label, so a couple is marked
  // once.
  EXPECT_TRUE(left.dessin.barres.empty());
  EXPECT_FALSE(left.libelle);
  // The mark sits in the middle of the gap between the two symbols.
  EXPECT_EQ(right.geometrie.barres, marquesSeparation("separation", 125, 46));
  ASSERT_TRUE(right.libelle);
  // The label anchor stands 10 above the mark (36 for a mark at 46).
  EXPECT_EQ(right.libelle->libelle.lignes, (std::vector<std::string>{"m 1983"}));
  EXPECT_EQ(right.libelle->point, (Point{125, 34}));  // one line: centred 2 above the anchor
  EXPECT_FALSE(right.libelle->parLeBas);

  // A mark the editor placed away from an obstacle wins over the default.
  Json moved = data;
  // The position is stored in the edge data, where decorer would write it.
  moved["marqueCouple"] = {{"x", 170.5}, {"y", 46}};
  const DessinCanevas placed =
      dessinRelationCanevas({Edge::fromJson(lien("e2", "w", "left", "u", "union-right", moved)),
                             {190, 40},
                             {137, 46},
                             w,
                             u,
                             m});
  EXPECT_EQ(placed.geometrie.barres, marquesSeparation("separation", 170.5, 46));
  // The anchor follows the mark: x 170.5, and again 10 above y 46.
  EXPECT_EQ(placed.libelle->libelle.ancre, (Point{170.5, 36}));
}

TEST_F(CanvasRelationView, FallsBackOnTheCanvasPointsWhilePositionsAreUnknown) {
  struct Cas {
    const char* nom;
    Json relation;
    std::vector<Route> traces;
  };
  // With every node unknown, each case draws only between the fixed points (10, 50) and (300, 80).
  // The sibling stagger of 16 leaves the bond straight, and the twins' route passes through x 155,
  // midway between the ends.
  const std::vector<Cas> cases{
      {"couple: a horizontal line at the canvas's target height",
       lien("e", "p", "right", "u", "union-right", {{"structuralType", "mariage"}}),
       {{{10, 80}, {300, 80}}}},
      {"consanguineous couple: two lines 2.5 on each side",
       lien("e", "p", "right", "u", "union-right",
            {{"structuralType", "mariage"}, {"consanguineous", true}}),
       {{{10, 77.5}, {300, 77.5}}, {{10, 82.5}, {300, 82.5}}}},
      {"bond between the sides of two symbols",
       lien("e", "p", "right", "q", "left", {{"emotionalType", "proche"}, {"siblingStagger", 16}}),
       {{{10, 50}, {300, 80}}}},
      {"twins",
       lien("e", "p", "top", "q", "top", {{"structuralType", "jumeaux"}}),
       {{{10, 50}, {155, 16}, {300, 80}}}},
  };
  for (const Cas& c : cases) {
    SCOPED_TRACE(c.nom);
    const DessinCanevas drawn = dessinRelationCanevas({Edge::fromJson(c.relation),
                                                       {10, 50},
                                                       {300, 80},
                                                       std::nullopt,
                                                       std::nullopt,
                                                       std::nullopt});
    EXPECT_EQ(drawn.geometrie.traces, c.traces);
  }

  // Without the partner's position the couple's mark is the union centre and
  // its label stays on one line, however narrow the gap.
  const DessinCanevas couple =
      dessinRelationCanevas({Edge::fromJson(lien("e", "p", "left", "u", "union-right",
                                                 {{"structuralType", "divorce"},
                                                  {"dateUnion", "1983-06-11"},
                                                  {"dateDivorce", "1990-01-01"}})),
                             {10, 50},
                             {300, 80},
                             std::nullopt,
                             noeud(jonction("u", 288, 68)),
                             noeud(personne("o", 250, 34))});
  // The mark is the target point itself, not derived from the union node at (288, 68), and the
  // three-date label still gives a single line.
  EXPECT_EQ(couple.geometrie.marque, (Point{300, 80}));
  EXPECT_EQ(couple.libelle->libelle.lignes.size(), 1u);
}

TEST_F(CanvasRelationView, ChildrenLinesLeaveTheRouteToTheCanvas) {
  const Node u = noeud(jonction("u", 113, 34));
  const Node c = noeud(personne("c", 300, 230, {{"gender", "homme"}}));
  const auto filiation = [&](Json data) {
    data["structuralType"] = "filiation";
    data["eventLabel"] = "adopté";
    return dessinRelationCanevas(
        {Edge::fromJson(lien("f", "u", "union-children", "c", "top", data)),
         {125, 58},
         {330, 230},
         u,
         c,
         std::nullopt});
  };
  const DessinCanevas plain = filiation(Json::object());
  const DessinCanevas staggered = filiation({{"filiationStagger", 32}});
  // A children line reports a route for the canvas to draw; without a stagger, no middle height is
  // given.
  EXPECT_TRUE(plain.routeCanevas);
  EXPECT_FALSE(plain.hauteurPalier);  // the canvas's own middle run
  // From the union centre to the child's top anchor; the bar 32 lower than midway.
  EXPECT_EQ(staggered.geometrie.source, (Point{125, 46}));
  EXPECT_EQ(staggered.geometrie.cible, (Point{330, 235}));
  // The midway height is (46 + 235) / 2 = 140.5, lowered by the stagger to 172.5.
  EXPECT_EQ(staggered.hauteurPalier, 140.5 + 32);
  // The label keeps to the midpoint of the ends.
  EXPECT_EQ(staggered.libelle->libelle.ancre, (Point{227.5, 132.5}));
}

TEST_F(CanvasRelationView, AWrappedCoupleLabelStacksUpwardsFromBelowItsAnchor) {
  const Node m = noeud(personne("m", 0, 0, {{"gender", "homme"}}));
  const Node w = noeud(personne("w", 190, 0, {{"gender", "femme"}}));
  const DessinCanevas drawn =
      dessinRelationCanevas({Edge::fromJson(lien("e2", "w", "left", "u", "union-right",
                                                 {{"structuralType", "divorce"},
                                                  {"dateUnion", "1983-06-11"},
                                                  {"dateSeparation", "1988"},
                                                  {"dateDivorce", "1990"}})),
                             {190, 40},
                             {137, 46},
                             w,
                             noeud(jonction("u", 113, 34)),
                             m});
  ASSERT_TRUE(drawn.libelle);
  // The three dated steps give three lines.
  EXPECT_EQ(drawn.libelle->libelle.lignes,
            (std::vector<std::string>{"m 1983-06-11", "s 1988", "d 1990"}));
  // parLeBas marks a label stacked from below, which the JSON writes as ancrage "bas". A one-line
  // label instead has parLeBas false and a point 2 above its anchor.
  EXPECT_TRUE(drawn.libelle->parLeBas);
  EXPECT_EQ(drawn.libelle->point, (Point{125, 40}));  // the anchor 36, plus 4
  EXPECT_EQ(drawn.toJson()["libelle"]["ancrage"], "bas");
}

}  // namespace
}  // namespace zir
