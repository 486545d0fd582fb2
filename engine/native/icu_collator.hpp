#pragma once
// The native text order: ICU collation, matching what Intl.Collator gives in
// the browser for the same locale and options.

#include <memory>

#include "i18n/collation.hpp"

namespace zir {

std::unique_ptr<TextCollator> makeIcuCollator();

}  // namespace zir
