/*
 * Checks the guards that are consulted before a kinship edit is made. checkAddRelative either
 * blocks with a reason key or asks a question (choices with a key, a prompt and options).
 * checkBond, checkCouple and checkAttachChild return an optional reason. detachWarning describes
 * which parents a child would lose. Most tests share the family() genogram built with
 * FamilyBuilder, and the fixture puts the language back to French because some tests switch to
 * English.
 */
#include "document/kinship_guards.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/tests/family_builder.hpp"
#include "document/tests/kinship_test_support.hpp"
#include "i18n/catalogue.hpp"

namespace zir {
namespace {

using testing::FamilyBuilder;
using testing::nodeOf;

// Puts the language back to French after each test, because two tests here switch to English
// partway through.
class KinshipGuards : public ::testing::Test {
 protected:
  void TearDown() override { setLanguage(Langue::fr); }
};

// Gives a person a first name so that prompts and warnings have a label to show.
void name(GenogramDocument& doc, const std::string& id, std::string firstName) {
  nodeOf(doc, id).data.metadata.identity.firstName = std::move(firstName);
}

// Gives an empty string when there is no reason, so an allowed case can be written as "" in the
// tables.
std::string keyOf(const GuardAnswer& answer) { return answer.reason ? answer.reason->cle : ""; }

//   dad + mum (u1): kid, kid2 ;  solo ─(one-parent line)─ single
//   orphanUnion (no partner) : lost ;  kid + partner (u2)
GenogramDocument family() {
  // loner has no origin and no union. orphanUnion is added without any partner half, so lost hangs
  // from a union that has two free sides. solo's line comes from its bottom handle because solo is
  // not a union.
  FamilyBuilder b;
  for (const char* id :
       {"dad", "mum", "kid", "kid2", "solo", "single", "lost", "partner", "loner"}) {
    b.person(id);
  }
  b.couple("u1", "dad", "mum").child("u1", "kid").child("u1", "kid2");
  b.child("solo", "single");
  b.doc.nodes.push_back(makeUnion("orphanUnion"));
  b.child("orphanUnion", "lost");
  b.couple("u2", "kid", "partner");
  name(b.doc, "dad", "Paul");
  name(b.doc, "mum", "Anne");
  name(b.doc, "partner", "Zoé");
  return b.doc;
}

// One checkAddRelative expectation. The reason key is empty when the action is allowed, and the
// choices key is empty when no question is asked.
struct AddCase {
  const char* type;
  const char* person;
  const char* blockedBy;  // empty: allowed
  const char* choiceKey;  // empty: no question
};

TEST_F(KinshipGuards, AddRelativeBlocksOrAsksByTheOriginOfThePerson) {
  const GenogramDocument doc = family();
  // kid already has two parents. single and lost each have a free parent slot. A half-sibling
  // needs a known parent first, so loner and lost (whose union has no partner) are blocked.
  // single's only parent is unambiguous, so no question is asked. kid has two parents, so it is
  // asked which parent is shared, and kid has union u2, so it is asked which union a child belongs
  // to. u1 is a union, not a person, so it is not found.
  const AddCase cases[] = {
      {"pere", "kid", "lien.garde.deuxParents", ""},
      {"mere", "single", "", ""},  // the single parent gets a partner
      {"pere", "lost", "", ""},    // the union has a free side
      {"pere", "loner", "", ""},
      {"frere", "loner", "", ""},
      {"demi-soeur", "loner", "lien.garde.parentDabord", ""},
      {"demi-frere", "lost", "lien.garde.parentDabord", ""},
      {"demi-frere", "single", "", ""},
      {"demi-soeur", "kid", "", "sharedParentId"},
      {"enfant", "loner", "", ""},
      {"enfant", "kid", "", "unionId"},
      {"conjoint", "kid", "", ""},
      {"cousin", "kid", "relation.err.typeInconnu", ""},
      {"pere", "u1", "relation.err.personneIntrouvableId", ""},
      {"pere", "nobody", "relation.err.personneIntrouvableId", ""},
  };
  for (const AddCase& c : cases) {
    const GuardAnswer answer = checkAddRelative(c.type, c.person, doc.nodes, doc.edges);
    // A case is expected to be blocked exactly when its blockedBy key is non-empty.
    EXPECT_EQ(answer.blocked, *c.blockedBy != '\0') << c.type << " " << c.person;
    EXPECT_EQ(keyOf(answer), c.blockedBy) << c.type << " " << c.person;
    // A missing choices question compares as an empty key.
    EXPECT_EQ(answer.choices ? answer.choices->key : "", c.choiceKey) << c.type << " " << c.person;
  }
}

TEST_F(KinshipGuards, QuestionsNameTheParentsAndUnionsInTheCurrentLanguage) {
  GenogramDocument doc = family();
  // A second union of kid with nobody else in it.
  doc.nodes.push_back(makeUnion("u3"));
  doc.edges.push_back(makeCoupleEdge("e-u3", "kid", "right", "u3", "union-left"));
  doc.edges.push_back(makeFiliationEdge("e-u3c", "u3", "union-children", "loner"));

  // The side question lists kid's two parents in the order dad, mum, each labelled with the
  // parent's first name.
  const GuardAnswer side = checkAddRelative("demi-frere", "kid", doc.nodes, doc.edges);
  ASSERT_TRUE(side.choices);
  EXPECT_EQ(side.choices->prompt, "Du côté de qui ?");
  ASSERT_EQ(side.choices->options.size(), 2u);
  EXPECT_EQ(side.choices->options[0].id, "dad");
  EXPECT_EQ(side.choices->options[0].label, "Paul");
  EXPECT_EQ(side.choices->options[1].label, "Anne");

  // After the switch to English, u2 is labelled with the partner's name and the partnerless u3
  // with a generic "Union". The option for a new union outside the genogram comes last.
  setLanguage(Langue::en);
  const GuardAnswer child = checkAddRelative("enfant", "kid", doc.nodes, doc.edges);
  ASSERT_TRUE(child.choices);
  EXPECT_EQ(child.choices->prompt, "With whom?");
  std::vector<std::string> options;
  for (const ChoiceOption& option : child.choices->options)
    options.push_back(option.id + "=" + option.label);
  EXPECT_EQ(options, (std::vector<std::string>{
                         "u2=With Zoé", "u3=Union",
                         "nouvelle-union=With another partner (outside the genogram)"}));
  // The third parent is still refused, and the reason in the JSON is the translated sentence, not
  // the key.
  const GuardAnswer third = checkAddRelative("mere", "kid", doc.nodes, doc.edges);
  EXPECT_EQ(third.toJson()["reason"], "This person already has two recorded parents.");
}

TEST_F(KinshipGuards, ALineFromAMissingNodeBlocksWhatWouldHangFromIt) {
  GenogramDocument doc = family();
  // The line comes from "gone", which is not a node. Every relative that would depend on loner's
  // origin is blocked with sourceFiliation, while a partner, which does not depend on that origin,
  // is still allowed.
  doc.edges.push_back(makeFiliationEdge("stale", "gone", "union-children", "loner"));
  for (const char* type : {"pere", "mere", "frere", "demi-soeur"}) {
    EXPECT_EQ(keyOf(checkAddRelative(type, "loner", doc.nodes, doc.edges)),
              "relation.err.sourceFiliation")
        << type;
  }
  EXPECT_FALSE(checkAddRelative("conjoint", "loner", doc.nodes, doc.edges).blocked);
}

// Expected reason keys for checkBond, checkCouple and checkAttachChild on the same pair. An empty
// key means allowed.
struct PairCase {
  const char* a;
  const char* b;
  const char* bond;
  const char* couple;
  const char* attach;  // a as parent of b
};

TEST_F(KinshipGuards, BondCoupleAndAttachRefuseWhatWouldBreakTheStructure) {
  // gp is the only half of u0 and the parent of dad; dad and mum have kid through u1. kid's bottom
  // line to grandkid gives a one-parent descent, and b1 is a bond between kid and friend.
  FamilyBuilder b;
  for (const char* id : {"gp", "dad", "mum", "kid", "grandkid", "friend", "stranger"}) b.person(id);
  b.doc.nodes.push_back(makeUnion("u0"));
  b.half("u0", "gp", kHandleUnionLeft).child("u0", "dad");
  b.couple("u1", "dad", "mum").child("u1", "kid");
  b.child("kid", "grandkid");  // an older one-parent line
  b.bond("b1", "kid", "friend", "normal", "proche");
  const GenogramDocument& doc = b.doc;
  // Each check uses its own key for the same situation, for example a couple already formed gives
  // dejaCouple, dejaEnCouple or coupleFiliation. An existing bond is found in either order. Making
  // a descendant the parent of an ancestor is a cycle, even through a one-parent line. Only
  // checkAttachChild receives the nodes, so only it reports that "nobody" is not found.
  const PairCase cases[] = {
      {"kid", "kid", "lien.garde.memePersonne", "lien.garde.coupleAvecSoi",
       "lien.garde.sonPropreEnfant"},
      {"dad", "mum", "lien.garde.dejaCouple", "lien.garde.dejaEnCouple",
       "lien.garde.coupleFiliation"},
      {"kid", "friend", "lien.garde.dejaLien", "", ""},
      {"friend", "kid", "lien.garde.dejaLien", "", ""},
      {"dad", "kid", "", "", "lien.garde.dejaSonEnfant"},
      {"kid", "gp", "", "", "lien.garde.cycle"},
      // Only through the one-parent line: still a loop.
      {"grandkid", "kid", "", "", "lien.garde.cycle"},
      {"grandkid", "dad", "", "", "lien.garde.cycle"},
      {"stranger", "kid", "", "", ""},
      {"stranger", "nobody", "", "", "relation.err.personneIntrouvableId"},
  };
  auto key = [](const std::optional<KinshipReason>& reason) { return reason ? reason->cle : ""; };
  for (const PairCase& c : cases) {
    EXPECT_EQ(key(checkBond(c.a, c.b, doc.edges)), c.bond) << c.a << " / " << c.b;
    EXPECT_EQ(key(checkCouple(c.a, c.b, doc.edges)), c.couple) << c.a << " / " << c.b;
    EXPECT_EQ(key(checkAttachChild(c.a, c.b, doc.nodes, doc.edges)), c.attach)
        << c.a << " / " << c.b;
  }
}

TEST_F(KinshipGuards, AttachingWarnsThatTheChildLeavesItsParents) {
  GenogramDocument doc = family();
  // The parents' first names are joined with "et". A parent without a name (solo) appears under
  // the placeholder, and loner, who has no parents, gets no warning.
  EXPECT_EQ(detachWarning("kid", doc.nodes, doc.edges),
            "Cette personne sera détachée de Paul et Anne. Rien d’autre n’est modifié : notes et "
            "chronologie restent.");
  EXPECT_EQ(detachWarning("single", doc.nodes, doc.edges),
            "Cette personne sera détachée de Sans nom. Rien d’autre n’est modifié : notes et "
            "chronologie restent.");
  EXPECT_FALSE(detachWarning("loner", doc.nodes, doc.edges));
}

}  // namespace
}  // namespace zir
