#pragma once
// Locale-aware text order. The engine holds no locale data of its own: the
// native build supplies ICU, the WebAssembly build the browser's Intl.Collator.

#include <memory>
#include <string_view>

#include "base/ecma_json.hpp"
#include "i18n/catalogue.hpp"

namespace zir {

struct CompareOptions {
  // Intl.Collator's sensitivity: "base", "accent", "case" or "variant".
  std::string_view sensitivity = "variant";
  bool numeric = false;
};

class TextCollator {
 public:
  virtual ~TextCollator() = default;
  // Negative, zero or positive, as Intl.Collator.prototype.compare.
  virtual int compare(Langue locale, std::string_view a, std::string_view b,
                      const CompareOptions& options) const = 0;
};

// Installed once by the host (native tools, tests, the WebAssembly module).
void setTextCollator(std::unique_ptr<TextCollator> collator);

// The order of two values (converted to text as JavaScript's String does)
// under effectiveLocale(). Options: a JSON object with `sensitivity` and
// `numeric`, or null.
int compareText(const Json& a, const Json& b, const Json& options = nullptr);

}  // namespace zir
