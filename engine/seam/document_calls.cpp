/*
 * Registers the document-level entry points of the call table. Each entry reads its JSON
 * arguments, rebuilds the document or node it needs, runs one engine function and answers with
 * JSON. Calls that take a document rebuild it from argument 0 and send back a fresh serialisation;
 * removeOrphanUnions, for instance, edits a local copy and returns the whole document. Edge
 * lookups by id scan the document's edge list and refuse with the seam.lienInconnu key when
 * nothing matches.
 */
#include "document/document.hpp"
#include "document/cleanup.hpp"
#include "document/describe_edge.hpp"
#include "document/example.hpp"
#include "document/spoken_descriptions.hpp"
#include "drawing/line_styles.hpp"
#include "seam/calls.hpp"

namespace zir::seam {
namespace {

// Serialises the edges in input order, so the answer to applyCoupleFields keeps each edge's
// position.
Json edgesJson(const std::vector<Edge>& edges) {
  Json out = Json::array();
  for (const Edge& edge : edges) out.push_back(edge.toJson());
  return out;
}

// The first edge with the id wins. It is described against the document's full node and edge
// lists, and the answer is that description plus an "entete" field holding its relation header
// text.
Json describeEdgeJson(const Json& args) {
  const GenogramDocument document = documentArg(args, 0);
  const std::string edgeId = textArg(args, 1);
  for (const Edge& edge : document.edges) {
    if (edge.id != edgeId) continue;
    const EdgeDescription description = describeEdge(edge, document.nodes, document.edges);
    Json out = description.toJson();
    out["entete"] = relationHeaderText(description);
    return out;
  }
  // Reached only when no edge carries the id, which includes a document with no edges.
  throw Refus("seam.lienInconnu", {{"id", edgeId}});
}

// [patient node, counter] -> the example grown from them.
Json buildExampleJson(const Json& args) {
  const Json& patient = arg(args, 0);
  // Both arguments are checked before any work is done; whichever one fails refuses with its own
  // position, 0 or 1.
  if (!patient.is_object()) throw Refus("seam.argument", {{"position", 0}});
  const Json& counter = arg(args, 1);
  if (!counter.is_number_integer()) throw Refus("seam.argument", {{"position", 1}});
  return documentToJson(buildExample(Node::fromJson(patient), counter.get<long long>()));
}

// The line as a screen reader says it, read on the lists given (the
// anonymised lists under a mode).
Json describeLinkJson(const Json& args) {
  const GenogramDocument document = documentArg(args, 0);
  const std::string edgeId = textArg(args, 1);
  for (const Edge& edge : document.edges) {
    if (edge.id != edgeId) continue;
    // The spoken text joins the edge description with the union label computed from that same
    // edge's data.
    return describeLink(describeEdge(edge, document.nodes, document.edges),
                        libelleUnion(edge.data));
  }
  throw Refus("seam.lienInconnu", {{"id", edgeId}});
}

}  // namespace

void addDocumentCalls(CallTable& table) {
  // Takes no arguments and ignores anything passed.
  table["newRecordDocument"] = [](const Json&) { return documentToJson(newRecordDocument()); };
  // Round-trips a document through documentArg and documentToJson, so the caller gets it back in
  // the engine's serialised form.
  table["relireDocument"] = [](const Json& a) { return documentToJson(documentArg(a, 0)); };
  table["removeOrphanUnions"] = [](const Json& a) {
    GenogramDocument document = documentArg(a, 0);
    removeOrphanUnions(document);
    return documentToJson(document);
  };
  table["reconcileCoupleFields"] = [](const Json& a) {
    return reconcileCoupleFields(documentArg(a, 0).edges).toJson();
  };
  table["applyCoupleFields"] = [](const Json& a) {
    return edgesJson(applyCoupleFields(documentArg(a, 0).edges));
  };
  table["describeEdge"] = describeEdgeJson;
  table["construireExemple"] = buildExampleJson;
  table["describePerson"] = [](const Json& a) { return describePerson(Node::fromJson(arg(a, 0))); };
  table["describeLink"] = describeLinkJson;
}

}  // namespace zir::seam
