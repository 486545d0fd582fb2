/*
 * Checks how routing staggers children bars and sibling links. decalagesFiliation must match a
 * plain reference search over generated genograms laid out three ways. decalagesBarres must give
 * the same result when every x slides by one amount. MemoireDecalages must reuse remembered bands
 * without changing any result. Small hand-made documents then fix the notch cap, a
 * crossing-removing swap and the edges that are skipped. family, dispositions and barresDe build
 * the inputs.
 */
#include "drawing/routing.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <string_view>

#include "document/generator.hpp"
#include "document/queries.hpp"
#include "drawing/tests/drawing_fixtures.hpp"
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

// Copies the result into an ordered std::map so results compare equal whatever order IdMap
// iterates in.
std::map<std::string, double> asMap(const IdMap<double>& values) {
  return std::map<std::string, double>(values.begin(), values.end());
}

// A union at (x, y) with its children at the given x, 230 lower.
void family(Json& nodes, Json& edges, const std::string& id, double x, double y,
            std::vector<double> children) {
  nodes.push_back(jonction(id, x, y));
  for (std::size_t i = 0; i < children.size(); ++i) {
    const std::string child = nomme(id + "c", i);
    // Children are placed 196 below the union, so a union at y 34 puts them at 230. Their ids come
    // from nomme, and the swap test looks up bc0 as b's only child.
    nodes.push_back(personne(child, children[i], y + 196));
    edges.push_back(lien(nomme(id + "f", i), id, "union-children", child, "top",
                         {{"structuralType", "filiation"}}));
  }
}

// ---- The plain children-bar staggers, every order's crossings counted afresh ----

namespace plain {

// Rounds halves upwards, so 2.5 gives 3 and −2.5 gives −2.
double arrondi(double v) {
  double whole = std::floor(v);
  if (v - whole >= 0.5) whole += 1;
  return whole;
}

// min and max cover the trunk and every drop. band is the union's y / 230 rounded, row is the
// rounded y of the family's first child only, and trunk and drops are the x values of the vertical
// lines.
struct Famille {
  std::string id;
  double min = 0, max = 0, band = 0, row = 0, trunk = 0;
  std::vector<double> drops;
};

// The intervals are open, so two families that only touch at one end do not overlap.
bool chevauche(const Famille& a, const Famille& b) { return a.min < b.max && b.min < a.max; }

// Notches are assigned greedily: each family, in order, takes the smallest notch not already held
// by an earlier family it overlaps, so the order decides which family gets the higher bar.
std::vector<int> crans(const std::vector<const Famille*>& ordre) {
  std::vector<int> out;
  for (std::size_t i = 0; i < ordre.size(); ++i) {
    std::vector<int> pris;
    for (std::size_t j = 0; j < i; ++j) {
      if (chevauche(*ordre[i], *ordre[j])) pris.push_back(out[j]);
    }
    int k = 0;
    while (std::find(pris.begin(), pris.end(), k) != pris.end()) ++k;
    out.push_back(k);
  }
  return out;
}

// The test is strict, so a point on either end does not count as inside.
bool dans(double p, double a, double b) { return std::min(a, b) < p && p < std::max(a, b); }

// Counts crossings for a on the higher bar (smaller notch) and b on the lower one. Each drop of a
// that falls inside a piece of b's bar (from b's trunk to one of b's drops) counts once. Each
// piece of a's bar that contains b's trunk counts once for every drop of b.
int paire(const Famille& a, const Famille& b) {
  int n = 0;
  for (double drop : a.drops) {
    for (double bDrop : b.drops) n += dans(drop, b.trunk, bDrop) ? 1 : 0;
  }
  int aBars = 0;
  for (double aDrop : a.drops) aBars += dans(b.trunk, a.trunk, aDrop) ? 1 : 0;
  return n + static_cast<int>(b.drops.size()) * aBars;
}

// Notches are capped at 3, as the offsets are, so families past the third share one bar. Pairs in
// different rows, or on the same notch, are not counted.
int croisements(const std::vector<const Famille*>& ordre) {
  std::vector<int> notches = crans(ordre);
  for (int& k : notches) k = std::min(k, 3);
  int total = 0;
  for (std::size_t i = 0; i < ordre.size(); ++i) {
    for (std::size_t j = i + 1; j < ordre.size(); ++j) {
      if (ordre[i]->row != ordre[j]->row || notches[i] == notches[j]) continue;
      total += notches[i] < notches[j] ? paire(*ordre[i], *ordre[j]) : paire(*ordre[j], *ordre[i]);
    }
  }
  return total;
}

// Reference stagger: builds one Famille per union from its filiation edges and groups them by
// band. Each band is sorted longest span first, then by leftmost min, then by id. Adjacent swaps
// then improve the order, and each notch becomes 16, capped at 48.
std::map<std::string, double> decalagesFiliation(const std::vector<Node>& nodes,
                                                 const std::vector<Edge>& relations) {
  const DocumentIndex index(nodes, relations);
  IdMap<Famille> familles;
  for (const Edge& edge : relations) {
    if (!isFiliation(edge)) continue;
    const Node* source = index.node(edge.source);
    const Node* child = index.node(edge.target);
    // An edge is skipped when its source is missing or is not a union, or when its child is
    // missing.
    if (!source || !source->isUnion() || !child) continue;
    const bool first = !familles.contains(source->id);
    Famille& f = familles[source->id];
    // The first edge of a union fixes its band, row and trunk: a union at x 488, y 34 gives band 0
    // and trunk 500.
    if (first) {
      f.id = source->id;
      f.band = arrondi(source->position.y / 230);
      f.row = arrondi(child->position.y);
      f.trunk = source->position.x + 12;
      f.min = f.max = f.trunk;
    }
    const double drop = child->position.x + 30;
    f.drops.push_back(drop);
    f.min = std::min(f.min, drop);
    f.max = std::max(f.max, drop);
  }
  std::map<double, std::vector<const Famille*>> bandes;
  for (const auto& [id, f] : familles) bandes[f.band].push_back(&f);
  std::map<std::string, double> out;
  for (auto& [band, ordre] : bandes) {
    std::stable_sort(ordre.begin(), ordre.end(), [](const Famille* a, const Famille* b) {
      const double la = a->max - a->min;
      const double lb = b->max - b->min;
      if (la != lb) return la > lb;
      if (a->min != b->min) return a->min < b->min;
      return a->id < b->id;
    });
    if (ordre.size() >= 2) {
      int n = croisements(ordre);
      // There are at most three passes. Within a pass, each adjacent swap is tried on the current
      // order and kept at once if it lowers the count. The search ends after a pass with no gain,
      // or once the count reaches zero.
      for (int pass = 0; pass < 3 && n > 0; ++pass) {
        bool adopted = false;
        for (std::size_t i = 0; i + 1 < ordre.size(); ++i) {
          std::vector<const Famille*> copie = ordre;
          std::swap(copie[i], copie[i + 1]);
          const int m = croisements(copie);
          if (m < n) {
            ordre = std::move(copie);
            n = m;
            adopted = true;
          }
        }
        if (!adopted) break;
      }
    }
    const std::vector<int> notches = crans(ordre);
    for (std::size_t i = 0; i < ordre.size(); ++i) {
      // Notch 0 gets no entry, so families that are not staggered are absent from the map.
      if (notches[i] > 0) out[ordre[i]->id] = 16.0 * std::min(notches[i], 3);
    }
  }
  return out;
}

}  // namespace plain

// Generated genograms laid out three ways: their family order on a grid
// (children far from their parents: long, much overlapping bars), placed by
// the layout, and the grid shaken at random so that bars nest and cross in
// every way, some children leaving their row and a few unions at no number.
std::vector<GenogramDocument> dispositions(int personnes, std::uint32_t graine) {
  const GenogramDocument doc = genererGenogramme(personnes, graine);
  const IdMap<int> generations = computeGenerations(doc.nodes, doc.edges, "patient");
  const FamilyOrder familles = ordonnerFamilles(doc.nodes, doc.edges, generations, "patient");
  GenogramDocument grille = doc;
  IdMap<Point> places;
  // The grid puts each family-order row at 110 per slot and 230 per generation; unions are then
  // moved 18 right and 34 down.
  for (const GenerationRow& row : familles.order) {
    for (std::size_t i = 0; i < row.ids.size(); ++i)
      places.set(row.ids[i], {110.0 * static_cast<double>(i), 230.0 * row.generation});
  }
  for (Node& node : grille.nodes) {
    // The lookup result is dereferenced without a check, so every node needs a place in the family
    // order.
    const Point p = *places.find(node.id);
    node.position.x = p.x + (node.isUnion() ? 18 : 0);
    node.position.y = p.y + (node.isUnion() ? 34 : 0);
  }
  GenogramDocument place = doc;
  place.nodes = placerNoeuds(doc.nodes, nodesByIdOf(doc.nodes), "patient", generations,
                             familles.order, familles);
  GenogramDocument secoue = grille;
  // A seeded linear congruential generator gives each document the same shake on every run; tirage
  // keeps the bits above the lowest 8, modulo n.
  std::uint32_t etat = graine * 2654435761u + 1;
  const auto tirage = [&](int n) {
    etat = etat * 1664525u + 1013904223u;
    return static_cast<int>((etat >> 8) % static_cast<std::uint32_t>(n));
  };
  // x moves by −400 to 400. About one person in ten drops 23 below its row, and about one union in
  // sixty gets a NaN x.
  for (Node& node : secoue.nodes) {
    node.position.x += tirage(801) - 400;
    if (node.isPerson() && tirage(10) == 0) node.position.y += 23;
    if (node.isUnion() && tirage(60) == 0)
      node.position.x = std::numeric_limits<double>::quiet_NaN();
  }
  return {grille, place, secoue};
}

// Five sizes times three seeds times three layouts gives 45 documents, each compared with the
// reference.
TEST(RouteStagger, StaggersEqualThePlainSearchOnGeneratedGenograms) {
  std::size_t staggered = 0;
  for (int personnes : {25, 100, 300, 1000, 2000}) {
    for (std::uint32_t graine : {7u, 11u, 23u}) {
      for (const GenogramDocument& doc : dispositions(personnes, graine)) {
        SCOPED_TRACE(::testing::Message() << personnes << " persons, seed " << graine);
        const auto expected = plain::decalagesFiliation(doc.nodes, doc.edges);
        EXPECT_EQ(asMap(decalagesFiliation(DocumentIndex(doc.nodes, doc.edges))), expected);
        staggered += expected.size();
      }
    }
  }
  // The corpus does exercise the swaps: many bars are staggered.
  EXPECT_GT(staggered, 1000u);
}

// The bars of a document as decalagesBarres reads them, every x moved by `dx`.
std::vector<BarreEnfants> barresDe(const GenogramDocument& doc, double dx) {
  // Each union's bar is listed once, at its first filiation edge, with the union's raw position
  // followed by each child's position, all moved by dx. Bars keep the order of their first edge.
  const DocumentIndex index(doc.nodes, doc.edges);
  std::vector<BarreEnfants> barres;
  std::map<std::string_view, std::size_t> parUnion;
  for (const Edge& edge : doc.edges) {
    if (!isFiliation(edge)) continue;
    const Node* source = index.node(edge.source);
    const Node* child = index.node(edge.target);
    if (!source || !source->isUnion() || !child) continue;
    const auto [it, first] = parUnion.emplace(source->id, barres.size());
    if (first) barres.push_back({source->id, {source->position.x + dx, source->position.y}, {}});
    barres[it->second].enfants.push_back({child->position.x + dx, child->position.y});
  }
  return barres;
}

TEST(RouteStagger, StaggersDoNotChangeWhenEveryXSlidesByOneAmount) {
  for (int personnes : {100, 300, 1000}) {
    for (const GenogramDocument& doc : dispositions(personnes, 11)) {
      const std::vector<double> ici = decalagesBarres(barresDe(doc, 0));
      // Each document must have at least one staggered bar, so the comparison under sliding
      // actually tests something.
      ASSERT_GT(std::count_if(ici.begin(), ici.end(), [](double d) { return d > 0; }), 0);
      // The shifts include a large negative value, fractions and a million.
      for (double dx : {-4096.0, -110.5, 37.25, 1e6}) {
        SCOPED_TRACE(::testing::Message() << personnes << " persons, slid by " << dx);
        EXPECT_EQ(decalagesBarres(barresDe(doc, dx)), ici);
      }
    }
  }
}

TEST(RouteStagger, RememberedBandsGiveWhatAFreshStaggerGives) {
  // Placements of one genogram as a search meets them: the same bands slid
  // sideways (exactly, or by amounts that round), shaken, and back again.
  MemoireDecalages memoire;
  for (int personnes : {100, 300}) {
    for (const GenogramDocument& doc : dispositions(personnes, 23)) {
      // 0 returns at the end of the list, so the bands met first are met again.
      for (double dx : {0.0, 240.0, -130.0, 0.1, 1e-9, 0.0}) {
        SCOPED_TRACE(::testing::Message() << personnes << " persons, slid by " << dx);
        const std::vector<BarreEnfants> barres = barresDe(doc, dx);
        EXPECT_EQ(memoire.decalages(barres), decalagesBarres(barres));
      }
    }
  }
  // reprises rises when a remembered band is reused, and this sequence must reuse at least one.
  EXPECT_GT(memoire.reprises(), 0u);

  // Same x, different rows: the two families no longer cross, the other
  // order is kept. A band remembered with its children in one row is not
  // taken for it.
  const auto paire = [](double dx, double rangeeB) {
    // These are the two families of the swap test: a with children at −30 and 170, and b with a
    // single child whose row is passed in.
    return std::vector<BarreEnfants>{
        {"a", {88 + dx, 34}, {{-30 + dx, 230}, {170 + dx, 230}}},
        {"b", {138 + dx, 34}, {{220 + dx, rangeeB}}},
    };
  };
  MemoireDecalages deux;
  // On a fresh memory the swap leaves a 16 lower, in the order the bars were given.
  EXPECT_EQ(deux.decalages(paire(0, 230)), (std::vector<double>{16, 0}));
  // Slid by 500, the same band is recognised and reused, so reprises reaches 1.
  EXPECT_EQ(deux.decalages(paire(500, 230)), (std::vector<double>{16, 0}));
  EXPECT_EQ(deux.reprises(), 1u);
  // With b's child in row 300 the two families no longer cross, so the sorted order stays and b is
  // the one staggered.
  EXPECT_EQ(deux.decalages(paire(500, 300)), (std::vector<double>{0, 16}));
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
  EXPECT_EQ(asMap(decalagesFiliation(DocumentIndex(doc.nodes, doc.edges))),
            (std::map<std::string, double>{{"u2", 16}, {"u3", 32}, {"u4", 48}, {"u5", 48}}));
}

TEST(RouteStagger, ASwapThatRemovesCrossingsIsKept) {
  // A (trunk 100, drops 0 and 200) is longer and would take the higher bar;
  // B (trunk 150, drop 250) would then cross it twice. Swapped, nothing crosses.
  Json nodes = Json::array();
  Json edges = Json::array();
  // In the sorted order, a's drop at 200 crosses b's bar from 150 to 250, and b's trunk at 150
  // crosses a's bar from 100 to 200. After the swap, neither point lies inside the other family's
  // bar.
  family(nodes, edges, "a", 88, 34, {-30, 170});
  family(nodes, edges, "b", 138, 34, {220});
  const GenogramDocument doc = genogramme(nodes, edges);
  EXPECT_EQ(asMap(decalagesFiliation(DocumentIndex(doc.nodes, doc.edges))),
            (std::map<std::string, double>{{"a", 16}}));

  // Children in different rows never count as crossing: the first order stays.
  Json nodes2 = nodes;
  for (Json& node : nodes2) {
    // bc0 is b's only child, so b's row becomes 300 while a's stays 230.
    if (node["id"] == "bc0") node["position"]["y"] = 300;
  }
  const GenogramDocument rows = genogramme(nodes2, edges);
  EXPECT_EQ(asMap(decalagesFiliation(DocumentIndex(rows.nodes, rows.edges))),
            (std::map<std::string, double>{{"b", 16}}));
}

TEST(RouteStagger, ChildrenLinesFromASingleParentOrToNothingAreIgnored) {
  const GenogramDocument doc = genogramme(
      Json::array({personne("p", 0, 0), jonction("u", 100, 34), personne("c", 0, 230)}),
      Json::array(
          {lien("f1", "p", "bottom", "c", "top", {{"structuralType", "filiation"}}),
           lien("f2", "u", "union-children", "gone", "top", {{"structuralType", "filiation"}}),
           lien("f3", "gone", "union-children", "c", "top", {{"structuralType", "filiation"}})}));
  // f1 starts at a person, f2 ends at a missing node and f3 starts at one, so no family is formed.
  EXPECT_TRUE(decalagesFiliation(DocumentIndex(doc.nodes, doc.edges)).empty());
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
  // bond is a normal relation spanning p0 to p9; it is not a sibling link and is not staggered.
  edges.push_back(lien("bond", "p0", "right", "p9", "left", {{"structuralType", "normal"}}));
  const GenogramDocument doc = genogramme(nodes, edges);
  // s1 to s4 nest inside each other and would take 0, 16, 32 and 48, but sibling links stop at 41.
  EXPECT_EQ(asMap(decalagesFratrie(DocumentIndex(doc.nodes, doc.edges))),
            (std::map<std::string, double>{{"s2", 16}, {"s3", 32}, {"s4", 41}}));
}

}  // namespace
}  // namespace zir
