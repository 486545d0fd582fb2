/*
 * Checks the operations that edit kinship: adding relatives, creating bonds and couples, attaching
 * children, deleting people and lines, linking half-siblings, and setting couple fields or the
 * patient. Most operations take the node and edge lists plus an id counter, and return a
 * KinshipChange (new nodes, new edges, removed edge ids, the new person's id). The tests apply it
 * with applyKinshipChange, or through the add helper, which also moves doc.nextId forward.
 * Refusals are read as keys through refusalOf, and an empty result counts as success. The tests
 * check which ids are drawn and in what order, and that a refusal draws none. Shapes are written
 * as "id source:handle -> target:handle type".
 */
#include "document/kinship_ops.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "document/queries.hpp"
#include "document/tests/family_builder.hpp"
#include "document/tests/kinship_test_support.hpp"
#include "i18n/catalogue.hpp"

namespace zir {
namespace {

using testing::add;
using testing::FamilyBuilder;
using testing::ids;
using testing::nodeOf;
using testing::refusalOf;
using testing::shape;
using testing::shapes;
using Shapes = std::vector<std::string>;
using Ids = std::vector<std::string>;

// Relative parameters that carry only a name; all other fields keep their defaults.
RelativeParameters named(std::string firstName, std::string lastName = {}) {
  RelativeParameters parameters;
  parameters.firstName = std::move(firstName);
  parameters.lastName = std::move(lastName);
  return parameters;
}

// The answers to the two guard questions: which parent is shared, and which union a child belongs
// to.
RelativeParameters choosing(std::optional<std::string> sharedParentId,
                            std::optional<std::string> unionId = std::nullopt) {
  RelativeParameters parameters;
  parameters.sharedParentId = std::move(sharedParentId);
  parameters.unionId = std::move(unionId);
  return parameters;
}

// dad + mum (u1): kid (the patient, x 0), sib (x 100); friend (x 0) is nobody's kin.
GenogramDocument nuclearFamily() {
  // Edges are e1 and e2 for the halves of u1, then e3 and e4 for the children lines of kid and
  // sib. nextId 10 makes every new id in these tests start at 10.
  FamilyBuilder b;
  b.person("dad").person("mum").patient("kid").person("sib").person("friend");
  b.couple("u1", "dad", "mum").child("u1", "kid").child("u1", "sib");
  nodeOf(b.doc, "sib").position.x = 100;
  b.doc.nextId = 10;
  return b.doc;
}

// ---- addRelative ------------------------------------------------------------------

TEST(AddRelative, FatherThenMotherFillTheTwoSidesAndAThirdParentIsRefused) {
  // Ids are drawn person first (node-2), then union-3, then the edges 4 and 5, even though
  // newNodes lists the union before the person. Afterwards nextId is 6.
  GenogramDocument doc = newRecordDocument();
  const KinshipChange father = add(doc, "pere", "patient", named("Jean"));
  EXPECT_EQ(ids(father.newNodes), (Ids{"union-3", "node-2"}));
  EXPECT_EQ(father.newPersonId, "node-2");
  // The gender comes from the relation type, not from the parameters.
  EXPECT_EQ(father.newNodes.back().data.metadata.identity.gender, "homme");
  EXPECT_EQ(shapes(father.newEdges),
            (Shapes{"edge-4 node-2:right -> union-3:union-left mariage",
                    "edge-5 union-3:union-children -> patient:top filiation"}));
  EXPECT_EQ(doc.nextId, 6);

  // The mother fills the free right half of the existing union-3, so she draws only a person id
  // (6) and one edge id (7).
  const KinshipChange mother = add(doc, "mere", "patient");
  EXPECT_EQ(ids(mother.newNodes), (Ids{"node-6"}));
  EXPECT_EQ(mother.newNodes[0].data.metadata.identity.gender, "femme");
  EXPECT_EQ(shapes(mother.newEdges), (Shapes{"edge-7 node-6:left -> union-3:union-right mariage"}));

  // The guard and the operation use different keys for the same refusal: deuxParents for the guard
  // and dejaDeuxParents for the operation.
  EXPECT_EQ(checkAddRelative("pere", "patient", doc.nodes, doc.edges).reason->cle,
            "lien.garde.deuxParents");
  // A refused call must leave the counter where it was.
  long long counter = doc.nextId;
  EXPECT_EQ(refusalOf([&] { addRelative("pere", "patient", {}, doc.nodes, doc.edges, counter); }),
            "relation.err.dejaDeuxParents");
  EXPECT_EQ(counter, doc.nextId);
}

TEST(AddRelative, AParentOfAOneParentChildMakesACoupleWithTheFirstParent) {
  FamilyBuilder b;
  b.person("mum").person("kid").child("mum", "kid");  // e1, from mum's bottom
  b.doc.nextId = 10;
  GenogramDocument doc = b.doc;

  // A sibling of a child with one parent hangs from the same bottom handle of mum, which draws
  // node-10 and edge-11.
  const KinshipChange sister = add(doc, "soeur", "kid");
  EXPECT_EQ(shapes(sister.newEdges), (Shapes{"edge-11 mum:bottom -> node-10:top filiation"}));

  // The father draws node-12, union-13 and edges 14 to 16. mum moves into the left half of the new
  // union, the father takes the right half, and kid's old one-parent line e1 is removed.
  const KinshipChange father = add(doc, "pere", "kid");
  EXPECT_EQ(shapes(father.newEdges),
            (Shapes{"edge-14 mum:right -> union-13:union-left mariage",
                    "edge-15 node-12:left -> union-13:union-right mariage",
                    "edge-16 union-13:union-children -> kid:top filiation"}));
  EXPECT_EQ(father.removedEdgeIds, (Ids{"e1"}));
  EXPECT_EQ(parentsOf("kid", doc.nodes, doc.edges).size(), 2u);
}

TEST(AddRelative, ABrotherWithoutParentsBringsAnUnnamedParent) {
  GenogramDocument doc = newRecordDocument();
  // The parentless brother brings an unnamed parent node-3 with his last name and no gender. The
  // brother still draws his id first (node-2), but newNodes lists the parent, the union and then
  // the brother. Both the patient and the brother hang from union-4.
  const KinshipChange brother = add(doc, "frere", "patient", named("Luc", "Martin"));
  EXPECT_EQ(ids(brother.newNodes), (Ids{"node-3", "union-4", "node-2"}));
  EXPECT_EQ(brother.newPersonId, "node-2");
  const Identity& unnamed = brother.newNodes[0].data.metadata.identity;
  EXPECT_EQ(unnamed.firstName, "");
  EXPECT_EQ(unnamed.lastName, "Martin");
  EXPECT_EQ(unnamed.gender, "");
  EXPECT_EQ(shapes(brother.newEdges),
            (Shapes{"edge-5 node-3:right -> union-4:union-left mariage",
                    "edge-6 union-4:union-children -> patient:top filiation",
                    "edge-7 union-4:union-children -> node-2:top filiation"}));
  EXPECT_EQ(doc.nextId, 8);

  // A later sister reuses union-4 instead of making another parent.
  const KinshipChange sister = add(doc, "soeur", "patient");
  EXPECT_EQ(shapes(sister.newEdges),
            (Shapes{"edge-9 union-4:union-children -> node-8:top filiation"}));
}

TEST(AddRelative, HalfSiblingsGetAUnionOfTheirOwnEachTime) {
  GenogramDocument doc = nuclearFamily();
  // With mum chosen, the half-sister gets a new union-11 in which mum is the left half. Her gender
  // comes from the type.
  const KinshipChange onMumsSide = add(doc, "demi-soeur", "kid", choosing("mum"));
  EXPECT_EQ(shapes(onMumsSide.newEdges),
            (Shapes{"edge-12 mum:right -> union-11:union-left mariage",
                    "edge-13 union-11:union-children -> node-10:top filiation"}));
  EXPECT_EQ(onMumsSide.newNodes.back().data.metadata.identity.gender, "femme");
  // Without an answer the first partner is taken.
  const KinshipChange unasked = add(doc, "demi-frere", "kid");
  EXPECT_EQ(shapes(unasked.newEdges),
            (Shapes{"edge-16 dad:right -> union-15:union-left mariage",
                    "edge-17 union-15:union-children -> node-14:top filiation"}));

  // A one-parent union: the half-sister's union is that parent's, never reused.
  FamilyBuilder b;
  b.person("solo").person("kid");
  b.doc.nodes.push_back(makeUnion("u1"));
  b.half("u1", "solo", kHandleUnionLeft).child("u1", "kid");
  GenogramDocument single = b.doc;
  single.nextId = 10;
  // With a single possible parent there is nothing to ask.
  EXPECT_FALSE(checkAddRelative("demi-soeur", "kid", single.nodes, single.edges).choices);
  add(single, "demi-soeur", "kid");
  add(single, "demi-soeur", "kid");
  // Each half-sibling draws a person, a union and two edges: 10 to 13, then 14 to 17. That gives
  // solo union-11 and union-15 alongside u1.
  EXPECT_EQ(partnerUnions("solo", single.edges), (Ids{"u1", "union-11", "union-15"}));
}

TEST(AddRelative, AChildHangsFromTheChosenOrTheOnlyUnionElseFromANewOne) {
  FamilyBuilder b;
  b.person("p").person("q").couple("u1", "p", "q");
  b.doc.nextId = 10;
  GenogramDocument doc = b.doc;

  RelativeParameters daughter = named("Lou");
  daughter.gender = "femme";
  // p has exactly one union, so the child hangs from u1. The gender given in the parameters is
  // kept.
  const KinshipChange only = add(doc, "enfant", "p", daughter);
  EXPECT_EQ(shapes(only.newEdges), (Shapes{"edge-11 u1:union-children -> node-10:top filiation"}));
  EXPECT_EQ(only.newNodes.back().data.metadata.identity.gender, "femme");

  // The "nouvelle-union" answer forces a new union even though u1 exists. With no gender given,
  // the child's gender stays empty.
  const KinshipChange elsewhere = add(doc, "enfant", "p", choosing(std::nullopt, "nouvelle-union"));
  EXPECT_EQ(ids(elsewhere.newNodes), (Ids{"union-13", "node-12"}));
  EXPECT_EQ(shapes(elsewhere.newEdges),
            (Shapes{"edge-14 p:right -> union-13:union-left mariage",
                    "edge-15 union-13:union-children -> node-12:top filiation"}));
  EXPECT_EQ(elsewhere.newNodes.back().data.metadata.identity.gender, "");

  // Two unions and no answer: a new one rather than a guess.
  const KinshipChange unasked = add(doc, "enfant", "p");
  EXPECT_EQ(ids(unasked.newNodes), (Ids{"union-17", "node-16"}));
  const KinshipChange chosen = add(doc, "enfant", "q", choosing(std::nullopt, "u1"));
  EXPECT_EQ(shapes(chosen.newEdges),
            (Shapes{"edge-21 u1:union-children -> node-20:top filiation"}));
}

TEST(AddRelative, APartnerJoinsOnTheRightOfANewUnion) {
  // The patient takes the left half through its right handle and the new partner the right half
  // through its left handle. The gender is taken from the parameters.
  GenogramDocument doc = newRecordDocument();
  RelativeParameters partner;
  partner.gender = "non-binaire";
  const KinshipChange change = add(doc, "conjoint", "patient", partner);
  EXPECT_EQ(ids(change.newNodes), (Ids{"union-3", "node-2"}));
  EXPECT_EQ(change.newNodes.back().data.metadata.identity.gender, "non-binaire");
  EXPECT_EQ(shapes(change.newEdges), (Shapes{"edge-4 patient:right -> union-3:union-left mariage",
                                             "edge-5 node-2:left -> union-3:union-right mariage"}));
}

// One refused addRelative call and the refusal key it should give.
struct AddError {
  const char* type;
  const char* person;
  RelativeParameters parameters;
  const char* key;
};

TEST(AddRelative, RefusesStaleOrDamagedReferencesBeforeDrawingAnyId) {
  // Beside the family: lone (no origin), alone (from a union without
  // partner), stale (from a node that is gone).
  GenogramDocument doc = nuclearFamily();
  // lone has no origin. alone hangs from "empty", a union with no partner half. stale hangs from a
  // line whose source "gone" is not a node.
  for (const char* id : {"lone", "alone", "stale"}) doc.nodes.push_back(makePerson(id, "", ""));
  doc.nodes.push_back(makeUnion("empty"));
  doc.edges.push_back(makeFiliationEdge("e-empty", "empty", "union-children", "alone"));
  doc.edges.push_back(makeFiliationEdge("dangling", "gone", "union-children", "stale"));

  // A shared parent must be an actual parent of the person (friend is not). The chosen union must
  // be a union node (kid is a person, ghost does not exist) and must include the person (friend is
  // not in u1). A missing person, or a union id given as a person, gives the "Id" variant of the
  // not-found key.
  const AddError cases[] = {
      {"oncle", "kid", {}, "relation.err.typeInconnu"},
      {"pere", "ghost", {}, "relation.err.personneIntrouvableId"},
      {"enfant", "u1", {}, "relation.err.personneIntrouvableId"},
      {"pere", "stale", {}, "relation.err.sourceFiliation"},
      {"frere", "stale", {}, "relation.err.sourceFiliation"},
      {"demi-frere", "stale", {}, "relation.err.sourceFiliation"},
      {"mere", "kid", {}, "relation.err.dejaDeuxParents"},
      {"demi-soeur", "lone", {}, "relation.err.aucunParent"},
      {"demi-soeur", "alone", {}, "relation.err.aucunParent"},
      {"demi-soeur", "kid", choosing("friend"), "relation.err.parentPartage"},
      {"enfant", "dad", choosing(std::nullopt, "kid"), "relation.err.unionIntrouvable"},
      {"enfant", "dad", choosing(std::nullopt, "ghost"), "relation.err.unionIntrouvable"},
      {"enfant", "friend", choosing(std::nullopt, "u1"), "relation.err.unionEtrangere"},
  };
  for (const AddError& c : cases) {
    // Every refusal must come before any id is drawn, so the counter stays at 50.
    long long counter = 50;
    EXPECT_EQ(refusalOf([&] {
                addRelative(c.type, c.person, c.parameters, doc.nodes, doc.edges, counter);
              }),
              c.key)
        << c.type << " " << c.person;
    EXPECT_EQ(counter, 50) << c.type << " " << c.person;
  }
  long long counter = 50;
  // The error message is a full sentence that includes the id that was not found.
  try {
    addRelative("pere", "ghost", {}, doc.nodes, doc.edges, counter);
  } catch (const KinshipError& error) {
    EXPECT_STREQ(error.what(), "Personne introuvable : ghost");
  }
}

TEST(AddRelative, PassesOverIdsAlreadyInTheDocument) {
  // node-2 is already used, and a union is named edge-5. Drawing skips any id already present,
  // whatever the kind of element: person node-3, union-4, then edges 6 and 7, which leaves nextId
  // at 8.
  GenogramDocument doc = newRecordDocument();
  doc.nodes.push_back(makePerson("node-2", "", ""));
  doc.nodes.push_back(makeUnion("edge-5"));  // a damaged record: any id may be anywhere
  const KinshipChange change = add(doc, "conjoint", "patient");
  EXPECT_EQ(ids(change.newNodes), (Ids{"union-4", "node-3"}));
  EXPECT_EQ(change.newEdges[0].id, "edge-6");
  EXPECT_EQ(change.newEdges[1].id, "edge-7");
  EXPECT_EQ(doc.nextId, 8);
}

// ---- createBond / createCouple -----------------------------------------------------

struct BondCase {
  const char* first;
  const char* second;
  const char* quality;
  const char* kind;
  const char* direction;
  const char* expected;  // shape, or the refusal key
  const char* storedDirection;
};

TEST(CreateBond, OrientsTheLineAndKeepsTheArrowOnTheVictim) {
  // A parent–child bond always runs from the parent's bottom to the child's top, so a kid-first
  // bToA is stored as aToB. With kid at x 0 and sib at x 100, the line runs kid to sib whatever
  // the argument order, and a given aToB becomes bToA. friend and kid, both at x 0, keep the given
  // order. Twins are joined top to top. The kind "filiation", the quality "amicale" and the
  // direction "versA" are unknown values. A missing or union id gives the key without the "Id"
  // suffix.
  const BondCase cases[] = {
      // A child starting the bond, chosen as the victim: stored from the parent.
      {"kid", "dad", "violence-physique", "normal", "bToA", "edge-10 dad:bottom -> kid:top normal",
       "aToB"},
      {"dad", "kid", "violence-physique", "normal", "aToB", "edge-10 dad:bottom -> kid:top normal",
       "aToB"},
      {"sib", "kid", "proche", "normal", "", "edge-10 kid:right -> sib:left normal", ""},
      {"sib", "kid", "negligence", "normal", "aToB", "edge-10 kid:right -> sib:left normal",
       "bToA"},
      {"kid", "sib", "conflictuelle", "normal", "mutuelle", "edge-10 kid:right -> sib:left normal",
       "mutuelle"},
      {"friend", "kid", "distante", "normal", "", "edge-10 friend:right -> kid:left normal", ""},
      {"sib", "kid", "proche", "jumeaux", "", "edge-10 kid:top -> sib:top jumeaux", ""},
      {"kid", "sib", "proche", "jumeaux-mono", "", "edge-10 kid:top -> sib:top jumeaux-mono", ""},
      {"kid", "dad", "normale", "jumeaux", "", "relation.err.jumeauxGeneration", ""},
      {"dad", "mum", "proche", "normal", "", "lien.garde.dejaCouple", ""},
      {"kid", "kid", "proche", "normal", "", "lien.garde.memePersonne", ""},
      {"kid", "u1", "proche", "normal", "", "relation.err.personneIntrouvable", ""},
      {"kid", "ghost", "proche", "normal", "", "relation.err.personneIntrouvable", ""},
      {"kid", "sib", "proche", "filiation", "", "relation.err.typeInconnu", ""},
      {"kid", "sib", "amicale", "normal", "", "relation.err.typeInconnu", ""},
      {"kid", "sib", "proche", "normal", "versA", "relation.err.typeInconnu", ""},
  };
  const GenogramDocument doc = nuclearFamily();
  for (const BondCase& c : cases) {
    // Each case starts from the same counter, so a successful case draws exactly one id, 10, and
    // leaves the counter at 11.
    long long counter = doc.nextId;
    KinshipChange change;
    const std::string refusal = refusalOf([&] {
      change = createBond(c.first, c.second, c.quality, doc.nodes, doc.edges, counter, c.kind,
                          c.direction);
    });
    const std::string label = std::string(c.first) + " " + c.second + " " + c.kind;
    if (!refusal.empty()) {
      EXPECT_EQ(refusal, c.expected) << label;
      EXPECT_EQ(counter, doc.nextId) << label;
      continue;
    }
    ASSERT_EQ(change.newEdges.size(), 1u) << label;
    const Edge& edge = change.newEdges[0];
    EXPECT_EQ(shape(edge), c.expected) << label;
    EXPECT_EQ(edge.data.direction, c.storedDirection) << label;
    // For twin kinds the quality passed in is ignored and "normale" is stored.
    EXPECT_EQ(edge.data.emotionalType, std::string(c.kind) == "normal" ? c.quality : "normale")
        << label;
    EXPECT_EQ(counter, 11) << label;
  }
}

TEST(CreateBond, ASecondBondBetweenTheSamePersonsIsRefused) {
  GenogramDocument doc = nuclearFamily();
  long long counter = doc.nextId;
  const KinshipChange first = createBond("kid", "sib", "proche", doc.nodes, doc.edges, counter);
  // The first bond is applied so that the later calls see it. The repeated bond is refused in
  // reverse order and also as twins.
  doc = applyKinshipChange(doc, first, counter);
  EXPECT_EQ(refusalOf([&] { createBond("sib", "kid", "rompue", doc.nodes, doc.edges, counter); }),
            "lien.garde.dejaLien");
  EXPECT_EQ(
      refusalOf([&] { createBond("sib", "kid", "", doc.nodes, doc.edges, counter, "jumeaux"); }),
      "lien.garde.dejaLien");
}

TEST(CreateBond, ACoupleTakesAUnionIdThenTwoEdgeIds) {
  GenogramDocument doc = nuclearFamily();
  long long counter = doc.nextId;
  // A couple draws the union id first (10), then the two halves (11, 12), and creates no person.
  const KinshipChange couple = createCouple("kid", "friend", doc.nodes, doc.edges, counter);
  EXPECT_EQ(ids(couple.newNodes), (Ids{"union-10"}));
  EXPECT_EQ(shapes(couple.newEdges),
            (Shapes{"edge-11 kid:right -> union-10:union-left mariage",
                    "edge-12 friend:left -> union-10:union-right mariage"}));
  EXPECT_FALSE(couple.newPersonId);
  doc = applyKinshipChange(doc, couple, counter);
  // Once applied, the same pair in reverse order is refused as already a couple.
  EXPECT_EQ(refusalOf([&] { createCouple("friend", "kid", doc.nodes, doc.edges, counter); }),
            "lien.garde.dejaEnCouple");
  EXPECT_EQ(refusalOf([&] { createCouple("kid", "kid", doc.nodes, doc.edges, counter); }),
            "lien.garde.coupleAvecSoi");
  EXPECT_EQ(refusalOf([&] { createCouple("kid", "ghost", doc.nodes, doc.edges, counter); }),
            "relation.err.personneIntrouvable");
  // Cousins, or a parent and child: blood never blocks a couple.
  EXPECT_EQ(refusalOf([&] { createCouple("dad", "sib", doc.nodes, doc.edges, counter); }), "");
}

// ---- attachChild ----------------------------------------------------------------------

TEST(KinshipOpsAttach, TheChildLeavesItsOldOriginWhichGoesWhenLeftOrphan) {
  // u2 is a one-parent union of solo whose child line to other is e5, with e4 as solo's half.
  FamilyBuilder b;
  b.person("dad").person("mum").person("kid").person("solo").person("other");
  b.couple("u1", "dad", "mum").child("u1", "kid");
  b.doc.nodes.push_back(makeUnion("u2"));
  b.half("u2", "solo", kHandleUnionLeft).child("u2", "other");  // e4, e5
  b.doc.nextId = 10;
  GenogramDocument doc = b.doc;

  long long counter = doc.nextId;
  // Attaching through u1 draws only the line id 10 and removes other's old line e5.
  const KinshipChange moved =
      attachChild("mum", "other", std::string("u1"), doc.nodes, doc.edges, counter);
  EXPECT_EQ(moved.removedEdgeIds, (Ids{"e5"}));
  EXPECT_EQ(shapes(moved.newEdges), (Shapes{"edge-10 u1:union-children -> other:top filiation"}));
  EXPECT_FALSE(moved.newPersonId);
  // After the change u2 has no child and only one half, so it disappears along with solo's half.
  doc = applyKinshipChange(doc, moved, counter);
  EXPECT_EQ(ids(doc.nodes), (Ids{"dad", "mum", "kid", "solo", "other", "u1"}));
  EXPECT_TRUE(partnerUnions("solo", doc.edges).empty());

  // A parent without a union gets a new one, with them on the left.
  const KinshipChange fresh =
      attachChild("solo", "kid", std::nullopt, doc.nodes, doc.edges, counter);
  EXPECT_EQ(shapes(fresh.newEdges),
            (Shapes{"edge-12 solo:right -> union-11:union-left mariage",
                    "edge-13 union-11:union-children -> kid:top filiation"}));
}

TEST(KinshipOpsAttach, RefusesALoopThroughTheOtherPartnerOfTheUnion) {
  // c + x (u1): q ;  p + q (u2). Making c a child of p through u2 would make
  // c a child of q, c's own child.
  FamilyBuilder b;
  b.person("c").person("x").person("q").person("p");
  b.couple("u1", "c", "x").child("u1", "q");
  b.couple("u2", "p", "q");
  b.doc.nextId = 10;
  const GenogramDocument& doc = b.doc;
  // The guard does not report this loop, but attachChild refuses it when it goes through u2,
  // whether u2 is chosen or no union is given.
  EXPECT_FALSE(checkAttachChild("p", "c", doc.nodes, doc.edges));
  long long counter = doc.nextId;
  for (const std::optional<std::string>& choice :
       {std::optional<std::string>("u2"), std::optional<std::string>()}) {
    EXPECT_EQ(refusalOf([&] { attachChild("p", "c", choice, doc.nodes, doc.edges, counter); }),
              "lien.garde.cycle");
  }
  // Both refusals leave the counter untouched.
  EXPECT_EQ(counter, 10);
  EXPECT_EQ(refusalOf([&] {
              // A new union leaves q out of c's parents, so there is no loop and the call
              // succeeds.
              attachChild("p", "c", std::string("nouvelle-union"), doc.nodes, doc.edges, counter);
            }),
            "");
  // q is c's child through u1, so making q a parent of c is refused directly.
  EXPECT_EQ(refusalOf([&] { attachChild("q", "c", std::nullopt, doc.nodes, doc.edges, counter); }),
            "lien.garde.cycle");
}

// ---- deletePerson / deleteEdge -------------------------------------------------------

TEST(DeleteOps, APersonGoesWithEveryLineTouchingItAndTheUnionsLeftOrphan) {
  // u1 has only solo's half and the child only; u2 joins p and q with child c; b1 is a bond
  // between c and only.
  FamilyBuilder b;
  b.person("solo").person("only").person("p").person("q").person("c");
  b.doc.nodes.push_back(makeUnion("u1"));
  b.half("u1", "solo", kHandleUnionLeft).child("u1", "only");
  b.couple("u2", "p", "q").child("u2", "c");
  b.bond("b1", "c", "only", "normal");

  // count covers only's child line and bond. u1, now without a child, goes too along with solo's
  // half, so solo has no union left.
  const KinshipDeletion onlyChild = deletePerson("only", b.doc.nodes, b.doc.edges);
  EXPECT_EQ(onlyChild.count, 2);  // its children line and its bond
  EXPECT_EQ(ids(onlyChild.nodes), (Ids{"solo", "p", "q", "c", "u2"}));
  EXPECT_TRUE(partnerUnions("solo", onlyChild.edges).empty());

  // p's half is the only line removed, because u2 still holds q and c.
  const KinshipDeletion parent = deletePerson("p", b.doc.nodes, b.doc.edges);
  EXPECT_EQ(parent.count, 1);
  EXPECT_EQ(parent.edges.size(), b.doc.edges.size() - 1);  // u2 keeps q and its child

  // Only person ids can be deleted; a union id is refused.
  EXPECT_EQ(refusalOf([&] { deletePerson("u2", b.doc.nodes, b.doc.edges); }),
            "relation.err.personneIntrouvableId");
}

TEST(DeleteOps, DeletingALineCountsTheLinesThatOnlyHeldByIt) {
  // p + q (u1), childless ; r + s (u2): t ; solo (u3): only
  FamilyBuilder b;
  for (const char* id : {"p", "q", "r", "s", "t", "solo", "only"}) b.person(id);
  b.couple("u1", "p", "q");                   // e1 e2
  b.couple("u2", "r", "s").child("u2", "t");  // e3 e4 e5
  b.doc.nodes.push_back(makeUnion("u3"));
  b.half("u3", "solo", kHandleUnionLeft).child("u3", "only");  // e6 e7
  struct Case {
    const char* edge;
    int count;
    const char* unionGone;  // or empty
  };
  // count is the number of lines removed besides the given one. Removing e1 leaves u1 with one
  // half and no child, so u1 and e2 go (count 1). Removing e7 leaves u3 with only solo's half, so
  // u3 and e6 go.
  const Case cases[] = {
      {"e1", 1, "u1"},  // a childless couple loses its union and other half
      {"e3", 0, ""},    // a couple with a child keeps it
      {"e5", 0, ""},    // a couple without children is still a couple
      {"e7", 1, "u3"},  // a one-parent union without its child
  };
  for (const Case& c : cases) {
    const KinshipDeletion result = deleteEdge(c.edge, b.doc.nodes, b.doc.edges);
    EXPECT_EQ(result.count, c.count) << c.edge;
    // The remaining edges are the original ones minus the deleted line and the count lines that
    // went with it.
    EXPECT_EQ(result.edges.size(), b.doc.edges.size() - 1 - c.count) << c.edge;
    Ids expected = ids(b.doc.nodes);
    // Nodes keep their original order; only the union that lost its purpose is removed.
    if (*c.unionGone) expected.erase(std::find(expected.begin(), expected.end(), c.unionGone));
    EXPECT_EQ(ids(result.nodes), expected) << c.edge;
  }
  EXPECT_EQ(refusalOf([&] { deleteEdge("e99", b.doc.nodes, b.doc.edges); }),
            "relation.err.lienIntrouvable");
}

// ---- linkHalfSiblings -----------------------------------------------------------

// p + q (u1): a (x 0), b (x 200) ;  p alone (u2): c (x 300)
GenogramDocument halfSiblings(double cx = 300) {
  // p is the left half of u1 and the only half of u2. cx places c either right of b (300) or
  // between a and b (100). nextId 20 gives the connectors edge-20.
  FamilyBuilder f;
  f.person("p").person("q").person("a").person("b").person("c");
  f.couple("u1", "p", "q").child("u1", "a").child("u1", "b");
  f.doc.nodes.push_back(makeUnion("u2"));
  f.half("u2", "p", kHandleUnionLeft).child("u2", "c");
  nodeOf(f.doc, "b").position.x = 200;
  nodeOf(f.doc, "c").position.x = cx;
  f.doc.nextId = 20;
  return f.doc;
}

// Applies the links to the document so that a second call sees the connectors already there.
HalfSiblingLinks link(GenogramDocument& doc) {
  long long counter = doc.nextId;
  HalfSiblingLinks links = linkHalfSiblings(doc.nodes, doc.edges, counter);
  doc = applyKinshipChange(doc, links.asChange(), counter);
  return links;
}

TEST(KinshipOpsHalfSiblings, OneConnectorPerSharedParentAndNoneTheSecondTime) {
  // With c at 300 the connector joins a and c, and with c at 100 it joins a and b. siblingClass
  // records the shared parent p. A second run adds nothing.
  for (const double cx : {300.0, 100.0}) {  // outermost children of two unions, then of one
    GenogramDocument doc = halfSiblings(cx);
    const HalfSiblingLinks first = link(doc);
    ASSERT_EQ(first.newEdges.size(), 1u) << cx;
    EXPECT_EQ(shape(first.newEdges[0]),
              cx > 200 ? "edge-20 a:right -> c:left germain" : "edge-20 a:right -> b:left germain");
    EXPECT_EQ(first.newEdges[0].data.siblingClass, "p");
    EXPECT_TRUE(first.retirees.empty());
    EXPECT_TRUE(link(doc).newEdges.empty()) << cx;
  }
}

TEST(KinshipOpsHalfSiblings, OldSiblingBondsAreReplacedUnlessTheyCarryInput) {
  // An existing line between b and c, and what linking does to it.
  struct Case {
    const char* structuralType;
    const char* quality;
    std::size_t connectors;
    Ids retirees;
    const char* kept;  // motif of the kept bond, or empty
  };
  // A germain bond with the default quality is retired and replaced by one connector. With quality
  // "proche" it is kept and listed with the field that holds the entered value. A line of another
  // structural type between b and c is neither retired nor listed, and no connector is added.
  const Case cases[] = {
      {"germain", "normale", 1, {"old"}, ""},
      {"germain", "proche", 0, {}, "emotionalType"},
      {"normal", "normale", 0, {}, ""},  // some other line: left alone
  };
  for (const Case& c : cases) {
    GenogramDocument doc = halfSiblings();
    FamilyBuilder extra;
    extra.bond("old", "b", "c", c.structuralType, c.quality);
    doc.edges.push_back(extra.doc.edges[0]);
    const HalfSiblingLinks links = link(doc);
    EXPECT_EQ(links.newEdges.size(), c.connectors) << c.structuralType << c.quality;
    EXPECT_EQ(links.retirees, c.retirees) << c.structuralType << c.quality;
    if (*c.kept) {
      ASSERT_EQ(links.conservees.size(), 1u);
      EXPECT_EQ(links.conservees[0].id, "old");
      EXPECT_EQ(links.conservees[0].motif, c.kept);
    } else {
      EXPECT_TRUE(links.conservees.empty());
    }
  }
}

TEST(KinshipOpsHalfSiblings, OutermostTwinsAreNotGivenASecondBond) {
  // With c at 100, a and b are the outer pair, and their existing twin bond stands instead of a
  // new connector.
  GenogramDocument doc = halfSiblings(100);
  FamilyBuilder extra;
  extra.bond("twins", "a", "b", "jumeaux");
  doc.edges.push_back(extra.doc.edges[0]);
  EXPECT_TRUE(link(doc).newEdges.empty());
}

TEST(KinshipOpsHalfSiblings, NonDefaultFieldsNamesWhatTheUserEntered) {
  struct Case {
    const char* data;
    const char* expected;  // empty: none
  };
  // Empty strings, an empty timeline, "normale", "auto" and the germain type count as defaults.
  // Values that differ are named, and keys outside the known fields are marked as unknown.
  const Case cases[] = {
      {R"({"structuralType":"germain","emotionalType":"normale","direction":"","eventLabel":"","clinicalNotes":"","timeline":[]})",
       ""},
      {R"({"structuralType":"germain"})", ""},
      {R"({"structuralType":"germain","emotionalType":"proche","consanguinity":"auto"})",
       "emotionalType"},
      {R"({"clinicalNotes":"vu en 2019","timeline":[{"date":"2019","description":"x"}],"consanguinity":"force"})",
       "clinicalNotes, timeline, consanguinity"},
      {R"({"direction":"aToB","couleur":"bleu","2":1})",
       "2 (champ inconnu), direction, couleur (champ inconnu)"},
  };
  for (const Case& c : cases) {
    // Builds a relation edge around each data object so that Edge::fromJson parses the fields
    // under test.
    Json raw = {{"id", "b"}, {"source", "x"}, {"target", "y"}, {"type", "relation"}};
    raw["data"] = Json::parse(c.data);
    EXPECT_EQ(nonDefaultFields(Edge::fromJson(raw)).value_or(""), c.expected) << c.data;
  }
}

// ---- setCoupleField / setPatient ----------------------------------------------------

TEST(KinshipOpsFields, UnionFieldsGoOnBothHalvesOthersOnTheLineAlone) {
  const GenogramDocument doc = nuclearFamily();  // e1 dad half, e2 mum half, e3 e4 children lines
  // structuralType set on dad's half e1 also goes to mum's half e2.
  const std::vector<Edge> divorced =
      setCoupleField("e1", "structuralType", "divorce", doc.nodes, doc.edges);
  EXPECT_EQ(divorced[0].data.structuralType, "divorce");
  EXPECT_EQ(divorced[1].data.structuralType, "divorce");
  const Json events = Json::array({{{"date", "1985"}, {"description", "mariage"}}});
  // A timeline set on e2 is copied to e1 as well.
  const std::vector<Edge> dated = setCoupleField("e2", "timeline", events, doc.nodes, doc.edges);
  EXPECT_EQ(dated[0].data.timeline.size(), 1u);
  EXPECT_EQ(dated[1].toJson()["data"]["timeline"], events);
  // direction stays on the half it was set on.
  const std::vector<Edge> directed =
      setCoupleField("e2", "direction", "mutuelle", doc.nodes, doc.edges);
  EXPECT_EQ(directed[0].data.direction, "");
  EXPECT_EQ(directed[1].data.direction, "mutuelle");
  // filiationKind goes only on the children line e3; e4 keeps no value.
  const std::vector<Edge> adopted =
      setCoupleField("e3", "filiationKind", "adoption", doc.nodes, doc.edges);
  EXPECT_EQ(adopted[2].data.filiationKind, "adoption");
  EXPECT_FALSE(adopted[3].data.filiationKind);
}

TEST(KinshipOpsFields, AStructuralTypeMustFitTheKindOfLine) {
  GenogramDocument doc = nuclearFamily();
  FamilyBuilder extra;
  // up joins two generations (dad and kid), and level joins persons of the same generation (kid
  // and friend).
  extra.bond("up", "dad", "kid", "normal").bond("level", "kid", "friend", "normal");
  doc.edges.insert(doc.edges.end(), extra.doc.edges.begin(), extra.doc.edges.end());
  struct Case {
    const char* edge;
    const char* field;
    const char* value;
    const char* refusal;
  };
  // Each kind of line accepts its own structural types: union halves take union types, children
  // lines refuse a plain "normal", level bonds take twins but not "mariage", and cross-generation
  // bonds refuse twin kinds. Unknown emotional or consanguinity values and a missing edge have
  // their own keys.
  const Case cases[] = {
      {"e1", "structuralType", "union-libre", ""},
      {"e1", "structuralType", "filiation", "relation.err.typeInapplicable"},
      {"e1", "structuralType", "germain", "relation.err.typeInapplicable"},
      {"e3", "structuralType", "normal", "relation.err.typeInapplicable"},
      {"level", "structuralType", "jumeaux", ""},
      {"level", "structuralType", "mariage", "relation.err.typeInapplicable"},
      {"up", "structuralType", "germain", ""},
      {"up", "structuralType", "jumeaux-mono", "relation.err.jumeauxGeneration"},
      {"up", "emotionalType", "amicale", "relation.err.typeInconnu"},
      {"e1", "consanguinity", "parfois", "relation.err.typeInconnu"},
      {"gone", "eventLabel", "x", "relation.err.lienIntrouvable"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(refusalOf([&] { setCoupleField(c.edge, c.field, c.value, doc.nodes, doc.edges); }),
              c.refusal)
        << c.edge << " " << c.value;
  }
  // A field that cannot be set and a value of the wrong JSON type throw std::invalid_argument.
  EXPECT_THROW(setCoupleField("e1", "siblingClass", "x", doc.nodes, doc.edges),
               std::invalid_argument);
  EXPECT_THROW(setCoupleField("e1", "eventLabel", 3, doc.nodes, doc.edges), std::invalid_argument);
}

TEST(KinshipOpsFields, OnlyOnePatientAtATime) {
  const GenogramDocument doc = nuclearFamily();
  // Collects the ids of every node marked as the patient.
  auto patients = [](const std::vector<Node>& nodes) {
    Ids out;
    for (const Node& node : nodes) {
      if (node.data.metadata.isPatient) out.push_back(node.id);
    }
    return out;
  };
  // Making sib the patient takes the mark off kid. Unmarking sib, who is not the patient, leaves
  // kid marked, and unmarking kid leaves no patient.
  EXPECT_EQ(patients(setPatient("sib", true, doc.nodes)), (Ids{"sib"}));
  EXPECT_EQ(patients(setPatient("sib", false, doc.nodes)), (Ids{"kid"}));
  EXPECT_TRUE(patients(setPatient("kid", false, doc.nodes)).empty());
  EXPECT_EQ(refusalOf([&] { setPatient("u1", true, doc.nodes); }),
            "relation.err.personneIntrouvableId");
}

}  // namespace
}  // namespace zir
