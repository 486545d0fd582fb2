#pragma once
// The undo and redo stacks of an open record. A snapshot is the whole
// document: nodes, edges and the id counter, so that undoing an addition
// also gives back the numbers it drew.
//
// The node and edge lists are shared between the open document and the
// snapshots that hold the same list: taking a snapshot costs nothing, and a
// list is copied only when it is about to change while a snapshot still
// holds it (see EditorSession).

#include <cstddef>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "document/document.hpp"

namespace zir {

// ---- Constants ------------------------------------------------------------------
inline constexpr std::size_t kHistoryDepth = 100;   // snapshots; the oldest goes beyond
inline constexpr double kCoalescingWindowMs = 800;  // a keyed change joins the last step

struct Snapshot {
  std::shared_ptr<std::vector<Node>> nodes;
  std::shared_ptr<std::vector<Edge>> edges;
  long long nextId = 2;
};

class History {
 public:
  // Records `current` as the state before a change, unless `key` equals the
  // key of the last step and less than the window has passed since the last
  // keyed change: the change then joins that step (the window slides). A
  // change without key is always a step of its own. True when a snapshot was
  // taken. `now` is in milliseconds.
  bool pushHistory(const Snapshot& current, const std::optional<std::string>& key, double now);

  // The state to restore, or none when there is nothing to undo (redo);
  // `current` moves onto the other stack.
  std::optional<Snapshot> undo(const Snapshot& current);
  std::optional<Snapshot> redo(const Snapshot& current);

  bool canUndo() const { return !past_.empty(); }
  bool canRedo() const { return !future_.empty(); }
  std::size_t undoDepth() const { return past_.size(); }
  std::size_t redoDepth() const { return future_.size(); }

 private:
  std::deque<Snapshot> past_;     // newest last
  std::vector<Snapshot> future_;  // newest last
  std::optional<std::string> lastKey_;
  double lastTime_ = 0;
};

}  // namespace zir
