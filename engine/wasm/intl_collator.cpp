// The browser's Intl.Collator behind the engine's collation interface.
#include <emscripten.h>

#include <memory>
#include <string>

#include "i18n/collation.hpp"
#include "wasm/intl_collator.hpp"

// Collators are cached by locale and options on the JavaScript side: building
// one per comparison would dominate the cost of sorting a list.
// clang-format off
EM_JS(int, zir_intl_compare,
      (const char* locale, const char* sensitivity, int numeric, const char* a, const char* b), {
  const cache = Module.zirCollators || (Module.zirCollators = new Map());
  const key = UTF8ToString(locale) + '|' + UTF8ToString(sensitivity) + '|' + numeric;
  let collator = cache.get(key);
  if (!collator) {
    collator = new Intl.Collator(UTF8ToString(locale),
                                 { sensitivity: UTF8ToString(sensitivity), numeric: numeric !== 0 });
    cache.set(key, collator);
  }
  return collator.compare(UTF8ToString(a), UTF8ToString(b));
});
// clang-format on

namespace zir {
namespace {

class IntlCollator final : public TextCollator {
 public:
  int compare(Langue locale, std::string_view a, std::string_view b,
              const CompareOptions& options) const override {
    const std::string loc(cleLangue(locale));
    const std::string sensitivity(options.sensitivity);
    const std::string left(a);
    const std::string right(b);
    return zir_intl_compare(loc.c_str(), sensitivity.c_str(), options.numeric ? 1 : 0, left.c_str(),
                            right.c_str());
  }
};

}  // namespace

std::unique_ptr<TextCollator> makeIntlCollator() { return std::make_unique<IntlCollator>(); }

}  // namespace zir
