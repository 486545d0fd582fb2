#pragma once
// Maps and sets keyed by node id that remember the order in which keys were
// first inserted. Results computed from a document are read back in that
// order (rows, ancestors by discovery, families in line order), so iteration
// must not depend on the hash table of the standard library at hand: the
// native and the WebAssembly builds must list them identically.

#include <cstddef>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace zir {

template <class V>
class IdMap {
 public:
  using Entry = std::pair<std::string, V>;

  std::size_t size() const { return entries_.size(); }
  bool empty() const { return entries_.empty(); }
  bool contains(const std::string& id) const { return positions_.count(id) > 0; }

  const V* find(const std::string& id) const {
    auto it = positions_.find(id);
    return it == positions_.end() ? nullptr : &entries_[it->second].second;
  }
  V* find(const std::string& id) {
    auto it = positions_.find(id);
    return it == positions_.end() ? nullptr : &entries_[it->second].second;
  }

  // The value under `id`, inserted at the end (default-constructed) when absent.
  V& operator[](const std::string& id) {
    auto [it, inserted] = positions_.emplace(id, entries_.size());
    if (inserted) entries_.emplace_back(id, V{});
    return entries_[it->second].second;
  }

  // Inserts at the end when absent; an existing value is kept. True when inserted.
  bool insert(const std::string& id, V value) {
    auto [it, inserted] = positions_.emplace(id, entries_.size());
    if (inserted) entries_.emplace_back(id, std::move(value));
    return inserted;
  }

  // Sets the value, keeping the key's first place when it was already there.
  void set(const std::string& id, V value) { (*this)[id] = std::move(value); }

  const std::vector<Entry>& entries() const { return entries_; }
  std::vector<Entry>& entries() { return entries_; }
  auto begin() const { return entries_.begin(); }
  auto end() const { return entries_.end(); }

 private:
  std::vector<Entry> entries_;
  std::unordered_map<std::string, std::size_t> positions_;
};

class IdSet {
 public:
  std::size_t size() const { return ids_.size(); }
  bool empty() const { return ids_.empty(); }
  bool contains(const std::string& id) const { return members_.count(id) > 0; }

  // True when the id was not there yet.
  bool insert(const std::string& id) {
    auto [it, inserted] = members_.emplace(id, ids_.size());
    if (inserted) ids_.push_back(id);
    return inserted;
  }

  const std::vector<std::string>& ids() const { return ids_; }
  auto begin() const { return ids_.begin(); }
  auto end() const { return ids_.end(); }

 private:
  std::vector<std::string> ids_;
  std::unordered_map<std::string, std::size_t> members_;
};

}  // namespace zir
