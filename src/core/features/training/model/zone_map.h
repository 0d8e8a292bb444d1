#pragma once
// Small insertion-ordered map from zone name to a value (durations or shares per zone).
// Equality and hash ignore the order of entries.
#include <cstddef>
#include <functional>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "core/kernel/date_time.h"

namespace kestrun {

template <class V>
class ZoneMap {
 public:
  using Entry = std::pair<std::string, V>;
  using const_iterator = typename std::vector<Entry>::const_iterator;

  ZoneMap() = default;
  ZoneMap(std::initializer_list<Entry> entries) {
    for (const auto& e : entries) set(e.first, e.second);
  }

  size_t size() const { return entries_.size(); }
  bool empty() const { return entries_.empty(); }
  const_iterator begin() const { return entries_.begin(); }
  const_iterator end() const { return entries_.end(); }

  const V* find(const std::string& name) const {
    for (const auto& e : entries_)
      if (e.first == name) return &e.second;
    return nullptr;
  }
  // Sets the value; an existing name keeps its position.
  void set(const std::string& name, V value) {
    for (auto& e : entries_)
      if (e.first == name) {
        e.second = std::move(value);
        return;
      }
    entries_.emplace_back(name, std::move(value));
  }
  // Adds to the value of the name, starting from a default value for a new name.
  void add(const std::string& name, const V& amount) {
    for (auto& e : entries_)
      if (e.first == name) {
        e.second = e.second + amount;
        return;
      }
    entries_.emplace_back(name, amount);
  }

  bool operator==(const ZoneMap& o) const {
    if (size() != o.size()) return false;
    for (const auto& [k, v] : entries_) {
      const V* other = o.find(k);
      if (!other || !(*other == v)) return false;
    }
    return true;
  }

  size_t contentHash() const {
    size_t h = size();
    for (const auto& [k, v] : entries_) h += std::hash<std::string>()(k) * 0x9e3779b97f4a7c15ULL ^ hashOf(v);
    return h;
  }

 private:
  static size_t hashOf(const Duration& d) { return std::hash<int64_t>()(d.count()); }
  static size_t hashOf(double v) { return v == 0 ? 0 : std::hash<double>()(v); }
  std::vector<Entry> entries_;
};

using ZoneDurations = ZoneMap<Duration>;
using ZoneShares = ZoneMap<double>;

}  // namespace kestrun
