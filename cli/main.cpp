// Command-line access to the engine.
//   ziridarivo-cli call [--langue fr|en|pseudo] NAME ARGS_JSON
//       one engine call, exactly as the front end makes it through the seam
#include <iostream>
#include <string>
#include <vector>

#include "i18n/catalogue.hpp"
#include "i18n/collation.hpp"
#include "native/icu_collator.hpp"
#include "seam/seam.hpp"

namespace {

int usage() {
  std::cerr << "usage: ziridarivo-cli call [--langue fr|en|pseudo] NAME ARGS_JSON\n";
  return 2;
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
  return usage();
}
