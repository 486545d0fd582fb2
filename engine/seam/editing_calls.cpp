/*
 * Exposes the kinship editing engine. Guard calls report whether an edit is allowed, and operation
 * calls perform it on a copy of the open document. Operations read their arguments first, then run
 * the engine inside refusing, which turns a KinshipError into a Refus carrying the reason's
 * catalogue key and placeholders. Operations that allocate ids start a local counter at the
 * document's nextId and read it back after the engine runs. They answer with the change, that
 * counter and the document with the change applied. Deletions answer with the count removed and
 * the remaining document, whose nextId is unchanged.
 */
#include <optional>
#include <string>

#include "document/document.hpp"
#include "document/kinship_guards.hpp"
#include "document/kinship_ops.hpp"
#include "seam/calls.hpp"

namespace zir::seam {
namespace {

// Every call takes the open document first: {"nodes", "edges", "nextId"}.
std::optional<std::string> optionalTextArg(const Json& args, std::size_t index) {
  // Null reads as absent; any other value is read through textArg.
  if (arg(args, index).is_null()) return std::nullopt;
  return textArg(args, index);
}

Json motifOrNull(const std::optional<KinshipReason>& reason) {
  // A null answer means the guard found no reason to refuse.
  return reason ? reason->toJson() : Json();
}

// An operation's refusal travels as its catalogue key and placeholders.
template <typename F>
Json refusing(F&& body) {
  try {
    // Only KinshipError is translated; any other exception passes through unchanged.
    return body();
  } catch (const KinshipError& error) {
    throw Refus(error.reason().cle, error.reason().parametres);
  }
}

// The change, the counter it leaves and the document with it applied.
Json changeAnswer(const GenogramDocument& before, const KinshipChange& change, long long nextId) {
  Json out = change.toJson();
  out["nextId"] = nextId;
  // The document is rebuilt from the unchanged input plus the change, and the input itself is
  // never modified.
  out["document"] = documentToJson(applyKinshipChange(before, change, nextId));
  return out;
}

Json deletionAnswer(const GenogramDocument& before, KinshipDeletion deletion) {
  // The lists are moved out of the deletion result, and the new document keeps the old nextId.
  GenogramDocument after{std::move(deletion.nodes), std::move(deletion.edges), before.nextId};
  return Json{{"n", deletion.count}, {"document", documentToJson(after)}};
}

// [document, type, person id, parameters or null]
Json addRelativeCall(const Json& a) {
  const GenogramDocument doc = documentArg(a, 0);
  const std::string type = textArg(a, 1);
  const std::string person = textArg(a, 2);
  const RelativeParameters parameters = RelativeParameters::fromJson(arg(a, 3));
  return refusing([&] {
    // The counter is a local copy that starts at the document's value. If the engine throws,
    // neither the document nor this answer carries a changed counter.
    long long nextId = doc.nextId;
    const KinshipChange change =
        addRelative(type, person, parameters, doc.nodes, doc.edges, nextId);
    return changeAnswer(doc, change, nextId);
  });
}

// [document, first id, second id, quality, kind or null, direction or null]
Json createBondCall(const Json& a) {
  const GenogramDocument doc = documentArg(a, 0);
  const std::string first = textArg(a, 1);
  const std::string second = textArg(a, 2);
  const std::string quality = textArg(a, 3);
  // A null kind becomes "normal" and a null direction becomes the empty text before createBond
  // sees them.
  const std::string kind = optionalTextArg(a, 4).value_or("normal");
  const std::string direction = optionalTextArg(a, 5).value_or("");
  return refusing([&] {
    long long nextId = doc.nextId;
    const KinshipChange change =
        createBond(first, second, quality, doc.nodes, doc.edges, nextId, kind, direction);
    return changeAnswer(doc, change, nextId);
  });
}

// [document, edge id, field, value]: a field setCoupleField writes, its value
// a text (a list for `timeline`).
Json setCoupleFieldCall(const Json& a) {
  const GenogramDocument doc = documentArg(a, 0);
  const std::string edgeId = textArg(a, 1);
  const std::string field = textArg(a, 2);
  const Json& value = arg(a, 3);
  // Only timeline takes a list; every other accepted field takes text.
  const bool isList = field == "timeline";
  const bool known = isList || field == "structuralType" || field == "emotionalType" ||
                     field == "consanguinity" || field == "eventLabel" ||
                     field == "clinicalNotes" || field == "dateUnion" ||
                     field == "dateSeparation" || field == "dateDivorce" ||
                     field == "filiationKind" || field == "direction";
  // The field name is checked before the value. A string sent for timeline gets past this check
  // and then refuses at position 3.
  if (!known) throw Refus("seam.argument", {{"position", 2}});
  if (isList ? !value.is_array() : !value.is_string())
    throw Refus("seam.argument", {{"position", 3}});
  return refusing([&] {
    // Only the edges are replaced; the nodes and nextId are copied unchanged.
    GenogramDocument after = doc;
    after.edges = setCoupleField(edgeId, field, value, doc.nodes, doc.edges);
    return Json{{"document", documentToJson(after)}};
  });
}

}  // namespace

void addEditingCalls(CallTable& table) {
  // ---- Guards
  table["checkAddRelative"] = [](const Json& a) {
    const GenogramDocument doc = documentArg(a, 0);
    return checkAddRelative(textArg(a, 1), textArg(a, 2), doc.nodes, doc.edges).toJson();
  };
  table["checkBond"] = [](const Json& a) {
    // The document comes from position 0 and the two ids from positions 1 and 2; only the edges
    // are passed to the guard.
    return motifOrNull(checkBond(textArg(a, 1), textArg(a, 2), documentArg(a, 0).edges));
  };
  table["checkCouple"] = [](const Json& a) {
    return motifOrNull(checkCouple(textArg(a, 1), textArg(a, 2), documentArg(a, 0).edges));
  };
  // [document, parent id, child id] -> {"motif", "avertissement"}
  table["checkAttachChild"] = [](const Json& a) {
    const GenogramDocument doc = documentArg(a, 0);
    const std::string parent = textArg(a, 1);
    const std::string child = textArg(a, 2);
    const auto reason = checkAttachChild(parent, child, doc.nodes, doc.edges);
    // A detach warning is looked up only when attaching is allowed. A refusal answers its motif
    // with a null avertissement.
    const auto warning = reason ? std::nullopt : detachWarning(child, doc.nodes, doc.edges);
    return Json{{"motif", motifOrNull(reason)},
                {"avertissement", warning ? Json(*warning) : Json()}};
  };

  // ---- Operations
  table["addRelative"] = addRelativeCall;
  table["createBond"] = createBondCall;
  table["createCouple"] = [](const Json& a) {
    const GenogramDocument doc = documentArg(a, 0);
    const std::string first = textArg(a, 1);
    const std::string second = textArg(a, 2);
    return refusing([&] {
      long long nextId = doc.nextId;
      // Follows the same counter-and-apply path as addRelative and createBond.
      const KinshipChange change = createCouple(first, second, doc.nodes, doc.edges, nextId);
      return changeAnswer(doc, change, nextId);
    });
  };
  // [document, parent id, child id, union id or null]
  table["attachChild"] = [](const Json& a) {
    const GenogramDocument doc = documentArg(a, 0);
    const std::string parent = textArg(a, 1);
    const std::string child = textArg(a, 2);
    // A null union id leaves the choice of union to attachChild.
    const std::optional<std::string> unionId = optionalTextArg(a, 3);
    return refusing([&] {
      long long nextId = doc.nextId;
      const KinshipChange change =
          attachChild(parent, child, unionId, doc.nodes, doc.edges, nextId);
      return changeAnswer(doc, change, nextId);
    });
  };
  table["linkHalfSiblings"] = [](const Json& a) {
    const GenogramDocument doc = documentArg(a, 0);
    // Unlike the other operations this one runs outside refusing. It answers with the links found,
    // the counter it leaves and the document with those links applied as a change.
    long long nextId = doc.nextId;
    const HalfSiblingLinks links = linkHalfSiblings(doc.nodes, doc.edges, nextId);
    Json out = links.toJson();
    out["nextId"] = nextId;
    out["document"] = documentToJson(applyKinshipChange(doc, links.asChange(), nextId));
    return out;
  };
  table["deletePerson"] = [](const Json& a) {
    const GenogramDocument doc = documentArg(a, 0);
    const std::string person = textArg(a, 1);
    return refusing(
        [&] { return deletionAnswer(doc, deletePerson(person, doc.nodes, doc.edges)); });
  };
  table["deleteEdge"] = [](const Json& a) {
    const GenogramDocument doc = documentArg(a, 0);
    const std::string edge = textArg(a, 1);
    return refusing([&] { return deletionAnswer(doc, deleteEdge(edge, doc.nodes, doc.edges)); });
  };
  table["setCoupleField"] = setCoupleFieldCall;
  // [document, person id, true or false]
  table["setPatient"] = [](const Json& a) {
    const GenogramDocument doc = documentArg(a, 0);
    const std::string person = textArg(a, 1);
    // The flag must be a boolean and is checked before the engine runs.
    if (!arg(a, 2).is_boolean()) throw Refus("seam.argument", {{"position", 2}});
    const bool value = arg(a, 2).get<bool>();
    return refusing([&] {
      GenogramDocument after = doc;
      after.nodes = setPatient(person, value, doc.nodes);
      return Json{{"document", documentToJson(after)}};
    });
  };
  // [edge] -> the names of its entered fields, or null
  table["nonDefaultFields"] = [](const Json& a) {
    // An edge object is required. The answer is null when nonDefaultFields yields no list.
    if (!arg(a, 0).is_object()) throw Refus("seam.argument", {{"position", 0}});
    const auto fields = nonDefaultFields(Edge::fromJson(arg(a, 0)));
    return fields ? Json(*fields) : Json();
  };
}

}  // namespace zir::seam
