/*
 * Orders text through a host-installed TextCollator under effectiveLocale(), falling back to byte
 * order when none is installed. A mutex guards the installed collator, which setTextCollator
 * replaces and compareText reads. Options are read from a JSON object as Intl.Collator reads them:
 * unknown sensitivities keep the default, and `numeric` follows ToBoolean.
 */
#include "i18n/collation.hpp"

#include <cmath>
#include <mutex>
#include <string>
#include <utility>

namespace zir {
namespace {

std::mutex collatorMutex;
std::unique_ptr<TextCollator> installedCollator;

// JavaScript's ToBoolean, as Intl.Collator reads its `numeric` option.
bool truthy(const Json& value) {
  // Arrays, objects and any other type fall to `default` and count as true; NaN and ±0 are false.
  switch (value.type()) {
    case Json::value_t::null:
    case Json::value_t::discarded: return false;
    case Json::value_t::boolean: return value.get<bool>();
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
    case Json::value_t::number_float: {
      const double d = value.get<double>();
      return d != 0 && !std::isnan(d);
    }
    case Json::value_t::string: return !value.get_ref<const std::string&>().empty();
    default: return true;
  }
}

CompareOptions readOptions(const Json& options) {
  CompareOptions out;
  if (!options.is_object()) return out;
  const auto sensitivity = options.find("sensitivity");
  if (sensitivity != options.end() && sensitivity->is_string()) {
    const std::string& word = sensitivity->get_ref<const std::string&>();
    // Point at literals: the options object does not outlive this call.
    for (const std::string_view known : {"base", "accent", "case", "variant"}) {
      // A word outside the four keeps the default "variant".
      if (word == known) out.sensitivity = known;
    }
  }
  const auto numeric = options.find("numeric");
  if (numeric != options.end()) out.numeric = truthy(*numeric);
  return out;
}

}  // namespace

void setTextCollator(std::unique_ptr<TextCollator> collator) {
  const std::lock_guard<std::mutex> lock(collatorMutex);
  installedCollator = std::move(collator);
}

int compareText(const Json& a, const Json& b, const Json& options) {
  const std::string left = jsString(a);
  const std::string right = jsString(b);
  const CompareOptions parsed = readOptions(options);
  {
    const std::lock_guard<std::mutex> lock(collatorMutex);
    // The lock stays held during compare, so a concurrent setTextCollator cannot destroy the
    // collator mid-call.
    if (installedCollator)
      return installedCollator->compare(effectiveLocale(), left, right, parsed);
  }
  const int order = left.compare(right);
  // Byte order of the UTF-8 text, clamped to -1/0/1; "é" sorts after "f" because its first byte is
  // above ASCII.
  return order < 0 ? -1 : order > 0 ? 1 : 0;
}

}  // namespace zir
