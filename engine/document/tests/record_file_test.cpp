/*
 * Tests the record file format. buildRecordFile writes a genogram document as an indented JSON
 * envelope holding a version, the patient's identity, nodes, edges, the id counter, an optional
 * structure signature, a timestamp and a checksum. readRecordFile parses such text and reports an
 * outcome (too large, unreadable, refused or accepted), any refusal or warning, the checksum
 * status and the read document. validateRecordFile, recordChecksum and checksumStatus are also
 * tested on their own. Fixture files on disk supply invalid and valid inputs, and other inputs are
 * built from family() and then altered with JSON pointers or text replacement to reach each limit
 * and each kind of damage.
 */
#include "document/record_file.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "document/normalise.hpp"

namespace zir {
namespace {

const std::filesystem::path kFixtures =
    std::filesystem::path(ZIR_TEST_FIXTURES) / "document/tests/fixtures/record-files";

// Reads the file in binary mode, so its bytes reach the reader unchanged for the byte-for-byte
// comparisons.
std::string readText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Maps "valid" to an empty string, so a single EXPECT_EQ can check both acceptance and the reason
// for a refusal.
std::string reasonOf(const Json& file) {
  const auto reason = validateRecordFile(file);
  return reason ? reason->cle : "";
}

// A small genogram as the editor holds it: the patient, her parents' union,
// her father, and fields the engine does not know at several levels.
GenogramDocument family() {
  // nodes[0] of a new record is the patient; the filiation edge below targets it by the id
  // "patient".
  GenogramDocument document = newRecordDocument();
  document.nodes[0].data.metadata.identity.firstName = "Léa";
  document.nodes[0].data.metadata.identity.lastName = "Martin";
  document.nodes[0].data.metadata.identity.birthDate = "vers 1990";
  Node father = makePerson("node-2", "Paul", "Martin", "homme", "1960");
  father.data.metadata.clinicalNotes = "Suivi depuis 2015.\nVoir \"notes\" 😀";
  father.data.metadata.timeline.push_back(PersonEvent::fromJson(
      Json{{"date", "2001"}, {"description", "Déménagement"}, {"type", "migration"}}));
  document.nodes.push_back(std::move(father));
  document.nodes.push_back(makeUnion("union-3"));
  document.edges.push_back(makeCoupleEdge("edge-4", "node-2", "right", "union-3", "union-left"));
  document.edges.push_back(makeFiliationEdge("edge-5", "union-3", "union-children", "patient"));
  // The counter is set one above the highest numeric suffix in use (edge-5).
  document.nextId = 6;
  // Canvas bookkeeping, an unknown field and numeric-looking keys survive as stored.
  document.nodes[1].raw = document.nodes[1].toJson();
  document.nodes[1].raw["width"] = 60;
  document.nodes[1].raw["style"] = Json::parse(R"({"z":0.1,"10":1e21,"2":-1e-7})");
  return document;
}

TEST(RecordFile, ExportedFileReadsBackUnchangedWithItsChecksum) {
  GenogramDocument document = family();
  // Persons are normalised first, so this document matches the one the reader produces, since
  // reading also normalises.
  for (Node& node : document.nodes) node = normalisePerson(node);
  const std::string text =
      buildRecordFile("patient-1700000000000-k3x9", {}, document, "2024-03-05T13:07:42.123Z");
  const Json file = Json::parse(text);

  // Keys in the file's order, identity from the patient node, two-space indent.
  std::vector<std::string> keys;
  for (const auto& [key, value] : file.items()) keys.push_back(key);
  EXPECT_EQ(keys,
            (std::vector<std::string>{"version", "patientId", "firstName", "lastName", "birthDate",
                                      "nodes", "edges", "nextId", "exportedAt", "checksum"}));
  EXPECT_EQ(file["firstName"], "Léa");
  EXPECT_EQ(file["birthDate"], "vers 1990");
  // The first 18 bytes confirm the two-space indent and that version 5 is written first.
  EXPECT_EQ(text.substr(0, 18), "{\n  \"version\": 5,\n");
  // The style object shows keys and numbers written as JavaScript's JSON.stringify would:
  // integer-like keys first, in numeric order ("2" before "10"), and numbers such as 1e+21 and
  // -1e-7.
  EXPECT_NE(text.find(R"("style": {
        "2": -1e-7,
        "10": 1e+21,
        "z": 0.1
      })"),
            std::string::npos);

  const RecordFileReading reading = readRecordFile(text, 1);
  ASSERT_EQ(reading.outcome, RecordFileReading::Outcome::accepted);
  EXPECT_EQ(reading.checksum, ChecksumStatus::ok);
  EXPECT_FALSE(reading.warning);
  EXPECT_EQ(stringify(documentToJson(reading.document)), stringify(documentToJson(document)));
  // Rebuilding from the read document with the same patient id and timestamp must give back the
  // exact same bytes.
  EXPECT_EQ(buildRecordFile("patient-1700000000000-k3x9", {}, reading.document,
                            "2024-03-05T13:07:42.123Z"),
            text);
}

TEST(RecordFile, TheStructureSignatureGoesThroughAFileAndIsCheckedWithIt) {
  GenogramDocument document = family();
  for (Node& node : document.nodes) node = normalisePerson(node);
  const std::string text = buildRecordFile("r", {}, document, "2024-03-05T13:07:42.123Z",
                                           std::string("0123456789abcdef"));
  const Json file = Json::parse(text);
  std::vector<std::string> keys;
  for (const auto& [key, value] : file.items()) keys.push_back(key);
  // The signature goes between nextId and exportedAt, and the reader returns it.
  EXPECT_EQ(keys, (std::vector<std::string>{"version", "patientId", "firstName", "lastName",
                                            "birthDate", "nodes", "edges", "nextId",
                                            "structureSignature", "exportedAt", "checksum"}));
  const RecordFileReading reading = readRecordFile(text, 1);
  ASSERT_EQ(reading.outcome, RecordFileReading::Outcome::accepted);
  EXPECT_EQ(reading.checksum, ChecksumStatus::ok);
  EXPECT_EQ(reading.structureSignature, "0123456789abcdef");

  // The checksum covers it: a file whose signature was altered is damaged.
  Json altered = file;
  altered["structureSignature"] = "fedcba9876543210";
  // Because the checksum covers the signature, changing it makes the stored checksum mismatch.
  EXPECT_EQ(checksumStatus(altered), ChecksumStatus::mismatch);
}

TEST(RecordFile, IdentityComesFromThePatientElseFromTheRecord) {
  GenogramDocument document = family();
  const RecordIdentity record{"Dossier", std::nullopt, "2000"};
  // Identity comes from the patient node while one exists, even when record data is supplied.
  EXPECT_EQ(Json::parse(buildRecordFile("r", record, document, "t"))["firstName"], "Léa");

  // With no patient node, the record identity is used instead; a nullopt field is left out of the
  // file, and the checksum still matches.
  document.nodes[0].data.metadata.isPatient = false;
  const Json file = Json::parse(buildRecordFile("r", record, document, "t"));
  EXPECT_EQ(file["firstName"], "Dossier");
  EXPECT_FALSE(file.contains("lastName"));  // missing, so left out
  EXPECT_EQ(file["birthDate"], "2000");
  EXPECT_EQ(checksumStatus(file), ChecksumStatus::ok);
}

TEST(RecordFile, ChecksumIsFnv1aOverUtf16UnitsOfTheCompactText) {
  // Reference values from JavaScript (charCodeAt over JSON.stringify).
  struct Case {
    const char* envelope;
    const char* checksum;
  };
  const Case cases[] = {
      {"{}", "5465b825"},
      {R"({"a":"é😀"})", "3a523942"},
      // exportedAt and checksum are left out; "7" is listed first.
      {R"({"version":5,"exportedAt":"2024","checksum":"x","nodes":[],"7":null})", "08bd3063"},
  };
  // Each expected value is eight lowercase hex digits; the third case shows that exportedAt and
  // the checksum itself are left out, and that integer-like keys are hashed first.
  for (const Case& c : cases)
    EXPECT_EQ(recordChecksum(Json::parse(c.envelope)), c.checksum) << c.envelope;
}

TEST(RecordFile, ChecksumStatusOfChangedAndOlderFiles) {
  const std::string text = buildRecordFile("r", {}, family(), "2024-03-05T13:07:42.123Z");
  EXPECT_EQ(checksumStatus(Json::parse(text)), ChecksumStatus::ok);

  std::string changed = text;
  changed.replace(changed.find("Paul"), 4, "Paal");
  // A one-letter change in a name makes the checksum mismatch, but the file is still accepted.
  const RecordFileReading reading = readRecordFile(changed, 1);
  EXPECT_EQ(reading.checksum, ChecksumStatus::mismatch);
  EXPECT_EQ(reading.outcome, RecordFileReading::Outcome::accepted);  // the user may still import it

  std::string reexported = text;  // only the moment of writing differs
  // exportedAt is excluded from the checksum, so changing only the timestamp keeps the status ok.
  reexported.replace(reexported.find("2024-03-05"), 10, "2025-01-01");
  EXPECT_EQ(checksumStatus(Json::parse(reexported)), ChecksumStatus::ok);

  Json older = Json::parse(text);
  older.erase("checksum");
  EXPECT_EQ(checksumStatus(older), ChecksumStatus::absent);
  // A checksum that is not a string counts as absent, not as a mismatch, and so does any top-level
  // value that is not an object.
  older["checksum"] = 12;
  EXPECT_EQ(checksumStatus(older), ChecksumStatus::absent);
  EXPECT_EQ(checksumStatus(Json::array()), ChecksumStatus::absent);
}

TEST(RecordFile, EveryInvalidFixtureIsRefusedForItsOwnReason) {
  const std::map<std::string, std::string> expected = {
      {"not-an-object.json", "imports.invalide"},
      {"nodes-missing.json", "imports.membresAbsents"},
      {"edges-not-a-list.json", "imports.relationsAbsentes"},
      {"depth-13.json", "imports.tropProfond"},
      {"proto-deep-in-timeline.json", "imports.cleReservee"},
      {"household-node.json", "imports.membresMalFormes"},
      {"position-as-text.json", "imports.membresMalFormes"},
      {"edge-without-target.json", "imports.relationsMalFormees"},
      {"clinical-key-65.json", "imports.cleCliniqueTropLongue"},
  };
  std::set<std::string> seen;
  // Every file in the directory must have an expected reason, and the loop after this one requires
  // a file for every reason, so a new fixture needs a new map entry.
  for (const auto& entry : std::filesystem::directory_iterator(kFixtures / "invalid")) {
    const std::string name = entry.path().filename().string();
    seen.insert(name);
    ASSERT_TRUE(expected.count(name)) << "fixture without an expected reason: " << name;
    const RecordFileReading reading = readRecordFile(readText(entry.path()), 1);
    EXPECT_EQ(reading.outcome, RecordFileReading::Outcome::refused) << name;
    ASSERT_TRUE(reading.refusal) << name;
    EXPECT_EQ(reading.refusal->cle, expected.at(name)) << name;
  }
  for (const auto& [name, reason] : expected)
    EXPECT_TRUE(seen.count(name)) << "missing fixture " << name;
}

TEST(RecordFile, ValidFixturesAreAccepted) {
  // Every file in the valid directory must be accepted; the streamed refusal key is only read when
  // that check fails.
  for (const auto& entry : std::filesystem::directory_iterator(kFixtures / "valid")) {
    const RecordFileReading reading = readRecordFile(readText(entry.path()), 1);
    EXPECT_EQ(reading.outcome, RecordFileReading::Outcome::accepted) << entry.path().filename();
    EXPECT_FALSE(reading.refusal) << reading.refusal->cle;
  }
}

TEST(RecordFile, FileWrittenByTheBrowserChecksAndRebuildsByteForByte) {
  const std::string text = readText(kFixtures / "valid/exported-by-browser.json");
  const RecordFileReading reading = readRecordFile(text, 1);
  ASSERT_EQ(reading.outcome, RecordFileReading::Outcome::accepted);
  EXPECT_EQ(reading.checksum, ChecksumStatus::ok);
  // A file from the fixture's other writer must check ok and be rebuilt here to identical bytes.
  EXPECT_EQ(buildRecordFile("patient-1700000000000-k3x9", {}, reading.document,
                            "2024-03-05T13:07:42.123Z"),
            text);
}

// A valid file with `value` stored at `where` (a JSON pointer), for limits.
Json fileWith(const std::string& where, const Json& value) {
  // The exportedAt "t" and the value inserted after building leave the checksum unmatched, which
  // is fine because these tests call validateRecordFile. The pointer creates "/extra" when it is
  // missing.
  Json file = Json::parse(buildRecordFile("r", {}, family(), "t"));
  file[Json::json_pointer(where)] = value;
  return file;
}

std::string units(std::size_t count, const std::string& unit = "a") {
  std::string out;
  for (std::size_t i = 0; i < count; ++i) out += unit;
  return out;
}

// Lengths are counted in UTF-16 units. Ten thousand emoji are 20000 units, and one more "a" goes
// over; "é" takes two bytes but one unit, so 20000 of them are allowed.
TEST(RecordFile, EachLengthLimitAcceptsItsValueAndRefusesOneUnitMore) {
  const std::string emoji = "😀";  // two UTF-16 code units
  struct Case {
    const char* name;
    std::string where;
    Json atLimit;
    Json overLimit;
    std::string reason;
  };
  const std::string person = "/nodes/1/data/metadata";
  const std::string edgeData = "/edges/0/data";
  const Case cases[] = {
      {"note, counted in UTF-16 units", person + "/clinicalNotes", units(10000, emoji),
       units(10000, emoji) + "a", "imports.texteTropLong"},
      {"text anywhere", "/extra", units(20000, "é"), units(20001, "é"), "imports.texteTropLong"},
      {"first name", person + "/identity/firstName", units(100, emoji), units(100, emoji) + "a",
       "imports.champMembreTropLong"},
      {"manual age", person + "/identity/manualAge", units(200), units(201),
       "imports.champMembreTropLong"},
      {"birth date", person + "/identity/birthDate", units(40), units(41),
       "imports.dateMembreTropLongue"},
      {"death date", person + "/identity/deathDate", units(40), units(41),
       "imports.dateMembreTropLongue"},
      {"household", person + "/household", units(200), units(201), "imports.foyerTropLong"},
      {"node id", "/nodes/1/id", units(64), units(65), "imports.idMembreTropLong"},
      {"edge id", "/edges/0/id", units(64), units(65), "imports.idRelationTropLong"},
      {"edge target", "/edges/0/target", units(64), units(65), "imports.idExtremiteTropLong"},
      {"edge label", edgeData + "/eventLabel", units(200), units(201), "imports.libelleTropLong"},
      {"key", "/extra", Json{{units(32, emoji), 1}}, Json{{units(65), 1}}, "imports.cleTropLongue"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(reasonOf(fileWith(c.where, c.atLimit)), "");
    EXPECT_EQ(reasonOf(fileWith(c.where, c.overLimit)), c.reason);
  }
  const Json champ =
      validateRecordFile(fileWith(person + "/identity/deathDate", units(41)))->parametres;
  EXPECT_EQ(champ, Json({{"champ", "deathDate"}}));
}

// Counts a value together with every value nested inside it, containers included; for example,
// [0,0] counts 3.
std::size_t countValues(const Json& value) {
  std::size_t count = 1;
  if (value.is_structured()) {
    for (const Json& item : value) count += countValues(item);
  }
  return count;
}

// An array holding arrays of zeros, `count` values in all (itself included).
Json zeros(std::size_t count) {
  Json out = Json::array();
  // Each chunk costs chunk+1 values, its inner array plus its zeros, and chunks are capped at
  // 50000 to stay under the array-length limit. For count 5: left is 4, chunk is 3, one array of
  // three zeros is pushed, and left drops to 0, giving 1+1+3 = 5 values.
  for (std::size_t left = count - 1; left > 0;) {
    const std::size_t chunk = std::min<std::size_t>(left - 1, 50000);
    out.push_back(Json(std::vector<int>(chunk, 0)));
    left -= chunk + 1;
  }
  return out;
}

TEST(RecordFile, EachCountLimitAcceptsItsValueAndRefusesOneMore) {
  struct Case {
    const char* name;
    std::function<Json(std::size_t)> fileOf;
    std::size_t limit;
    std::string reason;
  };
  // "/extra" holds 0 so the values case can replace that single value; n - (countValues(base) - 1)
  // then makes the file total exactly n values.
  const Json base = fileWith("/extra", 0);
  const Json union3 = base["nodes"][2];
  const Json edge4 = base["edges"][0];
  // The limits are 50000 items in one array, 200000 values in the file, 100 properties in one
  // object, 2000 nodes and 6000 edges; each is accepted at its limit and refused one above it.
  const Case cases[] = {
      {"array length", [&](std::size_t n) { return fileWith("/extra", std::vector<int>(n, 0)); },
       50000, "imports.tableauTropGrand"},
      {"values in the file",
       [&](std::size_t n) { return fileWith("/extra", zeros(n - (countValues(base) - 1))); },
       200000, "imports.tropDeValeurs"},
      {"properties",
       [&](std::size_t n) {
         Json object = Json::object();
         // Each property name is the index followed by "k", so the n names are distinct.
         for (std::size_t i = 0; i < n; ++i) object[std::to_string(i).append("k")] = i;
         return fileWith("/extra", object);
       },
       100, "imports.tropDeProprietes"},
      {"nodes",
       [&](std::size_t n) {
         Json file = base;
         while (file["nodes"].size() < n) file["nodes"].push_back(union3);
         return file;
       },
       2000, "imports.tropDeMembres"},
      {"edges",
       [&](std::size_t n) {
         Json file = base;
         while (file["edges"].size() < n) file["edges"].push_back(edge4);
         return file;
       },
       6000, "imports.tropDeRelations"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(reasonOf(c.fileOf(c.limit)), "");
    EXPECT_EQ(reasonOf(c.fileOf(c.limit + 1)), c.reason);
  }
}

TEST(RecordFile, ReservedKeysAreRefusedAnywhere) {
  // These keys are refused at any depth, shown here inside an edge's timeline entry.
  for (const char* key : {"__proto__", "constructor", "prototype"}) {
    EXPECT_EQ(
        reasonOf(fileWith("/edges/0/data/timeline", Json::array({Json{{"date", ""}, {key, 1}}}))),
        "imports.cleReservee")
        << key;
  }
  // The match is exact and case-sensitive: "Constructor" and "proto" pass.
  EXPECT_EQ(reasonOf(fileWith("/extra", Json{{"Constructor", 1}, {"proto", 1}})), "");
}

TEST(RecordFile, DeepOrHugeInputIsRefusedWithoutExhaustingTheStack) {
  // Half a million nested brackets must be refused as too deep without overflowing the stack. The
  // checksum status is still reported, as a mismatch.
  const std::string deep = R"({"checksum":"00000000","nodes":[],"edges":[],"x":)" +
                           std::string(500000, '[') + std::string(500000, ']') + "}";
  const RecordFileReading reading = readRecordFile(deep, 1);
  EXPECT_EQ(reading.checksum, ChecksumStatus::mismatch);
  ASSERT_TRUE(reading.refusal);
  EXPECT_EQ(reading.refusal->cle, "imports.tropProfond");

  // Nine MiB of text is refused by size before parsing, and the sizes are reported in MiB against
  // a maximum of 8.
  const RecordFileReading large = readRecordFile(std::string(9 * 1048576, ' '), 1);
  EXPECT_EQ(large.outcome, RecordFileReading::Outcome::tooLarge);
  EXPECT_EQ(large.refusal->parametres, Json({{"taille", 9.0}, {"max", 8.0}}));

  // Empty text, an unclosed object, a broken literal and a number out of double range are all
  // unreadable.
  for (const char* text : {"", "{", "{\"nodes\":[]", "nul", "1e400"}) {
    EXPECT_EQ(readRecordFile(text, 1).outcome, RecordFileReading::Outcome::unreadable) << text;
  }
  // A lone surrogate escape is JSON as the browser reads it: this file is
  // read, then refused for what it lacks.
  EXPECT_EQ(readRecordFile("{\"a\":\"\\ud800\"}", 1).outcome, RecordFileReading::Outcome::refused);
}

// Damaged or odd texts of one small record: each gives the reading the
// application has always given (outcome, reason, checksum status).
TEST(RecordFile, DamagedTextsAreReadAsBefore) {
  // The compact text of a small record; each case below alters it once and expects "outcome reason
  // checksum".
  const std::string good = stringify(Json::parse(buildRecordFile("r", {}, family(), "t")));
  const auto replaced = [&](std::string_view from, std::string_view to) {
    std::string text = good;
    const std::size_t at = text.find(from);
    // Flags a pattern that is missing from the text, which would otherwise leave a case not
    // testing what it names.
    EXPECT_NE(at, std::string::npos) << from;
    return text.replace(at, from.size(), to);
  };
  struct Case {
    std::string text;
    std::string expected;  // outcome, reason key, checksum status
  };
  // Traced: bytes after a NUL and a leading BOM are ignored; numbers that overflow and invalid
  // UTF-8 are unreadable; a wrong type for x, id or source is refused; a rewritten huge integer or
  // a string counter is accepted with a mismatched checksum.
  const std::vector<Case> cases = {
      {good, "accepted  ok"},
      {good.substr(0, good.size() - 1), "unreadable imports.pasUnGenogramme absent"},
      {good.substr(0, good.size() / 2), "unreadable imports.pasUnGenogramme absent"},
      {good + std::string("\0junk", 5), "accepted  ok"},
      {"\xEF\xBB\xBF" + good, "accepted  ok"},
      {replaced(R"("nextId":6)", R"("nextId":1e999)"), "unreadable imports.pasUnGenogramme absent"},
      {replaced(R"("nextId":6)", R"("nextId":-1e400)"),
       "unreadable imports.pasUnGenogramme absent"},
      {replaced(R"("nextId":6)", R"("nextId":123456789012345678901234567890)"),
       "accepted  mismatch"},
      {replaced(R"("nextId":6)", R"("nextId":"6")"), "accepted  mismatch"},
      {replaced(R"("x":0)", R"("x":"0")"), "refused imports.membresMalFormes mismatch"},
      {replaced(R"("x":0)", R"("x":1e308)"), "accepted  mismatch"},
      {replaced(R"("x":0)", R"("x":null)"), "refused imports.membresMalFormes mismatch"},
      {replaced(R"("id":"node-2")", R"("id":"patient")"), "accepted  mismatch"},
      {replaced(R"("id":"node-2",)", ""), "refused imports.membresMalFormes mismatch"},
      {replaced(R"("id":"edge-4",)", ""), "refused imports.relationsMalFormees mismatch"},
      {replaced(R"("source":"node-2")", R"("source":2)"),
       "refused imports.relationsMalFormees mismatch"},
      {replaced(R"("nodes":[)", R"("nodes":{"a":1},"n":[)"),
       "refused imports.membresAbsents mismatch"},
      {replaced(R"("edges":[)", R"("edges":[],"e":[)"), "accepted  mismatch"},
      // A repeated key keeps its first place: the checksum text changes order.
      {replaced(R"("version":5,)", R"("version":5,"nodes":7,)"), "accepted  mismatch"},
      {replaced(R"("checksum":")", R"("checksum":0,"c":")"), "accepted  absent"},
      {replaced(R"("Paul")", R"("Pa\ud800ul")"), "accepted  mismatch"},
      {replaced(R"("Paul")", R"("Pa\u0000ul")"), "accepted  mismatch"},
      {replaced(R"("Paul")", "\"Pa\xC3ul\""), "unreadable imports.pasUnGenogramme absent"},
      {"[" + good + "]", "refused imports.invalide absent"},
      {"null", "refused imports.invalide absent"},
  };
  const auto outcomeName = [](RecordFileReading::Outcome outcome) {
    switch (outcome) {
      case RecordFileReading::Outcome::tooLarge: return "tooLarge";
      case RecordFileReading::Outcome::unreadable: return "unreadable";
      case RecordFileReading::Outcome::refused: return "refused";
      case RecordFileReading::Outcome::accepted: break;
    }
    return "accepted";
  };
  for (const Case& c : cases) {
    const RecordFileReading reading = readRecordFile(c.text, 1);
    // With no refusal the middle part is empty, which produces the double space in "accepted  ok".
    const std::string actual = std::string(outcomeName(reading.outcome)) + " " +
                               (reading.refusal ? reading.refusal->cle : "") + " " +
                               std::string(checksumStatusName(reading.checksum));
    EXPECT_EQ(actual, c.expected) << c.text;
  }
}

TEST(RecordFile, ReadingNormalisesAndKeepsNewIdsClearOfOldOnes) {
  const RecordFileReading reading =
      readRecordFile(readText(kFixtures / "valid/legacy-relation-type-without-counter.json"), 2);
  ASSERT_EQ(reading.outcome, RecordFileReading::Outcome::accepted);
  // No counter in the file, and ids up to edge-3 already used.
  EXPECT_EQ(reading.document.nextId, 4);
  const Json data = reading.document.edges[0].toJson()["data"];
  // Reading rewrites the legacy relation type into the current edge fields and fills in their
  // defaults.
  EXPECT_EQ(
      stringify(data),
      R"({"structuralType":"normal","emotionalType":"proche","direction":"",)"
      R"("consanguinity":"auto","eventLabel":"amis d'enfance","clinicalNotes":"","timeline":[]})");
  // The identity is read back from the patient node.
  EXPECT_EQ(reading.identity.firstName, "Léa");

  Json file = Json::parse(buildRecordFile("r", {}, family(), "t"));
  file["version"] = 7;
  file["nextId"] = 3;  // below edge-5
  // A version newer than 5 is still read, but with a warning that reports the version found.
  const RecordFileReading newer = readRecordFile(stringify(file), 1);
  ASSERT_TRUE(newer.warning);
  EXPECT_EQ(newer.warning->cle, "imports.versionPlusRecente");
  EXPECT_EQ(newer.warning->parametres, Json({{"version", 7}}));
  // A counter of 3 would reuse ids, so it is raised to 6, one above edge-5.
  EXPECT_EQ(newer.document.nextId, 6);
}

}  // namespace
}  // namespace zir
