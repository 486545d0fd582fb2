#pragma once
// Reading JSON text as the browser's JSON.parse reads it.

#include <string_view>

#include "base/ecma_json.hpp"

namespace zir {

// JSON.parse(text): the value, or a discarded value when the text is not
// JSON. As JavaScript does, a lone surrogate escape is accepted and kept as
// that code unit; it is held in its three-byte form (ED A0..BF 80..BF) and
// written back as the same escape by stringify.
Json parseJson(std::string_view text);

}  // namespace zir
