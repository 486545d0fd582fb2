// libFuzzer target for everything the engine does with a record file from
// outside: parse, checksum, structure scan, validation, normalisation, and the
// export of what was accepted. Run by run.sh, not by CI.
//
// Beyond "no crash, leak or hang", it checks what must hold for every input:
//   - the engine's JSON text reads back to the same text (escapes, numbers,
//     key order);
//   - an accepted file, normalised and exported again, reads back with a
//     matching checksum and as the same document, unless normalisation's
//     added fields pushed it over a count or size limit.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "base/ecma_json.hpp"
#include "base/json_reader.hpp"
#include "document/record_file.hpp"

namespace {

void require(bool condition, const char* what) {
  if (condition) return;
  std::fprintf(stderr, "invariant broken: %s\n", what);
  std::abort();
}

void checkTextRoundTrip(std::string_view text) {
  const zir::Json value = zir::Json::parse(text.begin(), text.end(), nullptr, false);
  if (value.is_discarded()) return;
  const std::string once = zir::stringify(value);
  const zir::Json again = zir::Json::parse(once, nullptr, false);
  require(!again.is_discarded(), "stringify wrote text that does not parse");
  require(zir::stringify(again) == once, "stringify is not stable over a round trip");
  require(zir::recordChecksum(again) == zir::recordChecksum(value),
          "checksum depends on more than the text");
}

// The engine's reader accepts what nlohmann's strict reader accepts and reads
// the same values, wherever no escape is involved (it
// also reads lone surrogate escapes, which nlohmann refuses).
void checkReaderAgrees(std::string_view text) {
  if (text.find("\\u") != std::string_view::npos) return;
  const zir::Json expected = zir::Json::parse(text.begin(), text.end(), nullptr, false);
  const zir::Json actual = zir::parseJson(text);
  require(actual.is_discarded() == expected.is_discarded(),
          "the reader accepts what the standard reader refuses, or the reverse");
  if (expected.is_discarded()) return;
  require(actual == expected, "the reader reads other values than the standard reader");
}

void checkExportReadsBack(const zir::RecordFileReading& reading) {
  const std::string file = zir::buildRecordFile("patient-1700000000000-fuzz", reading.identity,
                                                reading.document, "2024-03-05T13:07:42.123Z");
  const zir::RecordFileReading again = zir::readRecordFile(file, 1);
  if (again.outcome == zir::RecordFileReading::Outcome::tooLarge) return;
  require(again.checksum == zir::ChecksumStatus::ok,
          "an exported file does not match its own checksum");
  if (again.outcome == zir::RecordFileReading::Outcome::refused) {
    const std::string& cle = again.refusal->cle;
    require(cle == "imports.tropDeValeurs" || cle == "imports.tropDeProprietes",
            "an exported file is refused for a reason normalisation cannot cause");
    return;
  }
  require(again.outcome == zir::RecordFileReading::Outcome::accepted,
          "an exported file is unreadable");
  require(zir::stringify(zir::documentToJson(again.document)) ==
              zir::stringify(zir::documentToJson(reading.document)),
          "an exported file reads back as another document");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  checkTextRoundTrip(text);
  checkReaderAgrees(text);
  const zir::RecordFileReading reading = zir::readRecordFile(text, 2);
  if (reading.outcome == zir::RecordFileReading::Outcome::accepted) checkExportReadsBack(reading);
  return 0;
}
