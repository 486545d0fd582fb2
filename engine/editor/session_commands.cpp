/*
 * Turns one JSON command into a call on an EditorSession and gives back that call's JSON answer.
 * executerCommande checks the command's shape and looks its type up in a table of handlers built
 * once. Each handler reads its arguments through Arguments and calls one session method. Every
 * argument is read and checked while the call's arguments are evaluated, so a missing or
 * wrong-typed one throws session.commandeInvalide before the session method runs.
 */
#include "editor/session_commands.hpp"

#include <cmath>
#include <functional>
#include <map>
#include <optional>
#include <string>

namespace zir {
namespace {

// One command's arguments, read with the command's name at hand so that a
// refusal says which argument was wrong.
class Arguments {
 public:
  // Holds a reference to the command, so an Arguments must not outlive the JSON it reads. Each one
  // here lives only for one handler call or one list item.
  Arguments(const Json& command, std::string type) : command_(command), type_(std::move(type)) {}

  // The detail joins the command type and the key. A missing personId in addRelative gives
  // addRelative.personId, and inside a canvas list the type already carries the list name, giving
  // canvasChanges.nodes.id.
  [[noreturn]] void invalid(const char* key) const {
    throw EditorError("session.commandeInvalide", {{"detail", type_ + "." + key}});
  }

  // A key set to JSON null counts as absent, so optional arguments may be sent either way.
  const Json* find(const char* key) const {
    const auto found = command_.find(key);
    return found == command_.end() || found->is_null() ? nullptr : &*found;
  }

  const Json& value(const char* key) const {
    const Json* found = find(key);
    if (!found) invalid(key);
    return *found;
  }

  std::string text(const char* key) const {
    const Json& found = value(key);
    if (!found.is_string()) invalid(key);
    return found.get<std::string>();
  }

  // Absent or null gives none, while a present value that is not a string is refused rather than
  // ignored.
  std::optional<std::string> optText(const char* key) const {
    const Json* found = find(key);
    if (!found) return std::nullopt;
    if (!found->is_string()) invalid(key);
    return found->get<std::string>();
  }

  bool boolean(const char* key) const {
    const Json& found = value(key);
    if (!found.is_boolean()) invalid(key);
    return found.get<bool>();
  }

  // Accepts an unsigned integer, a signed integer of zero or more, or a float with no fraction
  // from zero up to the bound below. So 3 and 3.0 both give 3, while -1, 2.5 and NaN are refused.
  std::size_t index(const char* key) const {
    const Json& found = value(key);
    if (found.is_number_unsigned()) return found.get<std::size_t>();
    if (found.is_number_integer() && found.get<long long>() >= 0) {
      return static_cast<std::size_t>(found.get<long long>());
    }
    if (found.is_number_float()) {
      const double v = found.get<double>();
      if (v >= 0 && v < 9007199254740992.0 && std::floor(v) == v)
        return static_cast<std::size_t>(v);
    }
    invalid(key);
  }

  const std::string& type() const { return type_; }

 private:
  const Json& command_;
  std::string type_;
};

// Gives none for a non-object, a missing key or a non-number, without throwing, so the caller
// decides which argument the refusal names.
std::optional<double> numberMember(const Json& object, const char* key) {
  if (!object.is_object()) return std::nullopt;
  const auto found = object.find(key);
  if (found == object.end() || !found->is_number()) return std::nullopt;
  return found->get<double>();
}

// Parses one optional list of canvas changes; absent or null gives an empty list. Each item must
// be an object with a string id and type. Edge lists accept only remove and select, so a position
// change on an edge is refused as a bad type.
std::vector<CanvasChange> canvasChanges(const Arguments& args, const char* key, bool onEdge) {
  std::vector<CanvasChange> out;
  const Json* list = args.find(key);
  if (!list) return out;
  if (!list->is_array()) args.invalid(key);
  for (const Json& item : *list) {
    if (!item.is_object()) args.invalid(key);
    // Named after the list, so a refusal inside an item reads like canvasChanges.edges.type.
    const Arguments change(item, args.type() + "." + key);
    CanvasChange parsed;
    parsed.onEdge = onEdge;
    parsed.id = change.text("id");
    const std::string type = change.text("type");
    if (type == "remove") {
      parsed.kind = CanvasChange::Kind::remove;
    } else if (type == "select") {
      parsed.kind = CanvasChange::Kind::select;
      parsed.selected = change.boolean("selected");
    } else if (!onEdge && type == "position") {
      parsed.kind = CanvasChange::Kind::position;
      // The position is optional, but when given both x and y must be numbers, so {x: 1} alone is
      // refused as canvasChanges.nodes.position.
      if (const Json* position = change.find("position")) {
        parsed.x = numberMember(*position, "x");
        parsed.y = numberMember(*position, "y");
        if (!parsed.x || !parsed.y) change.invalid("position");
      }
      if (change.find("dragging")) parsed.dragging = change.boolean("dragging");
    } else if (!onEdge && type == "dimensions") {
      parsed.kind = CanvasChange::Kind::dimensions;
      if (const Json* dimensions = change.find("dimensions")) {
        parsed.width = numberMember(*dimensions, "width");
        parsed.height = numberMember(*dimensions, "height");
        if (!parsed.width || !parsed.height) change.invalid("dimensions");
      }
    } else {
      change.invalid("type");
    }
    out.push_back(std::move(parsed));
  }
  return out;
}

Json linksJson(const HalfSiblingLinks& links) { return links.toJson(); }

using Handler = std::function<Json(EditorSession&, const Arguments&, double)>;

// A function-local static, so the table is built on first use and shared by every later command.
const std::map<std::string, Handler, std::less<>>& handlers() {
  static const std::map<std::string, Handler, std::less<>> table = {
      {"addRelative",
       [](EditorSession& s, const Arguments& a, double now) {
         // fields may be absent or null, and is then read as an empty object; any other non-object
         // value is refused.
         const Json* fields = a.find("fields");
         if (fields && !fields->is_object()) a.invalid("fields");
         const std::string id =
             s.addRelative(a.text("relativeType"), a.text("personId"),
                           RelativeParameters::fromJson(fields ? *fields : Json::object()), now);
         return Json{{"newPersonId", id}};
       }},
      {"renameInline",
       [](EditorSession& s, const Arguments& a, double now) {
         s.renameInline(a.text("personId"), a.text("text"), now);
         return Json::object();
       }},
      {"createBond",
       [](EditorSession& s, const Arguments& a, double now) {
         // structuralType defaults to normal and direction to an empty string when absent or null.
         s.createBond(a.text("firstId"), a.text("secondId"), a.text("emotionalType"),
                      a.optText("structuralType").value_or("normal"),
                      a.optText("direction").value_or(""), now);
         return Json::object();
       }},
      {"createCouple",
       [](EditorSession& s, const Arguments& a, double now) {
         s.createCouple(a.text("firstId"), a.text("secondId"), now);
         return Json::object();
       }},
      {"attachChild",
       [](EditorSession& s, const Arguments& a, double now) {
         s.attachChild(a.text("parentId"), a.text("childId"), a.optText("unionId"), now);
         return Json::object();
       }},
      {"updatePerson",
       [](EditorSession& s, const Arguments& a, double now) {
         // field may be left out, as the household group sends none; it then passes as an empty
         // string.
         s.updatePerson(a.text("personId"), a.text("group"), a.optText("field").value_or(""),
                        a.value("value"), now);
         return Json::object();
       }},
      {"updatePersonEvent",
       [](EditorSession& s, const Arguments& a, double now) {
         s.updatePersonEvent(a.text("personId"), a.index("index"), a.text("field"),
                             a.value("value"), now);
         return Json::object();
       }},
      {"addPersonEvent",
       [](EditorSession& s, const Arguments& a, double now) {
         s.addPersonEvent(a.text("personId"), now);
         return Json::object();
       }},
      {"deletePersonEvent",
       [](EditorSession& s, const Arguments& a, double now) {
         s.deletePersonEvent(a.text("personId"), a.index("index"), now);
         return Json::object();
       }},
      {"setPatient",
       [](EditorSession& s, const Arguments& a, double now) {
         s.setPatient(a.text("personId"), a.boolean("value"), now);
         return Json::object();
       }},
      {"updateLine",
       [](EditorSession& s, const Arguments& a, double now) {
         s.updateLine(a.text("edgeId"), a.text("field"), a.value("value"), now);
         return Json::object();
       }},
      {"updateLineEvent",
       [](EditorSession& s, const Arguments& a, double now) {
         s.updateLineEvent(a.text("edgeId"), a.index("index"), a.text("field"), a.value("value"),
                           now);
         return Json::object();
       }},
      {"addLineEvent",
       [](EditorSession& s, const Arguments& a, double now) {
         s.addLineEvent(a.text("edgeId"), now);
         return Json::object();
       }},
      {"deleteLineEvent",
       [](EditorSession& s, const Arguments& a, double now) {
         s.deleteLineEvent(a.text("edgeId"), a.index("index"), now);
         return Json::object();
       }},
      {"deletePerson",
       [](EditorSession& s, const Arguments& a, double now) {
         return Json{{"n", s.deletePerson(a.text("personId"), now)}};
       }},
      {"deleteLine",
       [](EditorSession& s, const Arguments& a, double now) {
         return Json{{"n", s.deleteLine(a.text("edgeId"), now)}};
       }},
      {"renameHousehold",
       [](EditorSession& s, const Arguments& a, double now) {
         const std::string label = a.text("label");
         // keyLabel defaults to the label being renamed. The answer's selectedHousehold is JSON
         // null when the session gives no label back.
         const auto selected = s.renameHousehold(label, a.text("newLabel"),
                                                 a.optText("keyLabel").value_or(label), now);
         return Json{{"selectedHousehold", selected ? Json(*selected) : Json()}};
       }},
      {"removeHouseholdMember",
       [](EditorSession& s, const Arguments& a, double now) {
         s.removeHouseholdMember(a.text("personId"), now);
         return Json::object();
       }},
      {"dissolveHousehold",
       [](EditorSession& s, const Arguments& a, double now) {
         s.dissolveHousehold(a.text("label"), now);
         return Json::object();
       }},
      {"canvasChanges",
       [](EditorSession& s, const Arguments& a, double now) {
         // Node changes come first and edge changes after them, and both lists go to the session
         // in a single call.
         std::vector<CanvasChange> changes = canvasChanges(a, "nodes", false);
         for (CanvasChange& change : canvasChanges(a, "edges", true)) {
           changes.push_back(std::move(change));
         }
         s.applyCanvasChanges(changes, now);
         return Json::object();
       }},
      {"dragStart",
       [](EditorSession& s, const Arguments&, double now) {
         s.dragStart(now);
         return Json::object();
       }},
      {"reorganise",
       [](EditorSession& s, const Arguments&, double now) {
         s.reorganise(now);
         return Json::object();
       }},
      {"linkHalfSiblings", [](EditorSession& s, const Arguments&,
                              double now) { return linksJson(s.linkHalfSiblings(now)); }},
      {"replaceDocument",
       [](EditorSession& s, const Arguments& a, double now) {
         s.replaceDocument(a.value("document"), now);
         return Json::object();
       }},
      {"undo",
       [](EditorSession& s, const Arguments&, double) {
         // undo and redo take no time argument from the command; done tells whether there was a
         // state to restore.
         return Json{{"done", s.undo()}};
       }},
      {"redo",
       [](EditorSession& s, const Arguments&, double) {
         return Json{{"done", s.redo()}};
       }},
  };
  return table;
}

}  // namespace

Json executerCommande(EditorSession& session, const Json& command, double now) {
  // The checks run in order: an object, then a string type, then a known name, then a finite now.
  // The first failure is reported, and none of these checks touches the session.
  if (!command.is_object()) {
    throw EditorError("session.commandeInvalide", {{"detail", "type"}});
  }
  const auto type = command.find("type");
  if (type == command.end() || !type->is_string()) {
    throw EditorError("session.commandeInvalide", {{"detail", "type"}});
  }
  const auto handler = handlers().find(type->get<std::string>());
  if (handler == handlers().end()) {
    // An unknown command reports its own name as the detail.
    throw EditorError("session.commandeInvalide", {{"detail", type->get<std::string>()}});
  }
  // A NaN or infinite now is refused here, so every handler, and the history's coalescing window,
  // receives a finite time.
  if (!std::isfinite(now))
    throw EditorError("session.commandeInvalide", {{"detail", "maintenant"}});
  return handler->second(session, Arguments(command, type->get<std::string>()), now);
}

}  // namespace zir
