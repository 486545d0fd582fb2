// Command-line access to the engine.
//   ziridarivo-cli call [--langue fr|en|pseudo] NAME ARGS_JSON
//       one engine call, exactly as the front end makes it through the seam
//   ziridarivo-cli check FILE [--lang fr|en]
//       the import checks of a record file: prints {"checksum": "ok" | "mismatch"
//       | "absent", "reason": null or the translated reason}; exits 0 when the
//       file would be accepted, 1 when it is refused
//   ziridarivo-cli checksum FILE
//       the record checksum of a file (8 hexadecimal digits)
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include "document/record_file.hpp"
#include "i18n/catalogue.hpp"
#include "i18n/collation.hpp"
#include "native/icu_collator.hpp"
#include "seam/seam.hpp"

namespace {

int usage() {
  std::cerr << "usage: ziridarivo-cli call [--langue fr|en|pseudo] NAME ARGS_JSON\n"
               "       ziridarivo-cli check FILE [--lang fr|en]\n"
               "       ziridarivo-cli checksum FILE\n";
  return 2;
}

std::optional<std::string> readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    std::cerr << "ziridarivo-cli: cannot read " << path << '\n';
    return std::nullopt;
  }
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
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
    args.erase(args.begin() + static_cast<std::ptrdiff_t>(i), args.begin() + static_cast<std::ptrdiff_t>(i) + 2);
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
  out["reason"] = reading.refusal ? zir::Json(zir::traduire(reading.refusal->cle, reading.refusal->parametres))
                                  : zir::Json(nullptr);
  std::cout << zir::stringify(out) << '\n';
  return reading.outcome == zir::RecordFileReading::Outcome::accepted ? 0 : 1;
}

int checksum(const std::vector<std::string>& args) {
  if (args.size() != 1) return usage();
  const auto text = readFile(args[0]);
  if (!text) return 2;
  const zir::Json file = zir::Json::parse(*text, nullptr, /*allow_exceptions=*/false);
  if (file.is_discarded()) {
    std::cerr << "ziridarivo-cli: " << zir::traduire("imports.pasUnGenogramme") << '\n';
    return 1;
  }
  std::cout << zir::recordChecksum(file) << '\n';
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

}  // namespace

int main(int argc, char** argv) {
  zir::setTextCollator(zir::makeIcuCollator());
  if (argc < 2) return usage();
  const std::string command = argv[1];
  if (command == "call") return call(std::vector<std::string>(argv + 2, argv + argc));
  if (command == "check") return check(std::vector<std::string>(argv + 2, argv + argc));
  if (command == "checksum") return checksum(std::vector<std::string>(argv + 2, argv + argc));
  return usage();
}
