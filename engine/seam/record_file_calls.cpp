/*
 * Registers the record-file calls of the seam's call table. Each call takes the JSON argument
 * array and returns JSON. Arguments are read by position, and a wrong form throws Refus
 * "seam.argument" with that position. Identities, reading outcomes and motifs are turned into JSON
 * here, with absent values left out or sent as null. Refusals and warnings carry their sentence in
 * the current language beside their key and placeholders.
 */
#include <string>

#include "document/document.hpp"
#include "document/normalise.hpp"
#include "document/record_file.hpp"
#include "i18n/catalogue.hpp"
#include "seam/calls.hpp"

namespace zir::seam {
namespace {

const Json& objectArg(const Json& args, std::size_t index) {
  const Json& value = arg(args, index);
  if (!value.is_object()) throw Refus("seam.argument", {{"position", index}});
  return value;
}

// A key that is missing, or that holds a non-string such as a number, counts as absent rather than
// as an error.
std::optional<std::string> optionalText(const Json& object, const char* key) {
  const auto found = object.find(key);
  if (found == object.end() || !found->is_string()) return std::nullopt;
  return found->get<std::string>();
}

RecordIdentity identityArg(const Json& args, std::size_t index) {
  const Json& value = arg(args, index);
  // Null stands for no identity, with all three fields empty; it is not a refusal.
  if (value.is_null()) return {};
  if (!value.is_object()) throw Refus("seam.argument", {{"position", index}});
  return {optionalText(value, "firstName"), optionalText(value, "lastName"),
          optionalText(value, "birthDate")};
}

// Only the fields present are written, so an empty identity gives {}.
Json identityJson(const RecordIdentity& identity) {
  Json out = Json::object();
  if (identity.firstName) out["firstName"] = *identity.firstName;
  if (identity.lastName) out["lastName"] = *identity.lastName;
  if (identity.birthDate) out["birthDate"] = *identity.birthDate;
  return out;
}

// The key and placeholders, with the sentence in the current language.
Json motifJson(const std::optional<RecordFileRefusal>& motif) {
  // No motif crosses as JSON null, which is how a reading with no refusal or no warning is sent.
  if (!motif) return nullptr;
  Json out = motif->toJson();
  out["texte"] = traduire(motif->cle, motif->parametres);
  return out;
}

// The accepted case breaks out to the final return, which also names any value outside the four
// listed.
std::string_view outcomeName(RecordFileReading::Outcome outcome) {
  switch (outcome) {
    case RecordFileReading::Outcome::tooLarge: return "volumineux";
    case RecordFileReading::Outcome::unreadable: return "illisible";
    case RecordFileReading::Outcome::refused: return "refuse";
    case RecordFileReading::Outcome::accepted: break;
  }
  return "accepte";
}

// [text of the file, counter when the file has none (1 when absent)]
Json lireFichierDossier(const Json& args) {
  const std::string text = textArg(args, 0);
  const Json& counter = arg(args, 1);
  // The counter must be null or an integer, so a float such as 2.0 is refused at position 1.
  if (!counter.is_null() && !counter.is_number_integer())
    throw Refus("seam.argument", {{"position", 1}});
  const RecordFileReading reading =
      readRecordFile(text, counter.is_null() ? 1 : counter.get<long long>());
  Json out = Json::object();
  out["etat"] = std::string(outcomeName(reading.outcome));
  out["checksum"] = std::string(checksumStatusName(reading.checksum));
  out["motif"] = motifJson(reading.refusal);
  out["avertissement"] = motifJson(reading.warning);
  out["identite"] = identityJson(reading.identity);
  // The document crosses only for an accepted reading; tooLarge, unreadable and refused give null.
  out["document"] = reading.outcome == RecordFileReading::Outcome::accepted
                        ? documentToJson(reading.document)
                        : Json(nullptr);
  // The signature is written inside the document object, so it appears only beside an accepted
  // document.
  if (reading.outcome == RecordFileReading::Outcome::accepted && reading.structureSignature) {
    out["document"]["structureSignature"] = *reading.structureSignature;
  }
  return out;
}

}  // namespace

void addRecordFileCalls(CallTable& table) {
  // [record id, record identity or null, document {nodes, edges, nextId,
  // structureSignature?}, exportedAt]
  table["buildRecordFile"] = [](const Json& a) {
    // The signature is read from the document object itself. A missing or non-string value leaves
    // it empty rather than refusing the call.
    const Json& document = objectArg(a, 2);
    std::optional<std::string> signature;
    if (document.contains("structureSignature") && document["structureSignature"].is_string()) {
      signature = document["structureSignature"].get<std::string>();
    }
    return Json(buildRecordFile(textArg(a, 0), identityArg(a, 1), documentFromJson(document),
                                textArg(a, 3), signature));
  };
  table["recordChecksum"] = [](const Json& a) { return Json(recordChecksum(arg(a, 0))); };
  table["checksumStatus"] = [](const Json& a) {
    return Json(std::string(checksumStatusName(checksumStatus(arg(a, 0)))));
  };
  table["validateRecordFile"] = [](const Json& a) {
    return motifJson(validateRecordFile(arg(a, 0)));
  };
  table["normalisePerson"] = [](const Json& a) {
    return normalisePerson(Node::fromJson(objectArg(a, 0))).toJson();
  };
  table["normaliseEdge"] = [](const Json& a) {
    return normaliseEdge(Edge::fromJson(objectArg(a, 0))).toJson();
  };
  table["lireFichierDossier"] = lireFichierDossier;
}

}  // namespace zir::seam
