#pragma once
// Every call across the WebAssembly seam takes and gives JSON text. An
// exception escaping to JavaScript would arrive as a bare number, so each
// entry point runs inside `answer`, which turns any failure into data:
//   {"ok": value}  or  {"erreur": {"cle": key, "parametres": {...}}}

#include <exception>
#include <string>
#include <string_view>
#include <utility>

#include "base/ecma_json.hpp"
#include "base/json_reader.hpp"

namespace zir::seam {

// A refusal the front end shows as a translated sentence.
struct Refus : std::exception {
  std::string cle;
  Json parametres;
  Refus(std::string c, Json p = Json::object()) : cle(std::move(c)), parametres(std::move(p)) {}
  const char* what() const noexcept override { return cle.c_str(); }
};

inline Json parse(const std::string& text) {
  Json value = parseJson(text);
  if (value.is_discarded()) throw Refus("seam.jsonIllisible");
  return value;
}

template <typename F>
std::string answer(F&& body) {
  try {
    return stringify(Json{{"ok", body()}});
  } catch (const Refus& refus) {
    return stringify(Json{{"erreur", {{"cle", refus.cle}, {"parametres", refus.parametres}}}});
  } catch (const std::exception& e) {
    return stringify(
        Json{{"erreur", {{"cle", "seam.interne"}, {"parametres", {{"message", e.what()}}}}}});
  } catch (...) {
    return stringify(Json{{"erreur", {{"cle", "seam.interne"}, {"parametres", Json::object()}}}});
  }
}

}  // namespace zir::seam

namespace zir::seam {

// One entry point for every engine function the front end calls: `nom` names
// the function, `arguments` is the JSON text of its argument array; the answer
// is the JSON text described above. The native command-line tool exposes the
// same entry point, so both builds can be compared call for call.
std::string appeler(std::string_view nom, const std::string& arguments);

}  // namespace zir::seam
