/*
 * Declares the factory for the collator backed by the browser's Intl.Collator.
 */
#pragma once
#include <memory>

#include "i18n/collation.hpp"

namespace zir {
std::unique_ptr<TextCollator> makeIntlCollator();
}
