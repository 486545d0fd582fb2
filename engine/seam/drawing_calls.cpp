/*
 * Exposes the drawing engine through the call table. Small argument readers validate JSON
 * positions and turn them into engine types, and each registered lambda passes them to one drawing
 * function and serialises the result. The calls form four groups: person symbols and annotations,
 * line styles and legends, geometry and routing for relations and households, and whole-SVG
 * composition with diagnostics. Calls that take a document rebuild it from argument 0 and pass on
 * only its nodes and edges, and several build a DocumentIndex over them first. Malformed required
 * arguments refuse with seam.argument and the failing position.
 */
#include <optional>
#include <string>

#include "document/dates.hpp"
#include "document/document.hpp"
#include "document/queries.hpp"
#include "drawing/canvas_view.hpp"
#include "drawing/composer.hpp"
#include "drawing/diagnostics.hpp"
#include "drawing/geometry.hpp"
#include "drawing/households.hpp"
#include "drawing/legend.hpp"
#include "drawing/line_styles.hpp"
#include "drawing/relation_drawing.hpp"
#include "drawing/relation_geometry.hpp"
#include "drawing/routing.hpp"
#include "drawing/symbols.hpp"
#include "seam/calls.hpp"

namespace zir::seam {
namespace {

// A lenient reader: anything that is not a string, null included, becomes the empty text instead
// of a refusal.
std::string textOrEmpty(const Json& args, std::size_t index) {
  const Json& value = arg(args, index);
  return value.is_string() ? value.get<std::string>() : std::string();
}

// Integers and floats are both JSON numbers, so either is accepted and read as a double.
double numberArg(const Json& args, std::size_t index) {
  const Json& value = arg(args, index);
  if (!value.is_number()) throw Refus("seam.argument", {{"position", index}});
  return value.get<double>();
}

// Null maps to no value; any other non-number still refuses through numberArg.
std::optional<double> optionalNumberArg(const Json& args, std::size_t index) {
  if (arg(args, index).is_null()) return std::nullopt;
  return numberArg(args, index);
}

Node nodeArg(const Json& args, std::size_t index) {
  const Json& value = arg(args, index);
  if (!value.is_object()) throw Refus("seam.argument", {{"position", index}});
  return Node::fromJson(value);
}

// "YYYY-MM-DD": the caller's local calendar day.
CalendarDay todayArg(const Json& args, std::size_t index) {
  // Parsing alone is not enough. The date must be exact and precise to the day, and the text must
  // be exactly ten characters with dashes at indexes 4 and 7, so any other spelling is refused
  // even if it parses to an exact day.
  const std::string text = textArg(args, index);
  const auto date = parseApproxDate(text);
  if (!date || date->qualificatif != Qualificatif::exact || date->precision != Precision::jour ||
      text.size() != 10 || text[4] != '-' || text[7] != '-') {
    throw Refus("seam.argument", {{"position", index}});
  }
  // The month and day are dereferenced only after the day-precision check has passed.
  return {date->annee, *date->mois, *date->jour};
}

// Refuses unless the argument is an object whose x and y are both numbers; any extra keys are
// ignored.
Point pointArg(const Json& args, std::size_t index) {
  const Json& value = arg(args, index);
  const auto number = [&](const char* key) {
    if (!value.is_object()) return false;
    const auto found = value.find(key);
    return found != value.end() && found->is_number();
  };
  if (!number("x") || !number("y")) throw Refus("seam.argument", {{"position", index}});
  return {value["x"].get<double>(), value["y"].get<double>()};
}

// A node as the canvas holds it; none for null and for a node whose position
// is not known yet (no numeric x and y).
std::optional<Node> knownNodeArg(const Json& args, std::size_t index) {
  // Only a non-null non-object refuses. An object without a numeric position is treated as
  // unknown, so a node that is not yet placed never makes the call fail.
  const Json& value = arg(args, index);
  if (value.is_null()) return std::nullopt;
  if (!value.is_object()) throw Refus("seam.argument", {{"position", index}});
  const auto position = value.find("position");
  if (position == value.end() || !position->is_object()) return std::nullopt;
  const auto x = position->find("x");
  const auto y = position->find("y");
  if (x == position->end() || y == position->end() || !x->is_number() || !y->is_number())
    return std::nullopt;
  return Node::fromJson(value);
}

// Only the exact texts "image" and "canevas" are accepted; any other spelling or case refuses.
Rendu renduArg(const Json& args, std::size_t index) {
  const std::string text = textArg(args, index);
  if (text == "image") return Rendu::image;
  if (text == "canevas") return Rendu::canevas;
  throw Refus("seam.argument", {{"position", index}});
}

// Never refuses. A non-object leaves OptionsLegende as it was constructed; inside an object,
// evenements is true only when it is present and the boolean true.
OptionsLegende legendOptionsArg(const Json& args, std::size_t index) {
  const Json& value = arg(args, index);
  OptionsLegende out;
  if (value.is_object()) {
    const auto found = value.find("evenements");
    out.evenements = found != value.end() && found->is_boolean() && found->get<bool>();
  }
  return out;
}

// {"squeletteSeul", "legende", "mention", "evenements"}, each optional.
OptionsSvg svgOptionsArg(const Json& args, std::size_t index) {
  const Json& value = arg(args, index);
  OptionsSvg out;
  // A missing or non-object argument gives the options as constructed instead of a refusal.
  if (!value.is_object()) return out;
  const auto flag = [&](const char* key) {
    const auto found = value.find(key);
    return found != value.end() && found->is_boolean() && found->get<bool>();
  };
  out.squeletteSeul = flag("squeletteSeul");
  out.legende = flag("legende");
  out.evenements = flag("evenements");
  const auto mention = value.find("mention");
  // mention is copied only when it is a string; otherwise the field keeps its constructed value.
  if (mention != value.end() && mention->is_string()) out.mention = mention->get<std::string>();
  return out;
}

Json elementsJson(const std::vector<ElementSvg>& elements) {
  Json out = Json::array();
  for (const ElementSvg& e : elements) out.push_back(e.toJson());
  return out;
}

// Builds a JSON object keyed by id from an IdMap, converting each value with the given function;
// the keys come in the map's iteration order.
template <class V, class F>
Json mapJson(const IdMap<V>& map, F&& convert) {
  Json out = Json::object();
  for (const auto& [id, value] : map) out[id] = convert(value);
  return out;
}

}  // namespace

void addDrawingCalls(CallTable& table) {
  // ---- Person symbols
  table["formeSymbole"] = [](const Json& a) {
    return formeSymbole(textOrEmpty(a, 0), numberArg(a, 1)).toJson();
  };
  table["formeAssignee"] = [](const Json& a) {
    const auto shape = formeAssignee(textOrEmpty(a, 0));
    // A null answer means formeAssignee found no shape for the text.
    return shape ? shape->toJson() : Json();
  };
  table["demiLargeurContour"] = [](const Json& a) {
    const auto w = demiLargeurContour(textOrEmpty(a, 0), numberArg(a, 1));
    // Null when demiLargeurContour yields no half-width for that shape and size.
    return w ? Json(*w) : Json();
  };
  table["pointContour"] = [](const Json& a) {
    return Json(pointContour(numberArg(a, 0), textOrEmpty(a, 1), textOrEmpty(a, 2), numberArg(a, 3),
                             textOrEmpty(a, 4)));
  };
  table["largeurTexte"] = [](const Json& a) {
    // A null size falls back to 11; any other non-number refuses through numberArg.
    return Json(largeurTexte(textOrEmpty(a, 0), arg(a, 1).is_null() ? 11 : numberArg(a, 1)));
  };
  table["symbolePersonne"] = [](const Json& a) {
    const Node node = nodeArg(a, 0);
    // The second argument is the node id with "clin-" in front, so node "n7" passes "clin-n7".
    return elementsJson(SymbolePersonne(node.data.metadata, "clin-" + node.id));
  };
  table["annotationsPersonne"] = [](const Json& a) {
    // Today's date is required at position 1 in the strict ten-character form, or the call
    // refuses.
    return annotationsPersonne(nodeArg(a, 0).data.metadata, todayArg(a, 1)).toJson();
  };
  table["annotationsImage"] = [](const Json& a) {
    // evenements is true only for the boolean true at position 2; an absent or other value means
    // false.
    const bool evenements = arg(a, 2).is_boolean() && arg(a, 2).get<bool>();
    return elementsJson(annotationsImage(nodeArg(a, 0).data.metadata, todayArg(a, 1), evenements));
  };

  // ---- Line styles and legend
  table["styleLien"] = [](const Json& a) {
    return styleLien(RelationData::fromJson(arg(a, 0))).toJson();
  };
  table["libelleUnion"] = [](const Json& a) {
    return Json(libelleUnion(RelationData::fromJson(arg(a, 0))));
  };
  table["entreesLegende"] = [](const Json&) {
    // Takes no arguments and lists every legend entry, whatever the document holds.
    Json out = Json::array();
    for (const EntreeLegende& entry : entreesLegende()) out.push_back(entry.toJson());
    return out;
  };
  table["entreesPresentes"] = [](const Json& a) {
    const GenogramDocument document = documentArg(a, 0);
    Json out = Json::array();
    for (const EntreeLegende& entry :
         entreesPresentes(document.nodes, document.edges, legendOptionsArg(a, 1))) {
      out.push_back(entry.toJson());
    }
    return out;
  };
  table["legendeSvg"] = [](const Json& a) {
    const GenogramDocument document = documentArg(a, 0);
    const LegendeSvg legend =
        legendeSvg(document.nodes, document.edges, numberArg(a, 1), legendOptionsArg(a, 2));
    return Json{{"markup", legend.markup}, {"hauteur", legend.hauteur}};
  };

  // ---- Geometry and routing
  table["ancrePoignee"] = [](const Json& a) {
    return ancrePoignee(nodeArg(a, 0), textOrEmpty(a, 1)).toJson();
  };
  table["decoupageLibelle"] = [](const Json& a) {
    // noWrap is true only for the boolean true. Positions 1 and 2 may be null, which leaves those
    // limits unset.
    const bool noWrap = arg(a, 3).is_boolean() && arg(a, 3).get<bool>();
    return Json(decoupageLibelle(textOrEmpty(a, 0), optionalNumberArg(a, 1),
                                 optionalNumberArg(a, 2), noWrap));
  };
  table["marquesCouple"] = [](const Json& a) {
    const GenogramDocument document = documentArg(a, 0);
    // Each of these three calls builds its own DocumentIndex from the document and answers an
    // object keyed by id.
    return mapJson(marquesCouple(DocumentIndex(document.nodes, document.edges)),
                   [](const Point& p) { return p.toJson(); });
  };
  table["decalagesFiliation"] = [](const Json& a) {
    const GenogramDocument document = documentArg(a, 0);
    return mapJson(decalagesFiliation(DocumentIndex(document.nodes, document.edges)),
                   [](double v) { return Json(v); });
  };
  table["decalagesFratrie"] = [](const Json& a) {
    const GenogramDocument document = documentArg(a, 0);
    return mapJson(decalagesFratrie(DocumentIndex(document.nodes, document.edges)),
                   [](double v) { return Json(v); });
  };
  // Everything a relation view draws: its geometry and its elements.
  table["geometrieRelations"] = [](const Json& a) {
    const GenogramDocument document = documentArg(a, 0);
    const Rendu rendu = renduArg(a, 1);
    Json out = Json::array();
    for (const GeometrieRelation& g : geometrieRelations(document.nodes, document.edges, rendu)) {
      Json item = g.toJson();
      // Each geometry is drawn with the same rendu it was computed for, and the drawing is nested
      // under "dessin" next to the geometry fields.
      item["dessin"] = dessinRelation(g, rendu).toJson();
      out.push_back(std::move(item));
    }
    return out;
  };
  // (relation, source point, target point, source node, target node, other
  // partner): one relation as the canvas view draws it; a node is null while
  // the canvas does not know its position.
  table["dessinRelationCanevas"] = [](const Json& a) {
    const Json& relation = arg(a, 0);
    if (!relation.is_object()) throw Refus("seam.argument", {{"position", 0}});
    // Both points must be objects with numeric x and y, or the call refuses; the three nodes may
    // be null or unplaced and then travel as none.
    return dessinRelationCanevas({Edge::fromJson(relation), pointArg(a, 1), pointArg(a, 2),
                                  knownNodeArg(a, 3), knownNodeArg(a, 4), knownNodeArg(a, 5)})
        .toJson();
  };
  // [[relation, source point, target point, source node, target node, other
  // partner], ...] -> the drawings in the same order: the lines a canvas
  // update moved, in one call.
  table["dessinsRelationsCanevas"] = [](const Json& a) {
    const Json& demandes = arg(a, 0);
    if (!demandes.is_array()) throw Refus("seam.argument", {{"position", 0}});
    Json out = Json::array();
    for (const Json& d : demandes) {
      // Each request is checked as it is reached, and a bad one refuses the whole batch at
      // position 0, so no partial list is ever returned.
      if (!d.is_array() || !arg(d, 0).is_object()) throw Refus("seam.argument", {{"position", 0}});
      out.push_back(
          dessinRelationCanevas({Edge::fromJson(arg(d, 0)), pointArg(d, 1), pointArg(d, 2),
                                 knownNodeArg(d, 3), knownNodeArg(d, 4), knownNodeArg(d, 5)})
              .toJson());
    }
    return out;
  };
  table["cadresFoyers"] = [](const Json& a) {
    Json out = Json::array();
    // Households are framed from the nodes alone; the edges are not read.
    for (const CadreFoyer& frame : cadresFoyers(documentArg(a, 0).nodes))
      out.push_back(frame.toJson());
    return out;
  };
  table["nomsFoyers"] = [](const Json& a) { return Json(nomsFoyers(documentArg(a, 0).nodes)); };

  // ---- SVG document and drawing diagnostics
  // (document, options, today "YYYY-MM-DD") -> null, or {"markup", "width", "height"}
  table["composerSvg"] = [](const Json& a) {
    const GenogramDocument document = documentArg(a, 0);
    // Null when composerSvg yields no SVG, otherwise the markup with its width and height.
    const auto svg =
        composerSvg(document.nodes, document.edges, svgOptionsArg(a, 1), todayArg(a, 2));
    return svg ? Json{{"markup", svg->markup}, {"width", svg->width}, {"height", svg->height}}
               : Json();
  };
  table["diagnosticDessin"] = [](const Json& a) {
    const GenogramDocument document = documentArg(a, 0);
    // Diagnostics read only the nodes and edges and need no date or options.
    return diagnosticDessin(document.nodes, document.edges).toJson();
  };
}

}  // namespace zir::seam
