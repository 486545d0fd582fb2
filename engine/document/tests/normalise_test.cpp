/*
 * Checks how documents are normalised. Person metadata is rebuilt to an exact set of fields and
 * types. Edge data is read either from the legacy relationType or by cleaning out invalid and
 * derived values. The id counter is raised above the numbered ids. Results are compared as
 * serialized text, so key order is part of every expected value, and a rewrite that only moves
 * keys around counts as a change.
 */
#include "document/normalise.hpp"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace zir {
namespace {

// Goes through Node parsing, normalising and serializing, so the result is what a load, normalise
// and save round trip writes.
std::string normalisedPerson(const char* node) {
  return stringify(normalisePerson(Node::fromJson(Json::parse(node))).toJson());
}

// Wraps the data in a fixed relation edge; null data leaves the key out entirely, and only the
// data object comes back as text.
std::string normalisedEdgeData(const Json& data) {
  Json edge = {{"id", "edge-3"}, {"source", "a"}, {"target", "b"}, {"type", "relation"}};
  if (!data.is_null()) edge["data"] = data;
  return stringify(normaliseEdge(Edge::fromJson(edge)).toJson()["data"]);
}

// The metadata written when a person's metadata, data or identity is unusable, in the key order
// that normalisation writes.
const char* kDefaultMetadata =
    R"({"identity":{"firstName":"","lastName":"","birthDate":"","deathDate":"","manualAge":"","gender":"",)"
    R"("genderHistory":"","isDeceased":false,"lifeSymbol":"","clinical":[]},"isPatient":false,"pinned":false,)"
    R"("household":"","clinicalNotes":"","timeline":[]})";

TEST(NormalisePerson, RebuildsMetadataWithExactlyTheKnownFields) {
  struct Case {
    const char* name;
    const char* node;
    std::string expected;
  };
  // Mixes every kind of fault: unknown keys at identity and metadata level, wrong types
  // (isDeceased "oui", manualAge 5, isPatient 1), repeated, unknown and non-text clinical keys,
  // and events with unknown types, extra keys or no object at all.
  const std::string messy =
      R"({"id":"node-7","type":"genogram","position":{"x":1,"y":2},"data":{"metadata":{"identity":{"firstName":"Zoé",)"
      R"("gender":"inconnu","genderHistory":"assigne-homme","clinical":["recovery","addiction","x","addiction",3],)"
      R"("couleur":"bleu","isDeceased":"oui","lifeSymbol":"grossesse","manualAge":5},"isPatient":1,"pinned":true,)"
      R"("clinicalNotes":"note","timeline":[{"date":"2001","type":"naissance","lieu":"Lyon"},)"
      R"({"description":"Deuil","type":"deuil"},"texte"],"evenements":[1]},"autre":5},"selected":true})";
  // Traced result: clinical becomes addiction then recovery, with x, 3 and the repeat gone;
  // naissance becomes autre and loses lieu; the bare text becomes a default autre event; couleur
  // and evenements go, while autre and selected, outside the metadata, stay.
  const Case cases[] = {
      {"unknown keys dropped, wrong types defaulted, events rebuilt", messy.c_str(),
       R"({"id":"node-7","type":"genogram","position":{"x":1,"y":2},"data":{"metadata":{"identity":{)"
       R"("firstName":"Zoé","lastName":"","birthDate":"","deathDate":"","manualAge":"","gender":"inconnu",)"
       R"("genderHistory":"assigne-homme","isDeceased":false,"lifeSymbol":"grossesse",)"
       R"("clinical":["addiction","recovery"]},"isPatient":false,"pinned":true,"household":"",)"
       R"("clinicalNotes":"note","timeline":[{"date":"2001","description":"","type":"autre"},)"
       R"({"date":"","description":"Deuil","type":"deuil"},{"date":"","description":"","type":"autre"}]},)"
       R"("autre":5},"selected":true})"},
      {"metadata missing", R"({"id":"p","type":"genogram","data":{"x":1}})",
       std::string(R"({"id":"p","type":"genogram","data":{"x":1,"metadata":)") + kDefaultMetadata +
           "}}"},
      {"data not an object", R"({"id":"p","type":"genogram","data":[1]})",
       std::string(R"({"id":"p","type":"genogram","data":{"metadata":)") + kDefaultMetadata + "}}"},
      {"identity not an object",
       R"({"id":"p","type":"genogram","data":{"metadata":{"identity":"Zoé"}}})",
       std::string(R"({"id":"p","type":"genogram","data":{"metadata":)") + kDefaultMetadata + "}}"},
      {"union node untouched",
       R"({"id":"union-2","type":"union","data":{"metadata":{"x":1}},"draggable":true})",
       R"({"id":"union-2","type":"union","data":{"metadata":{"x":1}},"draggable":true})"},
  };
  for (const Case& c : cases) EXPECT_EQ(normalisedPerson(c.node), c.expected) << c.name;

  // A normalised person comes back the same.
  const std::string once = normalisedPerson(messy.c_str());
  // Normalising again changes nothing.
  EXPECT_EQ(normalisedPerson(once.c_str()), once);
}

// A person already in the normalised shape is left as it is; any one
// departure from that shape, however small, is rewritten.
TEST(NormalisePerson, OnlyTheExactNormalisedShapeIsLeftAlone) {
  const Json normalised = Json::parse(
      R"({"id":"node-2","type":"genogram","position":{"x":0,"y":0},"data":{"metadata":)"
      R"({"identity":{"firstName":"Léa","lastName":"","birthDate":"1990","deathDate":"",)"
      R"("manualAge":"","gender":"femme","genderHistory":"","isDeceased":false,"lifeSymbol":"",)"
      R"("clinical":["addiction","illnessMental"]},"isPatient":true,"pinned":false,"household":"",)"
      R"("clinicalNotes":"","timeline":[{"date":"2001","description":"x","type":"migration"}]}}})");
  Json same = normalised;
  // Returns whether it changed the node; the exact shape gives false and no edit.
  EXPECT_FALSE(normalisePersonJson(same));
  EXPECT_EQ(same, normalised);

  using Change = void (*)(Json&);
  const std::vector<std::pair<const char*, Change>> departures = {
      {"extra metadata key", [](Json& m) { m["extra"] = 1; }},
      {"missing metadata key", [](Json& m) { m.erase("household"); }},
      {"metadata keys reordered",
       [](Json& m) {
         const Json notes = m["clinicalNotes"];
         m.erase("clinicalNotes");
         m["clinicalNotes"] = notes;
       }},
      {"pinned not a boolean", [](Json& m) { m["pinned"] = nullptr; }},
      {"isPatient a number", [](Json& m) { m["isPatient"] = 1; }},
      {"household a number", [](Json& m) { m["household"] = 3; }},
      {"notes null", [](Json& m) { m["clinicalNotes"] = nullptr; }},
      {"timeline an object", [](Json& m) { m["timeline"] = Json::object(); }},
      {"identity key missing", [](Json& m) { m["identity"].erase("genderHistory"); }},
      {"identity extra key", [](Json& m) { m["identity"]["age"] = "3"; }},
      {"first name a number", [](Json& m) { m["identity"]["firstName"] = 3; }},
      {"isDeceased a text", [](Json& m) { m["identity"]["isDeceased"] = "false"; }},
      {"lifeSymbol a boolean", [](Json& m) { m["identity"]["lifeSymbol"] = false; }},
      {"clinical not a list", [](Json& m) { m["identity"]["clinical"] = "addiction"; }},
      {"clinical key repeated", [](Json& m) { m["identity"]["clinical"].push_back("addiction"); }},
      {"clinical keys out of order",
       [](Json& m) {
         m["identity"]["clinical"] = Json::array({"illnessMental", "addiction"});
       }},
      {"clinical key unknown", [](Json& m) { m["identity"]["clinical"].push_back("grief"); }},
      {"clinical key a number", [](Json& m) { m["identity"]["clinical"].push_back(1); }},
      {"event type unknown", [](Json& m) { m["timeline"][0]["type"] = "naissance"; }},
      {"event extra key", [](Json& m) { m["timeline"][0]["lieu"] = "Lyon"; }},
      {"event date a number", [](Json& m) { m["timeline"][0]["date"] = 2001; }},
      {"event not an object", [](Json& m) { m["timeline"].push_back("x"); }},
  };
  for (const auto& [name, change] : departures) {
    Json node = normalised;
    change(node["data"]["metadata"]);
    const Json before = node;
    // Each departure must be rewritten, must change the node, and must leave a shape that a second
    // pass accepts.
    EXPECT_TRUE(normalisePersonJson(node)) << name;
    EXPECT_NE(node, before) << name;
    EXPECT_FALSE(normalisePersonJson(node)) << name << ": normalised twice";
  }
}

// Legacy couple and filiation kinds become the structural type with emotional normale; emotional
// kinds become the emotional type with structural normal; separation and an absent type give
// normal/normale.
TEST(NormaliseEdge, LegacyRelationTypesReadThroughTheTable) {
  struct Row {
    Json relationType;
    const char* structuralType;
    const char* emotionalType;
  };
  const Row rows[] = {
      {"normal", "normal", "normale"},
      {"mariage", "mariage", "normale"},
      {"union-libre", "union-libre", "normale"},
      {"filiation", "filiation", "normale"},
      {"divorce", "divorce", "normale"},
      {"proche", "normal", "proche"},
      {"fusionnelle", "normal", "fusionnelle"},
      {"distante", "normal", "distante"},
      {"rompue", "normal", "rompue"},
      {"conflictuelle", "normal", "conflictuelle"},
      {"fusionnelle-conflictuelle", "normal", "fusionnelle-conflictuelle"},
      {"separation", "normal", "normale"},
      {nullptr, "normal", "normale"},
  };
  for (const Row& row : rows) {
    // From these old fields only eventLabel survives: direction aToB comes out empty and dateUnion
    // is dropped, as the expected text shows.
    Json data = {{"eventLabel", "m. 1985"}, {"direction", "aToB"}, {"dateUnion", "1985"}};
    if (!row.relationType.is_null()) data["relationType"] = row.relationType;
    EXPECT_EQ(
        normalisedEdgeData(data),
        std::string(R"({"structuralType":")") + row.structuralType + R"(","emotionalType":")" +
            row.emotionalType +
            R"(","direction":"","consanguinity":"auto","eventLabel":"m. 1985","clinicalNotes":"","timeline":[]})")
        << row.relationType;
  }
  // Former notes and timeline are kept; an edge without data gets the defaults.
  EXPECT_EQ(
      normalisedEdgeData(
          {{"relationType", "rompue"}, {"clinicalNotes", "n"}, {"timeline", {{{"date", "1"}}}}}),
      R"({"structuralType":"normal","emotionalType":"rompue","direction":"","consanguinity":"auto",)"
      R"("eventLabel":"","clinicalNotes":"n","timeline":[{"date":"1"}]})");
  // An edge with no data gets the full default set.
  EXPECT_EQ(
      normalisedEdgeData(nullptr),
      R"({"structuralType":"normal","emotionalType":"normale","direction":"","consanguinity":"auto",)"
      R"("eventLabel":"","clinicalNotes":"","timeline":[]})");
}

// Once structuralType is present, even empty, relationType is not read; the data is kept as it is
// unless a value is invalid or derived, and only then are a missing direction and consanguinity
// filled in, while unknown keys stay.
TEST(NormaliseEdge, InvalidValuesAndDerivedFieldsAreRewrittenOtherwiseTheEdgeIsKept) {
  struct Case {
    const char* name;
    const char* data;
    const char* expected;
  };
  const Case cases[] = {
      {"invalid direction", R"({"structuralType":"normal","direction":"victime","x":1})",
       R"({"structuralType":"normal","direction":"","x":1,"consanguinity":"auto"})"},
      {"invalid consanguinity", R"({"structuralType":"mariage","consanguinity":"oui"})",
       R"({"structuralType":"mariage","consanguinity":"auto","direction":""})"},
      {"wrong-typed direction",
       R"({"structuralType":"normal","direction":1,"consanguinity":"off"})",
       R"({"structuralType":"normal","direction":"","consanguinity":"off"})"},
      {"derived fields",
       R"({"structuralType":"mariage","consanguineous":true,"consanguinityDegree":2,"incest":false,)"
       R"("incestDegree":null,"siblingStagger":4,"filiationStagger":1,"marqueCouple":"m","d":"aToB"})",
       R"({"structuralType":"mariage","d":"aToB","direction":"","consanguinity":"auto"})"},
      {"valid values kept as they are",
       R"({"structuralType":"normal","emotionalType":"negligence","direction":"bToA","consanguinity":"force","10":1})",
       R"({"10":1,"structuralType":"normal","emotionalType":"negligence","direction":"bToA","consanguinity":"force"})"},
      {"an empty structural type is still set",
       R"({"structuralType":"","emotionalType":"proche","relationType":"divorce"})",
       R"({"structuralType":"","emotionalType":"proche","relationType":"divorce"})"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(normalisedEdgeData(Json::parse(c.data)), c.expected) << c.name;
}

TEST(NormaliseDocument, CounterIsRaisedAboveDrawnIds) {
  struct Case {
    long long counter;
    std::vector<std::string> ids;
    long long expected;
  };
  // Only the numbers of node-, union- and edge- ids count, and the result is at least 1. For
  // example, union-9 lifts 1 to 10, while a leading zero, a letter, another prefix, no digits or
  // an overflowing number raise nothing.
  const Case cases[] = {
      {12, {"patient", "node-2", "edge-11"}, 12},
      {1, {"patient", "node-2", "union-9", "edge-4"}, 10},
      {0, {"patient"}, 1},
      {-5, {}, 1},
      {3, {"node-09", "node-x7", "foyer-99", "edge-", "node-999999999999999999"}, 3},
  };
  for (const Case& c : cases) {
    GenogramDocument document;
    document.nextId = c.counter;
    for (std::size_t i = 0; i < c.ids.size(); ++i) {
      // Even positions become person nodes and odd ones filiation edges, so union-9 is read from a
      // person's id: the prefix counts, not the kind of node.
      if (i % 2 == 0) {
        document.nodes.push_back(makePerson(c.ids[i], "", ""));
      } else {
        document.edges.push_back(makeFiliationEdge(c.ids[i], "a", "bottom", "b"));
      }
    }
    raiseCounterAboveIds(document);
    EXPECT_EQ(document.nextId, c.expected) << c.counter;
  }
}

}  // namespace
}  // namespace zir
