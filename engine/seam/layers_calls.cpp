/*
 * Exposes branch finding and folding. trouverBranches builds a branch tree from a document, and
 * masquesBranches takes such a tree back with the attacheIds the user folded and answers the ids
 * to hide. The tree comes back in as JSON, so treeArg rebuilds only the fields folding reads. It
 * refuses any malformed item with the position of the whole argument, not the position of the
 * nested item.
 */
#include <optional>
#include <string>
#include <vector>

#include "document/branches.hpp"
#include "layout/generations.hpp"
#include "seam/calls.hpp"

namespace zir::seam {
namespace {

// Every item must be a string; a single bad item refuses the whole list.
std::vector<std::string> textList(const Json& value, std::size_t position) {
  if (!value.is_array()) throw Refus("seam.argument", {{"position", position}});
  std::vector<std::string> out;
  out.reserve(value.size());
  for (const Json& item : value) {
    if (!item.is_string()) throw Refus("seam.argument", {{"position", position}});
    out.push_back(item.get<std::string>());
  }
  return out;
}

// A branch tree as `trouverBranches` hands it out; only the fields that
// folding reads are required.
std::vector<Branche> treeArg(const Json& value, std::size_t position) {
  if (!value.is_array()) throw Refus("seam.argument", {{"position", position}});
  std::vector<Branche> out;
  out.reserve(value.size());
  for (const Json& item : value) {
    if (!item.is_object()) throw Refus("seam.argument", {{"position", position}});
    const auto attache = item.find("attacheId");
    const auto membres = item.find("membres");
    // membres must be present and is type-checked by textList. enfants is optional and read
    // recursively, so the nesting depth follows the input.
    if (attache == item.end() || !attache->is_string() || membres == item.end())
      throw Refus("seam.argument", {{"position", position}});
    Branche branche;
    branche.attacheId = attache->get<std::string>();
    branche.membres = textList(*membres, position);
    const auto enfants = item.find("enfants");
    if (enfants != item.end()) branche.enfants = treeArg(*enfants, position);
    out.push_back(std::move(branche));
  }
  return out;
}

Json treeJson(const std::vector<Branche>& tree) {
  Json out = Json::array();
  for (const Branche& branche : tree) out.push_back(branche.toJson());
  return out;
}

}  // namespace

void addLayersCalls(CallTable& table) {
  // [document, patient id or null] -> branch tree; null reads the document's
  // own index patient.
  table["trouverBranches"] = [](const Json& a) {
    const GenogramDocument document = documentArg(a, 0);
    // A null second argument asks indexPatientId for the patient. An empty id, whether given or
    // read from the document, reaches findBranches as no patient.
    const std::string patient =
        arg(a, 1).is_null() ? indexPatientId(document.nodes) : textArg(a, 1);
    return treeJson(
        findBranches(document.nodes, document.edges,
                     patient.empty() ? std::nullopt : std::optional<std::string>(patient)));
  };
  // [branch tree, folded attacheIds] -> ids to hide, in tree order.
  table["masquesBranches"] = [](const Json& a) {
    const std::vector<Branche> tree = treeArg(arg(a, 0), 0);
    IdSet repliees;
    // The folded ids go into a set, so duplicates collapse and their order does not matter.
    for (const std::string& id : textList(arg(a, 1), 1)) repliees.insert(id);
    return Json(hiddenByBranches(tree, repliees).ids());
  };
}

}  // namespace zir::seam
