// The engine's surface for the front end: one generic entry point plus the
// lookups called on every render, which skip the JSON wrapping.
#include <emscripten/bind.h>

#include <string>

#include "base/json_reader.hpp"
#include "i18n/catalogue.hpp"
#include "i18n/collation.hpp"
#include "seam/seam.hpp"
#include "wasm/intl_collator.hpp"

namespace zir::wasm {
namespace {

std::string traduireJs(const std::string& cle, const std::string& parametres) {
  try {
    return traduire(cle, parametres.empty() ? Json() : parseJson(parametres));
  } catch (...) {
    return cle;  // a lookup never fails the view that asked for it
  }
}

std::string appelerJs(const std::string& nom, const std::string& arguments) {
  return seam::appeler(nom, arguments);
}

struct Init {
  Init() { setTextCollator(makeIntlCollator()); }
};
const Init init;

}  // namespace
}  // namespace zir::wasm

EMSCRIPTEN_BINDINGS(ziridarivo_engine) {
  emscripten::function("appeler", &zir::wasm::appelerJs);
  emscripten::function("traduire", &zir::wasm::traduireJs);
}
