#pragma once
// Building blocks for the seam's call tables: each area of the engine lists
// its calls in its own file (seam/<area>_calls.cpp) and dispatch.cpp merges them.

#include <cstddef>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "document/document.hpp"
#include "seam/seam.hpp"

namespace zir::seam {

using Handler = std::function<Json(const Json& args)>;
using CallTable = std::map<std::string, Handler, std::less<>>;
// A call whose value is already JSON text: a large answer kept as text
// between calls is not turned back into a tree to be written again.
using TextHandler = std::function<std::string(const Json& args)>;
using TextCallTable = std::map<std::string, TextHandler, std::less<>>;

// The argument at `index`, or null when the call gave fewer.
const Json& arg(const Json& args, std::size_t index);
// The argument at `index` as text; refused when it is not text.
std::string textArg(const Json& args, std::size_t index);
// The argument at `index` read as a genogram document; refused when it is not an object.
GenogramDocument documentArg(const Json& args, std::size_t index);
// The argument at `index` as a whole number (a JavaScript number without a
// fraction, within 2^53); refused otherwise.
long long integerArg(const Json& args, std::size_t index);
// The argument at `index` as a list of T, each read by T::fromJson; refused
// when it is not a list of objects.
template <class T>
std::vector<T> listArg(const Json& args, std::size_t index) {
  const Json& value = arg(args, index);
  if (!value.is_array()) throw Refus("seam.argument", {{"position", index}});
  std::vector<T> out;
  out.reserve(value.size());
  for (const Json& item : value) {
    if (!item.is_object()) throw Refus("seam.argument", {{"position", index}});
    out.push_back(T::fromJson(item));
  }
  return out;
}

void addI18nCalls(CallTable& table);
void addDocumentCalls(CallTable& table);
void addAnonymisationCalls(CallTable& table);
void addRecordFileCalls(CallTable& table);
void addAnalysisCalls(CallTable& table);
void addDrawingCalls(CallTable& table);
void addEditingCalls(CallTable& table);
void addSessionCalls(CallTable& table, TextCallTable& textTable);
// Branches for the layers panel.
void addLayersCalls(CallTable& table);
// The events recap.
void addRecapCalls(CallTable& table);
// Family pattern analysis.
void addFamilyAnalysisCalls(CallTable& table);
// The benchmarks' seeded genogram generator.
void addGeneratorCalls(CallTable& table);

}  // namespace zir::seam
