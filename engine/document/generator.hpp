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

// The clinical reading of such a genogram, added in place and seeded the same
// way: conditions, deaths (some without a year), dated events on persons and
// couples, cutoffs and abuse on couple lines and between persons. What the
// pattern analysis has to go through on a real record.
void annoterGenogramme(GenogramDocument& document, std::uint32_t graine);

}  // namespace zir
