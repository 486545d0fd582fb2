#include <string>

#include "seam/calls.hpp"

namespace zir::seam {

const Json& arg(const Json& args, std::size_t index) {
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

namespace {

const CallTable& calls() {
  static const CallTable table = [] {
    CallTable t;
    addI18nCalls(t);
    addDocumentCalls(t);
    addRecordFileCalls(t);
    addAnalysisCalls(t);
    addDrawingCalls(t);
    addEditingCalls(t);
    return t;
  }();
  return table;
}

}  // namespace

std::string appeler(std::string_view nom, const std::string& arguments) {
  return answer([&] {
    const auto found = calls().find(nom);
    if (found == calls().end()) throw Refus("seam.fonctionInconnue", {{"nom", std::string(nom)}});
    const Json args = parse(arguments);
    if (!args.is_array()) throw Refus("seam.argument", {{"position", -1}});
    return found->second(args);
  });
}

}  // namespace zir::seam
