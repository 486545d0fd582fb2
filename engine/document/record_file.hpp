#pragma once
// The record file: one record's genogram with a short identity summary, a
// format version, the moment of writing and a checksum against accidental
// damage. It is the only format read back, so everything read from one is
// checked against fixed limits before any of it is used.
//
// The checksum is computed over JavaScript's compact JSON text of the file,
// so files written by the engine and by the browser check the same way.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/ecma_json.hpp"
#include "document/document.hpp"

namespace zir {

inline constexpr int kRecordFileVersion = 5;
// A larger file is refused before it is read.
inline constexpr std::size_t kRecordFileMaxBytes = 8388608;

// The record's own identity, written when no person is the index patient.
// A missing value leaves its key out of the file.
struct RecordIdentity {
  std::optional<std::string> firstName;
  std::optional<std::string> lastName;
  std::optional<std::string> birthDate;
};

// Why a file is refused: a catalogue key and its placeholders.
struct RecordFileRefusal {
  std::string cle;
  Json parametres = Json::object();

  // {"cle": ..., "parametres": {...}}
  Json toJson() const;
};

// `imports.tropVolumineux` for a file of that many bytes (size in whole MiB).
RecordFileRefusal tooLargeRefusal(std::uintmax_t bytes);

// The file text, indented by two spaces: `version`, `patientId`, the index
// patient's `firstName`, `lastName` and `birthDate` (from the first person
// with `isPatient`, else from `record`), `nodes` and `edges` as stored,
// `nextId`, `structureSignature` when given (the record's, so that a restored
// record keeps its positions; readers that do not know it pass it by),
// `exportedAt` (ISO 8601 in UTC, given by the caller), `checksum`.
std::string buildRecordFile(std::string_view recordId, const RecordIdentity& record,
                            const GenogramDocument& document, std::string_view exportedAt,
                            const std::optional<std::string>& structureSignature = std::nullopt);

// FNV-1a (32 bits) over the UTF-16 code units of the compact JSON text of the
// envelope without `checksum` and `exportedAt`: 8 lowercase hex digits.
std::string recordChecksum(const Json& envelope);

enum class ChecksumStatus { absent, ok, mismatch };
std::string_view checksumStatusName(ChecksumStatus status);  // "absent", "ok", "mismatch"

// `absent` when the file is not an object or its `checksum` is not text
// (older files carry none); otherwise whether it matches.
ChecksumStatus checksumStatus(const Json& file);

// Walks every value of the file without recursion and refuses it on the first
// limit exceeded (values, depth, text, array, properties, key length,
// reserved keys). Lengths count UTF-16 code units.
std::optional<RecordFileRefusal> scanStructure(const Json& file);

// The checks of a file about to be imported or restored, in order, stopping at
// the first refusal: shape, scanStructure, counts, node and edge shape, field
// lengths. Nothing else is refused (dangling references, duplicate ids).
std::optional<RecordFileRefusal> validateRecordFile(const Json& file);

// Everything the engine does with a file's text before it replaces a
// genogram: parse, checksum, validation, then normalisation.
struct RecordFileReading {
  enum class Outcome {
    tooLarge,    // over kRecordFileMaxBytes: refusal `imports.tropVolumineux`
    unreadable,  // not JSON: refusal `imports.pasUnGenogramme`
    refused,     // refusal holds the validation reason
    accepted,
  };
  Outcome outcome = Outcome::unreadable;
  ChecksumStatus checksum = ChecksumStatus::absent;
  std::optional<RecordFileRefusal> refusal;
  // `imports.versionPlusRecente` when the file's version is above ours.
  std::optional<RecordFileRefusal> warning;
  // The file's own `firstName`, `lastName`, `birthDate` where they are texts.
  RecordIdentity identity;
  // Accepted files only: persons and edges normalised; the counter is the
  // file's `nextId` (`counterWhenMissing` when it is not a number), raised
  // above every id already drawn. Orphan unions are left to the caller.
  GenogramDocument document;
  // The file's `structureSignature` when it is a text.
  std::optional<std::string> structureSignature;
};

RecordFileReading readRecordFile(std::string_view text, long long counterWhenMissing);

// The document of a file that validateRecordFile accepts, as readRecordFile
// gives it; the file's `nodes` and `edges` are normalised in place (the
// document's nodes and edges are read from them).
GenogramDocument normalisedDocument(Json& file, long long counterWhenMissing);

}  // namespace zir
