/*
 * Provides the shared argument readers and `appeler`, the single entry point that routes a call
 * name and its JSON argument text to a handler. The handler tables are built once, on first use,
 * by each area's registration function. The text table is searched before the JSON table, and
 * `answer` wraps either a result or a refusal into one JSON text.
 */
#include <cmath>
#include <string>

#include "seam/calls.hpp"

namespace zir::seam {

const Json& arg(const Json& args, std::size_t index) {
  // A missing argument reads as a static null, so the returned reference remains valid after the
  // call.
  static const Json absent;
  return index < args.size() ? args[index] : absent;
}

std::string textArg(const Json& args, std::size_t index) {
  const Json& value = arg(args, index);
  if (!value.is_string()) throw Refus("seam.argument", {{"position", index}});
  return value.get<std::string>();
}

GenogramDocument documentArg(const Json& args, std::size_t index) {
  const Json& value = arg(args, index);
  if (!value.is_object()) throw Refus("seam.argument", {{"position", index}});
  return documentFromJson(value);
}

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

namespace {

struct Tables {
  CallTable calls;
  TextCallTable textCalls;
};

const Tables& tables() {
  // The tables are built on first use in a function-local static. Registration assigns by name, so
  // if two areas register the same name, the one added later wins.
  static const Tables all = [] {
    Tables t;
    addI18nCalls(t.calls);
    addDocumentCalls(t.calls);
    addAnonymisationCalls(t.calls);
    addRecordFileCalls(t.calls);
    addAnalysisCalls(t.calls);
    addDrawingCalls(t.calls);
    addEditingCalls(t.calls);
    addSessionCalls(t.calls, t.textCalls);
    addGeneratorCalls(t.calls);
    addLayersCalls(t.calls);
    addRecapCalls(t.calls);
    addFamilyAnalysisCalls(t.calls);
    return t;
  }();
  return all;
}

const CallTable& calls() { return tables().calls; }

Json argumentsOf(const std::string& arguments) {
  Json args = parse(arguments);
  // Argument text that is not a JSON array is refused with position -1, meaning the whole list.
  if (!args.is_array()) throw Refus("seam.argument", {{"position", -1}});
  return args;
}

}  // namespace

std::string appeler(std::string_view nom, const std::string& arguments) {
  // A name found in the text table never reaches the JSON table.
  const auto text = tables().textCalls.find(nom);
  if (text != tables().textCalls.end()) {
    // The same answer as {"ok": value} written out; a refusal comes back as
    // `answer` writes it, and leaves the value empty (JSON text never is).
    std::string value;
    std::string refused = answer([&] {
      value = text->second(argumentsOf(arguments));
      return Json();
    });
    // An empty value means the handler threw, and `refused` already holds the refusal that
    // `answer` wrote. Otherwise a value "[1,2]" becomes {"ok":[1,2]}.
    if (value.empty()) return refused;
    std::string out;
    // The 8 extra bytes cover the wrapper written around the value.
    out.reserve(value.size() + 8);
    out += "{\"ok\":";
    out += value;
    out += '}';
    return out;
  }
  return answer([&] {
    const auto found = calls().find(nom);
    // Thrown inside `answer`, so an unknown name comes back as a refusal carrying the name rather
    // than escaping as an exception.
    if (found == calls().end()) throw Refus("seam.fonctionInconnue", {{"nom", std::string(nom)}});
    return found->second(argumentsOf(arguments));
  });
}

}  // namespace zir::seam
