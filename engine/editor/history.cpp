/*
 * Keeps the undo and redo stacks of whole-document snapshots. Each recorded change pushes the
 * prior state and empties redo, and undo and redo each move the current state onto the opposite
 * stack.
 */
#include "editor/history.hpp"

namespace zir {

bool History::pushHistory(const Snapshot& current, const std::optional<std::string>& key,
                          double now) {
  if (key && lastKey_ && *key == *lastKey_ && now - lastTime_ < kCoalescingWindowMs) {
    lastTime_ = now;
    return false;
  }
  lastKey_ = key;
  lastTime_ = now;
  past_.push_back(current);
  while (past_.size() > kHistoryDepth) past_.pop_front();
  future_.clear();
  return true;
}

std::optional<Snapshot> History::undo(const Snapshot& current) {
  if (past_.empty()) return std::nullopt;
  future_.push_back(current);
  Snapshot restored = std::move(past_.back());
  past_.pop_back();
  // Forgetting the key makes the next keyed change a step of its own, even inside the window.
  lastKey_.reset();
  return restored;
}

std::optional<Snapshot> History::redo(const Snapshot& current) {
  if (future_.empty()) return std::nullopt;
  past_.push_back(current);
  while (past_.size() > kHistoryDepth) past_.pop_front();
  Snapshot restored = std::move(future_.back());
  future_.pop_back();
  lastKey_.reset();
  return restored;
}

}  // namespace zir
