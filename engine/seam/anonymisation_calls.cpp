#include <cmath>

#include "document/anonymisation.hpp"
#include "seam/calls.hpp"

namespace zir::seam {
namespace {

long long integerArg(const Json& args, std::size_t index) {
  const Json& value = arg(args, index);
  if (value.is_number_integer()) return value.get<long long>();
  if (value.is_number_float()) {
    const double d = value.get<double>();
    // Beyond 2^53 a JavaScript number is no longer a whole count.
    if (std::isfinite(d) && std::floor(d) == d && std::fabs(d) <= 9007199254740992.0) {
      return static_cast<long long>(d);
    }
  }
  throw Refus("seam.argument", {{"position", index}});
}

}  // namespace

void addAnonymisationCalls(CallTable& table) {
  // [nodes, edges, mode] -> {"nodes", "edges", "foyers"}
  table["anonymiseDocument"] = [](const Json& a) {
    return anonymiseDocument(listArg<Node>(a, 0), listArg<Edge>(a, 1), readModeAnonymat(arg(a, 2)))
        .toJson();
  };
  // [identity {firstName, lastName}, mode, person number] -> {"firstName", "lastName"} or null
  table["anonymiseName"] = [](const Json& a) {
    const std::optional<NomAnonyme> name =
        anonymiseName(Identity::fromJson(arg(a, 0)), readModeAnonymat(arg(a, 1)), integerArg(a, 2));
    return name ? name->toJson() : Json();
  };
  table["initialOf"] = [](const Json& a) { return Json(initialOf(textArg(a, 0))); };
  table["householdLetters"] = [](const Json& a) {
    return Json(householdLetters(integerArg(a, 0)));
  };
}

}  // namespace zir::seam
