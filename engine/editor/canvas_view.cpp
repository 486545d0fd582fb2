/*
 * Builds the JSON the canvas draws, recomputing it from the document on each call. Nodes come
 * first as household frames, then each node with its display flags, taken from the anonymised
 * copies under a mode. Edges go through aretesMarquees (reconciled couple fields and kinship
 * marks). Then annotationsAretes (routing, read on the real nodes) and descriptionsAretes (spoken
 * labels, read on the shown copies) run, and areteVue joins the three. The edge stages rely on
 * index alignment: the i-th note and the i-th description belong to the i-th marked edge.
 */
#include "editor/canvas_view.hpp"

#include <unordered_set>

#include "base/js_text.hpp"
#include "document/cleanup.hpp"
#include "document/describe_edge.hpp"
#include "document/kinship.hpp"
#include "document/queries.hpp"
#include "document/spoken_descriptions.hpp"
#include "drawing/geometry.hpp"
#include "drawing/households.hpp"
#include "drawing/line_styles.hpp"
#include "drawing/routing.hpp"
#include "i18n/catalogue.hpp"

namespace zir {
namespace {

// Only a string member counts; a missing key, a non-object or any other type gives nullopt, so a
// wrong-typed option reads as unset.
std::optional<std::string> textMember(const Json& object, const char* key) {
  if (!object.is_object()) return std::nullopt;
  const auto found = object.find(key);
  if (found == object.end() || !found->is_string()) return std::nullopt;
  return found->get<std::string>();
}

// The `data` object of a node or edge view, made an object when the stored
// value was something else (the view always has one to decorate).
Json& dataOf(Json& element) {
  Json& data = element["data"];
  if (!data.is_object()) data = Json::object();
  return data;
}

template <class V, class F>
void setOrErase(Json& data, const char* key, const V* value, F&& toJson) {
  if (value) {
    data[key] = toJson(*value);
  } else if (data.contains(key)) {
    data.erase(key);
  }
}

}  // namespace

OptionsVue OptionsVue::fromJson(const Json& value) {
  OptionsVue out;
  out.foyerSelectionne = textMember(value, "foyerSelectionne");
  out.renommage = textMember(value, "renommage");
  if (value.is_object()) {
    const auto found = value.find("evenements");
    // evenements changes only for a boolean; anonymat is handed to readModeAnonymat whatever its
    // type.
    if (found != value.end() && found->is_boolean()) out.evenements = found->get<bool>();
    const auto mode = value.find("anonymat");
    if (mode != value.end()) out.anonymat = readModeAnonymat(*mode);
  }
  return out;
}

Json cadresVue(const std::vector<Node>& nodes, const OptionsVue& options) {
  Json out = Json::array();
  // The selection is trimmed once; if empty after trimming it matches no frame, since isSelected
  // also requires a non-empty name.
  const std::string selected =
      options.foyerSelectionne ? std::string(trimJs(*options.foyerSelectionne)) : std::string();
  std::vector<std::pair<std::string, std::string>> labels;
  // The real-to-anonymised labels are built only under a mode; otherwise the list stays empty and
  // the loop below changes nothing.
  if (anonymatActif(options.anonymat)) labels = householdLabels(nodes);
  for (CadreFoyer& cadre : cadresFoyers(nodes)) {
    // The selection is matched against the real name before it is replaced by its anonymised
    // label.
    const bool isSelected = !selected.empty() && cadre.nom == selected;
    for (const auto& [real, anonymised] : labels) {
      if (real != cadre.nom) continue;
      cadre.nom = anonymised;
      break;
    }
    Json frame = cadre.toJson();
    dataOf(frame)["selected"] = isSelected;
    out.push_back(std::move(frame));
  }
  return out;
}

Json noeudVue(const Node& node, const OptionsVue& options) {
  Json shown = node.toJson();
  if (node.isPerson()) {
    Json& data = dataOf(shown);
    data["evenements"] = options.evenements;
    // editing is set only on the person being renamed; on the others it is left absent rather than
    // false.
    if (options.renommage && *options.renommage == node.id) data["editing"] = true;
    shown["ariaLabel"] = describePerson(node);
  } else if (node.isUnion()) {
    // A union point is reached through its couple line, never on its own;
    // without a role of its own its name would be dropped by screen readers.
    shown["focusable"] = false;
    shown["ariaRole"] = "img";
    shown["ariaLabel"] = traduire("aria.pointUnion");
  }
  return shown;
}

Json noeudsVue(const std::vector<Node>& nodes, const OptionsVue& options) {
  // Frames first: the canvas stacks nodes in list order.
  Json out = cadresVue(nodes, options);
  if (anonymatActif(options.anonymat)) {
    // Only the anonymised nodes are needed here, so no edges are passed.
    for (const Node& node : anonymiseDocument(nodes, {}, options.anonymat).nodes) {
      out.push_back(noeudVue(node, options));
    }
  } else {
    for (const Node& node : nodes) out.push_back(noeudVue(node, options));
  }
  return out;
}

std::vector<Edge> aretesMarquees(const std::vector<Node>& nodes, const std::vector<Edge>& edges) {
  // Kinship is read on the reconciled couple values: a union whose halves
  // disagree on `consanguinity` follows the retained one on both halves.
  return markKinship(applyCoupleFields(edges), nodes);
}

std::vector<AnnotationsArete> annotationsAretes(const std::vector<Node>& nodes,
                                                const std::vector<Edge>& marked) {
  // The index is built on the marked edges, so the routing reads the reconciled couple values.
  const DocumentIndex index(nodes, marked);
  const IdMap<double> fratrie = decalagesFratrie(index);
  const IdMap<double> filiation = decalagesFiliation(index);
  const IdMap<Point> marques = marquesCouple(index);

  // A first full pass is needed because a right half may come after its left half in edge order.
  std::unordered_set<std::string> withRightHalf;
  for (const Edge& edge : marked) {
    if (isCoupleHalf(edge) && edge.targetHandle == kHandleUnionRight) {
      withRightHalf.insert(edge.target);
    }
  }

  // A zero stagger counts as none, so areteVue erases that key.
  const auto nonZero = [](const double* v) -> std::optional<double> {
    if (v && *v != 0) return *v;
    return std::nullopt;
  };
  std::vector<AnnotationsArete> out;
  out.reserve(marked.size());
  for (const Edge& edge : marked) {
    AnnotationsArete notes;
    const bool couple = isCoupleHalf(edge);
    notes.siblingStagger = nonZero(fratrie.find(edge.id));
    // The filiation stagger is looked up by the edge's source node, so filiation edges with the
    // same source get the same value.
    if (isFiliation(edge)) notes.filiationStagger = nonZero(filiation.find(edge.source));
    if (couple) {
      if (const Point* mark = marques.find(edge.target)) notes.marqueCouple = *mark;
    }
    // A left half whose union has no right half stays focusable, so every couple line keeps one
    // focus stop.
    notes.horsFocus =
        couple && edge.targetHandle == kHandleUnionLeft && withRightHalf.count(edge.target) > 0;
    out.push_back(notes);
  }
  return out;
}

std::vector<std::string> descriptionsAretes(const std::vector<Node>& shown,
                                            const std::vector<Edge>& edges) {
  const DocumentIndex index(shown, edges);
  std::vector<std::string> out;
  out.reserve(edges.size());
  for (const Edge& edge : edges) {
    // Names come from the shown nodes and the line label from the shown edge's own data.
    out.push_back(describeLink(describeEdge(edge, index), libelleUnion(edge.data)));
  }
  return out;
}

Json areteVue(const Edge& marked, const AnnotationsArete& notes, const std::string& description) {
  Json view = marked.toJson();
  view["ariaLabel"] = description;
  Json& data = dataOf(view);
  const auto number = [](double v) { return Json(v); };
  const auto point = [](const Point& p) { return p.toJson(); };
  setOrErase(data, "siblingStagger", notes.siblingStagger ? &*notes.siblingStagger : nullptr,
             number);
  setOrErase(data, "filiationStagger", notes.filiationStagger ? &*notes.filiationStagger : nullptr,
             number);
  setOrErase(data, "marqueCouple", notes.marqueCouple ? &*notes.marqueCouple : nullptr, point);
  if (notes.horsFocus) view["focusable"] = false;
  return view;
}

Json aretesAnnotees(const std::vector<Node>& nodes, const std::vector<Edge>& marked,
                    const std::vector<Node>& shown) {
  // Positions and kinship come from the real nodes, spoken text from the shown ones; both vectors
  // follow marked in length and order.
  const std::vector<AnnotationsArete> notes = annotationsAretes(nodes, marked);
  const std::vector<std::string> spoken = descriptionsAretes(shown, marked);
  Json out = Json::array();
  for (std::size_t i = 0; i < marked.size(); ++i) {
    out.push_back(areteVue(marked[i], notes[i], spoken[i]));
  }
  return out;
}

Json aretesVue(const std::vector<Node>& nodes, const std::vector<Edge>& edges,
               const std::vector<Node>& shown) {
  return aretesAnnotees(nodes, aretesMarquees(nodes, edges), shown);
}

Json aretesVue(const std::vector<Node>& nodes, const std::vector<Edge>& edges) {
  return aretesVue(nodes, edges, nodes);
}

Json vueCanevas(const std::vector<Node>& nodes, const std::vector<Edge>& edges,
                const OptionsVue& options) {
  Json out = Json::object();
  out["nodes"] = noeudsVue(nodes, options);
  if (anonymatActif(options.anonymat)) {
    const DocumentAnonyme shown = anonymiseDocument(nodes, edges, options.anonymat);
    // Kinship and routing get the real nodes, while the descriptions and edge labels come from the
    // anonymised copies.
    out["edges"] = aretesVue(nodes, shown.edges, shown.nodes);
  } else {
    out["edges"] = aretesVue(nodes, edges);
  }
  // The household map is always written, with the mode passed to foyersJson whether or not one is
  // active.
  out["foyers"] = foyersJson(nodes, options.anonymat);
  return out;
}

}  // namespace zir
