/*
 * Compares text with ICU collators, building one lazily for each language and option set and
 * keeping it for the object's lifetime. `compare` takes the mutex, fetches or builds the collator,
 * compares the UTF-8 bytes and maps ICU's result to -1, 0 or 1. When no collator could be built,
 * or the comparison fails, it falls back to plain byte order. The cache is read and filled only
 * under that same mutex, so `collatorFor` must be called with it held.
 */
#include "native/icu_collator.hpp"

#include <map>
#include <mutex>
#include <string>

#include <unicode/coll.h>
#include <unicode/locid.h>
#include <unicode/stringpiece.h>

namespace zir {
namespace {

class IcuCollator final : public TextCollator {
 public:
  int compare(Langue locale, std::string_view a, std::string_view b,
              const CompareOptions& options) const override {
    const std::lock_guard<std::mutex> lock(mutex_);
    icu::Collator* collator = collatorFor(locale, options);
    if (collator == nullptr) return byteOrder(a, b);
    UErrorCode status = U_ZERO_ERROR;
    const UCollationResult result =
        collator->compareUTF8(icu::StringPiece(a.data(), static_cast<int32_t>(a.size())),
                              icu::StringPiece(b.data(), static_cast<int32_t>(b.size())), status);
    if (U_FAILURE(status)) return byteOrder(a, b);
    return result == UCOL_LESS ? -1 : result == UCOL_GREATER ? 1 : 0;
  }

 private:
  // Reduces the sign of `string_view::compare` to -1, 0 or 1, the same range that `compare`
  // returns from ICU.
  static int byteOrder(std::string_view a, std::string_view b) {
    const int order = a.compare(b);
    return order < 0 ? -1 : order > 0 ? 1 : 0;
  }

  // One collator per locale and options; a failed creation is remembered as
  // null so that it is not retried on every comparison.
  icu::Collator* collatorFor(Langue locale, const CompareOptions& options) const {
    // The pseudo locale collates as French.
    const std::string language(cleLangue(locale == Langue::pseudo ? Langue::fr : locale));
    // The cache key joins language, sensitivity and the numeric flag: sensitivity "accent" with
    // numeric on gives "<language>|accent|n".
    std::string key = language;
    key += '|';
    key += options.sensitivity;
    key += options.numeric ? "|n" : "|-";
    const auto found = cache_.find(key);
    if (found != cache_.end()) return found->second.get();

    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::Collator> collator(
        icu::Collator::createInstance(icu::Locale(language.c_str()), status));
    // A failed creation is still stored below, as null.
    if (U_FAILURE(status)) collator.reset();
    if (collator) {
      const std::string_view sensitivity = options.sensitivity;
      if (sensitivity == "base") {
        collator->setStrength(icu::Collator::PRIMARY);
      } else if (sensitivity == "accent") {
        collator->setStrength(icu::Collator::SECONDARY);
      } else if (sensitivity == "case") {
        // With primary strength plus a case level, case counts but accents do not.
        collator->setStrength(icu::Collator::PRIMARY);
        collator->setAttribute(UCOL_CASE_LEVEL, UCOL_ON, status);
      } else {
        // Any other sensitivity text falls back to tertiary strength.
        collator->setStrength(icu::Collator::TERTIARY);
      }
      collator->setAttribute(UCOL_NUMERIC_COLLATION, options.numeric ? UCOL_ON : UCOL_OFF, status);
      // `status` is shared with the case-level call, so a failure in either one discards the
      // collator.
      if (U_FAILURE(status)) collator.reset();
    }
    // The pointer is taken before the move; the map then owns the collator, and map entries keep
    // their address.
    icu::Collator* raw = collator.get();
    cache_.emplace(std::move(key), std::move(collator));
    return raw;
  }

  mutable std::mutex mutex_;
  mutable std::map<std::string, std::unique_ptr<icu::Collator>> cache_;
};

}  // namespace

std::unique_ptr<TextCollator> makeIcuCollator() { return std::make_unique<IcuCollator>(); }

}  // namespace zir
