/*
 * Exercises EditorSession through its methods and through executerCommande, on small families
 * built with the document test helpers. The tests cover the undo history and its coalescing, and
 * when layout runs and how the structure signature keeps moves made by hand. They also cover
 * opening, saving and replacing a record, refusals that must leave everything unchanged, deletion
 * cascades, field and household edits, and the canvas view with its incremental changes and
 * anonymisation modes. HeldView replays viewChanges answers as a client would, and seeded runs mix
 * random edits while checking the view texts and the id counter after every step.
 */
#include "editor/editor_session.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "document/tests/family_builder.hpp"
#include "document/tests/kinship_test_support.hpp"
#include "editor/canvas_view.hpp"
#include "editor/session_commands.hpp"
#include "i18n/catalogue.hpp"
#include "i18n/collation.hpp"
#include "layout/search.hpp"
#include "native/icu_collator.hpp"

namespace zir {
namespace {

using testing::add;
using testing::FamilyBuilder;

// patient with father node-2 and mother node-6 (union-3), sister node-8,
// partner node-10 (union-11) and their child node-14; counter 16.
//   edge-4 node-2 half, edge-5 patient's children line, edge-7 node-6 half,
//   edge-9 node-8's children line, edge-12 / edge-13 the couple's halves,
//   edge-15 node-14's children line.
GenogramDocument smallFamily() {
  // The order of the adds fixes every id listed above, since each add draws the next numbers from
  // the counter; reordering them renumbers what the tests name.
  GenogramDocument doc = newRecordDocument();
  add(doc, "pere", "patient");
  add(doc, "mere", "patient");
  add(doc, "soeur", "patient");
  add(doc, "conjoint", "patient");
  add(doc, "enfant", "patient");
  return doc;
}

EditorSession openSession(const GenogramDocument& doc) {
  // Going through JSON opens the family as a saved record is opened, layout included.
  return EditorSession(documentToJson(doc));
}

// Throws on an unknown id so that a missing node fails the test loudly. The reference points into
// the session's current list, so read it before editing again.
const Node& nodeIn(const EditorSession& session, const std::string& id) {
  for (const Node& node : session.nodes()) {
    if (node.id == id) return node;
  }
  throw std::out_of_range(id);
}

const Edge& edgeIn(const EditorSession& session, const std::string& id) {
  for (const Edge& edge : session.edges()) {
    if (edge.id == id) return edge;
  }
  throw std::out_of_range(id);
}

bool hasNode(const EditorSession& session, const std::string& id) {
  for (const Node& node : session.nodes()) {
    if (node.id == id) return true;
  }
  return false;
}

const std::string& firstName(const EditorSession& session, const std::string& id) {
  return nodeIn(session, id).data.metadata.identity.firstName;
}

// Events are shown and no anonymisation applies unless asked. foyer selects a household frame, and
// renommage marks the person whose name is being edited.
OptionsVue options(std::optional<std::string> foyer, std::optional<std::string> renommage,
                   bool evenements = true, ModeAnonymat anonymat = ModeAnonymat::aucun) {
  OptionsVue out;
  out.foyerSelectionne = std::move(foyer);
  out.renommage = std::move(renommage);
  out.evenements = evenements;
  out.anonymat = anonymat;
  return out;
}

// The document as text without positions, which the layout owns.
std::string withoutPositions(const GenogramDocument& doc) {
  // Positions are dropped because layout may place nodes differently while the content stays the
  // same.
  Json json = documentToJson(doc);
  for (Json& node : json["nodes"]) node.erase("position");
  return stringify(json);
}

class EditorSessionTest : public ::testing::Test {
 protected:
  // Every test starts in French, including those run after a test that switched to English, since
  // the expected texts are French.
  void SetUp() override { setLanguage(Langue::fr); }
};

// ---- History ------------------------------------------------------------------------

TEST_F(EditorSessionTest, UndoingAnAdditionGivesBackItsIdsToTheNextOne) {
  EditorSession session = openSession(newRecordDocument());
  // The text before any change, read back later to compare against the undone document.
  const std::string before = stringify(documentToJson(session.document()));

  // Adding a father on a fresh record draws four numbers from counter 2 (node-2, union-3, edge-4
  // and edge-5), leaving 6.
  EXPECT_EQ(session.addRelative("pere", "patient", {}, 0), "node-2");
  EXPECT_EQ(session.nextId(), 6);
  ASSERT_TRUE(session.undo());
  // The snapshot holds the counter, so undo also gives back those four numbers.
  EXPECT_EQ(session.nextId(), 2);
  EXPECT_FALSE(hasNode(session, "node-2"));
  EXPECT_TRUE(session.edges().empty());
  EXPECT_FALSE(session.canUndo());
  EXPECT_TRUE(session.canRedo());

  // A new change empties the redo stack, and draws the numbers again.
  EXPECT_EQ(session.addRelative("mere", "patient", {}, 5000), "node-2");
  EXPECT_FALSE(session.canRedo());
  // The mother draws the same numbers, and union-3 and edge-4 leaving node-2 show that the counter
  // was rewound, not merely the node removed.
  EXPECT_TRUE(hasNode(session, "union-3"));
  EXPECT_EQ(edgeIn(session, "edge-4").source, "node-2");

  ASSERT_TRUE(session.undo());
  // Compared without positions, which layout owns; everything else must be as it was before the
  // first addition.
  EXPECT_EQ(withoutPositions(session.document()),
            withoutPositions(documentFromJson(Json::parse(before))));
  ASSERT_TRUE(session.redo());
  EXPECT_EQ(nodeIn(session, "node-2").data.metadata.identity.gender, "femme");
  EXPECT_EQ(session.nextId(), 6);
}

TEST_F(EditorSessionTest, KeepsTheLastHundredSteps) {
  EditorSession session = openSession(newRecordDocument());
  // Each change comes 1000 ms after the previous one, past the 800 ms window, so all 101 changes
  // take a step and the oldest is dropped at the depth of 100.
  for (int i = 1; i <= 101; ++i) {
    session.updatePerson("patient", "identity", "firstName", FamilyBuilder::numbered("v", i),
                         1000.0 * i);
  }
  EXPECT_EQ(session.history().undoDepth(), 100u);
  int undone = 0;
  while (session.undo()) ++undone;
  // The dropped snapshot held the empty name, which is why v1 remains. Each undo moved one state
  // onto the redo stack, so redo holds 100 as well.
  EXPECT_EQ(undone, 100);
  // The first change can no longer be undone.
  EXPECT_EQ(firstName(session, "patient"), "v1");
  EXPECT_EQ(session.history().redoDepth(), 100u);
}

struct Keystroke {
  std::string field;
  double at;
};

struct CoalescingCase {
  const char* name;
  std::vector<Keystroke> keys;
  std::size_t steps;
};

TEST_F(EditorSessionTest, KeystrokesInOneFieldCoalesceUntilAPauseOfEightHundredMilliseconds) {
  // Traced against the window: 0, 500, 1200 joins twice (gaps of 500 and 700). 0, 800 splits,
  // because 800 is not below the window. 0, 300, 1200 splits at the gap of 900. Alternating fields
  // make three steps, since each key differs from the last.
  const std::vector<CoalescingCase> cases = {
      {"steady typing", {{"firstName", 0}, {"firstName", 500}, {"firstName", 1200}}, 1},
      {"the window slides with each keystroke",
       {{"firstName", 0}, {"firstName", 700}, {"firstName", 1400}, {"firstName", 2100}},
       1},
      {"a pause of 800 ms starts a step", {{"firstName", 0}, {"firstName", 800}}, 2},
      {"a longer pause", {{"firstName", 0}, {"firstName", 300}, {"firstName", 1200}}, 2},
      {"another field is another step",
       {{"firstName", 0}, {"lastName", 100}, {"firstName", 200}},
       3},
  };
  for (const CoalescingCase& c : cases) {
    SCOPED_TRACE(c.name);
    EditorSession session = openSession(newRecordDocument());
    std::string typed;
    for (const Keystroke& key : c.keys) {
      // The value grows by one letter per keystroke, so each change really differs, and undoing
      // every step must come back to the empty name.
      typed += "a";
      session.updatePerson("patient", "identity", key.field, typed, key.at);
    }
    // Each case opens a fresh record, so the depth counts only that case's keystrokes.
    EXPECT_EQ(session.history().undoDepth(), c.steps);
    while (session.undo()) {
    }
    EXPECT_EQ(firstName(session, "patient"), "");
  }
}

TEST_F(EditorSessionTest, ConfirmingAnUnchangedInlineNameTakesNoStep) {
  EditorSession session = openSession(smallFamily());
  const std::string added = session.addRelative("frere", "patient", {}, 0);
  // The revision is taken after the quick add, so only changes that really alter the document may
  // raise it from here.
  const std::uint64_t revision = session.revision();

  // The field opened by the quick add, closed without typing; then a name
  // confirmed again as it was, padded with spaces.
  session.renameInline(added, "  ", 5000);
  session.updatePerson("node-8", "identity", "firstName", "Ana", 6000);
  session.renameInline("node-8", " Ana ", 9000);
  // Both inline confirmations, once trimmed, match what is stored, so neither takes a step nor
  // raises the revision. The depth of 2 is the add and the typed name.
  EXPECT_EQ(session.history().undoDepth(), 2u);
  EXPECT_EQ(session.revision(), revision + 1);

  ASSERT_TRUE(session.undo());
  EXPECT_EQ(firstName(session, "node-8"), "");
  ASSERT_TRUE(session.undo());
  EXPECT_FALSE(hasNode(session, added));
}

TEST_F(EditorSessionTest, AChangeWithoutKeyNeverJoinsTheStepBeforeIt) {
  EditorSession session = openSession(smallFamily());
  session.updatePerson("patient", "identity", "firstName", "Lou", 0);
  // updateLine takes no key, so the second change of the same field 10 ms later still makes its
  // own step, for three in all.
  session.updateLine("edge-12", "emotionalType", "proche", 10);
  session.updateLine("edge-12", "emotionalType", "distante", 20);
  EXPECT_EQ(session.history().undoDepth(), 3u);
}

TEST_F(EditorSessionTest, ADragIsOneStepAndMovesNobodyElse) {
  EditorSession session = openSession(smallFamily());
  const Position start = nodeIn(session, "node-2").position;
  const std::vector<Node> before = session.nodes();

  // dragStart takes the one step. The five moves, the last with dragging false, land within it and
  // end 50 to the right after 10 per move.
  session.dragStart(0);
  for (int i = 1; i <= 5; ++i) {
    CanvasChange move;
    move.id = "node-2";
    move.x = start.x + 10 * i;
    move.y = start.y + 3 * i;
    move.dragging = i < 5;
    session.applyCanvasChanges({move}, 16.0 * i);
  }
  EXPECT_EQ(session.history().undoDepth(), 1u);
  EXPECT_DOUBLE_EQ(nodeIn(session, "node-2").position.x, start.x + 50);

  ASSERT_TRUE(session.undo());
  EXPECT_FALSE(session.canUndo());
  // After the undo every node, not only the dragged one, is back where it was.
  for (std::size_t i = 0; i < before.size(); ++i) {
    EXPECT_EQ(session.nodes()[i].position.x, before[i].position.x) << before[i].id;
    EXPECT_EQ(session.nodes()[i].position.y, before[i].position.y) << before[i].id;
  }
}

// ---- Automatic layout -----------------------------------------------------------------

TEST_F(EditorSessionTest, OpeningLaysTheGenogramOutWithoutAnUndoStep) {
  // Since the builder leaves every node at the origin, equal positions here prove the session ran
  // the same layout on open.
  const GenogramDocument doc = smallFamily();  // every node at (0, 0)
  const EditorSession session = openSession(doc);
  EXPECT_FALSE(session.canUndo());
  const std::vector<Node> laid = organiserGenogramme(doc.nodes, doc.edges);
  ASSERT_EQ(session.nodes().size(), laid.size());
  for (std::size_t i = 0; i < laid.size(); ++i) {
    EXPECT_EQ(session.nodes()[i].position.x, laid[i].position.x) << laid[i].id;
    EXPECT_EQ(session.nodes()[i].position.y, laid[i].position.y) << laid[i].id;
  }
}

TEST_F(EditorSessionTest, AddingAChildLaysTheNewDocumentOut) {
  EditorSession session = openSession(smallFamily());
  const GenogramDocument before = session.document();
  const std::string child = session.addRelative("enfant", "node-10", {}, 0);

  // The expected document is built by running the same kinship change on a copy of the counter,
  // then laying it out. The order of ids and each position must match.
  long long next = before.nextId;
  const KinshipChange change =
      addRelative("enfant", "node-10", {}, before.nodes, before.edges, next);
  const GenogramDocument expected = applyKinshipChange(before, change, next);
  const std::vector<Node> laid = organiserGenogramme(expected.nodes, expected.edges);
  ASSERT_EQ(session.nodes().size(), laid.size());
  for (std::size_t i = 0; i < laid.size(); ++i) {
    EXPECT_EQ(session.nodes()[i].id, laid[i].id);
    EXPECT_EQ(session.nodes()[i].position.x, laid[i].position.x) << laid[i].id;
    EXPECT_EQ(session.nodes()[i].position.y, laid[i].position.y) << laid[i].id;
  }
  EXPECT_EQ(session.history().undoDepth(), 1u);  // the layout took no step of its own
}

struct RelayoutCase {
  const char* name;
  std::function<void(EditorSession&)> edit;
  bool laysOut;
};

TEST_F(EditorSessionTest, OnlyStructuralChangesMoveAPersonFromWhereItWasDragged) {
  // A drag takes node-8 to (5000, -4000), and an edit lays the document out only when it changes
  // structure, seen as node-8 leaving that spot. Names, fields, bonds and emotional qualities keep
  // it there; a couple's kind, a new child and a deleted line do not.
  const std::vector<RelayoutCase> cases = {
      {"rename", [](EditorSession& s) { s.renameInline("node-8", " Léa ", 0); }, false},
      {"person field",
       [](EditorSession& s) { s.updatePerson("node-8", "household", "", "Nid", 0); }, false},
      {"new bond", [](EditorSession& s) { s.createBond("node-8", "node-2", "proche", "", "", 0); },
       false},
      {"bond quality",
       [](EditorSession& s) {
         s.createBond("node-8", "node-2", "proche", "", "", 0);
         s.updateLine(s.edges().back().id, "emotionalType", "rompue", 10);
       },
       false},
      {"couple quality",
       [](EditorSession& s) { s.updateLine("edge-12", "emotionalType", "conflictuelle", 0); },
       false},
      {"couple kind",
       [](EditorSession& s) { s.updateLine("edge-12", "structuralType", "divorce", 0); }, true},
      {"new child", [](EditorSession& s) { s.addRelative("enfant", "node-10", {}, 0); }, true},
      {"deleted line", [](EditorSession& s) { s.deleteLine("edge-15", 0); }, true},
  };
  for (const RelayoutCase& c : cases) {
    SCOPED_TRACE(c.name);
    EditorSession session = openSession(smallFamily());
    CanvasChange drag;
    drag.id = "node-8";
    drag.x = 5000;
    drag.y = -4000;
    session.applyCanvasChanges({drag}, 0);
    c.edit(session);
    const Position& at = nodeIn(session, "node-8").position;
    EXPECT_EQ(at.x != 5000 || at.y != -4000, c.laysOut);
  }
}

TEST_F(EditorSessionTest, AReopenedRecordKeepsItsMovesUntilItsStructureDiffers) {
  Json record;
  {
    // The record is saved in an inner scope from a session where node-8 was dragged, so the
    // reopened session shares nothing with it.
    EditorSession session = openSession(smallFamily());
    CanvasChange drag;
    drag.id = "node-8";
    drag.x = 5000;
    drag.y = -4000;
    session.applyCanvasChanges({drag}, 0);
    record = session.recordFields();
  }
  // The saved signature is the digest of the structure of the saved nodes and edges themselves.
  EXPECT_EQ(record["structureSignature"],
            structureSignatureDigest(structureSignature(documentFromJson(record).nodes,
                                                        documentFromJson(record).edges)));

  // With a matching signature the saved positions are used as they are.
  const EditorSession reopened(record);
  EXPECT_EQ(nodeIn(reopened, "node-8").position.x, 5000);
  EXPECT_EQ(nodeIn(reopened, "node-8").position.y, -4000);
  // Opening takes no undo step here either.
  EXPECT_FALSE(reopened.canUndo());
  // Written again as it was opened, the record says the same.
  EXPECT_EQ(reopened.recordFields()["structureSignature"], record["structureSignature"]);

  // A record changed by a version that did not keep the signature up to
  // date, or one that never had it, is laid out.
  Json changed = record;
  // Removing the last edge changes the structure, so the saved signature no longer matches.
  changed["edges"].erase(changed["edges"].size() - 1);  // node-14's children line
  Json older = record;
  older.erase("structureSignature");
  for (const Json& stale : {changed, older}) {
    const EditorSession session(stale);
    EXPECT_NE(nodeIn(session, "node-8").position.x, 5000);
  }
}

TEST_F(EditorSessionTest, UndoingAStructuralChangeLaysOutAgain) {
  EditorSession session = openSession(smallFamily());
  // The signature lists each of the family's seven lines with its structural kind, in document
  // order.
  EXPECT_EQ(session.signature(),
            "edge-4:mariage|edge-5:filiation|edge-7:mariage|edge-9:filiation|edge-12:mariage|"
            "edge-13:mariage|edge-15:filiation#8");
  CanvasChange drag;
  drag.id = "node-8";
  drag.x = 5000;
  drag.y = -4000;
  session.applyCanvasChanges({drag}, 0);
  // A brother under node-14 is structural, so the session lays out and node-8 leaves its dragged
  // spot.
  session.addRelative("frere", "node-14", {}, 10);
  ASSERT_NE(nodeIn(session, "node-8").position.x, 5000);
  // The snapshot holds the dragged position; the signature changes back, so
  // the restored document is laid out again.
  ASSERT_TRUE(session.undo());
  EXPECT_NE(nodeIn(session, "node-8").position.x, 5000);
  // The session's kept signature matches the one recomputed from the restored document.
  EXPECT_EQ(session.signature(), structureSignature(session.nodes(), session.edges()));
}

TEST_F(EditorSessionTest, ReorganisingIsAnUndoStepAppliedWhateverItMoves) {
  EditorSession session = openSession(smallFamily());
  CanvasChange drag;
  drag.id = "node-8";
  drag.x = 5000;
  drag.y = -4000;
  session.applyCanvasChanges({drag}, 0);
  // The expected layout is taken from the dragged state just before reorganising. Undo then brings
  // the drag back, which shows reorganising was one undoable step.
  const std::vector<Node> laid = organiserGenogramme(session.nodes(), session.edges());
  session.reorganise(10);
  for (std::size_t i = 0; i < laid.size(); ++i) {
    EXPECT_EQ(session.nodes()[i].position.x, laid[i].position.x) << laid[i].id;
    EXPECT_EQ(session.nodes()[i].position.y, laid[i].position.y) << laid[i].id;
  }
  ASSERT_TRUE(session.undo());
  EXPECT_EQ(nodeIn(session, "node-8").position.x, 5000);
}

// ---- Opening and saving ------------------------------------------------------------------

TEST_F(EditorSessionTest, TheCounterStartsAtTwoWhenMissingOrZeroAndAboveEveryDrawnId) {
  struct Case {
    const char* name;
    Json nextId;  // null: absent
    bool withNode9;
    long long expected;
  };
  // Counter 3 with node-9 present gives 10, one above the highest number already drawn. An absent
  // counter with node-9 also gives 10, and zero counts as absent.
  const std::vector<Case> cases = {
      {"absent", Json(), false, 2},
      {"zero", 0, false, 2},
      {"kept", 7, false, 7},
      {"below an id already drawn", 3, true, 10},
      {"absent below an id already drawn", Json(), true, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GenogramDocument doc = newRecordDocument();
    if (c.withNode9) doc.nodes.push_back(makePerson("node-9", "Ana", ""));
    Json record = documentToJson(doc);
    // The key is erased first, so the absent cases really lack it rather than holding null.
    record.erase("nextId");
    if (!c.nextId.is_null()) record["nextId"] = c.nextId;
    EditorSession session(record);
    EXPECT_EQ(session.nextId(), c.expected);
    // The next addition draws exactly the expected number, which shows the counter is what the
    // session uses.
    EXPECT_EQ(session.addRelative("enfant", "patient", {}, 0),
              "node-" + std::to_string(c.expected));
  }
}

TEST_F(EditorSessionTest, OpeningNormalisesAndDropsOrphanUnions) {
  Json record = documentToJson(smallFamily());
  // union-90 gets one half (edge-91 from node-8) and no children line. Opening drops the union
  // with that half, leaving the family's seven lines.
  record["nodes"].push_back(Json{{"id", "union-90"},
                                 {"type", "union"},
                                 {"position", {{"x", 0}, {"y", 0}}},
                                 {"data", Json::object()}});
  record["edges"].push_back(Json{{"id", "edge-91"},
                                 {"source", "node-8"},
                                 {"sourceHandle", "right"},
                                 {"target", "union-90"},
                                 {"targetHandle", "union-left"},
                                 {"type", "relation"},
                                 {"data", {{"structuralType", "mariage"}}}});
  record["edges"][0]["data"]["siblingStagger"] = 16;  // a stale decoration
  // A missing timeline must come back on open.
  record["nodes"][0]["data"]["metadata"].erase("timeline");
  const EditorSession session(record);
  EXPECT_FALSE(hasNode(session, "union-90"));
  EXPECT_EQ(session.edges().size(), 7u);
  EXPECT_FALSE(session.edges()[0].data.raw.contains("siblingStagger"));
  // Read through documentToJson, so the restored timeline is part of what would be saved.
  EXPECT_TRUE(
      documentToJson(session.document())["nodes"][0]["data"]["metadata"].contains("timeline"));
}

TEST_F(EditorSessionTest, TheRecordKeepsTheIndexPatientsIdentityOrNone) {
  EditorSession session = openSession(smallFamily());
  // The patient's identity is copied into the record fields: the empty last name is written as an
  // empty string, and the counter sits beside the lists.
  session.updatePerson("patient", "identity", "firstName", "Lou", 0);
  session.updatePerson("patient", "identity", "birthDate", "vers 1980", 1000);
  Json saved = session.recordFields();
  EXPECT_EQ(saved["firstName"], "Lou");
  EXPECT_EQ(saved["lastName"], "");
  EXPECT_EQ(saved["birthDate"], "vers 1980");
  EXPECT_EQ(saved["nextId"], 16);
  EXPECT_EQ(saved["nodes"].size(), session.nodes().size());
  EXPECT_EQ(saved["edges"].size(), session.edges().size());

  // Once nobody is the patient, those identity fields are left out of the record altogether.
  session.setPatient("patient", false, 2000);
  saved = session.recordFields();
  EXPECT_FALSE(saved.contains("firstName"));
  EXPECT_FALSE(saved.contains("lastName"));
  EXPECT_FALSE(saved.contains("birthDate"));
}

// ---- Refusals -------------------------------------------------------------------------------

struct RefusalCase {
  const char* name;
  Json command;
  const char* cle;
  const char* texte;  // the sentence shown, when checked
};

TEST_F(EditorSessionTest, ARefusedCommandChangesNeitherDocumentCounterNorHistory) {
  // Covers refusals from the session methods and from command parsing alike, each run against the
  // same prepared session.
  const std::vector<RefusalCase> cases = {
      {"relative of a stale person",
       {{"type", "addRelative"}, {"personId", "node-404"}, {"relativeType", "pere"}},
       "canevas.err.ajoutRelation",
       "Impossible d’ajouter cette relation : Personne introuvable : node-404"},
      {"third parent",
       {{"type", "addRelative"}, {"personId", "patient"}, {"relativeType", "mere"}},
       "canevas.err.ajoutRelation",
       "Impossible d’ajouter cette relation : Cette personne a déjà deux parents renseignés."},
      {"bond to a stale person",
       {{"type", "createBond"},
        {"firstId", "patient"},
        {"secondId", "node-404"},
        {"emotionalType", "proche"}},
       "canevas.err.creerLien",
       "Impossible de créer ce lien : Personne introuvable."},
      {"couple twice",
       {{"type", "createCouple"}, {"firstId", "patient"}, {"secondId", "node-10"}},
       "canevas.err.creerCouple",
       "Impossible de créer ce couple : Ces deux personnes forment déjà un couple."},
      {"attach under a stale union",
       {{"type", "attachChild"},
        {"parentId", "node-2"},
        {"childId", "node-14"},
        {"unionId", "union-404"}},
       "canevas.err.rattacher",
       "Impossible de rattacher : Union introuvable."},
      {"first name of a stale person",
       {{"type", "renameInline"}, {"personId", "node-404"}, {"text", "Lou"}},
       "relation.err.personneIntrouvableId",
       "Personne introuvable : node-404"},
      {"field of a stale person",
       {{"type", "updatePerson"}, {"personId", "node-404"}, {"group", "pinned"}, {"value", true}},
       "relation.err.personneIntrouvableId",
       nullptr},
      {"stale line",
       {{"type", "updateLine"}, {"edgeId", "edge-404"}, {"field", "eventLabel"}, {"value", "x"}},
       "relation.err.lienIntrouvable",
       "Lien introuvable."},
      {"couple kind on a children line",
       {{"type", "updateLine"},
        {"edgeId", "edge-5"},
        {"field", "structuralType"},
        {"value", "mariage"}},
       "relation.err.typeInapplicable",
       nullptr},
      {"delete a stale person",
       {{"type", "deletePerson"}, {"personId", "node-404"}},
       "relation.err.personneIntrouvableId",
       nullptr},
      {"delete a stale line",
       {{"type", "deleteLine"}, {"edgeId", "edge-404"}},
       "relation.err.lienIntrouvable",
       nullptr},
      {"stale patient",
       {{"type", "setPatient"}, {"personId", "node-404"}, {"value", true}},
       "relation.err.personneIntrouvableId",
       nullptr},
      {"stale event",
       {{"type", "updatePersonEvent"},
        {"personId", "patient"},
        {"index", 0},
        {"field", "date"},
        {"value", "1990"}},
       "session.evenementIntrouvable",
       "Événement introuvable."},
      {"missing argument",
       {{"type", "addRelative"}, {"relativeType", "pere"}},
       "session.commandeInvalide",
       "Commande de l’éditeur invalide (addRelative.personId)."},
      {"wrong-typed value",
       {{"type", "updatePerson"},
        {"personId", "patient"},
        {"group", "identity"},
        {"field", "firstName"},
        {"value", 3}},
       "session.commandeInvalide",
       nullptr},
      {"unknown identity field",
       {{"type", "updatePerson"},
        {"personId", "patient"},
        {"group", "identity"},
        {"field", "age"},
        {"value", "3"}},
       "session.commandeInvalide",
       nullptr},
      {"unknown group",
       {{"type", "updatePerson"}, {"personId", "patient"}, {"group", "misc"}, {"value", "3"}},
       "session.commandeInvalide",
       nullptr},
      {"negative index",
       {{"type", "deletePersonEvent"}, {"personId", "patient"}, {"index", -1}},
       "session.commandeInvalide",
       nullptr},
      {"canvas change without id",
       {{"type", "canvasChanges"}, {"nodes", Json::array({Json{{"type", "remove"}}})}},
       "session.commandeInvalide",
       nullptr},
      {"unknown command", {{"type", "teleport"}}, "session.commandeInvalide", nullptr},
  };
  for (const RefusalCase& c : cases) {
    SCOPED_TRACE(c.name);
    EditorSession session = openSession(smallFamily());
    // Two keyed changes on different fields make two steps. Undoing one leaves one step to undo
    // and one to redo, and a refusal must keep both.
    session.updatePerson("node-8", "identity", "firstName", "Léa", 0);
    session.updatePerson("node-8", "identity", "lastName", "Roy", 10);
    session.undo();  // something to redo as well
    const std::string before = stringify(documentToJson(session.document()));
    const std::uint64_t revision = session.revision();

    try {
      // Any finite now works here; a command that returns instead of throwing fails the case.
      executerCommande(session, c.command, 5000);
      ADD_FAILURE() << "accepted";
    } catch (const EditorError& error) {
      EXPECT_EQ(error.cle(), c.cle);
      if (c.texte) {
        EXPECT_EQ(std::string(error.what()), c.texte);
      }
    }
    // Document text, counter, both stack depths and revision must all be exactly as they were
    // before the refused command.
    EXPECT_EQ(stringify(documentToJson(session.document())), before);
    EXPECT_EQ(session.nextId(), 16);
    EXPECT_EQ(session.history().undoDepth(), 1u);
    EXPECT_EQ(session.history().redoDepth(), 1u);
    EXPECT_EQ(session.revision(), revision);
  }
}

// ---- Deleting ------------------------------------------------------------------------------

TEST_F(EditorSessionTest, DeletingAPersonReportsTheLinesThatGoWithIt) {
  EditorSession session = openSession(smallFamily());
  // The new bond is a third line on the patient, beside the children line edge-5 and the couple
  // half edge-12. node-14 has only its own children line.
  session.createBond("patient", "node-8", "proche", "", "", 0);
  EXPECT_EQ(session.personLineCount("patient"), 3);  // origin, couple half, bond
  EXPECT_EQ(session.personLineCount("node-14"), 1);
  // Deleting returns the count just reported. union-11 survives because node-14 is still its
  // child.
  EXPECT_EQ(session.deletePerson("patient", 10), 3);
  EXPECT_FALSE(hasNode(session, "patient"));
  // union-11 keeps its child: node-10's half stays.
  EXPECT_TRUE(hasNode(session, "union-11"));
  EXPECT_EQ(edgeIn(session, "edge-13").source, "node-10");
  ASSERT_TRUE(session.undo());
  EXPECT_TRUE(hasNode(session, "patient"));
  EXPECT_EQ(session.personLineCount("patient"), 3);
}

TEST_F(EditorSessionTest, DeletingTheOnlyChildrenLineOfAOnePartnerUnionTakesTheHalfWithIt) {
  EditorSession session = openSession(smallFamily());
  // node-8's half-brother: a union of node-2 alone, with one children line.
  session.addRelative("demi-frere", "node-8", {}, 0);  // node-16, union-17, edge-18, edge-19
  ASSERT_EQ(edgeIn(session, "edge-19").source, "union-17");
  // lineCascade counts the other lines a deletion would take. The only children line of a
  // one-partner union takes that union's half edge-18 with it.
  EXPECT_EQ(session.lineCascade("edge-19"), 1);
  EXPECT_EQ(session.lineCascade("edge-12"), 0);  // a couple with a child keeps its union
  EXPECT_EQ(session.deleteLine("edge-19", 10), 1);
  // The union and its left half go, while node-16 stays without a children line.
  EXPECT_FALSE(hasNode(session, "union-17"));
  for (const Edge& edge : session.edges()) EXPECT_NE(edge.id, "edge-18");
  EXPECT_TRUE(hasNode(session, "node-16"));
}

TEST_F(EditorSessionTest, ACanvasRemovalIsOneStepAndLeavesNoDanglingLineOrOrphanUnion) {
  EditorSession session = openSession(smallFamily());
  const std::size_t edges = session.edges().size();
  CanvasChange partner;
  partner.kind = CanvasChange::Kind::remove;
  partner.id = "node-10";
  CanvasChange child = partner;
  child.id = "node-14";
  // Both removals come in one batch. edge-13 and edge-15 go with their persons; then union-11,
  // left with the patient's half and no child, goes with edge-12. That is three edges in all, as
  // one step.
  session.applyCanvasChanges({partner, child}, 0);
  // Their two lines go, and union-11, left with one partner and no child, takes edge-12.
  EXPECT_FALSE(hasNode(session, "union-11"));
  EXPECT_EQ(session.edges().size(), edges - 3);
  for (const Edge& edge : session.edges()) EXPECT_NE(edge.id, "edge-12");
  EXPECT_EQ(session.history().undoDepth(), 1u);
  ASSERT_TRUE(session.undo());
  EXPECT_TRUE(hasNode(session, "node-10"));
  EXPECT_EQ(session.edges().size(), edges);
}

// ---- Field updates -------------------------------------------------------------------------

TEST_F(EditorSessionTest, CoupleFieldsGoOnBothHalvesAndFiliationFieldsOnTheLineAlone) {
  EditorSession session = openSession(smallFamily());
  // Emotional type and union date belong to the couple, so writing either half writes both.
  session.updateLine("edge-12", "emotionalType", "conflictuelle", 0);
  EXPECT_EQ(edgeIn(session, "edge-12").data.emotionalType, "conflictuelle");
  EXPECT_EQ(edgeIn(session, "edge-13").data.emotionalType, "conflictuelle");
  session.updateLine("edge-13", "dateUnion", "1999", 10);
  EXPECT_EQ(edgeIn(session, "edge-12").data.dateUnion, "1999");

  // A filiation kind stays on its one children line, even though node-8's line edge-9 hangs from
  // the same union-3.
  session.updateLine("edge-5", "filiationKind", "adoption", 20);
  EXPECT_EQ(edgeIn(session, "edge-5").data.filiationKind, "adoption");
  EXPECT_FALSE(edgeIn(session, "edge-9").data.filiationKind.has_value());  // the sister's line

  // A line event is a union-level field too, with a date and a description only.
  session.addLineEvent("edge-12", 1709683199999);
  // Added through edge-12 but read from edge-13, since the couple's timeline is shared. That makes
  // four steps: three line updates and the event.
  const Json event = edgeIn(session, "edge-13").data.timeline.at(0).toJson();
  // The line event holds only a date and a description, without the type a person event gets.
  EXPECT_EQ(event, (Json{{"date", "2024-03-05"}, {"description", "Nouvel événement"}}));
  EXPECT_EQ(session.history().undoDepth(), 4u);
}

TEST_F(EditorSessionTest, PersonEventsAreAddedTodayEditedByKeyAndDeleted) {
  EditorSession session = openSession(smallFamily());
  // The event is dated with utcDay of now, here the last millisecond of its UTC day, and gets a
  // default description and type.
  session.addPersonEvent("node-8", 1709683199999);
  const PersonEvent& added = nodeIn(session, "node-8").data.metadata.timeline.at(0);
  EXPECT_EQ(added.date, "2024-03-05");
  EXPECT_EQ(added.description, "Nouvel événement");
  EXPECT_EQ(added.type, "autre");

  // The two description edits, 100 ms apart, coalesce; the type is another field and takes its own
  // step, so there are three steps with the addition.
  session.updatePersonEvent("node-8", 0, "description", "D", 100);
  session.updatePersonEvent("node-8", 0, "description", "Dé", 200);
  session.updatePersonEvent("node-8", 0, "type", "deuil", 300);
  EXPECT_EQ(session.history().undoDepth(), 3u);
  EXPECT_EQ(nodeIn(session, "node-8").data.metadata.timeline.at(0).description, "Dé");

  session.deletePersonEvent("node-8", 0, 400);
  EXPECT_TRUE(nodeIn(session, "node-8").data.metadata.timeline.empty());
}

TEST(UtcDay, IsTheCalendarDayInUtc) {
  // A minute before the epoch falls on the previous day. The last two instants, one millisecond
  // apart, fall on either side of midnight UTC.
  EXPECT_EQ(utcDay(0), "1970-01-01");
  EXPECT_EQ(utcDay(-60000), "1969-12-31");
  EXPECT_EQ(utcDay(951825600000), "2000-02-29");
  EXPECT_EQ(utcDay(1709683199999), "2024-03-05");
  EXPECT_EQ(utcDay(1709683200000), "2024-03-06");
}

TEST_F(EditorSessionTest, SettingThePatientClearsEveryOther) {
  EditorSession session = openSession(smallFamily());
  // Setting node-8 clears the flag the original patient held.
  session.setPatient("node-8", true, 0);
  EXPECT_TRUE(nodeIn(session, "node-8").data.metadata.isPatient);
  EXPECT_FALSE(nodeIn(session, "patient").data.metadata.isPatient);
}

// ---- Households ----------------------------------------------------------------------------

TEST_F(EditorSessionTest, HouseholdLabelsAreComparedTrimmed) {
  EditorSession session = openSession(smallFamily());
  // "Martin " and "Martin" are one household once trimmed. In the view the frames come first, with
  // the selected one flagged, and then the persons.
  session.updatePerson("patient", "household", "", "Martin ", 0);
  session.updatePerson("node-10", "household", "", "Martin", 1000);
  session.updatePerson("node-8", "household", "", "Autre", 2000);

  const Json view = session.view(options("Martin", std::nullopt));
  EXPECT_EQ(view["nodes"][0]["id"], "foyer:Martin");
  EXPECT_EQ(view["nodes"][0]["data"]["selected"], true);
  EXPECT_EQ(view["nodes"][1]["id"], "foyer:Autre");
  EXPECT_EQ(view["nodes"][1]["data"]["selected"], false);
  EXPECT_EQ(view["nodes"][2]["type"], "genogram");

  // Typing a new name: one undo step, every member follows.
  const std::size_t steps = session.history().undoDepth();
  std::string label = "Martin";
  // Each keystroke passes the label the previous rename returned, with Martin as the constant key,
  // at 3100, 3200 and 3700 ms. All fall within the window, so the three renames make one step and
  // store the text untrimmed.
  for (const std::string typed : {"D", "Du", "Dupont "}) {
    const auto selected =
        session.renameHousehold(label, typed, "Martin", 3000 + 100.0 * typed.size());
    ASSERT_TRUE(selected.has_value());
    label = *selected;
  }
  EXPECT_EQ(session.history().undoDepth(), steps + 1);
  EXPECT_EQ(nodeIn(session, "patient").data.metadata.household, "Dupont ");
  EXPECT_EQ(nodeIn(session, "node-10").data.metadata.household, "Dupont ");
  // node-8's other household is untouched by the rename.
  EXPECT_EQ(nodeIn(session, "node-8").data.metadata.household, "Autre");
  // A blank new label gives no label back.
  EXPECT_FALSE(session.renameHousehold("Dupont", " ", "Martin", 5000).has_value());

  session.undo();
  // Removing a member clears that person's label alone.
  session.removeHouseholdMember("node-10", 6000);
  EXPECT_EQ(nodeIn(session, "node-10").data.metadata.household, "");
  session.dissolveHousehold("Dupont", 7000);
  EXPECT_EQ(nodeIn(session, "patient").data.metadata.household, "");
  EXPECT_EQ(nodeIn(session, "node-8").data.metadata.household, "Autre");
}

// ---- View ---------------------------------------------------------------------------------

const Json& viewNode(const Json& view, const std::string& id) {
  for (const Json& node : view["nodes"]) {
    if (node["id"] == id) return node;
  }
  throw std::out_of_range(id);
}

const Json& viewEdge(const Json& view, const std::string& id) {
  for (const Json& edge : view["edges"]) {
    if (edge["id"] == id) return edge;
  }
  throw std::out_of_range(id);
}

TEST_F(EditorSessionTest, TheViewFlagsNodesAndFollowsEveryChange) {
  EditorSession session = openSession(smallFamily());
  // Renaming node-8 flags it as editing, and with events off every person carries evenements
  // false. Union points are not focus stops, and the left couple half edge-12 steps aside for
  // edge-13.
  Json view = session.view(options(std::nullopt, "node-8", false));
  EXPECT_EQ(viewNode(view, "node-8")["data"]["editing"], true);
  EXPECT_FALSE(viewNode(view, "patient")["data"].contains("editing"));
  EXPECT_EQ(viewNode(view, "patient")["data"]["evenements"], false);
  const Json& junction = viewNode(view, "union-3");
  EXPECT_EQ(junction["focusable"], false);
  EXPECT_EQ(junction["ariaLabel"], "Point d’union du couple");
  // One focus stop per couple line: the left half steps aside.
  EXPECT_EQ(viewEdge(view, "edge-12")["focusable"], false);
  EXPECT_FALSE(viewEdge(view, "edge-13").contains("focusable"));
  EXPECT_FALSE(viewEdge(view, "edge-5").contains("focusable"));

  session.renameInline("node-8", "Léa", 0);
  view = session.view(options(std::nullopt, "node-8", false));
  EXPECT_EQ(viewNode(view, "node-8")["data"]["metadata"]["identity"]["firstName"], "Léa");
  CanvasChange select;
  select.kind = CanvasChange::Kind::select;
  select.id = "node-8";
  select.selected = true;
  session.applyCanvasChanges({select}, 10);
  // Default options show events again, and the selection made on the canvas reaches the node.
  EXPECT_EQ(viewNode(session.view({}), "node-8")["selected"], true);
  EXPECT_EQ(viewNode(session.view({}), "node-8")["data"]["evenements"], true);
}

// The lists a client holds, brought up to date with viewChanges.
struct HeldView {
  std::uint64_t version = 0;
  Json nodes = Json::array();
  Json edges = Json::array();
  Json last;  // the last answer

  // Without indices the answer is the whole list. Otherwise the list is resized to taille, keeping
  // entries by position and padding with null, and each listed index is then overwritten. For
  // example, a list of three with taille 4 and indices [3] keeps the first three entries and sets
  // the fourth.
  static void apply(Json& list, const Json& changes) {
    const std::size_t size = changes["taille"].get<std::size_t>();
    if (!changes.contains("indices")) {
      list = changes["elements"];
    } else {
      Json next = Json::array();
      // Entries beyond the old list start as null and must be filled by the indices.
      for (std::size_t i = 0; i < size; ++i) next.push_back(i < list.size() ? list[i] : Json());
      for (std::size_t k = 0; k < changes["indices"].size(); ++k) {
        next[changes["indices"][k].get<std::size_t>()] = changes["elements"][k];
      }
      list = std::move(next);
    }
    ASSERT_EQ(list.size(), size);
  }

  void update(const EditorSession& session, const OptionsVue& shown) {
    // The version of each answer is sent with the next request, as a client would send it.
    last = Json::parse(session.viewChanges(shown, version));
    version = last["version"].get<std::uint64_t>();
    apply(nodes, last["nodes"]);
    apply(edges, last["edges"]);
  }

  std::string text() const {
    // The held text includes the household map from the last answer, so comparing it with a fresh
    // view checks that map too.
    return stringify(Json{{"nodes", nodes}, {"edges", edges}, {"foyers", last["foyers"]}});
  }
};

TEST_F(EditorSessionTest, TheViewTextKeptBetweenCallsFollowsEveryKindOfChange) {
  EditorSession session = openSession(smallFamily());
  // Builds a position change, leaving kind at CanvasChange's default, which the other drags here
  // also rely on.
  const auto move = [](const char* id, double x, double y) {
    CanvasChange change;
    change.id = id;
    change.x = x;
    change.y = y;
    return change;
  };
  CanvasChange measured;
  measured.kind = CanvasChange::Kind::dimensions;
  measured.id = "patient";
  measured.width = 64;
  measured.height = 101;
  CanvasChange lineSelected;
  lineSelected.onEdge = true;
  lineSelected.kind = CanvasChange::Kind::select;
  lineSelected.id = "edge-12";
  lineSelected.selected = true;
  // Each edit is followed by five views with different options, so every viewChanges request is
  // answered against a version given under other options. Switching to English changes the texts
  // without any edit.
  const std::vector<std::pair<const char*, std::function<void(EditorSession&)>>> edits = {
      {"first name",
       [](EditorSession& s) { s.updatePerson("node-8", "identity", "firstName", "Léa", 0); }},
      {"gender",
       [](EditorSession& s) { s.updatePerson("node-10", "identity", "gender", "femme", 1000); }},
      {"household",
       [](EditorSession& s) { s.updatePerson("node-8", "household", "", "Nid", 2000); }},
      {"household renamed",
       [](EditorSession& s) { s.renameHousehold("Nid", "Abri", "Nid", 3000); }},
      {"drag", [&](EditorSession& s) { s.applyCanvasChanges({move("node-6", 777, 5)}, 4000); }},
      {"measured", [&](EditorSession& s) { s.applyCanvasChanges({measured}, 4100); }},
      {"line selected", [&](EditorSession& s) { s.applyCanvasChanges({lineSelected}, 4200); }},
      {"couple quality",
       [](EditorSession& s) { s.updateLine("edge-12", "consanguinity", "force", 5000); }},
      {"new relative", [](EditorSession& s) { s.addRelative("frere", "node-14", {}, 6000); }},
      {"undo", [](EditorSession& s) { s.undo(); }},
      {"redo", [](EditorSession& s) { s.redo(); }},
      {"English", [](EditorSession&) { setLanguage(Langue::en); }},
      {"reorganised", [](EditorSession& s) { s.reorganise(7000); }},
      {"deleted", [](EditorSession& s) { s.deletePerson("node-2", 8000); }},
  };
  HeldView held;
  for (const auto& [name, edit] : edits) {
    SCOPED_TRACE(name);
    edit(session);
    for (const OptionsVue& shown :
         {options("Abri", std::nullopt), options(std::nullopt, "node-8", false),
          options(std::nullopt, std::nullopt),
          options("Abri", std::nullopt, true, ModeAnonymat::codes),
          options(std::nullopt, "node-8", true, ModeAnonymat::initiales)}) {
      const std::string fresh = stringify(session.view(shown));
      // viewText must equal a freshly built view, and the lists rebuilt from the changes must
      // equal it too.
      EXPECT_EQ(session.viewText(shown), fresh);
      held.update(session, shown);
      EXPECT_EQ(held.text(), fresh);
    }
  }
}

TEST_F(EditorSessionTest, ACanvasReportOfWhatTheDocumentHoldsChangesNothing) {
  // After a first report at 0, reports that repeat what the document holds must raise no revision
  // and resend nothing. In the last case taller follows measured in one batch, so the patient ends
  // 108 high instead of 95 and is the only node resent.
  const auto change = [](CanvasChange::Kind kind, const char* id, bool onEdge = false) {
    CanvasChange c;
    c.kind = kind;
    c.id = id;
    c.onEdge = onEdge;
    return c;
  };
  CanvasChange measured = change(CanvasChange::Kind::dimensions, "patient");
  measured.width = 60;
  measured.height = 95;
  CanvasChange moved = change(CanvasChange::Kind::position, "node-8");
  moved.x = 420;
  moved.y = 180;
  moved.dragging = false;
  CanvasChange selected = change(CanvasChange::Kind::select, "node-10");
  selected.selected = true;
  CanvasChange lineSelected = change(CanvasChange::Kind::select, "edge-12", true);
  lineSelected.selected = true;
  CanvasChange taller = measured;
  taller.height = 108;
  const OptionsVue shown = options(std::nullopt, std::nullopt);

  struct Case {
    const char* name;
    std::vector<CanvasChange> again;
    std::vector<std::string> rewritten;  // the nodes sent again
  };
  const std::vector<Case> cases = {
      {"same size", {measured}, {}},
      {"same place", {moved}, {}},
      {"same selections", {selected, lineSelected}, {}},
      {"whole report again", {measured, moved, selected, lineSelected}, {}},
      {"one size differs", {measured, taller, moved}, {"patient"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EditorSession session = openSession(smallFamily());
    // The first report sets size, place and both selections; each case then repeats part of it at
    // 100 ms.
    session.applyCanvasChanges({measured, moved, selected, lineSelected}, 0);
    const std::uint64_t revision = session.revision();
    HeldView held;
    held.update(session, shown);
    session.applyCanvasChanges(c.again, 100);
    // The revision rises by one only when something was rewritten.
    EXPECT_EQ(session.revision(), revision + (c.rewritten.empty() ? 0 : 1));
    held.update(session, shown);
    std::vector<std::string> sent;
    // Only the nodes sent in the changes are collected, in the order given.
    for (const Json& node : held.last["nodes"]["elements"]) sent.push_back(node["id"]);
    EXPECT_EQ(sent, c.rewritten);
    EXPECT_EQ(held.last["edges"]["elements"], Json::array());
    // None of these reports, the first included, took an undo step.
    EXPECT_FALSE(session.canUndo());
  }
}

TEST_F(EditorSessionTest, TheViewSpeaksEachPersonAndLineAsShownInTheInterfaceLanguage) {
  EditorSession session = openSession(smallFamily());
  session.updatePerson("node-8", "identity", "firstName", "Léa", 0);
  session.updatePerson("node-8", "identity", "gender", "femme", 1000);
  session.updatePerson("patient", "identity", "firstName", "Marc", 2000);
  const OptionsVue plain = options(std::nullopt, std::nullopt);
  Json view = session.view(plain);
  // Labels speak the person's shown name and gender, or say the person has none. A children line
  // names the child and both parents.
  EXPECT_EQ(viewNode(view, "node-8")["ariaLabel"], "Léa, femme");
  EXPECT_EQ(viewNode(view, "node-2")["ariaLabel"], "Personne sans nom");
  EXPECT_EQ(viewEdge(view, "edge-9")["ariaLabel"],
            "Filiation : Léa, enfant de Sans nom et Sans nom");
  EXPECT_EQ(viewEdge(view, "edge-12")["ariaLabel"], "Lien de couple entre Marc et Sans nom");
  // A union point is an image with a name, never a focus stop.
  EXPECT_EQ(viewNode(view, "union-3")["ariaRole"], "img");
  EXPECT_EQ(viewNode(view, "union-3")["ariaLabel"], "Point d’union du couple");
  EXPECT_EQ(viewNode(view, "union-3")["focusable"], false);

  // Under a mode nobody is named, neither in a person's nor in a line's description.
  const OptionsVue codes = options(std::nullopt, std::nullopt, true, ModeAnonymat::codes);
  // Both the kept text and a fresh view are searched, since either may be what the interface
  // reads.
  for (const std::string& text : {session.viewText(codes), stringify(session.view(codes))}) {
    EXPECT_EQ(text.find("Léa"), std::string::npos);
    EXPECT_EQ(text.find("Marc"), std::string::npos);
  }

  // Changing the language alone re-renders the spoken labels in English.
  setLanguage(Langue::en);
  view = Json::parse(session.viewText(plain));
  EXPECT_EQ(viewNode(view, "node-8")["ariaLabel"], "Léa, woman");
  EXPECT_EQ(viewEdge(view, "edge-9")["ariaLabel"], "Parentage: Léa, child of Unnamed and Unnamed");
}

TEST_F(EditorSessionTest, TheViewChangesHoldOnlyWhatChangedSinceTheAnswerNamed) {
  EditorSession session = openSession(smallFamily());
  const OptionsVue shown = options(std::nullopt, std::nullopt);
  HeldView held;
  held.update(session, shown);
  EXPECT_FALSE(held.last["nodes"].contains("indices"));  // the first answer is whole
  // Asking again at the version just given yields empty index lists, not the whole view.
  held.update(session, shown);
  EXPECT_EQ(held.last["nodes"]["indices"], Json::array());
  EXPECT_EQ(held.last["edges"]["indices"], Json::array());

  // A first name typed: that person alone, and the one line whose spoken
  // description names them (their children line).
  session.updatePerson("node-8", "identity", "firstName", "Léa", 0);
  held.update(session, shown);
  ASSERT_EQ(held.last["nodes"]["elements"].size(), 1u);
  EXPECT_EQ(held.last["nodes"]["elements"][0]["id"], "node-8");
  ASSERT_EQ(held.last["edges"]["elements"].size(), 1u);
  EXPECT_EQ(held.last["edges"]["elements"][0]["id"], "edge-9");
  // The patched lists must equal a fresh view, so the two resent entries were enough.
  EXPECT_EQ(held.text(), stringify(session.view(shown)));

  // Asked against an older answer, or a version never given: everything again.
  const std::uint64_t older = held.version;
  held.update(session, shown);
  // An answer older than the last one, or a version never given, is answered with the whole list.
  for (std::uint64_t since : {older, held.version + 7}) {
    const Json whole = Json::parse(session.viewChanges(shown, since));
    EXPECT_FALSE(whole["nodes"].contains("indices"));
    // The whole answer holds every node of the view.
    EXPECT_EQ(whole["nodes"]["elements"].size(), session.view(shown)["nodes"].size());
  }
}

TEST_F(EditorSessionTest, TheViewUnderAModeAndTheRealViewAskedInTurnEachSendOnlyWhatChanged) {
  // Under a mode the canvas draws one view and the sheets read the other,
  // both after every change: neither may make the other send everything.
  setTextCollator(makeIcuCollator());
  EditorSession session = openSession(smallFamily());
  const OptionsVue real = options(std::nullopt, std::nullopt);
  const OptionsVue codes = options(std::nullopt, std::nullopt, true, ModeAnonymat::codes);
  HeldView drawn;
  HeldView sheets;
  // Two holders asking in turn under different options each keep their own version. After one
  // change, each receives node-8 alone and no line.
  drawn.update(session, codes);
  sheets.update(session, real);

  session.updatePerson("node-8", "identity", "birthDate", "1950", 0);
  drawn.update(session, codes);
  sheets.update(session, real);
  for (const HeldView* held : {&drawn, &sheets}) {
    // Both answers carry indices, so neither alternation forced a whole list.
    ASSERT_TRUE(held->last["nodes"].contains("indices"));
    ASSERT_EQ(held->last["nodes"]["elements"].size(), 1u);
    EXPECT_EQ(held->last["nodes"]["elements"][0]["id"], "node-8");
    EXPECT_EQ(held->last["edges"]["indices"], Json::array());
  }
  EXPECT_EQ(drawn.text(), stringify(session.view(codes)));
  EXPECT_EQ(sheets.text(), stringify(session.view(real)));
}

// Cousins c1 and c2: their parents a and b are children of g1 and g2.
TEST_F(EditorSessionTest, AnAnonymisationModeRewritesThePersonsAndAKeystrokeStillOneNode) {
  setTextCollator(makeIcuCollator());
  EditorSession session = openSession(smallFamily());
  double now = 0;
  std::size_t persons = 0;
  // A copy of the list is walked, since each update may replace the session's own list.
  for (const Node& node : std::vector<Node>(session.nodes())) {
    if (!node.isPerson()) continue;
    ++persons;
    // Every person gets the same name, with each change 1000 ms after the last.
    session.updatePerson(node.id, "identity", "firstName", "Anne", now += 1000);
    session.updatePerson(node.id, "identity", "lastName", "Roux", now += 1000);
  }
  session.updatePerson("node-8", "household", "", "Roux", now += 1000);
  // " Roux" trims to the same household as Roux.
  session.updatePerson("node-10", "household", "", " Roux", now += 1000);

  const OptionsVue plain = options(std::nullopt, std::nullopt);
  const OptionsVue codes = options("Roux", std::nullopt, true, ModeAnonymat::codes);
  const OptionsVue initials = options(std::nullopt, std::nullopt, true, ModeAnonymat::initiales);
  HeldView held;
  held.update(session, plain);
  // With no mode there are no coded households, so the map is empty.
  EXPECT_EQ(held.last["foyers"], Json::object());

  // The mode switched on: every person again (not the union points), the
  // lines again for their spoken descriptions, which name nobody any more,
  // the frame relabelled and still selected.
  held.update(session, codes);
  std::size_t sentPersons = 0;
  for (const Json& element : held.last["nodes"]["elements"]) {
    // Union points carry no names, so the mode switch must not resend them.
    if (element["type"] == "union") {
      ADD_FAILURE() << element["id"];
    }
    if (element["type"] != "genogram") continue;
    ++sentPersons;
    // Under codes every shown first name starts with P, and the last name is emptied.
    EXPECT_EQ(element["data"]["metadata"]["identity"]["firstName"].get<std::string>().substr(0, 1),
              "P");
    EXPECT_EQ(element["data"]["metadata"]["identity"]["lastName"], "");
  }
  // Every person is resent, counted against the persons the session held.
  EXPECT_EQ(sentPersons, persons);
  EXPECT_FALSE(held.last["edges"]["elements"].empty());
  for (const Json& line : held.last["edges"]["elements"]) {
    EXPECT_EQ(line["ariaLabel"].get<std::string>().find("Anne"), std::string::npos) << line["id"];
  }
  // The frame selected by its real label is shown under its code and stays selected; foyers maps
  // each code back to its label.
  EXPECT_EQ(held.nodes[0]["id"], "foyer:Foyer A");
  EXPECT_EQ(held.nodes[0]["data"]["selected"], true);
  EXPECT_EQ(held.last["foyers"], (Json{{"Foyer A", "Roux"}}));
  EXPECT_EQ(held.text(), stringify(session.view(codes)));
  EXPECT_EQ(session.viewText(codes), stringify(session.view(codes)));

  // Another household sorted before the first: its members' letter moves
  // although they were not edited.
  session.updatePerson("patient", "household", "", "Abri", now += 1000);
  // Abri sorts before Roux, so Abri takes A and Roux moves to B, and every member of both is
  // resent.
  held.update(session, codes);
  std::set<std::string> sent;
  for (const Json& element : held.last["nodes"]["elements"]) sent.insert(element["id"]);
  for (const char* member : {"patient", "node-8", "node-10"})
    EXPECT_TRUE(sent.count(member)) << member;
  EXPECT_EQ(held.last["foyers"], (Json{{"Foyer A", "Abri"}, {"Foyer B", "Roux"}}));
  EXPECT_EQ(held.text(), stringify(session.view(codes)));

  // A person deleted: those numbered after them move up a number.
  session.deletePerson("node-2", now += 1000);
  held.update(session, codes);
  EXPECT_EQ(held.text(), stringify(session.view(codes)));

  // A keystroke under a mode writes that person alone.
  held.update(session, initials);
  // The switch to initials came just before, so the next answer measures this keystroke alone; zoé
  // shows as Z.
  session.updatePerson("node-8", "identity", "firstName", "zoé", now += 1000);
  held.update(session, initials);
  ASSERT_EQ(held.last["nodes"]["elements"].size(), 1u);
  EXPECT_EQ(held.last["nodes"]["elements"][0]["id"], "node-8");
  EXPECT_EQ(held.last["nodes"]["elements"][0]["data"]["metadata"]["identity"]["firstName"], "Z.");
  EXPECT_EQ(held.text(), stringify(session.view(initials)));

  // Back to the names: all of them at once, as entered; nothing was stored.
  held.update(session, plain);
  // The stored name is as typed; modes change only what is shown.
  EXPECT_EQ(firstName(session, "node-8"), "zoé");
  for (const Json& node : held.nodes) {
    if (node["type"] == "genogram") {
      // Every person shows Roux again, so no coded name was stored.
      EXPECT_EQ(node["data"]["metadata"]["identity"]["lastName"], "Roux");
    }
  }
  EXPECT_EQ(held.text(), stringify(session.view(plain)));
}

// Cousins c1 and c2 form the couple uc. a, a parent of c1, bonds to c1 with violence, while pa and
// pb, who are unrelated, bond the same way.
GenogramDocument cousinCouple(const char* consanguinity) {
  FamilyBuilder family;
  family.person("g1").person("g2").person("a").person("pa").person("b").person("pb");
  family.person("c1").person("c2").person("d");
  family.couple("u0", "g1", "g2").child("u0", "a").child("u0", "b");
  family.couple("ua", "a", "pa").child("ua", "c1");
  family.couple("ub", "b", "pb").child("ub", "c2");
  family.couple("uc", "c1", "c2");
  family.doc.edges.back().data.consanguinity = consanguinity;  // the right half wins
  family.bond("abuse", "a", "c1", "normal", "violence-sexuelle");
  family.bond("plain", "pa", "pb", "normal", "violence-sexuelle");
  return family.doc;
}

TEST_F(EditorSessionTest, CouplesOfBloodRelativesAndIncestAreMarkedInTheView) {
  const GenogramDocument marked = cousinCouple("auto");
  Json view = vueCanevas(marked.nodes, marked.edges, {});
  // e11 and e12 are marked with the cousins' degree while e1 is not. The bond from a to c1 is
  // marked as incest, and the bond between pa and pb is not.
  for (const Json* half : {&viewEdge(view, "e11"), &viewEdge(view, "e12")}) {
    EXPECT_EQ((*half)["data"]["consanguineous"], true);
    EXPECT_EQ((*half)["data"]["consanguinityDegree"], "cousins germains");
  }
  EXPECT_FALSE(viewEdge(view, "e1")["data"].contains("consanguineous"));
  EXPECT_EQ(viewEdge(view, "abuse")["data"]["incest"], true);
  EXPECT_EQ(viewEdge(view, "abuse")["data"]["incestDegree"], "parent × enfant");
  EXPECT_FALSE(viewEdge(view, "plain")["data"].contains("incest"));

  const GenogramDocument unmarked = cousinCouple("off");
  // With consanguinity off on the right half, neither half is marked.
  view = vueCanevas(unmarked.nodes, unmarked.edges, {});
  EXPECT_FALSE(viewEdge(view, "e11")["data"].contains("consanguineous"));
  EXPECT_FALSE(viewEdge(view, "e12")["data"].contains("consanguineous"));
}

TEST_F(EditorSessionTest, RoutingAnnotationsAreSetWhereTheyApplyAndRemovedElsewhere) {
  // Four siblings in one row: the inner link is raised above the outer one.
  // Two unions in one band whose children bars overlap: the narrower runs lower.
  FamilyBuilder family;
  for (const char* id : {"a", "b", "c", "d", "k1", "k2", "k3", "k4", "p"}) family.person(id);
  // outer spans a to d and inner spans b to c, both sibling bonds in the same row.
  family.bond("outer", "a", "d", "germain").bond("inner", "b", "c", "germain");
  family.doc.nodes.push_back(makeUnion("wide"));
  family.doc.nodes.push_back(makeUnion("narrow"));
  family.half("wide", "p", kHandleUnionLeft);
  family.child("wide", "k1").child("wide", "k4").child("narrow", "k2").child("narrow", "k3");
  // Placed by hand so the rows and bands are known: the siblings a to d share one row, wide's
  // children run from k1 to k4, and narrow's from k2 to k3, below.
  const std::vector<std::pair<const char*, std::pair<double, double>>> places = {
      {"a", {0, 0}},      {"b", {100, 0}},     {"c", {200, 0}},       {"d", {300, 0}},
      {"p", {-100, 0}},   {"wide", {100, 34}}, {"narrow", {200, 34}}, {"k1", {0, 230}},
      {"k4", {400, 230}}, {"k2", {150, 230}},  {"k3", {250, 230}}};
  Json doc = documentToJson(family.doc);
  for (Json& node : doc["nodes"]) {
    for (const auto& [id, at] : places) {
      if (node["id"] == id) node["position"] = {{"x", at.first}, {"y", at.second}};
    }
  }
  // Stale annotations left on lines that no longer call for them.
  for (Json& edge : doc["edges"]) {
    if (edge["id"] == "outer") edge["data"]["siblingStagger"] = 32;
    if (edge["id"] == "inner") edge["data"]["filiationStagger"] = 16;
    if (edge["target"] == "k1") edge["data"]["filiationStagger"] = 48;
    if (edge["target"] == "k2") edge["data"]["marqueCouple"] = {{"x", 1}, {"y", 2}};
  }
  const GenogramDocument placed = documentFromJson(doc);
  const Json view = vueCanevas(placed.nodes, placed.edges, {});

  // The stale values are replaced: inner, which lies inside outer, is raised by 16, while outer
  // loses its stagger and inner loses its filiation stagger.
  EXPECT_EQ(viewEdge(view, "inner")["data"]["siblingStagger"], 16);
  EXPECT_FALSE(viewEdge(view, "outer")["data"].contains("siblingStagger"));
  EXPECT_FALSE(viewEdge(view, "inner")["data"].contains("filiationStagger"));
  // narrow's children bar lies within wide's, so k2 and k3 run lower by 16 and lose the stale
  // couple mark, while wide's children keep no stagger.
  for (const Json& edge : view["edges"]) {
    const std::string target = edge["target"];
    if (target == "k2" || target == "k3") {
      EXPECT_EQ(edge["data"]["filiationStagger"], 16) << target;
      EXPECT_FALSE(edge["data"].contains("marqueCouple")) << target;
    } else if (target == "k1" || target == "k4") {
      EXPECT_FALSE(edge["data"].contains("filiationStagger")) << target;
    } else if (target == "wide") {
      EXPECT_TRUE(edge["data"].contains("marqueCouple"));
      EXPECT_FALSE(edge.contains("focusable"));  // a lone left half keeps its focus stop
    }
  }
}

// ---- Seeded runs ---------------------------------------------------------------------------

// splitmix64: the same sequence on every compiler and standard library.
std::uint64_t nextRandom(std::uint64_t& state) {
  // Each call advances the state by a fixed step and mixes it, so a seed always replays the same
  // sequence.
  std::uint64_t z = (state += 0x9E3779B97F4A7C15ULL);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
  return z ^ (z >> 31);
}

// Ids at or above the counter would be drawn again.
std::string counterProblem(const EditorSession& session) {
  // Reports the first id seen twice across nodes and edges, or any prefixed id whose number is not
  // below the counter; with counter 16, node-16 would be reported.
  std::set<std::string> seen;
  const auto check = [&](const std::string& id) -> std::string {
    // seen.insert fails on a second sighting, and node and edge ids share one set.
    if (!seen.insert(id).second) return "duplicate " + id;
    for (const std::string prefix : {"node-", "union-", "edge-"}) {
      // rfind at position 0 is a starts-with test. Ids such as patient have no prefix and are only
      // checked for duplicates.
      if (id.rfind(prefix, 0) == 0 && std::stoll(id.substr(prefix.size())) >= session.nextId())
        return id + " not below " + std::to_string(session.nextId());
    }
    return {};
  };
  // Nodes are checked before edges, and the first problem found is returned.
  for (const Node& node : session.nodes()) {
    if (std::string p = check(node.id); !p.empty()) return p;
  }
  for (const Edge& edge : session.edges()) {
    if (std::string p = check(edge.id); !p.empty()) return p;
  }
  return {};
}

// ---- Replacing the whole document (a file imported into the open record) -------------

TEST_F(EditorSessionTest, ReplacingTheDocumentIsOneUndoStepThatUndoRestoresExactly) {
  EditorSession session = openSession(smallFamily());
  // One keyed change is made before the import, so the document being replaced is not the one
  // opened.
  session.updatePerson("node-8", "identity", "firstName", "Lou", 0);
  const std::string before = stringify(documentToJson(session.document()));
  const std::size_t depth = session.history().undoDepth();

  GenogramDocument imported = newRecordDocument();
  add(imported, "enfant", "patient");
  imported.nodes[0].data.metadata.identity.firstName = "Zoé";
  imported.nextId = 40;
  // The persons as a record opened gives them (missing fields defaulted).
  const std::string expected = withoutPositions(openSession(imported).document());
  // The expected text came from opening the imported record, since replacing reads it as opening
  // does.
  session.replaceDocument(documentToJson(imported), 5000);

  // One step, an emptied redo stack, counter 40, and record fields taken from the new patient.
  EXPECT_EQ(session.history().undoDepth(), depth + 1);
  EXPECT_FALSE(session.canRedo());
  EXPECT_EQ(withoutPositions(session.document()), expected);
  EXPECT_EQ(session.nextId(), 40);
  EXPECT_EQ(session.recordFields()["firstName"], "Zoé");

  ASSERT_TRUE(session.undo());
  // Undo gives back the exact text, positions included, of the document before the import.
  EXPECT_EQ(stringify(documentToJson(session.document())), before);
  EXPECT_EQ(firstName(session, "node-8"), "Lou");
  ASSERT_TRUE(session.redo());
  EXPECT_EQ(withoutPositions(session.document()), expected);
}

TEST_F(EditorSessionTest, AReplacingDocumentIsReadAsAnOpenedRecordIs) {
  EditorSession session = openSession(newRecordDocument());
  Json record = documentToJson(smallFamily());
  record["nodes"].push_back(Json{{"id", "union-90"},
                                 {"type", "union"},
                                 {"position", {{"x", 0}, {"y", 0}}},
                                 {"data", Json::object()}});
  record["edges"][0]["data"]["siblingStagger"] = 16;  // a stale decoration
  record["nodes"][0]["data"]["metadata"].erase("timeline");
  // Counter 3 is behind ids up to 15, so it is raised to 16 as on opening. The orphan union, the
  // stale decoration and the missing timeline are handled as they are there too.
  record["nextId"] = 3;  // behind ids already drawn

  session.replaceDocument(record, 0);
  EXPECT_FALSE(hasNode(session, "union-90"));
  EXPECT_FALSE(session.edges()[0].data.raw.contains("siblingStagger"));
  EXPECT_TRUE(
      documentToJson(session.document())["nodes"][0]["data"]["metadata"].contains("timeline"));
  EXPECT_EQ(session.nextId(), 16);
  EXPECT_EQ(session.signature(), structureSignature(session.nodes(), session.edges()));
}

TEST_F(EditorSessionTest, AReplacingDocumentKeepsPositionsSavedForItsStructureOnly) {
  // A genogram whose sister was moved by hand, as a record file carries it.
  Json moved;
  {
    EditorSession source = openSession(smallFamily());
    CanvasChange drag;
    drag.id = "node-8";
    drag.x = 5000;
    drag.y = -4000;
    source.applyCanvasChanges({drag}, 0);
    moved = source.recordFields();
  }
  Json unsigned_ = moved;
  unsigned_.erase("structureSignature");
  struct Case {
    const char* name;
    Json record;
    bool kept;
  };
  // The signed record keeps node-8 where it was dragged, while the unsigned one is laid out;
  // either way the signature is recomputed for the new structure.
  for (const Case& c : {Case{"signed for its structure", moved, true},
                        Case{"without a signature", unsigned_, false}}) {
    SCOPED_TRACE(c.name);
    EditorSession session = openSession(newRecordDocument());
    // Each case replaces a fresh empty record with the moved family.
    session.replaceDocument(c.record, 0);
    EXPECT_EQ(nodeIn(session, "node-8").position.x == 5000, c.kept);
    EXPECT_EQ(session.signature(), structureSignature(session.nodes(), session.edges()));
  }
}

TEST_F(EditorSessionTest, ARefusedReplacementChangesNothing) {
  EditorSession session = openSession(smallFamily());
  const std::string before = stringify(documentToJson(session.document()));
  const std::uint64_t revision = session.revision();
  // A null document, one without edges, and one whose nodes are not a list are each refused,
  // leaving the text, the revision and an empty undo stack.
  for (const Json& document : {Json(nullptr), Json{{"nodes", Json::array()}},
                               Json{{"nodes", "x"}, {"edges", Json::array()}}}) {
    SCOPED_TRACE(stringify(document));
    EXPECT_THROW(
        executerCommande(session, {{"type", "replaceDocument"}, {"document", document}}, 0),
        EditorError);
    // Compared with the text taken before the loop, so each refusal also leaves the earlier ones'
    // outcome intact.
    EXPECT_EQ(stringify(documentToJson(session.document())), before);
    EXPECT_EQ(session.revision(), revision);
    EXPECT_FALSE(session.canUndo());
  }
}

TEST_F(EditorSessionTest, SeededEditsUndoToTheFirstDocumentAndRedoToTheLast) {
  // Three seeds of 80 steps each, with every edit 1000 ms after the last, outside the window.
  const std::vector<std::string> kinds = {"pere",       "mere",     "frere",
                                          "demi-soeur", "conjoint", "enfant"};
  for (std::uint64_t seed : {1u, 2u, 3u}) {
    std::uint64_t state = seed;
    EditorSession session = openSession(smallFamily());
    const std::string first = withoutPositions(session.document());
    std::vector<std::string> log;
    HeldView held;
    double now = 0;
    for (int step = 0; step < 80; ++step) {
      now += 1000;
      std::vector<std::string> persons;
      for (const Node& node : session.nodes()) {
        if (node.isPerson()) persons.push_back(node.id);
      }
      // pick takes a random index by remainder, so every list it is given must hold at least one
      // item.
      const auto pick = [&](const auto& items) { return items[nextRandom(state) % items.size()]; };
      // Actions 0 to 3 add a relative, 4 bonds, 5 deletes only above three persons and otherwise
      // falls through to the couple branch, 6 names, 7 undoes, 8 redoes, and 9 makes a couple.
      const int action = static_cast<int>(nextRandom(state) % 10);
      try {
        if (action < 4) {
          const std::string kind = pick(kinds);
          const std::string person = pick(persons);
          log.push_back(kind + " of " + person);
          session.addRelative(kind, person, {}, now);
        } else if (action == 4) {
          log.push_back("bond");
          session.createBond(pick(persons), pick(persons), "proche", "", "", now);
        } else if (action == 5 && persons.size() > 3) {
          const std::string person = pick(persons);
          log.push_back("delete " + person);
          session.deletePerson(person, now);
        } else if (action == 6) {
          const std::string person = pick(persons);
          log.push_back("name " + person);
          session.updatePerson(person, "identity", "firstName", "n" + std::to_string(step), now);
        } else if (action == 7) {
          log.push_back("undo");
          session.undo();
        } else if (action == 8) {
          log.push_back("redo");
          session.redo();
        } else {
          log.push_back("couple");
          session.createCouple(pick(persons), pick(persons), now);
        }
      } catch (const EditorError&) {
        // Refused commands are expected, such as adding a third parent; the step is logged as
        // refused and the run goes on.
        log.back() += " (refused)";
      }
      // The anonymisation mode stays for a few steps at a time, so that texts
      // kept under one mode are reused and then dropped by the next.
      const ModeAnonymat modes[] = {ModeAnonymat::aucun, ModeAnonymat::codes,
                                    ModeAnonymat::initiales};
      // The person being renamed is picked at random, and events hide on every third step.
      const OptionsVue shown =
          options(std::nullopt, pick(persons), step % 3 != 0, modes[(step / 7) % 3]);
      const std::string fresh = stringify(session.view(shown));
      // After every step the kept text, the held view rebuilt from the changes, and the id counter
      // must all agree, with the log printed on failure.
      ASSERT_EQ(session.viewText(shown), fresh) << ::testing::PrintToString(log);
      held.update(session, shown);
      ASSERT_EQ(held.text(), fresh) << ::testing::PrintToString(log);
      const std::string problem = counterProblem(session);
      ASSERT_TRUE(problem.empty())
          << "seed " << seed << ": " << problem << " after " << ::testing::PrintToString(log);
    }
    // Redoing everything first makes last the furthest state. Undoing everything must then reach
    // the first document, and redoing it all must return to last.
    while (session.redo()) {
    }
    const std::string last = withoutPositions(session.document());
    while (session.undo()) {
    }
    EXPECT_EQ(withoutPositions(session.document()), first) << "seed " << seed;
    while (session.redo()) {
    }
    EXPECT_EQ(withoutPositions(session.document()), last) << "seed " << seed;
  }
}

}  // namespace
}  // namespace zir
