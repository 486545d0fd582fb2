#pragma once
// Commands to an open record as the interface sends them: one JSON object
// whose `type` names the command, with its arguments beside it. A command
// with a missing or wrong-typed argument is refused before anything changes
// (`session.commandeInvalide`), like any refused edit.
//
//   {"type": "addRelative", "personId", "relativeType", "fields"?}  -> {"newPersonId"}
//   {"type": "renameInline", "personId", "text"}
//   {"type": "createBond", "firstId", "secondId", "emotionalType",
//                          "structuralType"?, "direction"?}
//   {"type": "createCouple", "firstId", "secondId"}
//   {"type": "attachChild", "parentId", "childId", "unionId"?}
//   {"type": "updatePerson", "personId", "group", "field"?, "value"}
//   {"type": "updatePersonEvent", "personId", "index", "field", "value"}
//   {"type": "addPersonEvent", "personId"}        (dated the UTC day of the command)
//   {"type": "deletePersonEvent", "personId", "index"}
//   {"type": "setPatient", "personId", "value"}
//   {"type": "updateLine", "edgeId", "field", "value"}
//   {"type": "updateLineEvent", "edgeId", "index", "field", "value"}
//   {"type": "addLineEvent", "edgeId"}
//   {"type": "deleteLineEvent", "edgeId", "index"}
//   {"type": "deletePerson", "personId"}          -> {"n"}
//   {"type": "deleteLine", "edgeId"}              -> {"n"}
//   {"type": "renameHousehold", "label", "newLabel", "keyLabel"?}
//                                                 -> {"selectedHousehold"}
//   {"type": "removeHouseholdMember", "personId"}
//   {"type": "dissolveHousehold", "label"}
//   {"type": "canvasChanges", "nodes"?: [change], "edges"?: [change]}
//        change: {"type": "position", "id", "position"?: {x, y}, "dragging"?}
//              | {"type": "dimensions", "id", "dimensions"?: {width, height}}
//              | {"type": "select", "id", "selected"} | {"type": "remove", "id"}
//   {"type": "dragStart"}
//   {"type": "reorganise"}
//   {"type": "linkHalfSiblings"}                  -> {"newEdges", "retirees", "conservees"}
//   {"type": "replaceDocument", "document": {"nodes", "edges", "nextId", "structureSignature"?}}
//   {"type": "undo"}, {"type": "redo"}            -> {"done"}
// Commands without an answer of their own give an empty object.

#include "base/ecma_json.hpp"
#include "editor/editor_session.hpp"

namespace zir {

// Runs one command at `now` (milliseconds) and gives its answer.
Json executerCommande(EditorSession& session, const Json& command, double now);

}  // namespace zir
