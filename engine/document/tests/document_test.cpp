/*
 * Tests the document model's JSON layer. documentFromJson reads typed fields with defaults and
 * keeps each entry's raw JSON, and documentToJson writes edited fields back into that raw JSON, so
 * unknown keys, their order and malformed entries survive a save. The cases cover a whole-file
 * round trip, typed reads, in-place edits, the tolerant counter and the new-record document. They
 * also cover drawId with the constructors, and the readers that map stored text onto accepted
 * values.
 */
#include "document/document.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zir {
namespace {

// Unknown keys and canvas bookkeeping at every level, wrong-typed values, a
// node of a foreign type and a legacy edge.
const char* const kRichDocument = R"({
  "nodes": [
    {"id": "patient", "type": "genogram", "selected": true, "dragging": false,
     "position": {"x": 12.5, "y": -230, "z": 1},
     "positionAbsolute": {"x": 12.5, "y": -230}, "width": 64, "height": 82.25,
     "data": {"before": 1,
              "metadata": {"note": "kept",
                           "identity": {"firstName": "Léa", "nick": "Lili", "lastName": "Morel",
                                        "gender": "garçon", "genderHistory": "assignee-femme",
                                        "birthDate": "vers 1980", "clinical": ["addiction", 7]},
                           "isPatient": true, "pinned": false, "household": "Lyon",
                           "timeline": [{"date": "2001", "description": "Bac", "type": "naissance",
                                         "mood": "fier"}, "not an event"],
                           "zz": [1, 2]},
              "after": {"deep": [{"a": null}]}},
     "style": {"opacity": 0.5}},
    {"id": "union-3", "type": "union", "position": {"x": 100, "y": 0}, "data": {},
     "draggable": true},
    {"id": "odd", "type": "genogram", "position": "here",
     "data": {"metadata": {"identity": {"firstName": 42, "isDeceased": "yes"},
                           "isPatient": "true", "timeline": {"date": "x"}}}},
    {"id": "foyer:Lyon", "type": "household", "position": {"x": 0, "y": 0},
     "data": {"label": "Lyon", "width": 300}},
    "not a node"
  ],
  "edges": [
    {"id": "edge-4", "source": "patient", "sourceHandle": "right", "target": "union-3",
     "targetHandle": "union-left", "type": "relation", "animated": false, "selected": true,
     "data": {"structuralType": "divorce", "extra": {"k": [true]}, "emotionalType": "proche",
              "timeline": [{"date": "1999", "description": "Rencontre", "where": "Paris"}],
              "consanguinity": "oui", "dateUnion": "1990"},
     "markerEnd": {"type": "arrow"}},
    {"id": "edge-5", "source": "a", "target": "b", "sourceHandle": null, "type": "relation",
     "data": {"relationType": "proche", "eventLabel": "ami"}},
    {"id": 6, "source": ["x"], "data": "broken"}
  ],
  "nextId": 9
})";

// The test compares pretty-printed text rather than Json values, so key order is checked too.
// Every unknown key, the household node, the "not a node" string and the edge with a numeric id
// must come back exactly where they were.
TEST(DocumentModel, RoundTripKeepsEveryFieldInOrder) {
  const Json input = Json::parse(kRichDocument);
  const std::string expected = stringify(input, 2);
  const std::string written = stringify(documentToJson(documentFromJson(input)), 2);
  EXPECT_EQ(written, expected);
}

// Wrong-typed values read as their defaults here, while the stored text stays untouched for the
// round trip above.
TEST(DocumentModel, ReadsTypedFieldsAndDefaultsWrongTypes) {
  const GenogramDocument doc = documentFromJson(Json::parse(kRichDocument));
  ASSERT_EQ(doc.nodes.size(), 5u);
  ASSERT_EQ(doc.edges.size(), 3u);
  EXPECT_EQ(doc.nextId, 9);

  const Node& patient = doc.nodes[0];
  const Identity& identity = patient.data.metadata.identity;
  EXPECT_TRUE(patient.isPerson());
  EXPECT_EQ(patient.position.x, 12.5);
  EXPECT_EQ(patient.position.y, -230);
  EXPECT_EQ(identity.firstName, "Léa");
  EXPECT_EQ(identity.gender, "garçon");
  // The raw field keeps "garçon", but genderOf returns "" for any word outside its accepted set.
  EXPECT_EQ(genderOf(identity), "");
  EXPECT_EQ(identity.genderHistory, "assignee-femme");
  // The number 7 in the clinical array is dropped from the typed list.
  EXPECT_EQ(identity.clinical, std::vector<std::string>{"addiction"});
  EXPECT_TRUE(patient.data.metadata.isPatient);
  EXPECT_EQ(patient.data.metadata.pinned, false);
  // Both timeline entries are counted, the string "not an event" included.
  ASSERT_EQ(patient.data.metadata.timeline.size(), 2u);
  EXPECT_EQ(patient.data.metadata.timeline[0].type, "naissance");
  // The stored type stays "naissance" while the category reader falls back to "autre" for it.
  EXPECT_EQ(eventCategoryOf(patient.data.metadata.timeline[0]), "autre");
  // Measured sizes come from the node's top-level width and height keys; the union node has
  // neither, hence nullopt.
  EXPECT_EQ(measuredWidth(patient), 64);
  EXPECT_EQ(measuredHeight(patient), 82.25);
  EXPECT_EQ(measuredWidth(doc.nodes[1]), std::nullopt);

  const Node& odd = doc.nodes[2];
  // The string position "here" reads as the origin.
  EXPECT_EQ(odd.position.x, 0);
  EXPECT_EQ(odd.data.metadata.identity.firstName, "");
  EXPECT_FALSE(odd.data.metadata.identity.isDeceased);
  // The string "true" is not a boolean, so isPatient stays false, just as isDeceased "yes" does.
  EXPECT_FALSE(odd.data.metadata.isPatient);
  // A timeline stored as an object rather than an array reads as empty.
  EXPECT_TRUE(odd.data.metadata.timeline.empty());
  // Absent optional fields stay without a value instead of taking a default.
  EXPECT_FALSE(odd.data.metadata.pinned.has_value());
  EXPECT_FALSE(odd.data.metadata.identity.genderHistory.has_value());

  EXPECT_EQ(doc.nodes[3].type, "household");
  EXPECT_FALSE(doc.nodes[3].isPerson());
  EXPECT_FALSE(doc.nodes[3].isUnion());
  // A non-object entry survives as a node whose raw value is that string.
  EXPECT_EQ(doc.nodes[4].raw, Json("not a node"));

  const RelationData& couple = doc.edges[0].data;
  EXPECT_EQ(couple.structuralType, "divorce");
  EXPECT_EQ(couple.consanguinity, "oui");
  // consanguinityOf turns the stored "oui", which is not one of its values, into "auto".
  EXPECT_EQ(consanguinityOf(couple), "auto");
  EXPECT_EQ(couple.timeline.at(0).description, "Rencontre");

  const Edge& legacy = doc.edges[1];
  // The legacy edge has no structuralType, which structuralTypeOf reads as "normal". Its
  // relationType is not taken as the emotional type, which defaults to "normale", and the null
  // sourceHandle reads as empty.
  EXPECT_FALSE(legacy.data.structuralType.has_value());
  EXPECT_EQ(structuralTypeOf(legacy.data), "normal");
  EXPECT_EQ(legacy.data.emotionalType, "normale");
  EXPECT_EQ(legacy.sourceHandle, "");

  // A numeric id and an array source both read as empty strings.
  EXPECT_EQ(doc.edges[2].id, "");
  EXPECT_EQ(doc.edges[2].source, "");
}

// Changed fields keep their place in the stored object, and fields new to it are appended after
// the existing keys. Reset optionals vanish from the output instead of being written as null, and
// unknown keys such as "x" and "q" stay where they were.
TEST(DocumentModel, EditsReplaceInPlaceAndAppendNewKeys) {
  const Json input = Json::parse(R"({"nodes": [
      {"id": "p", "type": "genogram", "position": {"x": 1, "y": 2}, "selected": true,
       "data": {"metadata": {"identity": {"firstName": "A", "x": 1, "lastName": "B"},
                             "pinned": true, "isPatient": false}}}],
    "edges": [{"id": "e", "source": "p", "target": "u", "type": "relation",
               "data": {"structuralType": "mariage", "q": 0}}], "nextId": 3})");
  GenogramDocument doc = documentFromJson(input);
  Node& node = doc.nodes[0];
  node.position.x = 230;
  node.data.metadata.identity.firstName = "Anne";
  // genderHistory was absent from the input, so it is written last in identity, after lastName.
  node.data.metadata.identity.genderHistory = "assigne-homme";
  // Resetting the optional removes the "pinned" key from the output.
  node.data.metadata.pinned.reset();
  node.data.metadata.household = "Nantes";
  PersonEvent event;
  event.date = "2020-01-02";
  event.description = "Nouvel événement";
  event.type = "deuil";
  node.data.metadata.timeline.push_back(event);
  // With structuralType removed, "q" becomes the first data key and the new dateDivorce follows
  // it.
  doc.edges[0].data.structuralType.reset();
  doc.edges[0].data.dateDivorce = "1996";
  doc.nextId = 4;

  const Json expected = Json::parse(R"({"nodes": [
      {"id": "p", "type": "genogram", "position": {"x": 230, "y": 2}, "selected": true,
       "data": {"metadata": {"identity": {"firstName": "Anne", "x": 1, "lastName": "B",
                                          "genderHistory": "assigne-homme"},
                             "isPatient": false, "household": "Nantes",
                             "timeline": [{"date": "2020-01-02",
                                           "description": "Nouvel événement",
                                           "type": "deuil"}]}}}],
    "edges": [{"id": "e", "source": "p", "target": "u", "type": "relation",
               "data": {"q": 0, "dateDivorce": "1996"}}], "nextId": 4})");
  EXPECT_EQ(stringify(documentToJson(doc), 2), stringify(expected, 2));
}

// Copying an Identity that was read copies its stored shape, so node b writes only firstName. A
// default-built Identity has no stored shape and writes all of its fields.
TEST(DocumentModel, ReplacedNestedValuesAreWritten) {
  GenogramDocument doc = documentFromJson(Json::parse(R"({"nodes": [
      {"id": "a", "type": "genogram", "data": {"metadata": {"identity": {"firstName": "A"}}}},
      {"id": "b", "type": "genogram", "data": {"metadata": {"identity": {"firstName": "B"}}}}]})"));
  // This copy must come before the reset on the next line, or node b would receive the empty
  // identity.
  doc.nodes[1].data.metadata.identity = doc.nodes[0].data.metadata.identity;
  doc.nodes[0].data.metadata.identity = Identity{};
  const Json out = documentToJson(doc);
  EXPECT_EQ(out["nodes"][1]["data"]["metadata"]["identity"], Json::parse(R"({"firstName": "A"})"));
  // A struct built in code writes its whole form.
  EXPECT_EQ(out["nodes"][0]["data"]["metadata"]["identity"],
            Json::parse(R"({"firstName": "", "lastName": "", "birthDate": "", "deathDate": "",
                            "manualAge": "", "gender": "", "isDeceased": false,
                            "lifeSymbol": "", "clinical": []})"));
}

// Anything other than a JSON number keeps the default of 1. A fraction is rounded up, so 7.2 gives
// 8, and negatives are kept as they are. A huge double and an integer past the range of long long
// both read as the same ceiling value.
TEST(DocumentModel, CounterIsReadTolerantly) {
  const std::vector<std::pair<const char*, long long>> cases = {
      {R"({})", 1},
      {R"({"nextId": "7"})", 1},
      {R"({"nextId": 7})", 7},
      {R"({"nextId": 7.0})", 7},
      {R"({"nextId": 7.2})", 8},
      {R"({"nextId": -3})", -3},
      {R"({"nextId": 1e300})", 9007199254740992LL},
      {R"({"nextId": 18446744073709551615})", 9007199254740992LL},
  };
  for (const auto& [text, expected] : cases) {
    EXPECT_EQ(documentFromJson(Json::parse(text)).nextId, expected) << text;
  }
  // Lists of the wrong JSON type, or a root that is not an object, give empty lists instead of
  // failing.
  EXPECT_TRUE(documentFromJson(Json::parse(R"({"nodes": {}, "edges": 3})")).nodes.empty());
  EXPECT_TRUE(documentFromJson(Json::parse("[1, 2]")).edges.empty());
}

// A new record holds one node with the id "patient", flagged as the index patient. It has a full
// default identity and empty notes, household and timeline, and nextId starts at 2.
TEST(DocumentModel, NewRecordHoldsOnlyThePatient) {
  const GenogramDocument doc = newRecordDocument();
  const Json expected = Json::parse(R"({
    "nodes": [{"id": "patient", "type": "genogram", "position": {"x": 0, "y": 0},
               "data": {"metadata": {
                 "identity": {"firstName": "", "lastName": "", "birthDate": "", "deathDate": "",
                              "manualAge": "", "gender": "", "isDeceased": false,
                              "lifeSymbol": "", "clinical": []},
                 "isPatient": true, "household": "", "clinicalNotes": "", "timeline": []}}}],
    "edges": [], "nextId": 2})");
  EXPECT_EQ(stringify(documentToJson(doc), 2), stringify(expected, 2));
  ASSERT_EQ(doc.nodes.size(), 1u);
  // pinned and genderHistory hold no value, which is why neither key appears in the expected JSON.
  EXPECT_FALSE(doc.nodes[0].data.metadata.pinned.has_value());
  EXPECT_FALSE(doc.nodes[0].data.metadata.identity.genderHistory.has_value());
}

// drawId formats prefix-counter from the current value and then increments it. Three calls
// starting at 7 give 7, 8 and 9 and leave the counter at 10.
TEST(DocumentModel, ConstructorsAndIdsWriteTheStoredShapes) {
  long long counter = 7;
  const std::string person = drawId("node", counter);
  const std::string junction = drawId("union", counter);
  const std::string line = drawId("edge", counter);
  EXPECT_EQ(person, "node-7");
  EXPECT_EQ(junction, "union-8");
  EXPECT_EQ(line, "edge-9");
  EXPECT_EQ(counter, 10);

  // The given values fill the identity, and every other identity field is still written with its
  // default.
  EXPECT_EQ(makePerson(person, "Jean", "Morel", "homme", "1950", "")
                .toJson()["data"]["metadata"]["identity"],
            Json::parse(R"({"firstName": "Jean", "lastName": "Morel", "birthDate": "1950",
                            "deathDate": "", "manualAge": "", "gender": "homme",
                            "isDeceased": false, "lifeSymbol": "", "clinical": []})"));
  // A union from makeUnion is draggable and has empty data.
  EXPECT_EQ(makeUnion(junction).toJson(),
            Json::parse(R"({"id": "union-8", "type": "union", "position": {"x": 0, "y": 0},
                            "data": {}, "draggable": true})"));
  // A couple half starts typed "mariage", with emotional type "normale" and empty texts and
  // timeline.
  EXPECT_EQ(makeCoupleEdge(line, person, "right", junction, "union-left").toJson(),
            Json::parse(R"({"id": "edge-9", "source": "node-7", "target": "union-8",
                            "sourceHandle": "right", "targetHandle": "union-left",
                            "type": "relation",
                            "data": {"structuralType": "mariage", "emotionalType": "normale",
                                     "direction": "", "eventLabel": "", "clinicalNotes": "",
                                     "timeline": []}})"));
  // The child line gets the target handle "top" and the structural type "filiation" without the
  // caller passing either.
  const Edge child = makeFiliationEdge("edge-10", junction, "union-children", "node-11");
  EXPECT_EQ(child.targetHandle, "top");
  EXPECT_EQ(child.data.structuralType, "filiation");

  // A union built by hand writes no person metadata either.
  Node bare;
  // With no stored shape and no constructor defaults, this union writes only its id, type, an
  // origin position and empty data, with no draggable key.
  bare.id = "union-1";
  bare.type = "union";
  EXPECT_EQ(bare.toJson(), Json::parse(R"({"id": "union-1", "type": "union",
                                            "position": {"x": 0, "y": 0}, "data": {}})"));
}

// Each reader returns the stored text only when it is one of its accepted values, and a fallback
// otherwise.
TEST(DocumentModel, ReadersInterpretStoredTexts) {
  struct Case {
    const char* gender;
    const char* expected;
  };
  // Matching is exact and case-sensitive, so "Homme" and "garçon" both give "".
  for (const Case& c : std::vector<Case>{{"homme", "homme"},
                                         {"femme", "femme"},
                                         {"non-binaire", "non-binaire"},
                                         {"", ""},
                                         {"Homme", ""},
                                         {"garçon", ""}}) {
    Identity identity;
    identity.gender = c.gender;
    EXPECT_EQ(genderOf(identity), c.expected) << c.gender;
  }

  Identity history;
  history.genderHistory = "assigne-femme";  // not one of the two words
  EXPECT_EQ(genderHistoryOf(history), "");

  // directionOf returns the stored direction as it is. arrowDirectionOf returns it only for an
  // emotional type that draws an arrow, such as negligence and not proche, and only for a
  // direction value it accepts. That is why "victime" gives "" even under negligence.
  RelationData data;
  data.direction = "aToB";
  data.emotionalType = "proche";
  EXPECT_EQ(directionOf(data), "aToB");
  EXPECT_EQ(arrowDirectionOf(data), "");
  data.emotionalType = "negligence";
  EXPECT_EQ(arrowDirectionOf(data), "aToB");
  data.direction = "victime";
  EXPECT_EQ(arrowDirectionOf(data), "");

  // filiationKindOf falls back to "biologique" both when the field is unset and for the unknown
  // "inconnu".
  EXPECT_EQ(filiationKindOf(data), "biologique");
  data.filiationKind = "placement";
  EXPECT_EQ(filiationKindOf(data), "placement");
  data.filiationKind = "inconnu";
  EXPECT_EQ(filiationKindOf(data), "biologique");
  data.consanguinity = "force";
  EXPECT_EQ(consanguinityOf(data), "force");

  // A stillborn symbol counts as a perinatal loss, while a pregnancy symbol does not.
  Identity loss;
  loss.lifeSymbol = "mort-ne";
  EXPECT_TRUE(isPerinatalLoss(loss));
  loss.lifeSymbol = "grossesse";
  EXPECT_FALSE(isPerinatalLoss(loss));
}

}  // namespace
}  // namespace zir
