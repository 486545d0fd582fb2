/*
 * Tests the anonymisation of names and households and its use by the canvas view. The first cases
 * check the building blocks on their own: initialOf on awkward scripts and white space,
 * householdLetters as a lettered counter, and anonymiseName under each mode. The later cases run
 * anonymiseDocument on small families and check what is replaced, what is kept, and that the input
 * lists are left as they were. The last case goes through OptionsVue and vueCanevas, which should
 * show the same copies under a mode and the originals without one.
 */
#include "document/anonymisation.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/tests/family_builder.hpp"
#include "editor/canvas_view.hpp"
#include "i18n/catalogue.hpp"
#include "i18n/collation.hpp"
#include "native/icu_collator.hpp"

namespace zir {
namespace {

class Anonymisation : public ::testing::Test {
 protected:
  // The collator and the language are set here because several tests read translated household
  // labels and sort them, so each test starts from the ICU collator and the French catalogue.
  void SetUp() override {
    setTextCollator(makeIcuCollator());
    setLanguage(Langue::fr);
  }
  // French is restored after each test because one test switches to English partway through and
  // would otherwise leave later tests reading English labels.
  void TearDown() override { setLanguage(Langue::fr); }
};

Identity named(std::string first, std::string last, std::string lifeSymbol = {}) {
  Identity out;
  out.firstName = std::move(first);
  out.lastName = std::move(last);
  out.lifeSymbol = std::move(lifeSymbol);
  return out;
}

// An empty household means the person belongs to no household.
Node person(std::string id, std::string first, std::string last, std::string household = {}) {
  Node node = makePerson(std::move(id), std::move(first), std::move(last));
  node.data.metadata.household = std::move(household);
  return node;
}

// Throwing on an unknown id turns a node missing from the copies into a test failure instead of a
// read past the list.
const Node& nodeOf(const std::vector<Node>& nodes, const std::string& id) {
  for (const Node& node : nodes) {
    if (node.id == id) return node;
  }
  throw std::out_of_range(id);
}

// Each case checks that the first whole character after JavaScript trimming is upper-cased, even
// when it takes two letters (ß to SS), has a separate accent, takes four bytes, or is a lone
// surrogate; empty and blank names give no initial.
TEST_F(Anonymisation, InitialOfTakesTheWholeFirstLetterUpperCased) {
  const std::pair<std::string, std::string> cases[] = {
      {"jean", "J."},
      {" \u00e9lodie", "\u00c9."},   // é precomposed, after a space
      {"e\u0301lodie", "E\u0301."},  // é decomposed: the accent stays with its letter
      {"\u00a0marie\u2003", "M."},   // JavaScript white space trimmed
      {"\u00dfara", "SS."},          // ß has a two-letter capital
      {"\u01c6emal", "\u01c4."},     // ǆ
      {"\u03c9mega", "\u03a9."},     // ω
      {"\xf0\x9f\x98\x80 sourire", "\xf0\x9f\x98\x80."},  // an emoji, four bytes, whole
      {"\xd7\x90\xd7\x91\xd7\x99", "\xd7\x90."},          // Hebrew: right to left, whole
      {"\xed\xa0\x80x", "\xed\xa0\x80."},                 // a lone surrogate kept as read
      {"\xd0\xb0\xd0\xbd\xd0\xbd\xd0\xb0", "\xd0\x90."},  // Cyrillic а
      {"42", "4."},
      {"", ""},
      {" \t\n", ""},
  };
  // The input text is printed on failure so the failing case can be told apart.
  for (const auto& [text, initial] : cases) EXPECT_EQ(initialOf(text), initial) << text;
}

// Lettering works like spreadsheet columns, with no zero digit: 26 is "AA" because it is one full
// run of A to Z past "Z", 701 = 26 × 26 + 25 is "ZZ", the next index starts "AAA", and a negative
// index gives "".
TEST_F(Anonymisation, HouseholdLettersCountLikeSpreadsheetColumns) {
  const std::pair<long long, const char*> cases[] = {
      {0, "A"},   {1, "B"},    {25, "Z"},    {26, "AA"},     {27, "AB"}, {51, "AZ"},
      {52, "BA"}, {701, "ZZ"}, {702, "AAA"}, {18277, "ZZZ"}, {-1, ""},
  };
  for (const auto& [index, letters] : cases) EXPECT_EQ(householdLetters(index), letters) << index;
}

// The code index 7 passed below shows up as "P7". Under codes the last name is emptied, under
// aucun no replacement is made, and names blank after JavaScript trimming (including no-break
// spaces) stay unnamed in every mode.
TEST_F(Anonymisation, NamesBecomeInitialsOrCodesAndTheUnnamedStayUnnamed) {
  struct Case {
    Identity identity;
    ModeAnonymat mode;
    std::optional<std::pair<std::string, std::string>> names;
  };
  const Case cases[] = {
      {named("Marie-Claire", "Dupont"), ModeAnonymat::initiales, {{"M.", "D."}}},
      {named("Léa", ""), ModeAnonymat::initiales, {{"L.", ""}}},
      {named(" ", "de Witt"), ModeAnonymat::initiales, {{"", "D."}}},
      {named("Marie-Claire", "Dupont"), ModeAnonymat::codes, {{"P7", ""}}},
      {named("Marie-Claire", "Dupont"), ModeAnonymat::aucun, std::nullopt},
      {named("", ""), ModeAnonymat::initiales, std::nullopt},
      {named(" ", "\u00a0"), ModeAnonymat::codes, std::nullopt},
      {named("", "", "fausse-couche"), ModeAnonymat::codes, std::nullopt},
  };
  for (const Case& c : cases) {
    // The trace names the identity and mode, so a failure inside the loop points to its case.
    SCOPED_TRACE(c.identity.firstName + "|" + c.identity.lastName + "|" +
                 std::string(cleModeAnonymat(c.mode)));
    const std::optional<NomAnonyme> name = anonymiseName(c.identity, c.mode, 7);
    // Presence is asserted before the values so that a missing name is never dereferenced.
    ASSERT_EQ(name.has_value(), c.names.has_value());
    if (!name) continue;
    EXPECT_EQ(name->firstName, c.names->first);
    EXPECT_EQ(name->lastName, c.names->second);
  }
}

// The index patient gets P1 whatever its id; the rest follow natural order (node-2, node-9,
// node-10, node-30), not text order, in which "node-10" would come before "node-2".
TEST_F(Anonymisation, CodesPutTheIndexPatientFirstThenIdsInNaturalOrder) {
  std::vector<Node> nodes = {
      person("node-10", "Dix", ""), person("node-9", "Neuf", ""),    makeUnion("union-4"),
      person("node-2", "Deux", ""), person("node-30", "Trente", ""), person("node-3", "Trois", "")};
  nodes.back().data.metadata.isPatient = true;  // whatever its id
  const DocumentAnonyme shown = anonymiseDocument(nodes, {}, ModeAnonymat::codes);
  const std::pair<const char*, const char*> codes[] = {
      {"node-3", "P1"}, {"node-2", "P2"}, {"node-9", "P3"}, {"node-10", "P4"}, {"node-30", "P5"}};
  for (const auto& [id, code] : codes) {
    EXPECT_EQ(nodeOf(shown.nodes, id).data.metadata.identity.firstName, code) << id;
    EXPECT_EQ(nodeOf(shown.nodes, id).data.metadata.identity.lastName, "") << id;
  }
  // A union has no name, so its copy must equal the original in every field.
  EXPECT_EQ(nodeOf(shown.nodes, "union-4").toJson(), nodes[2].toJson());
  // The input is left as it was.
  EXPECT_EQ(nodes[0].data.metadata.identity.firstName, "Dix");
}

// Households " B" and "Roux " are trimmed, sorted and lettered, so "B" becomes Foyer A and "Roux"
// Foyer B, while a blank household is kept as written. Free texts (notes, event descriptions, the
// couple's label) are emptied, and dates, event types, clinical codes and flags are kept.
TEST_F(Anonymisation, CopiesKeepStructureAndDatesAndLoseFreeTexts) {
  testing::FamilyBuilder family;
  family.doc.nodes = {person("patient", "Jean", "Roux", "Roux "),
                      person("node-2", "Anne", "Roux", " B"), person("node-3", "", "", "  "),
                      person("node-4", "", "")};
  family.doc.nodes[0].data.metadata.isPatient = true;
  family.doc.nodes[3].data.metadata.identity.lifeSymbol = "mort-ne";
  family.couple("union-5", "node-2", "node-3").child("union-5", "patient");
  Node& jean = family.doc.nodes[0];
  jean.data.metadata.identity.birthDate = "vers 1980";
  jean.data.metadata.identity.isDeceased = true;
  jean.data.metadata.identity.clinical = {"depression"};
  jean.data.metadata.clinicalNotes = "Suivi depuis 2019";
  jean.data.metadata.timeline = {PersonEvent{"1999", "Licenciement chez Dupuis", "perte", Json()}};
  Edge& couple = family.doc.edges[0];
  couple.data.eventLabel = "Mariage à Lyon";
  couple.data.clinicalNotes = "Notes du couple";
  couple.data.timeline = {RelationEvent{"2001", "Rencontre", Json()}};
  // The copies taken before the call are compared at the end to show that anonymiseDocument writes
  // nothing back into the lists it reads.
  const std::vector<Node> nodesBefore = family.doc.nodes;
  const std::vector<Edge> edgesBefore = family.doc.edges;

  const DocumentAnonyme shown =
      anonymiseDocument(family.doc.nodes, family.doc.edges, ModeAnonymat::initiales);
  const PersonMetadata& copy = nodeOf(shown.nodes, "patient").data.metadata;
  EXPECT_EQ(copy.identity.firstName, "J.");
  EXPECT_EQ(copy.identity.lastName, "R.");
  EXPECT_EQ(copy.identity.birthDate, "vers 1980");
  EXPECT_TRUE(copy.identity.isDeceased);
  EXPECT_EQ(copy.identity.clinical, std::vector<std::string>{"depression"});
  EXPECT_TRUE(copy.isPatient);
  EXPECT_EQ(copy.clinicalNotes, "");
  ASSERT_EQ(copy.timeline.size(), 1u);
  EXPECT_EQ(copy.timeline[0].date, "1999");
  EXPECT_EQ(copy.timeline[0].type, "perte");
  EXPECT_EQ(copy.timeline[0].description, "");
  // Labels trimmed, sorted and lettered; a blank label stays as it was.
  EXPECT_EQ(copy.household, "Foyer B");
  EXPECT_EQ(nodeOf(shown.nodes, "node-2").data.metadata.household, "Foyer A");
  EXPECT_EQ(nodeOf(shown.nodes, "node-3").data.metadata.household, "  ");
  // The household map goes from each shown label back to the trimmed original.
  EXPECT_EQ(shown.toJson()["foyers"], (Json{{"Foyer A", "B"}, {"Foyer B", "Roux"}}));
  // The unnamed and the perinatal loss stay without a name.
  for (const char* id : {"node-3", "node-4"}) {
    EXPECT_EQ(nodeOf(shown.nodes, id).data.metadata.identity.firstName, "") << id;
    EXPECT_EQ(nodeOf(shown.nodes, id).data.metadata.identity.lastName, "") << id;
  }
  // Lines lose their label only.
  const Edge& line = shown.edges[0];
  EXPECT_EQ(line.data.eventLabel, "");
  EXPECT_EQ(line.data.clinicalNotes, "Notes du couple");
  EXPECT_EQ(line.data.timeline, couple.data.timeline);
  // The other lines (the couple's second half and the child line) have no label, so their copies
  // must be unchanged.
  for (std::size_t i = 1; i < shown.edges.size(); ++i) {
    EXPECT_EQ(shown.edges[i].toJson(), family.doc.edges[i].toJson());
  }
  // Nothing written to the document.
  EXPECT_EQ(family.doc.nodes, nodesBefore);
  EXPECT_EQ(family.doc.edges, edgesBefore);

  // No mode: the lists as they are, no household map.
  const DocumentAnonyme plain =
      anonymiseDocument(family.doc.nodes, family.doc.edges, ModeAnonymat::aucun);
  EXPECT_EQ(plain.nodes, family.doc.nodes);
  EXPECT_EQ(plain.edges, family.doc.edges);
  EXPECT_TRUE(plain.foyers.empty());

  // The same household map in English uses "Household"; TearDown puts French back.
  setLanguage(Langue::en);
  EXPECT_EQ(anonymiseDocument(family.doc.nodes, {}, ModeAnonymat::codes).toJson()["foyers"],
            (Json{{"Household A", "B"}, {"Household B", "Roux"}}));
}

// The options come from JSON as the interface would send them; the selected household is named by
// its original label "Roux", yet the view shows it under its lettered label.
TEST_F(Anonymisation, TheCanvasViewShowsTheCopiesUnderAMode) {
  testing::FamilyBuilder family;
  family.doc.nodes = {person("patient", "Jean", "Roux", "Roux"), person("node-2", "Anne", "Morel")};
  family.doc.nodes[0].data.metadata.isPatient = true;
  family.couple("union-3", "patient", "node-2");
  // Both halves of the couple carry a label, so a label left on either half would show in the loop
  // below.
  for (Edge& half : family.doc.edges) half.data.eventLabel = "m. 1990";

  OptionsVue options =
      OptionsVue::fromJson(Json{{"anonymat", "codes"}, {"foyerSelectionne", "Roux"}});
  ASSERT_EQ(options.anonymat, ModeAnonymat::codes);
  const Json view = vueCanevas(family.doc.nodes, family.doc.edges, options);
  // The household node comes first in the view's nodes, ahead of the persons, with an id built
  // from its shown label.
  EXPECT_EQ(view["nodes"][0]["id"], "foyer:Foyer A");
  EXPECT_EQ(view["nodes"][0]["data"]["label"], "Foyer A");
  EXPECT_EQ(view["nodes"][0]["data"]["selected"], true);
  EXPECT_EQ(view["nodes"][1]["data"]["metadata"]["identity"]["firstName"], "P1");
  EXPECT_EQ(view["nodes"][2]["data"]["metadata"]["identity"]["firstName"], "P2");
  for (const Json& edge : view["edges"]) EXPECT_EQ(edge["data"]["eventLabel"], "") << edge["id"];
  EXPECT_EQ(view["foyers"], (Json{{"Foyer A", "Roux"}}));

  // A wrong-typed or unknown mode shows the names.
  for (const Json& mode : {Json(3), Json("tout"), Json(nullptr)}) {
    EXPECT_EQ(OptionsVue::fromJson(Json{{"anonymat", mode}}).anonymat, ModeAnonymat::aucun);
  }
  // Default options show the names and labels and give an empty household map.
  const Json plain = vueCanevas(family.doc.nodes, family.doc.edges, {});
  EXPECT_EQ(plain["nodes"][1]["data"]["metadata"]["identity"]["firstName"], "Jean");
  EXPECT_EQ(plain["edges"][0]["data"]["eventLabel"], "m. 1990");
  EXPECT_EQ(plain["foyers"], Json::object());
}

}  // namespace
}  // namespace zir
