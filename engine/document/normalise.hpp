#pragma once
// Bringing persons and lines read from a record file or the record store to
// the current shape: person metadata rebuilt with exactly the known fields,
// legacy `relationType` edges translated, invalid directions and
// consanguinity values reset, derived decoration fields dropped.

#include "document/document.hpp"

namespace zir {

// Persons only (union nodes and anything else come back as they are). Inside
// `data.metadata`, every known field takes its default when missing or of the
// wrong type and every other key is dropped; outside it nothing changes.
Node normalisePerson(const Node& node);

// An edge with a `structuralType` is returned unchanged unless it carries an
// invalid `direction` or `consanguinity` or a derived field; a legacy edge
// gets the structural type and quality of its `relationType`.
Edge normaliseEdge(const Edge& edge);

// The same two on a node or an edge as stored (a record file's JSON), in
// place; true when something changed. `normalisePersonJson` leaves anything
// that is not a person object alone.
bool normalisePersonJson(Json& node);
bool normaliseEdgeJson(Json& edge);

// The counter raised, where needed, above every number already drawn into an
// id (`node-N`, `union-N`, `edge-N`) and to at least 1, so that new ids never
// collide with those of a file whose counter is missing or too low.
void raiseCounterAboveIds(GenogramDocument& document);

}  // namespace zir
