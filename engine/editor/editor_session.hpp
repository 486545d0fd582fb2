#pragma once
// The open record: its genogram document, the undo and redo stacks, the
// structure signature that re-runs the automatic layout, and the view the
// canvas draws. The interface sends commands and reads views; it never edits
// the lists itself.
//
// Every editing command follows one order: compute the change (the kinship
// operations check their guards again and refuse before building anything),
// take the undo snapshot, apply the change in one step, then lay the
// genogram out again when its structure changed. A refused command leaves
// the document, the counter and the history exactly as they were.
//
// Times are given by the caller, in milliseconds (the engine has no clock):
// they drive the coalescing of keyed changes and date new events.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "base/ecma_json.hpp"
#include "document/document.hpp"
#include "document/kinship_ops.hpp"
#include "editor/canvas_view.hpp"
#include "editor/history.hpp"

namespace zir {

// ---- Constants ------------------------------------------------------------------
// The layout's result is applied only when some node moves at least this far
// (canvas units) in x or in y.
inline constexpr double kSeuilDeplacement = 0.5;

// A refused command: a catalogue key and its placeholders. what() is the
// sentence in the language current when it was raised.
class EditorError : public std::runtime_error {
 public:
  EditorError(std::string cle, Json parametres = Json::object());
  const std::string& cle() const { return cle_; }
  const Json& parametres() const { return parametres_; }

 private:
  std::string cle_;
  Json parametres_;
};

// A change reported by the canvas, applied without an undo step (a removal
// takes one, keyed `rf-remove`, for the whole list it belongs to).
struct CanvasChange {
  enum class Kind { position, dimensions, select, remove };
  bool onEdge = false;  // edges report only `select` and `remove`
  Kind kind = Kind::position;
  std::string id;
  std::optional<double> x, y;  // position
  std::optional<bool> dragging;
  std::optional<double> width, height;  // dimensions measured by the canvas
  bool selected = false;
};

// The structure the automatic layout depends on: every couple half-edge and
// filiation edge as `id:structuralType`, in edge order, joined by `|`, then
// the node count.
std::string structureSignature(const std::vector<Node>& nodes, const std::vector<Edge>& edges);

// What a record keeps of the signature its positions were laid out for
// (`structureSignature` of the record and of its file): 16 lowercase hex
// digits of FNV-1a (64 bits) over the signature's UTF-8 bytes. A digest
// rather than the text, which grows with the genogram and would soon pass
// the length a record file allows for one text.
std::string structureSignatureDigest(std::string_view signature);

// "YYYY-MM-DD" of the UTC calendar day holding `ms` (milliseconds since 1970).
std::string utcDay(double ms);

class EditorSession {
 public:
  // Opens a stored record ({"nodes", "edges", "nextId", "structureSignature",
  // ...}): persons and edges normalised, orphan unions dropped, the counter at
  // `nextId` (2 when it is missing or not above 0) raised above every id
  // already drawn, then the first automatic layout, without an undo step.
  // The layout is skipped when the record's `structureSignature` is the
  // digest of its structure: its positions were saved for that structure, and
  // moves made by hand since must survive reopening.
  explicit EditorSession(const Json& record);

  const std::vector<Node>& nodes() const { return *current_.nodes; }
  const std::vector<Edge>& edges() const { return *current_.edges; }
  long long nextId() const { return current_.nextId; }
  GenogramDocument document() const;
  bool canUndo() const { return history_.canUndo(); }
  bool canRedo() const { return history_.canRedo(); }
  const History& history() const { return history_; }
  // Moves on with every change of the document, layout included.
  std::uint64_t revision() const { return revision_; }
  const std::string& signature() const { return signature_; }

  // ---- Kinship edits (refusals wrapped in their `canevas.err.*` message)
  // The new person's id.
  std::string addRelative(std::string_view type, const std::string& personId,
                          const RelativeParameters& parameters, double now);
  // Direct bond from the starting person `firstId`; `direction` is relative to it.
  void createBond(const std::string& firstId, const std::string& secondId,
                  const std::string& quality, std::string_view structuralKind,
                  std::string_view direction, double now);
  void createCouple(const std::string& firstId, const std::string& secondId, double now);
  void attachChild(const std::string& parentId, const std::string& childId,
                   const std::optional<std::string>& unionId, double now);

  // ---- Person fields
  // The first name typed on the canvas, trimmed.
  void renameInline(const std::string& personId, std::string_view text, double now);
  // Group `identity` sets one identity field; `pinned`, `household`,
  // `clinicalNotes` and `timeline` set that member of the metadata (`field`
  // plays no part but in the coalescing key).
  void updatePerson(const std::string& personId, std::string_view group, std::string_view field,
                    const Json& value, double now);
  void updatePersonEvent(const std::string& personId, std::size_t index, std::string_view field,
                         const Json& value, double now);
  // Dated the UTC day of `now`.
  void addPersonEvent(const std::string& personId, double now);
  void deletePersonEvent(const std::string& personId, std::size_t index, double now);
  void setPatient(const std::string& personId, bool value, double now);

  // ---- Line fields (union-level fields go on both halves of a couple)
  void updateLine(const std::string& edgeId, std::string_view field, const Json& value, double now);
  void updateLineEvent(const std::string& edgeId, std::size_t index, std::string_view field,
                       const Json& value, double now);
  void addLineEvent(const std::string& edgeId, double now);
  void deleteLineEvent(const std::string& edgeId, std::size_t index, double now);

  // ---- Deleting (ask first with personLineCount / lineCascade)
  // The number of lines that went with the person.
  int deletePerson(const std::string& personId, double now);
  // The number of further lines the cleanup removed with it.
  int deleteLine(const std::string& edgeId, double now);

  // ---- Households (labels compared trimmed)
  // Every member of `label` gets `newLabel` as typed. `keyLabel` is the label
  // the household had when it was selected: the typing of one new name is one
  // undo step. The household selected afterwards, or none when the new name
  // is blank.
  std::optional<std::string> renameHousehold(const std::string& label, const std::string& newLabel,
                                             const std::string& keyLabel, double now);
  void removeHouseholdMember(const std::string& personId, double now);
  void dissolveHousehold(const std::string& label, double now);

  // ---- Canvas
  void applyCanvasChanges(const std::vector<CanvasChange>& reported, double now);
  // A whole drag is one undo step: the snapshot is taken when it starts.
  void dragStart(double now);
  // The layout on request, as its own undo step, applied whatever it moves.
  void reorganise(double now);
  // Sibship connectors between half-siblings; nothing happens (no undo step)
  // when there is no connector to draw.
  HalfSiblingLinks linkHalfSiblings(double now);
  // The whole document replaced by another ({"nodes", "edges", "nextId",
  // "structureSignature"?}, an imported record file's), read as a stored
  // record is when it opens, as one undo step; laid out unless its positions
  // were saved for its structure.
  void replaceDocument(const Json& record, double now);

  bool undo();
  bool redo();

  // ---- Questions asked before a command
  // Lines touching the person (the deletion's confirmation).
  int personLineCount(const std::string& personId) const;
  // Further lines that would go with this one.
  int lineCascade(const std::string& edgeId) const;
  // What linkHalfSiblings would do now.
  HalfSiblingLinks plannedHalfSiblingLinks() const;

  // ---- Reading
  // {"nodes", "edges", "foyers"} for the canvas, built afresh.
  Json view(const OptionsVue& options) const;
  // The same as JSON text (stringify(view(options))), which is what the
  // front end receives. Only what changed since the last call is written
  // again: a first name typed rewrites one node; the edges are recomputed
  // when the structure changed, and only their routing when a person moved.
  std::string viewText(const OptionsVue& options) const;
  // The view as changes to the one this call answered last, so that a
  // keystroke does not send and parse the whole genogram again:
  //   {"version", "nodes": changes, "edges": changes, "foyers": {...}}
  // where changes are {"taille", "indices", "elements"}: the list's length,
  // the places whose element differs from the one sent before, in increasing
  // order, and those elements. Putting them in place in the lists received
  // with `since` gives exactly view(options). When `since` is not the
  // version of the last answer (0 at first), every element is sent and
  // "indices" is absent.
  std::string viewChanges(const OptionsVue& options, std::uint64_t since) const;
  // What the record store keeps: the index patient's `firstName`,
  // `lastName` and `birthDate` (absent without a patient, so that the
  // record's own stay), `nodes`, `edges`, `nextId`, and `structureSignature`
  // (the digest of the structure the positions were laid out for).
  Json recordFields() const;

 private:
  // Every change of the lists goes through these, which copy a list still
  // held by a snapshot and tell the view which texts to write again.
  std::vector<Node>& ownNodes();
  Node& editNode(std::size_t index);
  void setNodes(std::vector<Node> nodes);
  void carryNodeTexts(const std::vector<Node>& next);
  // The automatic layout's result: `laid` holds a position per node, in node order.
  void placeNodes(const std::vector<Position>& laid);
  std::vector<Edge>& ownEdges();
  void setEdges(std::vector<Edge> edges);
  const std::string& edgesText(ModeAnonymat anonymat) const;
  // The frames' and nodes' texts in view order: kept texts, or texts of
  // this view alone (frames, the node being renamed) held in `own`.
  struct NodeViewTexts {
    std::vector<std::string> own;
    std::vector<const std::string*> inOrder;
  };
  NodeViewTexts nodeViewTexts(const OptionsVue& options) const;
  // The reported canvas changes that would alter the document, in order.
  std::vector<CanvasChange> effectiveChanges(const std::vector<CanvasChange>& reported) const;
  void pushHistory(const std::optional<std::string>& key, double now);
  void replace(GenogramDocument document);
  void changed();
  void relayoutIfStructureChanged();
  // The person, ready to be changed (after the undo snapshot).
  Node& personFor(const std::string& personId);
  const Edge& lineFor(const std::string& edgeId) const;
  void writeLineField(const std::string& edgeId, std::string_view field, const Json& value,
                      const std::optional<std::string>& key, double now);
  std::vector<std::size_t> householdMembers(const std::string& label) const;

  Snapshot current_;
  History history_;
  std::string signature_;
  std::uint64_t revision_ = 0;

  // Moves on whenever the edge list may have changed.
  std::uint64_t edgesVersion_ = 0;

  // The edges' texts: written again when the structure changed, otherwise
  // only for the edges whose routing annotations moved.
  struct EdgeTextCache {
    std::string structure;  // edge list version, language, node ids and types
    std::vector<Edge> marked;
    std::string geometry;  // what the routing reads of the nodes
    bool valid = false;
    std::vector<AnnotationsArete> notes;
    ModeAnonymat anonymat = ModeAnonymat::aucun;  // the mode the texts were written under
    std::vector<std::string> texts;
    // What each text says to a screen reader: it reads the names of other
    // nodes, so a rename or another mode rewrites the lines it touches.
    std::vector<std::string> spoken;
    std::string text;  // the whole list
  };
  // One cache a view: the view drawn under an anonymity mode and the real
  // view the sheets keep showing then are asked for in turn after every
  // change, and neither may throw the other's texts away.
  mutable std::array<EdgeTextCache, 2> edgeTexts_;

  // Each node's text as shown, by position in the node list; empty when it
  // must be written again.
  struct NodeTextCache {
    bool valid = false;
    bool evenements = true;
    ModeAnonymat anonymat = ModeAnonymat::aucun;
    std::string langue;
    std::vector<std::string> texts;
    // Under an anonymisation mode, what each text was written with besides
    // its node (its code number and household label): a text whose
    // anonymisation changed is written again. Carried with the texts.
    std::vector<std::string> contextes;
  };
  mutable std::array<NodeTextCache, 2> nodeTexts_;

  // The persons' code numbers, kept while the ids and patient marks in node
  // order stay the same: a keystroke does not sort the persons again.
  struct NumberCache {
    std::string cle;
    std::vector<long long> numbers;
  };
  mutable NumberCache numbers_;
  const std::vector<long long>& personNumbersNow() const;

  // The texts of the last viewChanges answer of each view, which the next
  // one is written against; versions are drawn from one counter, so that the
  // answer named is found whichever view it was.
  struct SentView {
    std::uint64_t version = 0;
    std::vector<std::string> nodes;
    std::vector<std::string> edges;
  };
  mutable std::array<SentView, 2> sent_;
  mutable std::uint64_t lastVersion_ = 0;
};

}  // namespace zir
