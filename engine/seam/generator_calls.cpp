#include <cstdint>
#include <limits>

#include "document/document.hpp"
#include "document/generator.hpp"
#include "seam/calls.hpp"

namespace zir::seam {
namespace {

// Far beyond any practice's genogram; the bound only keeps a wrong argument
// from exhausting the memory of the page.
constexpr long long kPersonnesMax = 5000;

long long integerArg(const Json& args, std::size_t index, long long lowest, long long highest) {
  const Json& value = arg(args, index);
  if (!value.is_number_integer()) throw Refus("seam.argument", {{"position", index}});
  const long long number = value.get<long long>();
  if (number < lowest || number > highest) throw Refus("seam.argument", {{"position", index}});
  return number;
}

}  // namespace

void addGeneratorCalls(CallTable& table) {
  // [persons, seed, annotated?] -> document: the seeded genogram of the
  // benchmarks, so that the browser measures the editor on the same family as
  // the engine; annotated, with the clinical reading the analysis counts.
  table["genererGenogramme"] = [](const Json& a) {
    const auto personnes = static_cast<int>(integerArg(a, 0, 1, kPersonnesMax));
    const auto graine =
        static_cast<std::uint32_t>(integerArg(a, 1, 0, std::numeric_limits<std::uint32_t>::max()));
    const Json& annote = arg(a, 2);
    if (!annote.is_null() && !annote.is_boolean()) throw Refus("seam.argument", {{"position", 2}});
    GenogramDocument document = genererGenogramme(personnes, graine);
    if (annote.is_boolean() && annote.get<bool>()) annoterGenogramme(document, graine);
    return documentToJson(document);
  };
}

}  // namespace zir::seam
