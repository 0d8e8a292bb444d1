#pragma once
// A small map that keeps insertion order (as stored JSON objects do) while comparing key by key.
#include <algorithm>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kestrun {

template <class V>
class InsertionOrderedMap {
 public:
  using Entry = std::pair<std::string, V>;

  InsertionOrderedMap() = default;
  InsertionOrderedMap(std::initializer_list<Entry> entries) {
    for (const auto& e : entries) set(e.first, e.second);
  }

  const V* find(std::string_view key) const {
    auto it = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.first == key; });
    return it == entries_.end() ? nullptr : &it->second;
  }
  bool contains(std::string_view key) const { return find(key) != nullptr; }
  // A new key goes to the end; an existing key keeps its place.
  void set(std::string key, V value) {
    auto it = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.first == key; });
    if (it != entries_.end())
      it->second = std::move(value);
    else
      entries_.emplace_back(std::move(key), std::move(value));
  }
  size_t size() const { return entries_.size(); }
  bool empty() const { return entries_.empty(); }
  auto begin() const { return entries_.begin(); }
  auto end() const { return entries_.end(); }

  // Same keys with equal values, in any order.
  friend bool operator==(const InsertionOrderedMap& a, const InsertionOrderedMap& b) {
    if (a.size() != b.size()) return false;
    for (const auto& [k, v] : a.entries_) {
      const V* other = b.find(k);
      if (!other || !(*other == v)) return false;
    }
    return true;
  }

 private:
  std::vector<Entry> entries_;
};

}  // namespace kestrun
