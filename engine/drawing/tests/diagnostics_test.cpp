#include "drawing/diagnostics.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <optional>
#include <regex>
#include <sstream>
#include <tuple>

#include "document/generator.hpp"
#include "document/queries.hpp"
#include "drawing/composer.hpp"
#include "drawing/tests/drawing_fixtures.hpp"
#include "i18n/catalogue.hpp"
#include "layout/family_order.hpp"
#include "layout/generations.hpp"
#include "layout/placement.hpp"

namespace zir {
namespace {

using testing::genogramme;
using testing::jonction;
using testing::lien;
using testing::nomme;
using testing::personne;

class DiagnosticTest : public ::testing::Test {
 protected:
  void SetUp() override { setLanguage(Langue::fr); }
};

DiagnosticDessin diagnostic(const GenogramDocument& doc) {
  return diagnosticDessin(doc.nodes, doc.edges);
}

std::vector<std::string> textes(const auto& records) {
  std::vector<std::string> out;
  for (const auto& record : records) out.push_back(record.texte());
  return out;
}

Json fil() { return {{"structuralType", "filiation"}}; }

// ---- The plain all-pairs reference, on the segments read back from the skeleton markup

struct SegmentLu {
  Point a;
  Point b;
};

std::string desechapper(std::string text) {
  for (const auto& [entity, c] : std::vector<std::pair<std::string, std::string>>{
           {"&quot;", "\""}, {"&lt;", "<"}, {"&gt;", ">"}, {"&amp;", "&"}}) {
    for (std::size_t at = text.find(entity); at != std::string::npos;
         at = text.find(entity, at + 1)) {
      text.replace(at, entity.size(), c);
    }
  }
  return text;
}

Point point(const std::string& pair) {
  const std::size_t comma = pair.find(',');
  return {std::stod(pair.substr(0, comma)), std::stod(pair.substr(comma + 1))};
}

// Relation id -> every segment its `data-edge` groups draw: lines, polyline
// paths, and the control polygon of a curve.
std::map<std::string, std::vector<SegmentLu>> segmentsDuSquelette(const GenogramDocument& doc) {
  OptionsSvg options;
  options.squeletteSeul = true;
  const std::string markup =
      composerSvg(doc.nodes, doc.edges, options, {2026, 12, 15}).value_or(DocumentSvg{}).markup;
  std::map<std::string, std::vector<SegmentLu>> out;
  const std::regex group(R"re(<g data-edge="([^"]*)">(.*?)</g>)re");
  const std::regex line(R"re(<line x1="([^"]+)" y1="([^"]+)" x2="([^"]+)" y2="([^"]+)")re");
  const std::regex path(R"re(<path d="([^"]+)")re");
  for (auto g = std::sregex_iterator(markup.begin(), markup.end(), group);
       g != std::sregex_iterator(); ++g) {
    std::vector<SegmentLu>& segments = out[desechapper((*g)[1])];
    const std::string body = (*g)[2];
    for (auto l = std::sregex_iterator(body.begin(), body.end(), line); l != std::sregex_iterator();
         ++l) {
      segments.push_back(
          {{std::stod((*l)[1]), std::stod((*l)[2])}, {std::stod((*l)[3]), std::stod((*l)[4])}});
    }
    for (auto p = std::sregex_iterator(body.begin(), body.end(), path); p != std::sregex_iterator();
         ++p) {
      std::istringstream words((*p)[1].str());
      std::string word;
      std::optional<Point> last;
      while (words >> word) {
        if (word == "M" || word == "L" || word == "Q") continue;
        const Point next = point(word);
        if (last) segments.push_back({*last, next});
        last = next;
      }
    }
  }
  return out;
}

int signe(Point a, Point b, Point c) {
  const double v = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
  return (v > 0) - (v < 0);
}

struct Reference {
  int fil = 0;
  int conj = 0;
  std::vector<std::tuple<std::string, std::string, double, double>> paires;
};

// Every pair of structural relations, every segment against every segment.
Reference toutesLesPaires(const GenogramDocument& doc) {
  const auto segments = segmentsDuSquelette(doc);
  struct Ligne {
    const Edge* edge;
    bool couple;
    const std::vector<SegmentLu>* segments;
  };
  std::vector<Ligne> lignes;
  for (const Edge& edge : doc.edges) {
    const std::string_view kind = structuralTypeOf(edge.data);
    const bool couple = isCoupleHalf(edge);
    const auto found = segments.find(edge.id);
    if (found == segments.end()) continue;
    if (couple || kind == "filiation" || kind == "germain" || kind == "jumeaux" ||
        kind == "jumeaux-mono") {
      lignes.push_back({&edge, couple, &found->second});
    }
  }
  const auto unionNode = [&](const std::string& id) {
    for (const Node& node : doc.nodes) {
      if (node.id == id) return node.isUnion();
    }
    return false;
  };
  Reference out;
  for (std::size_t i = 0; i < lignes.size(); ++i) {
    for (std::size_t j = i + 1; j < lignes.size(); ++j) {
      const Ligne& p = lignes[i];
      const Ligne& q = lignes[j];
      const auto propre = [&](const Ligne& f, const Ligne& c) {
        return !f.couple && structuralTypeOf(f.edge->data) == "filiation" &&
               unionNode(f.edge->source) && c.couple && c.edge->target == f.edge->source;
      };
      if (propre(p, q) || propre(q, p)) continue;
      for (const SegmentLu& s : *p.segments) {
        for (const SegmentLu& t : *q.segments) {
          if (signe(s.a, s.b, t.a) * signe(s.a, s.b, t.b) < 0 &&
              signe(t.a, t.b, s.a) * signe(t.a, t.b, s.b) < 0) {
            ++((p.couple || q.couple) ? out.conj : out.fil);
            out.paires.emplace_back(p.edge->id, q.edge->id, s.a.x, s.a.y);
          }
        }
      }
    }
  }
  return out;
}

// The measured segments are exactly those the skeleton draws, in its order.
void memesSegmentsQueLeSquelette(const ContexteDiagnostic& contexte, const GenogramDocument& doc) {
  const auto dessines = segmentsDuSquelette(doc);
  for (const LigneMesuree& ligne : contexte.lignes(doc.nodes)) {
    std::vector<Segment> lus;
    for (const SegmentLu& s : dessines.at(ligne.id)) lus.push_back({s.a, s.b});
    ASSERT_EQ(ligne.segments, lus) << ligne.id;
  }
}

// ---- Crossings -----------------------------------------------------------------

// m and w with their union u lowered by 20: each couple line bends, m's
// dropping at x 137 between y 26 and 66. The child c stands in the parents'
// row at x 400, so its line's bar (y 35.5) runs across that drop.
GenogramDocument ligneCoupee(const std::string& cibleDeM) {
  return genogramme(
      Json::array({personne("m", 300, 0, {{"gender", "homme"}}),
                   personne("w", -100, 0, {{"gender", "femme"}}), jonction("u", 113, 54),
                   jonction("u2", 113, 54), personne("c", 400, 0)}),
      Json::array({lien("em", "m", "left", cibleDeM, "union-right"),
                   lien("ew", "w", "right", "u", "union-left"),
                   lien("f", "u", "union-children", "c", "top", fil())}));
}

TEST_F(DiagnosticTest, CrossingsCountByKindExceptAChildLineOverItsOwnCouple) {
  // Its own parents' line: not counted.
  DiagnosticDessin d = diagnostic(ligneCoupee("u"));
  EXPECT_EQ(d.fil + d.conj, 0);
  // The same line belonging to another couple counts in `conj`.
  const GenogramDocument autre = ligneCoupee("u2");
  d = diagnostic(autre);
  EXPECT_EQ(d.conj, 1);
  EXPECT_EQ(d.fil, 0);
  EXPECT_EQ(textes(croisementsLiens(autre.nodes, autre.edges)),
            std::vector<std::string>{"em × f vers (137,26)"});

  // Two children lines whose bars overlap: one bar is staggered 16 lower and
  // the other's trunk crosses it. Neither is a couple line: `fil`.
  const GenogramDocument croises =
      genogramme(Json::array({jonction("u1", 100, 34), jonction("u2", 400, 34),
                              personne("a", 470, 230), personne("b", 0, 230)}),
                 Json::array({lien("f1", "u1", "union-children", "a", "top", fil()),
                              lien("f2", "u2", "union-children", "b", "top", fil())}));
  d = diagnostic(croises);
  EXPECT_EQ(d.fil, 1);
  EXPECT_EQ(d.conj, 0);
  const Reference ref = toutesLesPaires(croises);
  EXPECT_EQ(ref.fil, 1);
  ASSERT_EQ(croisementsLiens(croises.nodes, croises.edges).size(), 1u);
  EXPECT_EQ(croisementsLiens(croises.nodes, croises.edges)[0].premier, "f1");
}

TEST_F(DiagnosticTest, IdenticalTwinsAreOneEntry) {
  // The bar's ends lie on the legs only up to rounding: tested against its
  // own legs, the bar would cross them here.
  const GenogramDocument jumeaux = genogramme(
      Json::array({personne("a", 0, 230), personne("b", 137.3, 241.7)}),
      Json::array({lien("t", "a", "top", "b", "top", {{"structuralType", "jumeaux-mono"}})}));
  const auto segments = segmentsDuSquelette(jumeaux).at("t");
  ASSERT_EQ(segments.size(), 3u);
  int propres = 0;
  for (std::size_t leg = 0; leg < 2; ++leg) {
    const SegmentLu& s = segments[leg];
    const SegmentLu& bar = segments[2];
    propres += signe(s.a, s.b, bar.a) * signe(s.a, s.b, bar.b) < 0 &&
               signe(bar.a, bar.b, s.a) * signe(bar.a, bar.b, s.b) < 0;
  }
  ASSERT_GT(propres, 0) << "the fixture no longer shows the rounding";
  const DiagnosticDessin d = diagnostic(jumeaux);
  EXPECT_EQ(d.fil + d.conj, 0);
}

// Twins whose link kept a sibling link's side handles are measured on the V
// drawn between their tops: a children line dropping through its left leg
// crosses it, while the low V the side handles would give lies below its end.
TEST_F(DiagnosticTest, TwinsAreMeasuredBetweenTheirTops) {
  const GenogramDocument doc = genogramme(
      Json::array({personne("a", 0, 230), personne("b", 200, 230), jonction("u", 88, 100),
                   personne("c", 70, 215)}),
      Json::array(
          {lien("t", "a", "right", "b", "left", {{"structuralType", "jumeaux"}}),
           lien("f", "u", "union-children", "c", "top", {{"structuralType", "filiation"}})}));
  const std::vector<Croisement> croisements = croisementsLiens(doc.nodes, doc.edges);
  ASSERT_EQ(croisements.size(), 1u);
  EXPECT_EQ(croisements[0].premier, "t");
  EXPECT_EQ(diagnostic(doc).fil, 1);
}

// Twins standing far apart: their legs are long and nearly flat. Children
// lines cross them under their whole width, a couple line and another twins'
// V cross them inside their height span, and lines that only touch their
// ends (a children line dropping on a twin's top, a couple line at the
// apex's height) do not count.
TEST_F(DiagnosticTest, LongTwinLegsCrossWhatTheySpan) {
  Json nodes =
      Json::array({personne("t1", 0, 230), personne("t2", 1200, 230), jonction("u", 1400, 34),
                   personne("p", 150, 170), personne("q", 1050, 170), jonction("v", 612, 204),
                   personne("s1", 500, 220), personne("s2", 700, 220), personne("r1", 560, 150),
                   personne("r2", 760, 150), jonction("w", 672, 184)});
  Json edges = Json::array(
      {lien("t", "t1", "top", "t2", "top", {{"structuralType", "jumeaux-mono"}}),
       lien("ep", "p", "right", "v", "union-left"), lien("eq", "q", "left", "v", "union-right"),
       lien("s", "s1", "top", "s2", "top", {{"structuralType", "jumeaux"}}),
       lien("er1", "r1", "right", "w", "union-left"), lien("er2", "r2", "left", "w", "union-right"),
       lien("ft", "u", "union-children", "t1", "top", fil())});
  for (std::size_t i = 0; i < 4; ++i) {
    const std::string c = nomme("c", i);
    nodes.push_back(personne(c, 200 + 250 * static_cast<double>(i), 230));
    edges.push_back(lien(nomme("f", i), "u", "union-children", c, "top", fil()));
  }
  const GenogramDocument doc = genogramme(nodes, edges);
  memesSegmentsQueLeSquelette(ContexteDiagnostic(doc.nodes, doc.edges), doc);
  const DiagnosticDessin d = diagnostic(doc);
  const Reference ref = toutesLesPaires(doc);
  EXPECT_EQ(d.fil, ref.fil);
  EXPECT_EQ(d.conj, ref.conj);
  // Each child's drop crosses one leg; the small V crosses the long legs.
  const auto entre = [&](const std::string& a, const std::string& b) {
    return std::count_if(ref.paires.begin(), ref.paires.end(), [&](const auto& p) {
      return (std::get<0>(p) == a && std::get<1>(p) == b) ||
             (std::get<0>(p) == b && std::get<1>(p) == a);
    });
  };
  for (std::size_t i = 0; i < 4; ++i) EXPECT_GE(entre("t", nomme("f", i)), 1) << i;
  EXPECT_GE(entre("t", "s"), 1);
  EXPECT_GE(entre("t", "ep"), 1);
  EXPECT_GE(entre("t", "eq"), 1);
  EXPECT_EQ(entre("t", "ft"), 0);
}

// Twins' legs at heights far apart, one much taller than the others, and
// children lines whose drops pass through several of them: every crossing of
// a slanted leg is found once, wherever the two boxes first meet.
TEST_F(DiagnosticTest, SlantedLegsAtManyHeightsCrossWhatPassesThem) {
  Json nodes = Json::array(
      {jonction("u", 588, -400), personne("c1", 600, 1600), personne("c2", 1400, 1600)});
  Json edges = Json::array({lien("f1", "u", "union-children", "c1", "top", fil()),
                            lien("f2", "u", "union-children", "c2", "top", fil())});
  const std::vector<std::tuple<std::string, double, double, double>> jumeaux = {
      {"haut", 500, 700, 0}, {"milieu", 540, 1500, 900}, {"bas", 520, 760, 1200}};
  for (const auto& [id, xa, xb, y] : jumeaux) {
    nodes.push_back(personne(id + "-a", xa, y));
    nodes.push_back(personne(id + "-b", xb, y));
    edges.push_back(lien(id, id + "-a", "top", id + "-b", "top", {{"structuralType", "jumeaux"}}));
  }
  const GenogramDocument doc = genogramme(nodes, edges);
  const DiagnosticDessin d = diagnostic(doc);
  const Reference ref = toutesLesPaires(doc);
  EXPECT_EQ(d.fil, ref.fil);
  EXPECT_EQ(d.conj, ref.conj);
  for (const auto& [id, xa, xb, y] : jumeaux) {
    const auto n = std::count_if(ref.paires.begin(), ref.paires.end(), [&](const auto& p) {
      return std::get<0>(p) == id || std::get<1>(p) == id;
    });
    EXPECT_GE(n, 1) << id;
  }
}

// Sibling links of every emotional style in one row, crossed by the children
// lines of the row below, and emotional bonds (never measured) across
// everything: the fast counts equal the plain all-pairs test on the segments
// read back from the markup.
TEST_F(DiagnosticTest, PatternedSiblingLinksCountEveryStroke) {
  Json nodes = Json::array({jonction("u", 600, 34)});
  Json edges = Json::array();
  const std::vector<std::string> styles = {"normale",
                                           "proche",
                                           "fusionnelle",
                                           "distante",
                                           "rompue",
                                           "rompue-reparee",
                                           "conflictuelle",
                                           "proche-conflictuelle",
                                           "fusionnelle-conflictuelle",
                                           "distante-conflictuelle",
                                           "violence-physique"};
  for (std::size_t i = 0; i < styles.size(); ++i) {
    const std::string a = nomme("a", i);
    const std::string b = nomme("b", i);
    const std::string g = nomme("g", i);
    const double x = 130 * static_cast<double>(i);
    nodes.push_back(personne(a, x, 230));
    nodes.push_back(personne(b, x + 1300, 230));
    nodes.push_back(personne(g, x + 65, 460));
    edges.push_back(lien(nomme("s", i), a, "right", b, "left",
                         {{"structuralType", "germain"}, {"emotionalType", styles[i]}}));
    edges.push_back(lien(nomme("f", i), "u", "union-children", g, "top", fil()));
    edges.push_back(lien(nomme("n", i), a, "bottom", g, "top", {{"emotionalType", styles[i]}}));
  }
  const GenogramDocument doc = genogramme(nodes, edges);
  memesSegmentsQueLeSquelette(ContexteDiagnostic(doc.nodes, doc.edges), doc);
  const DiagnosticDessin d = diagnostic(doc);
  const Reference ref = toutesLesPaires(doc);
  EXPECT_GT(d.fil, 20);
  EXPECT_EQ(d.fil, ref.fil);
  EXPECT_EQ(d.conj, ref.conj);
}

// Generated genograms laid on a grid by generation, in the family order and
// with every other row reversed, or placed by the automatic layout's
// placement (children under their parents, stacked union nodes, staggered
// bars): the counts and the listing of the fast detection equal those of
// every pair of segments.
enum class Disposition { grille, renversee, placee };

GenogramDocument disposer(int personnes, std::uint32_t graine, Disposition disposition) {
  GenogramDocument doc = genererGenogramme(personnes, graine);
  const IdMap<int> generations = computeGenerations(doc.nodes, doc.edges, "patient");
  const FamilyOrder familles = ordonnerFamilles(doc.nodes, doc.edges, generations, "patient");
  if (disposition == Disposition::placee) {
    doc.nodes = placerNoeuds(doc.nodes, nodesByIdOf(doc.nodes), "patient", generations,
                             familles.order, familles);
  } else {
    const bool renverser = disposition == Disposition::renversee;
    IdMap<Point> places;
    for (const GenerationRow& row : familles.order) {
      const std::size_t n = row.ids.size();
      for (std::size_t i = 0; i < n; ++i) {
        const std::size_t k = renverser && row.generation % 2 != 0 ? n - 1 - i : i;
        places.set(row.ids[k], {110.0 * static_cast<double>(i), 230.0 * row.generation});
      }
    }
    for (Node& node : doc.nodes) {
      const Point p = *places.find(node.id);
      node.position.x = p.x + (node.isUnion() ? 18 : 0);
      node.position.y = p.y + (node.isUnion() ? 34 : 0);
    }
  }
  // Sibling links with patterns, and some consanguineous couples.
  std::size_t n = 0;
  for (const auto& [source, children] : familles.childrenByUnion) {
    if (children.size() >= 2 && n % 3 == 0) {
      Edge link =
          Edge::fromJson(lien(nomme("sib-", n), children[0], "right", children[1], "left",
                              {{"structuralType", "germain"},
                               {"emotionalType", n % 2 ? "rompue-reparee" : "conflictuelle"}}));
      doc.edges.push_back(std::move(link));
    }
    ++n;
  }
  for (std::size_t i = 0; i < doc.edges.size(); i += 7) {
    if (isCoupleHalf(doc.edges[i])) doc.edges[i].data.raw["consanguineous"] = true;
  }
  return doc;
}

TEST_F(DiagnosticTest, FastCrossingsEqualEveryPairOnGeneratedGenograms) {
  for (int personnes : {25, 60, 100, 300}) {
    for (std::uint32_t graine : {7u, 11u}) {
      // One context serves every placement of the same nodes.
      const GenogramDocument premier = disposer(personnes, graine, Disposition::grille);
      const ContexteDiagnostic contexte(premier.nodes, premier.edges);
      for (Disposition disposition :
           {Disposition::grille, Disposition::renversee, Disposition::placee}) {
        const bool renverser = disposition == Disposition::renversee;
        const GenogramDocument doc = disposer(personnes, graine, disposition);
        const DiagnosticDessin d = diagnostic(doc);
        const Reference ref = toutesLesPaires(doc);
        SCOPED_TRACE(::testing::Message() << personnes << " persons, seed " << graine << ", layout "
                                          << static_cast<int>(disposition));
        EXPECT_EQ(contexte.mesurer(doc.nodes).toJson(), d.toJson());
        // Slid sideways, as most of a drawing is from one candidate order to
        // the next: the context remembers its staggers, a fresh one does not.
        GenogramDocument glisse = doc;
        for (Node& node : glisse.nodes) node.position.x += 370;
        EXPECT_EQ(contexte.mesurer(glisse.nodes).toJson(), diagnostic(glisse).toJson());
        memesSegmentsQueLeSquelette(contexte, doc);
        EXPECT_EQ(d.fil, ref.fil);
        EXPECT_EQ(d.conj, ref.conj);
        std::vector<std::tuple<std::string, std::string, double, double>> listing;
        for (const Croisement& c : croisementsLiens(doc.nodes, doc.edges))
          listing.emplace_back(c.premier, c.second, c.point.x, c.point.y);
        EXPECT_EQ(listing, ref.paires);
        if (renverser) {
          EXPECT_GT(d.fil + d.conj, 0);
        }
      }
    }
  }
}

// One context measures candidate placements one after another and starts
// from what it read at the last one: persons that trade places, change rows,
// mirror the drawing or come back give what a fresh measure gives.
TEST_F(DiagnosticTest, AReusedContextFollowsPersonsThatChangePlaceOrRow) {
  const GenogramDocument place = disposer(100, 7, Disposition::placee);
  GenogramDocument echanges = place;
  GenogramDocument descendus = place;
  GenogramDocument miroir = place;
  Node* precedent = nullptr;
  std::size_t n = 0;
  for (std::size_t i = 0; i < place.nodes.size(); ++i) {
    if (!place.nodes[i].isPerson()) continue;
    Node& courant = echanges.nodes[i];
    if (precedent && n % 2 == 1) std::swap(precedent->position.x, courant.position.x);
    precedent = &courant;
    if (n % 4 == 0) descendus.nodes[i].position.y += 230;
    ++n;
  }
  for (Node& node : miroir.nodes) node.position.x = -node.position.x;

  const ContexteDiagnostic contexte(place.nodes, place.edges);
  int enj = 0;
  int fra = 0;
  int etape = 0;
  const std::vector<const GenogramDocument*> suite = {&place,  &echanges, &descendus,
                                                      &miroir, &place,    &descendus};
  for (const GenogramDocument* doc : suite) {
    SCOPED_TRACE(::testing::Message() << "placement " << etape++);
    const DiagnosticDessin d = diagnostic(*doc);
    EXPECT_EQ(contexte.mesurer(doc->nodes).toJson(), d.toJson());
    enj += d.enj;
    fra += d.fra;
  }
  // The placements do put persons over couples and inside sibships.
  EXPECT_GT(enj, 0);
  EXPECT_GT(fra, 0);
}

// ---- Spans, intruders, stretch, width ----------------------------------------

TEST_F(DiagnosticTest, SpansReachFortyAboveOrBelowTheRow) {
  for (const auto& [y, x, spans] : std::vector<std::tuple<double, double, int>>{
           {0, 95, 1},
           {-40, 95, 1},
           {40, 95, 1},
           {-41, 95, 0},
           {41, 95, 0},
           // centre 30 or 250 is on a partner's centre, not strictly between
           {0, 0, 0},
           {0, 220, 0},
           {0, 219, 1}}) {
    const GenogramDocument doc =
        genogramme(Json::array({personne("m", 0, 0), personne("w", 220, 0), jonction("u", 98, 34),
                                personne("p", x, y)}),
                   Json::array({lien("e1", "m", "right", "u", "union-left"),
                                lien("e2", "w", "left", "u", "union-right")}));
    EXPECT_EQ(diagnostic(doc).enj, spans) << x << ", " << y;
    if (spans) {
      EXPECT_EQ(textes(enjambements(doc.nodes, doc.edges)),
                std::vector<std::string>{"u enjambe p"});
    }
  }
}

TEST_F(DiagnosticTest, IntrudersAreStrangersBetweenSiblings) {
  // a and b are u's children; a's wife s (union v) and a stranger x stand
  // between them, and y stands outside.
  const GenogramDocument doc = genogramme(
      Json::array({jonction("u", 200, 34), personne("a", 0, 230), personne("s", 110, 230),
                   jonction("v", 68, 264), personne("x", 220, 230), personne("b", 330, 230),
                   personne("y", 440, 230), personne("z", 220, 231)}),
      Json::array({lien("fa", "u", "union-children", "a", "top", fil()),
                   lien("fb", "u", "union-children", "b", "top", fil()),
                   lien("c1", "a", "right", "v", "union-left"),
                   lien("c2", "s", "left", "v", "union-right")}));
  EXPECT_EQ(diagnostic(doc).fra, 1);
  EXPECT_EQ(textes(intrusFratries(doc.nodes, doc.edges)),
            std::vector<std::string>{"x dans la fratrie de u"});
}

TEST_F(DiagnosticTest, StretchAndWidth) {
  for (const auto& [xs, etr] :
       std::vector<std::pair<std::vector<double>, double>>{{{0, 110, 220}, 0},
                                                           {{0, 130, 260}, 40.0 / 110},
                                                           {{0, 100, 200}, 0},
                                                           {{0, 400}, 290.0 / 110}}) {
    Json nodes = Json::array({jonction("u", 100, 34)});
    Json edges = Json::array();
    for (std::size_t i = 0; i < xs.size(); ++i) {
      nodes.push_back(personne(nomme("c", i), xs[i], 230));
      edges.push_back(lien(nomme("f", i), "u", "union-children", nomme("c", i), "top", fil()));
    }
    // A child in another row forms a group of its own.
    nodes.push_back(personne("late", 5000, 460));
    edges.push_back(lien("fl", "u", "union-children", "late", "top", fil()));
    const GenogramDocument doc = genogramme(nodes, edges);
    const DiagnosticDessin d = diagnostic(doc);
    EXPECT_DOUBLE_EQ(d.etr, etr);
    EXPECT_DOUBLE_EQ(etirementFratries(doc.nodes, doc.edges), etr);
    EXPECT_DOUBLE_EQ(d.larg, 5000.0 / 110);
  }
}

TEST_F(DiagnosticTest, SideBySideCouplesMeasureNothingButTheirWidth) {
  Json nodes = Json::array();
  Json edges = Json::array();
  for (int k = 0; k < 2; ++k) {
    const double x = 500.0 * k;
    const std::string s = std::to_string(k);
    nodes.push_back(personne("m" + s, x, 0));
    nodes.push_back(personne("w" + s, x + 190, 0));
    nodes.push_back(jonction("u" + s, x + 113, 34));
    nodes.push_back(personne("c" + s, x + 40, 230));
    nodes.push_back(personne("d" + s, x + 150, 230));
    edges.push_back(lien("l" + s, "m" + s, "right", "u" + s, "union-left"));
    edges.push_back(lien("r" + s, "w" + s, "left", "u" + s, "union-right"));
    edges.push_back(lien("fc" + s, "u" + s, "union-children", "c" + s, "top", fil()));
    edges.push_back(lien("fd" + s, "u" + s, "union-children", "d" + s, "top", fil()));
  }
  const GenogramDocument doc = genogramme(nodes, edges);
  EXPECT_EQ(
      diagnostic(doc).toJson(),
      (Json{{"fil", 0}, {"conj", 0}, {"enj", 0}, {"fra", 0}, {"etr", 0}, {"larg", 690.0 / 110}}));
}

TEST_F(DiagnosticTest, UndrawableInputMeasuresNothingAndNeverFails) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  EXPECT_EQ(diagnostic(genogramme(Json::array())).toJson(),
            (Json{{"fil", 0}, {"conj", 0}, {"enj", 0}, {"fra", 0}, {"etr", 0}, {"larg", 0}}));
  // Lines between union nodes only: no person, nothing drawn.
  const GenogramDocument unions =
      genogramme(Json::array({jonction("u", 0, 0), jonction("v", 200, 0), jonction("w", 100, -100),
                              jonction("x", 100, 100)}),
                 Json::array({lien("a", "u", "union-children", "v", "top", fil()),
                              lien("b", "w", "union-children", "x", "top", fil())}));
  EXPECT_EQ(diagnostic(unions).fil, 0);
  EXPECT_TRUE(croisementsLiens(unions.nodes, unions.edges).empty());

  for (double bad : {nan, inf, 1e300}) {
    GenogramDocument doc = disposer(60, 3, Disposition::renversee);
    for (std::size_t i = 0; i < doc.nodes.size(); i += 5) doc.nodes[i].position.x = bad;
    doc.nodes[1].position.y = bad;
    const DiagnosticDessin d = diagnostic(doc);
    EXPECT_TRUE(std::isfinite(d.etr) && std::isfinite(d.larg)) << bad;
    const Reference ref = toutesLesPaires(doc);
    EXPECT_EQ(d.fil, ref.fil) << bad;
    EXPECT_EQ(d.conj, ref.conj) << bad;
  }
  // Every node at the same place (an unplaced document): one grid cell.
  GenogramDocument pile = genererGenogramme(40, 5);
  const Reference ref = toutesLesPaires(pile);
  const DiagnosticDessin d = diagnostic(pile);
  EXPECT_EQ(d.fil, ref.fil);
  EXPECT_EQ(d.conj, ref.conj);
}

}  // namespace
}  // namespace zir
