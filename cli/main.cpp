// Command-line access to the engine.
//   ziridarivo-cli call [--langue fr|en|pseudo] NAME ARGS_JSON
//       one engine call, exactly as the front end makes it through the seam
//   ziridarivo-cli check FILE [--lang fr|en]
//       the import checks of a record file: prints {"checksum": "ok" | "mismatch"
//       | "absent", "reason": null or the translated reason}; exits 0 when the
//       file would be accepted, 1 when it is refused
//   ziridarivo-cli checksum FILE
//       the record checksum of a file (8 hexadecimal digits)
//   ziridarivo-cli svg FILE [--legend] [--events] [--notice TEXT]
//       the SVG document of the record's genogram, drawn where its nodes stand,
//       with the kinship marks the editor shows
//   ziridarivo-cli diagnose FILE
//       the drawing diagnostics of the record's genogram as JSON
//   ziridarivo-cli layout FILE
//       the record with its genogram laid out by the automatic layout (its
//       other fields kept, its checksum, when it has one, computed afresh)
//   ziridarivo-cli generate PERSONS [SEED]
//       a record file holding a generated genogram of that many persons, the
//       one the benchmarks measure (seed 7 unless given)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#if defined(__GLIBC__)
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>
#endif

#include "base/json_reader.hpp"
#include "document/dates.hpp"
#include "document/generator.hpp"
#include "document/record_file.hpp"
#include "drawing/composer.hpp"
#include "drawing/diagnostics.hpp"
#include "editor/canvas_view.hpp"
#include "i18n/catalogue.hpp"
#include "i18n/collation.hpp"
#include "layout/search.hpp"
#include "native/icu_collator.hpp"
#include "seam/seam.hpp"

namespace {

int usage() {
  std::cerr << "usage: ziridarivo-cli call [--langue fr|en|pseudo] NAME ARGS_JSON\n"
               "       ziridarivo-cli check FILE [--lang fr|en]\n"
               "       ziridarivo-cli checksum FILE\n"
               "       ziridarivo-cli svg FILE [--legend] [--events] [--notice TEXT]\n"
               "       ziridarivo-cli diagnose FILE\n"
               "       ziridarivo-cli layout FILE\n"
               "       ziridarivo-cli generate PERSONS [SEED]\n";
  return 2;
}

// The whole file in one read: record files run to megabytes.
std::optional<std::string> readFile(const std::string& path) {
  std::FILE* in = std::fopen(path.c_str(), "rb");
  std::string text;
  bool read = in != nullptr;
  if (read) {
    std::error_code error;
    const auto size = std::filesystem::file_size(path, error);
    if (!error) text.resize(static_cast<std::size_t>(size));
    std::size_t got = std::fread(text.data(), 1, text.size(), in);
    text.resize(got);
    // Anything past the size first seen (a file still being written).
    char buffer[65536];
    while ((got = std::fread(buffer, 1, sizeof buffer, in)) > 0) text.append(buffer, got);
    read = std::ferror(in) == 0;
    std::fclose(in);
  }
  if (!read) {
    std::cerr << "ziridarivo-cli: cannot read " << path << '\n';
    return std::nullopt;
  }
  return text;
}

void writeLine(std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fputc('\n', stdout);
}

int check(std::vector<std::string> args) {
  for (std::size_t i = 0; i + 1 < args.size(); ++i) {
    if (args[i] != "--lang") continue;
    const auto langue = zir::langueDepuisCle(args[i + 1]);
    if (!langue || *langue == zir::Langue::pseudo) {
      std::cerr << "ziridarivo-cli: unknown language '" << args[i + 1] << "'\n";
      return 2;
    }
    zir::setLanguage(*langue);
    args.erase(args.begin() + static_cast<std::ptrdiff_t>(i),
               args.begin() + static_cast<std::ptrdiff_t>(i) + 2);
    break;
  }
  if (args.size() != 1) return usage();

  zir::RecordFileReading reading;
  std::error_code error;
  const auto size = std::filesystem::file_size(args[0], error);
  if (!error && size > zir::kRecordFileMaxBytes) {
    // Refused before reading, as the application does.
    reading.outcome = zir::RecordFileReading::Outcome::tooLarge;
    reading.refusal = zir::tooLargeRefusal(size);
  } else {
    const auto text = readFile(args[0]);
    if (!text) return 2;
    reading = zir::readRecordFile(*text, 1);
  }
  zir::Json out = zir::Json::object();
  out["checksum"] = std::string(zir::checksumStatusName(reading.checksum));
  out["reason"] = reading.refusal
                      ? zir::Json(zir::traduire(reading.refusal->cle, reading.refusal->parametres))
                      : zir::Json(nullptr);
  std::cout << zir::stringify(out) << '\n';
  return reading.outcome == zir::RecordFileReading::Outcome::accepted ? 0 : 1;
}

int checksum(const std::vector<std::string>& args) {
  if (args.size() != 1) return usage();
  const auto text = readFile(args[0]);
  if (!text) return 2;
  const zir::Json file = zir::parseJson(*text);
  if (file.is_discarded()) {
    std::cerr << "ziridarivo-cli: " << zir::traduire("imports.pasUnGenogramme") << '\n';
    return 1;
  }
  std::cout << zir::recordChecksum(file) << '\n';
  return 0;
}

// The text of a record file, refused (with a note on standard error) when it
// cannot be read or is larger than the application accepts.
std::optional<std::string> readRecordText(const std::string& path) {
  std::error_code error;
  const auto size = std::filesystem::file_size(path, error);
  if (error) {
    std::cerr << "ziridarivo-cli: cannot read " << path << '\n';
    return std::nullopt;
  }
  if (size > zir::kRecordFileMaxBytes) {
    const zir::RecordFileRefusal refusal = zir::tooLargeRefusal(size);
    std::cerr << "ziridarivo-cli: " << path << ": "
              << zir::traduire(refusal.cle, refusal.parametres) << '\n';
    return std::nullopt;
  }
  return readFile(path);
}

// The genogram of a record file: the checked and normalised document when
// the file passes the import checks, otherwise its `nodes`, `edges` and
// `nextId` as they are (with a note on standard error). `file`, when given,
// receives the file's whole JSON object, its nodes and edges normalised as
// the document holds them when it passes (`accepted` then set).
std::optional<zir::GenogramDocument> readGenogram(const std::string& path,
                                                  zir::Json* file = nullptr,
                                                  bool* accepted = nullptr) {
  const auto text = readRecordText(path);
  if (!text) return std::nullopt;
  if (!file) {
    zir::RecordFileReading reading = zir::readRecordFile(*text, 1);
    if (reading.outcome == zir::RecordFileReading::Outcome::accepted) {
      return std::move(reading.document);
    }
  }
  zir::Json parsed = zir::parseJson(*text);
  if (parsed.is_discarded() || !parsed.is_object()) {
    std::cerr << "ziridarivo-cli: " << path << ": " << zir::traduire("imports.pasUnGenogramme")
              << '\n';
    return std::nullopt;
  }
  const auto refusal = zir::validateRecordFile(parsed);
  if (!refusal) {
    zir::GenogramDocument document = zir::normalisedDocument(parsed, 1);
    if (file) *file = std::move(parsed);
    if (accepted) *accepted = true;
    return document;
  }
  std::cerr << "ziridarivo-cli: " << path << ": "
            << zir::traduire(refusal->cle, refusal->parametres)
            << " (nodes and edges read as they are)\n";
  zir::GenogramDocument document = zir::documentFromJson(parsed);
  if (file) *file = std::move(parsed);
  return document;
}

zir::CalendarDay today() {
  const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm local{};
  localtime_r(&now, &local);
  return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

int svg(const std::vector<std::string>& args) {
  std::optional<std::string> path;
  zir::OptionsSvg options;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--legend") {
      options.legende = true;
    } else if (args[i] == "--events") {
      options.evenements = true;
    } else if (args[i] == "--notice" && i + 1 < args.size()) {
      options.mention = args[++i];
    } else if (!path && args[i].rfind("--", 0) != 0) {
      path = args[i];
    } else {
      return usage();
    }
  }
  if (!path) return usage();
  const auto document = readGenogram(*path);
  if (!document) return 1;
  // Drawn as the editor draws it: with the consanguinity and incest marks
  // that the family structure gives (the file does not store them).
  const std::vector<zir::Edge> shown = zir::aretesMarquees(document->nodes, document->edges);
  const auto drawing = zir::composerSvg(document->nodes, shown, options, today());
  if (!drawing) {
    std::cerr << "ziridarivo-cli: " << *path << ": no person to draw\n";
    return 1;
  }
  writeLine(drawing->markup);
  return 0;
}

int diagnose(const std::vector<std::string>& args) {
  if (args.size() != 1) return usage();
  const auto document = readGenogram(args[0]);
  if (!document) return 1;
  zir::Json record = zir::diagnosticDessin(document->nodes, document->edges).toJson();
  // Inversions compare positions before and after a layout; measured on the
  // stored positions nothing has moved.
  record["inv"] = 0;
  std::cout << zir::stringify(record) << '\n';
  return 0;
}

// Whether a node or an edge read as it is (without the import checks) comes
// back from the document exactly as read once its position is set, the
// position written as the document writes it: so it does when it is an
// object whose events (the `timeline` of a person's metadata, or of a line's
// data) hold no null, which the document writes as an empty event.
bool eventsWriteBackAsRead(const zir::Json& holder) {
  if (!holder.is_object()) return true;
  const auto timeline = holder.find("timeline");
  return timeline == holder.end() || !timeline->is_array() ||
         std::none_of(timeline->begin(), timeline->end(),
                      [](const zir::Json& event) { return event.is_null(); });
}

bool nodeWritesBackAsRead(const zir::Json& node) {
  // A missing or null position comes out of the node's writing with only
  // the coordinates that differ from 0, which the position's own writing
  // does not do: such a node is written whole by the document.
  if (!node.is_object() || !node.contains("position") || node["position"].is_null()) return false;
  const auto data = node.find("data");
  if (data == node.end() || !data->is_object()) return true;
  const auto metadata = data->find("metadata");
  return metadata == data->end() || eventsWriteBackAsRead(*metadata);
}

bool edgeWritesBackAsRead(const zir::Json& edge) {
  if (!edge.is_object()) return false;
  const auto data = edge.find("data");
  return data == edge.end() || eventsWriteBackAsRead(*data);
}

int layout(const std::vector<std::string>& args) {
  if (args.size() != 1) return usage();
  zir::Json record;
  bool accepted = false;
  auto document = readGenogram(args[0], &record, &accepted);
  if (!document) return 1;
  const std::vector<zir::Position> laid =
      zir::positionsOrganisees(document->nodes, document->edges);
  if (accepted) {
    // The file's nodes and edges are the document's, and each node passed
    // the checks with a position of two numbers: only coordinates change,
    // each written where it differs, as the document writes a node. Writing
    // every node back from the document would copy the whole file again.
    zir::Json& nodes = record["nodes"];
    for (std::size_t i = 0; i < laid.size(); ++i) {
      zir::Json& position = nodes[i]["position"];
      if (laid[i].x != position["x"].get<double>()) position["x"] = laid[i].x;
      if (laid[i].y != position["y"].get<double>()) position["y"] = laid[i].y;
    }
  } else {
    // Nodes and edges read as they are: written back as the document writes
    // them, which keeps each one as it was read except its position. Only
    // the values the document cannot keep as they are (see nodeWritesBackAsRead)
    // are written from the document, and each position as the document
    // writes it; copying the whole file through the document again would
    // cost as much as reading it.
    zir::Json& nodes = record["nodes"];
    if (!nodes.is_array()) nodes = zir::Json::array();
    for (std::size_t i = 0; i < laid.size(); ++i) {
      zir::Node& node = document->nodes[i];
      node.position.x = laid[i].x;
      node.position.y = laid[i].y;
      zir::Json& stored = nodes[i];
      if (!nodeWritesBackAsRead(stored)) {
        stored = node.toJson();
        continue;
      }
      zir::Json position = node.position.toJson();
      zir::Json& storedPosition = stored["position"];
      if (position != storedPosition) storedPosition = std::move(position);
    }
    zir::Json& edges = record["edges"];
    if (!edges.is_array()) edges = zir::Json::array();
    for (std::size_t i = 0; i < document->edges.size(); ++i) {
      if (!edgeWritesBackAsRead(edges[i])) edges[i] = document->edges[i].toJson();
    }
  }
  record["nextId"] = document->nextId;
  // A record that carried a checksum must still read back as undamaged.
  if (record.contains("checksum")) record["checksum"] = zir::recordChecksum(record);
  writeLine(zir::stringify(record, 2));
  // The process ends here: its memory goes back to the system at once,
  // sooner than the record and the document freed value by value.
  std::fflush(stdout);
  std::_Exit(0);
}

std::optional<long long> wholeNumber(const std::string& text, long long min, long long max) {
  if (text.empty() || text.size() > 10) return std::nullopt;
  long long value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  if (value < min || value > max) return std::nullopt;
  return value;
}

std::string nowIso() {
  const auto now = std::chrono::system_clock::now();
  const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
  const auto millis =
      std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
  std::tm utc{};
  gmtime_r(&seconds, &utc);
  char text[64];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", utc.tm_year + 1900,
                utc.tm_mon + 1, utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec,
                static_cast<int>(millis));
  return text;
}

int generate(const std::vector<std::string>& args) {
  if (args.empty() || args.size() > 2) return usage();
  const auto persons = wholeNumber(args[0], 1, 100000);
  const auto seed =
      args.size() == 2 ? wholeNumber(args[1], 0, 4294967295LL) : std::optional<long long>(7);
  if (!persons || !seed) {
    std::cerr << "ziridarivo-cli: generate takes a number of persons from 1 to 100000 and a seed "
                 "from 0 to 4294967295\n";
    return 2;
  }
  const zir::GenogramDocument document =
      zir::genererGenogramme(static_cast<int>(*persons), static_cast<std::uint32_t>(*seed));
  std::cout << zir::buildRecordFile("patient-generated", {}, document, nowIso()) << '\n';
  return 0;
}

int call(std::vector<std::string> args) {
  if (args.size() >= 2 && args[0] == "--langue") {
    const auto langue = zir::langueDepuisCle(args[1]);
    if (!langue) {
      std::cerr << "ziridarivo-cli: unknown language '" << args[1] << "'\n";
      return 2;
    }
    zir::setLanguage(*langue);
    args.erase(args.begin(), args.begin() + 2);
  }
  if (args.size() != 2) return usage();
  std::cout << zir::seam::appeler(args[0], args[1]) << '\n';
  return 0;
}

// A record of a thousand persons takes the reading, the layout search and the
// writing some 35 MiB of memory, all of it fresh: in pages of 4 KiB that is
// over 7000 page faults, each a trip into the kernel. The heap is grown once
// instead, by room enough for records of a couple of thousand persons, and
// the kernel asked to back it with huge pages where it does so on request
// (transparent huge pages in "madvise" mode, Debian's default). The room
// stays reserved; pages never touched cost nothing. A larger record grows the
// heap further as usual.
void reserveHeap() {
#if defined(__GLIBC__)
  constexpr std::size_t kReserve = std::size_t{96} << 20;
  constexpr std::uintptr_t kHugePage = std::uintptr_t{2} << 20;
  // Taken from the heap rather than mapped apart, and kept once freed.
  mallopt(M_MMAP_THRESHOLD, static_cast<int>(kReserve * 2));
  mallopt(M_TRIM_THRESHOLD, static_cast<int>(kReserve * 4));
  void* block = std::malloc(kReserve);
  if (block == nullptr) return;
  // From the first huge-page boundary in the block to the last below the
  // heap's end.
  const auto offset = [](const void* at) {
    return reinterpret_cast<std::uintptr_t>(at) % kHugePage;
  };
  char* start = static_cast<char*>(block) + (kHugePage - offset(block)) % kHugePage;
  char* top = static_cast<char*>(sbrk(0));
  char* end = top - offset(top);
  // Only where the block did come from the heap (not from a mapping of its
  // own, the allocator's fallback when the heap cannot grow).
  if (static_cast<char*>(block) + kReserve <= top && end > start) {
    madvise(start, static_cast<std::size_t>(end - start), MADV_HUGEPAGE);
  }
  std::free(block);
#endif
}

}  // namespace

int main(int argc, char** argv) {
  reserveHeap();
  zir::setTextCollator(zir::makeIcuCollator());
  if (argc < 2) return usage();
  const std::string command = argv[1];
  if (command == "call") return call(std::vector<std::string>(argv + 2, argv + argc));
  if (command == "check") return check(std::vector<std::string>(argv + 2, argv + argc));
  if (command == "checksum") return checksum(std::vector<std::string>(argv + 2, argv + argc));
  if (command == "svg") return svg(std::vector<std::string>(argv + 2, argv + argc));
  if (command == "diagnose") return diagnose(std::vector<std::string>(argv + 2, argv + argc));
  if (command == "layout") return layout(std::vector<std::string>(argv + 2, argv + argc));
  if (command == "generate") return generate(std::vector<std::string>(argv + 2, argv + argc));
  return usage();
}
