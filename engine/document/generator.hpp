#pragma once
// A deterministic genogram of a given size for benchmarks and corpus tests:
// several generations around an index patient, remarriages with
// half-siblings, in-law families brought by partners, twins, approximate and
// partial dates. The same (size, seed) always gives the same document, on
// every platform.

#include <cstdint>

#include "document/document.hpp"

namespace zir {

// Exactly `personnes` persons (at least 1; the first is the index patient `patient`).
GenogramDocument genererGenogramme(int personnes, std::uint32_t graine);

}  // namespace zir
