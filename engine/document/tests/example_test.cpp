/*
 * Tests the bundled example genogram that buildExample grows from a new record's patient.
 * builtInLanguage repeats what the record store hands over and builds the example under a chosen
 * interface language, then puts French back. The Example fixture builds the example once per test
 * in French and offers lookups by first name, by direct bond and by shared union. The tests cover
 * the whole-document invariants, the single half-sibling connector and kinship marks. They also
 * cover details on persons and lines, translated texts, and what analyseFamily finds.
 */
#include "document/example.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "document/cleanup.hpp"
#include "document/family_analysis.hpp"
#include "document/kinship.hpp"
#include "document/queries.hpp"
#include "document/tests/document_invariants.hpp"
#include "i18n/catalogue.hpp"

namespace zir {
namespace {

using Names = std::vector<std::string>;

// What the record store hands over: the index patient of a new record,
// carrying the record's identity, and the counter after it.
GenogramDocument builtInLanguage(Langue langue) {
  // Notes and events are written in whatever language is set while buildExample runs, so the
  // language is set first and French is restored afterwards.
  setLanguage(langue);
  GenogramDocument record = newRecordDocument();
  Identity& identity = record.nodes.front().data.metadata.identity;
  identity.firstName = std::string(kExampleFirstName);
  identity.lastName = std::string(kExampleLastName);
  identity.birthDate = std::string(kExampleBirthDate);
  // buildExample receives the prepared patient node and the record's counter value.
  GenogramDocument example = buildExample(record.nodes.front(), record.nextId);
  setLanguage(Langue::fr);
  return example;
}

class Example : public ::testing::Test {
 protected:
  // French is restored even when a test switched language and then failed early.
  void TearDown() override { setLanguage(Langue::fr); }

  // Returns the first person with that first name; the four unnamed persons all match "", so only
  // named persons can be told apart. It throws instead of dereferencing end(), so a missing name
  // fails the test at once.
  const Node& person(const std::string& firstName) const {
    const auto found = std::find_if(doc.nodes.begin(), doc.nodes.end(), [&](const Node& node) {
      return node.isPerson() && node.data.metadata.identity.firstName == firstName;
    });
    if (found == doc.nodes.end()) throw std::runtime_error("no " + firstName);
    return *found;
  }

  // Non-persons such as unions fall back to their raw id, which keeps failure messages readable.
  std::string name(const std::string& id) const {
    const Node* node = findPerson(id, doc.nodes);
    return node ? node->data.metadata.identity.firstName : id;
  }

  const Edge& bondBetween(const std::string& a, const std::string& b) const {
    const Edge* edge = findDirectBond(person(a).id, person(b).id, doc.edges);
    if (!edge) throw std::runtime_error("no bond " + a + "-" + b);
    return *edge;
  }

  // Returns the first union of b that also appears among a's unions, and throws when the two share
  // none.
  std::string unionOf(const std::string& a, const std::string& b) const {
    const std::vector<std::string> ofA = partnerUnions(person(a).id, doc.edges);
    for (const std::string& id : partnerUnions(person(b).id, doc.edges)) {
      if (std::find(ofA.begin(), ofA.end(), id) != ofA.end()) return id;
    }
    throw std::runtime_error("no union " + a + "-" + b);
  }

  // gtest builds a fresh fixture for each test, so every test works on its own French example.
  const GenogramDocument doc = builtInLanguage(Langue::fr);
};

TEST_F(Example, HoldsEveryInvariantWithOneIndexPatientAmong32Persons) {
  // Comparing with an empty list prints every broken invariant by its message when the test fails.
  EXPECT_EQ(testing::invariantProblems(doc), std::vector<std::string>{});
  Names persons;
  Names patients;
  for (const Node& node : doc.nodes) {
    if (!node.isPerson()) continue;
    persons.push_back(node.data.metadata.identity.firstName);
    if (node.data.metadata.isPatient) patients.push_back(node.id);
  }
  EXPECT_EQ(persons.size(), 32u);
  // Exactly one person is flagged as the index patient, and it is the node with the id "patient".
  EXPECT_EQ(patients, Names{"patient"});
  // No unnamed parent was needed: the only persons without a first name are
  // the three perinatal losses and the pregnancy.
  EXPECT_EQ(std::count(persons.begin(), persons.end(), ""), 4);
  EXPECT_EQ(person("Camille").id, "patient");
}

TEST_F(Example, TheHalfSiblingsAreJoinedFromTheFirstChildToTheLast) {
  std::vector<const Edge*> connectors;
  for (const Edge& edge : doc.edges) {
    // Exactly one line carries siblingClass; its value is Jean's id, and the line runs from
    // Camille to Éric.
    if (edge.data.siblingClass) connectors.push_back(&edge);
  }
  ASSERT_EQ(connectors.size(), 1u);
  EXPECT_EQ(*connectors[0]->data.siblingClass, person("Jean").id);
  EXPECT_EQ((Names{name(connectors[0]->source), name(connectors[0]->target)}),
            (Names{"Camille", "Éric"}));
}

TEST_F(Example, KinshipMarksFollowTheBlood) {
  // applyCoupleFields runs before markKinship. The marks are read through toJson because they show
  // up in the written data.
  const std::vector<Edge> marked = markKinship(applyCoupleFields(doc.edges), doc.nodes);
  const std::string cousins = unionOf("Théo", "Zoé");
  int halves = 0;
  for (const Edge& edge : marked) {
    // Both halves of the cousins' union must carry the mark, so exactly two matching halves are
    // expected.
    if (edge.target != cousins || !isCoupleHalf(edge)) continue;
    ++halves;
    const Json data = edge.toJson()["data"];
    EXPECT_EQ(data.value("consanguineous", false), true);
    EXPECT_EQ(data.value("consanguinityDegree", Json()), "cousins germains");
  }
  EXPECT_EQ(halves, 2);

  struct Case {
    const char* a;
    const char* b;
    bool incest;
    const char* degree;
  };
  // Yann and Zoé are marked as incest of degree "parent × enfant", while Hugo and Sasha get no
  // mark and no degree.
  for (const Case& c :
       {Case{"Yann", "Zoé", true, "parent × enfant"}, Case{"Hugo", "Sasha", false, nullptr}}) {
    const IncestMark mark = incestMark(bondBetween(c.a, c.b), doc.nodes, doc.edges);
    EXPECT_EQ(mark.incest, c.incest) << c.a << "-" << c.b;
    EXPECT_EQ(mark.degree, c.degree ? std::optional<std::string>(c.degree) : std::nullopt)
        << c.a << "-" << c.b;
  }
}

TEST_F(Example, DetailsLandOnThePersonsUnionsAndChildLines) {
  const Identity& jean = person("Jean").data.metadata.identity;
  EXPECT_TRUE(jean.isDeceased);
  EXPECT_EQ(jean.deathDate, "2020-04-15");
  EXPECT_EQ(jean.clinical, Names{"addiction"});
  EXPECT_EQ(person("Jean").data.metadata.household, "Foyer parental");
  EXPECT_EQ(person("Sasha").data.metadata.identity.genderHistory, "assignee-femme");
  EXPECT_EQ(person("Alice").data.metadata.identity.manualAge, "89");

  // Union fields go on both halves.
  for (const Edge& edge : doc.edges) {
    // unionOf is looked up again for each edge, and only the halves leading into Jean and Sylvie's
    // union are checked.
    if (edge.target != unionOf("Jean", "Sylvie") || !isCoupleHalf(edge)) continue;
    EXPECT_EQ(structuralTypeOf(edge.data), "divorce");
    EXPECT_EQ(edge.data.dateDivorce, "1980-11-20");
  }
  for (const Edge& edge : doc.edges) {
    if (edge.target != unionOf("Anne", "Yann") || !isCoupleHalf(edge)) continue;
    EXPECT_EQ(edge.data.emotionalType, "conflictuelle");
  }
  const std::string iris = person("Iris").id;
  const std::string malo = person("Malo").id;
  // Iris's and Malo's child lines are checked for null before use; Noa's line is dereferenced
  // directly further down.
  const Edge* toIris = incomingFiliation(iris, doc.edges);
  const Edge* toMalo = incomingFiliation(malo, doc.edges);
  ASSERT_TRUE(toIris && toMalo);
  EXPECT_EQ(filiationKindOf(toIris->data), "adoption");
  EXPECT_EQ(filiationKindOf(toMalo->data), "placement");
  EXPECT_EQ(filiationKindOf(incomingFiliation(person("Noa").id, doc.edges)->data), "biologique");
}

TEST_F(Example, NotesAndEventsAreWrittenInTheLanguageOfTheMoment) {
  const GenogramDocument english = builtInLanguage(Langue::en);
  const auto henri = [](const GenogramDocument& d) {
    return *std::find_if(d.nodes.begin(), d.nodes.end(), [](const Node& node) {
      return node.data.metadata.identity.firstName == "Henri";
    });
  };
  const PersonMetadata fr = henri(doc).data.metadata;
  const PersonMetadata en = henri(english).data.metadata;
  EXPECT_EQ(fr.clinicalNotes, "Grand-père paternel. Maladie cardiaque de longue date.");
  EXPECT_EQ(en.clinicalNotes, "Paternal grandfather. Long-standing heart disease.");
  ASSERT_EQ(en.timeline.size(), 2u);
  EXPECT_EQ(en.timeline[0].description, "Arrival in France");
  EXPECT_EQ(en.timeline[0].type, "migration");
  // Only the typed texts differ: the structure is the same in both languages.
  EXPECT_EQ(english.nodes.size(), doc.nodes.size());
  EXPECT_EQ(english.edges.size(), doc.edges.size());
  EXPECT_EQ(english.nextId, doc.nextId);
}

TEST_F(Example, TheFamilyAnalysisFindsTheAddictionAcrossGenerationsAndTheCutoff) {
  // The addiction pattern must run from Paul through Jean to Marc, and its text only has to
  // contain a 2 somewhere.
  const AnalyseFamille analysis = analyseFamily(doc.nodes, doc.edges);
  const auto schema = std::find_if(analysis.schemas.begin(), analysis.schemas.end(),
                                   [](const SchemaAnalyse& s) { return s.cle == "addiction"; });
  ASSERT_NE(schema, analysis.schemas.end());
  EXPECT_EQ(schema->detail, "Paul (G-2) → Jean (G-1) → Marc (G-1)");
  EXPECT_NE(schema->texte.find('2'), std::string::npos) << schema->texte;

  // Among the cutoff items, at least one must name Jean before Éric.
  Names cutoffs;
  for (const LienMarquant& item : analysis.liensMarquants) {
    if (item.cle == "rompu") cutoffs.push_back(item.texte);
  }
  ASSERT_FALSE(cutoffs.empty());
  EXPECT_NE(std::find_if(cutoffs.begin(), cutoffs.end(),
                         [](const std::string& text) {
                           const auto jean = text.find("Jean");
                           const auto eric = text.find("Éric");
                           return jean != std::string::npos && eric != std::string::npos &&
                                  jean < eric;
                         }),
            cutoffs.end())
      << ::testing::PrintToString(cutoffs);
}

}  // namespace
}  // namespace zir
