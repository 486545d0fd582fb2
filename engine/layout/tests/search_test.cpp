#include "layout/search.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "document/generator.hpp"
#include "document/tests/family_builder.hpp"
#include "layout/checks.hpp"
#include "layout/family_order.hpp"
#include "layout/generations.hpp"
#include "layout/moves.hpp"
#include "layout/placement.hpp"
#include "layout/score.hpp"

namespace zir {
namespace {

using testing::FamilyBuilder;
using Faults = std::vector<std::string>;
using Rows = std::vector<std::vector<std::string>>;

struct XY {
  double x;
  double y;
};

void placeAt(Node& node, XY at) {
  node.position.x = at.x;
  node.position.y = at.y;
}

const Node& nodeOf(const std::vector<Node>& nodes, const std::string& id) {
  for (const Node& node : nodes) {
    if (node.id == id) return node;
  }
  throw std::out_of_range(id);
}

Node& nodeOf(std::vector<Node>& nodes, const std::string& id) {
  for (Node& node : nodes) {
    if (node.id == id) return node;
  }
  throw std::out_of_range(id);
}

double xOf(const std::vector<Node>& nodes, const std::string& id) {
  return nodeOf(nodes, id).position.x;
}

void pin(GenogramDocument& doc, const std::string& id, double x, double y) {
  Node& node = nodeOf(doc.nodes, id);
  node.data.metadata.pinned = true;
  node.position.x = x;
  node.position.y = y;
}

std::string text(const std::vector<Node>& nodes) {
  Json out = Json::array();
  for (const Node& node : nodes) out.push_back(node.toJson());
  return stringify(out);
}

// The family indexes of a document and what the moves read from them.
struct Indexed {
  explicit Indexed(const GenogramDocument& doc)
      : patient(indexPatientId(doc.nodes)),
        generations(computeGenerations(doc.nodes, doc.edges, patient)),
        familles(ordonnerFamilles(doc.nodes, doc.edges, generations, patient)),
        index(doc.nodes, familles) {}
  std::string patient;
  IdMap<int> generations;
  FamilyOrder familles;
  IndexOrdre index;
};

GenerationOrder oneRow(int generation, std::vector<std::string> ids) {
  return {{generation, std::move(ids)}};
}

Rows rowsOf(const std::optional<GenerationOrder>& order) {
  Rows out;
  if (!order) return out;
  for (const GenerationRow& row : *order) out.push_back(row.ids);
  return out;
}

Rows blocksOf(const std::vector<std::string>& row, const IndexOrdre& index) {
  Rows out;
  for (const BlocGeneration& bloc : blocsGeneration(row, index)) out.push_back(bloc.ids);
  return out;
}

// ---- Score --------------------------------------------------------------------

TEST(LayoutScore, WeighsEachTermAndCountsAMissingOneAsZero) {
  struct Case {
    Json record;
    double note;
  };
  const Case cases[] = {
      {Json::object(), 0},
      {{{"fil", 1}}, 3},
      {{{"conj", 2}}, 6},
      {{{"enj", 1}}, 1},
      {{{"fra", 1}}, 2},
      {{{"etr", 0.5}}, 0.5},
      {{{"larg", 2}}, 4},
      {{{"inv", 1}}, 3},
      {{{"fil", "deux"}, {"larg", nullptr}}, 0},
      {{{"fil", 1}, {"conj", 1}, {"enj", 1}, {"fra", 1}, {"etr", 0.25}, {"larg", 1.5}, {"inv", 2}},
       18.25},
  };
  for (const Case& c : cases) {
    EXPECT_DOUBLE_EQ(noteMiseEnPage(ScoreMiseEnPage::fromJson(c.record)), c.note) << c.record;
  }
}

// Two persons a and b (or a union node in a's place), before and after.
TEST(LayoutScore, InversionsCountRememberedPersonsOfOneRowTurnedRound) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    const char* what;
    XY a0, b0, a1, b1;
    int inv;
    bool aIsUnion = false;
  };
  const Case cases[] = {
      {"turned round", {10, 0}, {100, 0}, {200, 0}, {0, 0}, 1},
      {"kept in order", {10, 0}, {100, 0}, {0, 0}, {200, 0}, 0},
      {"a had no position yet", {0, 0}, {100, 0}, {200, 0}, {0, 0}, 0},
      {"a at x 0 in another row is remembered", {0, 230}, {100, 230}, {200, 0}, {0, 0}, 1},
      {"rows differed before", {10, 0}, {100, 230}, {200, 0}, {0, 0}, 0},
      {"rows differ after", {10, 0}, {100, 0}, {200, 0}, {0, 230}, 0},
      {"no strict order before", {50, 0}, {50, 0}, {200, 0}, {0, 0}, 0},
      {"no strict order after", {10, 0}, {100, 0}, {70, 0}, {70, 0}, 0},
      {"a's x was not a number", {nan, 0}, {100, 0}, {200, 0}, {0, 0}, 0},
      {"a is a union node", {10, 0}, {100, 0}, {200, 0}, {0, 0}, 0, true},
  };
  for (const Case& c : cases) {
    std::vector<Node> before = {c.aIsUnion ? makeUnion("a") : makePerson("a", "", ""),
                                makePerson("b", "", "")};
    placeAt(before[0], c.a0);
    placeAt(before[1], c.b0);
    std::vector<Node> after = before;
    placeAt(after[0], c.a1);
    placeAt(after[1], c.b1);
    EXPECT_EQ(Inversions(before).compter(after), c.inv) << c.what;
  }
}

TEST(LayoutScore, InversionsEqualEveryPairCountedOneByOne) {
  // Persons in three rows with many equal x, some without a position, and
  // counts taken again after the rows change.
  std::uint32_t seed = 12345;
  const auto draw = [&](int n) {
    seed = seed * 1664525u + 1013904223u;
    return static_cast<int>((seed >> 8) % static_cast<std::uint32_t>(n));
  };
  std::vector<Node> before;
  for (int i = 0; i < 90; ++i) {
    before.push_back(makePerson(FamilyBuilder::numbered("p", i), "", ""));
    placeAt(before.back(), {static_cast<double>(draw(12) * 10), 230.0 * draw(3)});
  }
  Inversions inversions(before);
  for (int round = 0; round < 6; ++round) {
    std::vector<Node> after = before;
    for (Node& node : after) {
      node.position.x = static_cast<double>(draw(12) * 10);
      if (round >= 3) node.position.y = 230.0 * draw(3);
    }
    int expected = 0;
    for (std::size_t i = 0; i < before.size(); ++i) {
      for (std::size_t j = i + 1; j < before.size(); ++j) {
        const Position& bi = before[i].position;
        const Position& bj = before[j].position;
        if ((bi.x == 0 && bi.y == 0) || (bj.x == 0 && bj.y == 0)) continue;
        if (bi.y != bj.y || after[i].position.y != after[j].position.y) continue;
        const double dx0 = bi.x - bj.x;
        const double dx1 = after[i].position.x - after[j].position.x;
        if ((dx0 < 0 && dx1 > 0) || (dx0 > 0 && dx1 < 0)) ++expected;
      }
    }
    EXPECT_EQ(inversions.compter(after), expected) << "round " << round;
  }
}

// ---- Moves --------------------------------------------------------------------

// Grandparents gf + gm (union g) with three children s1, s2, s3; s1 married
// to w (union us1w), whose parents wf + wm (union uw) have another child w2.
FamilyBuilder inLaws() {
  FamilyBuilder b;
  b.person("gf").person("gm").person("s1", "1960").person("s2", "1962").person("s3", "1964");
  b.person("w").person("wf").person("wm").person("w2");
  b.couple("g", "gf", "gm").child("g", "s1").child("g", "s2").child("g", "s3");
  b.couple("uw", "wf", "wm").child("uw", "w").child("uw", "w2");
  b.couple("us1w", "s1", "w");
  return b;
}

TEST(LayoutMoves, BlocksAreSibshipsWithTheirUnionNodesAndPartners) {
  const FamilyBuilder b = inLaws();
  const Indexed in(b.doc);
  EXPECT_EQ(blocksOf({"s1", "us1w", "w", "w2", "s2", "s3"}, in.index),
            (Rows{{"s1", "us1w", "w"}, {"w2"}, {"s2", "s3"}}));
  // A union node opening a row, and persons without parents, each alone.
  EXPECT_EQ(blocksOf({"g", "gf", "gm", "wf"}, in.index), (Rows{{"g", "gf"}, {"gm"}, {"wf"}}));
}

TEST(LayoutMoves, ASplitSibshipIsGatheredAroundItsLargestRun) {
  const FamilyBuilder b = inLaws();
  const Indexed in(b.doc);
  struct Case {
    std::vector<std::string> row;
    std::vector<std::string> gathered;
  };
  const Case cases[] = {
      // The run of s1 with its wife (3 nodes) stays; s2 and s3 come after it.
      {{"s1", "us1w", "w", "w2", "s2", "s3"}, {"s1", "us1w", "w", "s2", "s3", "w2"}},
      // The largest run is last: s2 comes just before it.
      {{"s2", "w2", "s1", "us1w", "w"}, {"w2", "s2", "s1", "us1w", "w"}},
  };
  for (const Case& c : cases) {
    const GenerationOrder order = oneRow(1, c.row);
    const std::vector<FratrieScindee> split = fratriesScindees(order, in.index);
    ASSERT_EQ(split.size(), 1u);
    EXPECT_EQ(split[0].cle, "g");
    EXPECT_EQ(split[0].etrangers, 1u);
    EXPECT_EQ(rowsOf(rassemblerFratrie(order, 1, "g", in.index)), Rows{c.gathered});
    EXPECT_EQ(rowsOf(rassemblerFratries(order, in.index)), Rows{c.gathered});
  }
  // Nothing to gather: no new order.
  EXPECT_FALSE(
      rassemblerFratrie(oneRow(1, {"s1", "us1w", "w", "s2", "s3", "w2"}), 1, "g", in.index));
  EXPECT_FALSE(rassemblerFratrie(oneRow(1, {"s2", "w2"}), 1, "g", in.index));
}

TEST(LayoutMoves, PinsFreezeTheirBlocksTheirWalkAndTheSibshipsAroundThem) {
  // w2 pinned inside g's sibship: the sibship is never gathered.
  FamilyBuilder b = inLaws();
  pin(b.doc, "w2", 500, 230);
  const Indexed pinned(b.doc);
  const GenerationOrder split = oneRow(1, {"s1", "us1w", "w", "w2", "s2", "s3"});
  EXPECT_TRUE(fratriesScindees(split, pinned.index).empty());
  EXPECT_FALSE(rassemblerFratrie(split, 1, "g", pinned.index));
  EXPECT_FALSE(rassemblerFratries(split, pinned.index));

  // Two unrelated families in a row: only the one walked apart from the
  // pinned node keeps its swaps.
  FamilyBuilder two;
  two.person("a1").person("a2").person("ka1").person("ka2");
  two.couple("ua", "a1", "a2").child("ua", "ka1").child("ua", "ka2");
  two.person("b1").person("b2").person("kb1").person("kb2").person("kb3");
  two.couple("ub", "b1", "b2").child("ub", "kb1").child("ub", "kb2").child("ub", "kb3");
  const GenerationOrder children = oneRow(1, {"ka1", "ka2", "kb1", "kb2", "kb3"});
  const auto swaps = [](const GenerationOrder& order, const IndexOrdre& index) {
    std::vector<std::size_t> out;
    for (const CandidatBlocs& c : candidatsBlocs(order, index)) out.push_back(c.indice);
    return out;
  };
  // Without pins, nothing is fixed; blocks are [ka1 ka2] [kb1 kb2 kb3].
  const Indexed free(two.doc);
  EXPECT_EQ(swaps(children, free.index), std::vector<std::size_t>{0});
  EXPECT_EQ(rowsOf(echangerBlocs(children, 1, 0, free.index)),
            (Rows{{"kb1", "kb2", "kb3", "ka1", "ka2"}}));
  // a1 pinned: its family's block is fixed through the walk root it shares.
  pin(two.doc, "a1", 0, 0);
  const Indexed onePinned(two.doc);
  EXPECT_TRUE(swaps(children, onePinned.index).empty());
  EXPECT_FALSE(echangerBlocs(children, 1, 0, onePinned.index));
}

// p has two unions, with a (1980) and with u (1990), and no parents.
FamilyBuilder twoUnions() {
  FamilyBuilder b;
  b.person("p").person("a").person("u");
  b.couple("t1", "p", "a", "1980").couple("t2", "p", "u", "1990");
  return b;
}

TEST(LayoutMoves, TheCoupleFlipPutsAPersonWithTwoUnionsBetweenItsPartners) {
  const FamilyBuilder b = twoUnions();
  const Indexed in(b.doc);
  ASSERT_EQ(rowsOf(in.familles.order), (Rows{{"p", "t1", "a", "t2", "u"}}));
  EXPECT_EQ(rowsOf(inverserCouple(in.familles.order, in.index)),
            (Rows{{"u", "t2", "p", "t1", "a"}}));
  // Already between them, or pinned: nothing to flip.
  EXPECT_FALSE(inverserCouple(oneRow(0, {"u", "t2", "p", "t1", "a"}), in.index));
  FamilyBuilder pinned = twoUnions();
  pin(pinned.doc, "u", 600, 0);
  EXPECT_FALSE(inverserCouple(in.familles.order, Indexed(pinned.doc).index));
}

TEST(LayoutMoves, PartnerSwapsWithAFamilyComeFirst) {
  // s1 (child of g) with w in row 1; gf and gm, without parents, in row 0.
  const FamilyBuilder b = inLaws();
  const Indexed in(b.doc);
  const GenerationOrder order = {{0, {"gf", "g", "gm"}}, {1, {"x", "s1", "us1w", "w"}}};
  const std::vector<CandidatPartenaires> candidates = candidatsPartenaires(order, in.index);
  ASSERT_EQ(candidates.size(), 2u);
  EXPECT_EQ(candidates[0].generation, 1);
  EXPECT_EQ(candidates[0].position, 1u);
  EXPECT_TRUE(candidates[0].avecSource);
  EXPECT_EQ(candidates[1].generation, 0);
  EXPECT_FALSE(candidates[1].avecSource);
  EXPECT_EQ(rowsOf(echangerPartenaires(order, candidates[0])),
            (Rows{{"gf", "g", "gm"}, {"x", "w", "us1w", "s1"}}));
}

TEST(LayoutMoves, AligningSortsRunsOfFreeBlocksByTheirPlaces) {
  FamilyBuilder b = inLaws();
  b.person("lone");
  const Indexed in(b.doc);
  // The x of every node, in node order; the union nodes' own x do not matter.
  std::vector<double> x(b.doc.nodes.size(), 0);
  const auto at = [&](const std::string& id, double value) {
    x[static_cast<std::size_t>(in.index.noeud(id))] = value;
  };
  at("g", 400);     // the key of s1's and s2's blocks
  at("uw", -100);   // the key of w2's block
  at("lone", 250);  // a block without key: its own x
  const GenerationOrder order = oneRow(1, {"s1", "us1w", "w", "lone", "w2", "s2"});
  // g's two blocks merge at the first one's x (400); w2 (-100), lone (250).
  EXPECT_EQ(rowsOf(alignerSurPositions(order, x, in.index)),
            (Rows{{"w2", "lone", "s1", "us1w", "w", "s2"}}));
  // A pinned node's block stays where it is and cuts the run in two.
  FamilyBuilder pinned = inLaws();
  pinned.person("lone");
  pin(pinned.doc, "lone", 250, 230);
  const GenerationOrder around = oneRow(1, {"s1", "us1w", "w", "lone", "s2", "w2"});
  EXPECT_EQ(rowsOf(alignerSurPositions(around, x, Indexed(pinned.doc).index)),
            (Rows{{"s1", "us1w", "w", "lone", "w2", "s2"}}));
  EXPECT_EQ(rowsOf(alignerSurPositions(around, x, in.index)),
            (Rows{{"w2", "lone", "s1", "us1w", "w", "s2"}}));
}

// ---- The search ---------------------------------------------------------------

TEST(LayoutSearch, AnEmptyDocumentComesBackAsItIs) {
  const std::vector<Edge> edges = {makeFiliationEdge("e", "ghost", "bottom", "nobody")};
  EXPECT_TRUE(organiserGenogramme({}, edges).empty());
}

TEST(LayoutSearch, ASingleIndexPatientScoresZeroAndStandsAtTheOrigin) {
  for (const XY before : {XY{0, 0}, XY{300, 460}}) {
    FamilyBuilder b;
    b.patient("p");
    placeAt(b.doc.nodes[0], before);
    SuiviRecherche suivi;
    const std::vector<Node> laid = organiserGenogramme(b.doc.nodes, b.doc.edges, suivi);
    ASSERT_EQ(laid.size(), 1u);
    EXPECT_EQ(laid[0].position.x, 0);
    EXPECT_EQ(laid[0].position.y, 0);
    EXPECT_EQ(noteMiseEnPage(scoreMiseEnPage(b.doc.nodes, laid, b.doc.edges)), 0);
    EXPECT_GE(suivi.evaluations, 1);
  }
}

TEST(LayoutSearch, TheCoupleFlipIsKeptWhenItLowersTheScore) {
  // a pinned where the family order puts it, so that no partner swap can
  // bring p between a and u: only the couple flip can.
  FamilyBuilder b = twoUnions();
  const Indexed free(b.doc);
  const std::vector<Node> familyOrder =
      placerNoeuds(b.doc.nodes, nodesByIdOf(b.doc.nodes), "", free.generations, free.familles.order,
                   free.familles);
  // Laid out in the family order, p's second couple line passes over a.
  ASSERT_LT(xOf(familyOrder, "p"), xOf(familyOrder, "a"));
  ASSERT_LT(xOf(familyOrder, "a"), xOf(familyOrder, "u"));
  pin(b.doc, "a", xOf(familyOrder, "a"), 0);

  Rows kept;
  SuiviRecherche suivi;
  suivi.adoption = [&](const GenerationOrder& ordre, const std::vector<Node>&,
                       const ScoreMiseEnPage&) { kept.push_back(ordre.front().ids); };
  const std::vector<Node> laid = organiserGenogramme(b.doc.nodes, b.doc.edges, suivi);
  EXPECT_EQ(kept, (Rows{{"u", "t2", "p", "t1", "a"}}));
  EXPECT_LT(xOf(laid, "u"), xOf(laid, "p"));
  EXPECT_LT(xOf(laid, "p"), xOf(laid, "a"));
  // Against the search's own start: the family order refined as every
  // candidate is.
  const IdMap<std::size_t> byId = nodesByIdOf(b.doc.nodes);
  PlacementPrepare start(b.doc.nodes, byId, "", free.generations, free.familles);
  start.affiner(true);
  const std::vector<Node> refinedStart = start.placer(free.familles.order);
  EXPECT_LT(noteMiseEnPage(scoreMiseEnPage(b.doc.nodes, laid, b.doc.edges)),
            noteMiseEnPage(scoreMiseEnPage(b.doc.nodes, refinedStart, b.doc.edges)));
}

// Every invariant of the layout on one placement.
void expectInvariants(const std::vector<Node>& nodes, const IdMap<int>& generations,
                      const std::vector<Node>& placed) {
  EXPECT_EQ(checkGenerationsUnchanged(nodes, placed, generations), Faults{});
  EXPECT_EQ(checkSpacing(placed), Faults{});
  EXPECT_EQ(checkPinned(nodes, placed, generations), Faults{});
}

TEST(LayoutSearch, GeneratedGenogramsKeepEveryInvariantAfterEveryKeptMove) {
  int kept = 0;
  for (const int size : {1, 25, 100, 300}) {
    for (const std::uint32_t seed : {7u, 42u}) {
      for (const bool withPins : {false, true}) {
        SCOPED_TRACE(::testing::Message()
                     << size << " persons, seed " << seed << (withPins ? ", pinned" : ""));
        GenogramDocument doc = genererGenogramme(size, seed);
        const Indexed in(doc);
        const std::vector<Node> familyOrder =
            placerNoeuds(doc.nodes, nodesByIdOf(doc.nodes), in.patient, in.generations,
                         in.familles.order, in.familles);
        if (withPins) {
          // Every seventh person pinned a little off its place.
          for (std::size_t i = 3; i < doc.nodes.size(); i += 7) {
            if (!doc.nodes[i].isPerson()) continue;
            pin(doc, doc.nodes[i].id, familyOrder[i].position.x + 45, familyOrder[i].position.y);
          }
        }

        SuiviRecherche suivi;
        suivi.adoption = [&](const GenerationOrder& ordre, const std::vector<Node>& places,
                             const ScoreMiseEnPage&) {
          ++kept;
          EXPECT_EQ(checkRows(doc.nodes, in.generations, ordre), Faults{});
          expectInvariants(doc.nodes, in.generations, places);
        };
        const std::vector<Node> laid = organiserGenogramme(doc.nodes, doc.edges, suivi);
        expectInvariants(doc.nodes, in.generations, laid);
        ASSERT_EQ(laid.size(), doc.nodes.size());
        for (std::size_t i = 0; i < laid.size(); ++i) {
          EXPECT_EQ(laid[i].id, doc.nodes[i].id);
          if (doc.nodes[i].data.metadata.pinned.value_or(false)) {
            EXPECT_EQ(laid[i].toJson(), doc.nodes[i].toJson());
          }
        }
        if (!withPins) {
          // The search starts from the family order and keeps only what scores lower.
          EXPECT_LE(noteMiseEnPage(scoreMiseEnPage(doc.nodes, laid, doc.edges)),
                    noteMiseEnPage(scoreMiseEnPage(doc.nodes, familyOrder, doc.edges)));
        }
        // The same input gives the same answer, to the byte.
        EXPECT_EQ(text(organiserGenogramme(doc.nodes, doc.edges)), text(laid));
      }
    }
  }
  EXPECT_GT(kept, 20);
}

// The positions alone, as the editor takes them, are those of the laid-out nodes.
void expectSamePositions(const std::vector<Node>& nodes, const std::vector<Edge>& edges) {
  const std::vector<Node> laid = organiserGenogramme(nodes, edges);
  const std::vector<Position> positions = positionsOrganisees(nodes, edges);
  ASSERT_EQ(positions.size(), laid.size());
  for (std::size_t i = 0; i < laid.size(); ++i) {
    EXPECT_EQ(positions[i].x, laid[i].position.x) << laid[i].id;
    EXPECT_EQ(positions[i].y, laid[i].position.y) << laid[i].id;
  }
}

// The editor lays a genogram out again whenever its structure changes: a
// genogram that is already laid out must come back where it stands, or every
// relayout moves the persons the clinician has learnt to find. A large one
// whose search keeps the swept order.
TEST(LayoutSearch, LayingOutALaidOutGenogramAgainMovesNothing) {
  GenogramDocument doc = genererGenogramme(1000, 2);
  doc.nodes = organiserGenogramme(doc.nodes, doc.edges);
  const std::vector<Node> again = organiserGenogramme(doc.nodes, doc.edges);
  int moved = 0;
  for (std::size_t i = 0; i < again.size(); ++i) {
    const double d = std::hypot(again[i].position.x - doc.nodes[i].position.x,
                                again[i].position.y - doc.nodes[i].position.y);
    if (d >= 0.5) ++moved;
  }
  EXPECT_EQ(moved, 0);
}

TEST(LayoutSearch, ThePositionsAloneAreThoseOfTheLaidOutNodes) {
  for (const auto& [persons, seed] : {std::pair{1, 1u}, {25, 1u}, {100, 7u}}) {
    GenogramDocument doc = genererGenogramme(persons, seed);
    SCOPED_TRACE(persons);
    expectSamePositions(doc.nodes, doc.edges);
    // Pinned persons stay where they are pinned.
    for (std::size_t i = 1; i < doc.nodes.size(); i += 7) {
      if (!doc.nodes[i].isPerson()) continue;
      doc.nodes[i].data.metadata.pinned = true;
      doc.nodes[i].position = {static_cast<double>(i) * 40, 230, {}};
    }
    expectSamePositions(doc.nodes, doc.edges);
  }
}

TEST(LayoutSearch, BrokenDocumentsAreLaidOutWithFinitePositions) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double huge = std::numeric_limits<double>::max();
  struct Case {
    const char* what;
    std::function<void(FamilyBuilder&)> damage;
  };
  const Case cases[] = {
      {"lines to missing nodes",
       [](FamilyBuilder& b) {
         b.child("ghost", "s2").child("g", "nobody");
         b.doc.edges.push_back(makeCoupleEdge("e-x", "phantom", "right", "us1w", "union-left"));
       }},
      {"positions that are not numbers or out of reach",
       [&](FamilyBuilder& b) {
         placeAt(b.doc.nodes[0], {nan, nan});
         placeAt(b.doc.nodes[1], {huge, -huge});
         placeAt(b.doc.nodes[2], {-std::numeric_limits<double>::infinity(), 0});
       }},
      {"pins that are not numbers or out of reach",
       [&](FamilyBuilder& b) {
         pin(b.doc, "gf", nan, 0);
         pin(b.doc, "gm", huge, huge);
         pin(b.doc, "wf", -huge, 0);
         pin(b.doc, "wm", huge, 0);
       }},
      {"nodes read without a position, a duplicate and an unknown type",
       [](FamilyBuilder& b) {
         b.doc.nodes.push_back(Node::fromJson(Json{{"id", "bare"}, {"type", "genogram"}}));
         b.doc.nodes.push_back(b.doc.nodes[3]);
         b.doc.nodes.push_back(Node::fromJson(Json{{"id", "foyer:x"}, {"type", "household"}}));
       }},
      {"a child of itself and of its own child",
       [](FamilyBuilder& b) { b.child("s1", "s1").child("w2", "uw").child("s3", "gf"); }},
  };
  for (const Case& c : cases) {
    FamilyBuilder b = inLaws();
    b.doc.nodes[2].data.metadata.isPatient = true;
    c.damage(b);
    SCOPED_TRACE(c.what);
    const std::vector<Node> laid = organiserGenogramme(b.doc.nodes, b.doc.edges);
    ASSERT_EQ(laid.size(), b.doc.nodes.size());
    for (std::size_t i = 0; i < laid.size(); ++i) {
      EXPECT_EQ(laid[i].id, b.doc.nodes[i].id);
      EXPECT_TRUE(std::isfinite(laid[i].position.x) && std::isfinite(laid[i].position.y))
          << laid[i].id;
      // A pin that cannot be honoured keeps its flag for the user to see.
      EXPECT_EQ(laid[i].data.metadata.pinned, b.doc.nodes[i].data.metadata.pinned);
    }
    expectSamePositions(b.doc.nodes, b.doc.edges);
  }
}

}  // namespace
}  // namespace zir
