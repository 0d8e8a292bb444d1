#pragma once
// Per-sample series of a workout: an insertion-ordered map from timestamp to one value.
//
// One entry per timestamp (instant plus UTC flag); inserting at an existing timestamp replaces the
// value and keeps the entry's first position. Storage is shared between copies and copied only when
// a shared series is written to, so handing a series to a lap, copying a lap or a whole session
// never copies samples. Producers append in ascending time order; that case needs no index at all
// (lookups use binary search). Only a series that receives an out-of-order key builds a hash index.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/common/geo_point.h"
#include "core/kernel/date_time.h"

namespace kestrun {


namespace detail {
inline size_t hashValue(int64_t v) { return std::hash<int64_t>()(v); }
inline size_t hashValue(double v) { return v == 0 ? 0 : std::hash<double>()(v); }  // 0.0 and -0.0 are equal
inline size_t hashValue(const GeoPoint& p) { return hashValue(p.latitude) * 31 + hashValue(p.longitude); }
inline size_t mix(size_t h) {
  h ^= h >> 33;
  h *= 0xff51afd7ed558ccdULL;
  h ^= h >> 33;
  return h;
}
}  // namespace detail

template <class T>
class SampleSeries {
 public:
  using Entry = std::pair<DateTime, T>;
  using const_iterator = typename std::vector<Entry>::const_iterator;

  SampleSeries() = default;
  SampleSeries(std::initializer_list<Entry> entries) {
    reserve(entries.size());
    for (const auto& e : entries) insert(e.first, e.second);
  }

  size_t size() const { return data_ ? data_->entries.size() : 0; }
  bool empty() const { return size() == 0; }
  bool isNotEmpty() const { return !empty(); }

  const_iterator begin() const { return data_ ? data_->entries.cbegin() : emptyEntries().cbegin(); }
  const_iterator end() const { return data_ ? data_->entries.cend() : emptyEntries().cend(); }
  const Entry& front() const { return data_->entries.front(); }
  const Entry& back() const { return data_->entries.back(); }
  const Entry& at(size_t i) const { return data_->entries.at(i); }

  void reserve(size_t n) { mutableData().entries.reserve(n); }

  // Adds an entry, or replaces the value of an equal timestamp in place.
  void insert(const DateTime& time, T value) {
    Data& d = mutableData();
    auto& es = d.entries;
    if (d.index.empty()) {
      if (es.empty() || time.microsecondsSinceEpoch() > es.back().first.microsecondsSinceEpoch()) {
        es.emplace_back(time, std::move(value));
        return;
      }
      if (auto pos = sortedFind(es, time)) {
        es[*pos - 1].second = std::move(value);
        return;
      }
      // Out of order from here on: keep a hash index beside the entries.
      d.index.reserve(es.size() * 2 + 2);
      for (size_t i = 0; i < es.size(); ++i) d.index.emplace(es[i].first, i);
    } else if (auto it = d.index.find(time); it != d.index.end()) {
      es[it->second].second = std::move(value);
      return;
    }
    d.index.emplace(time, es.size());
    es.emplace_back(time, std::move(value));
  }

  const T* find(const DateTime& time) const {
    if (!data_) return nullptr;
    const Data& d = *data_;
    if (d.index.empty()) {
      auto pos = sortedFind(d.entries, time);
      return pos ? &d.entries[*pos - 1].second : nullptr;
    }
    auto it = d.index.find(time);
    return it == d.index.end() ? nullptr : &d.entries[it->second].second;
  }
  bool contains(const DateTime& time) const { return find(time) != nullptr; }

  // Entries compare as a map: same keys with equal values, insertion order ignored.
  bool operator==(const SampleSeries& o) const {
    if (data_ == o.data_) return allValuesSelfEqual();
    if (size() != o.size()) return false;
    if (!data_ || !o.data_) return true;  // both empty
    if (data_->index.empty() && o.data_->index.empty()) {
      // Both strictly ascending by instant: equal contents mean equal sequences.
      for (size_t i = 0; i < size(); ++i) {
        const auto& a = data_->entries[i];
        const auto& b = o.data_->entries[i];
        if (!(a.first == b.first) || !(a.second == b.second)) return false;
      }
      return true;
    }
    for (const auto& [t, v] : *this) {
      const T* other = o.find(t);
      if (!other || !(*other == v)) return false;
    }
    return true;
  }

  // Independent of insertion order, so equal series hash alike.
  size_t contentHash() const {
    size_t h = size();
    for (const auto& [t, v] : *this)
      h += detail::mix(std::hash<DateTime>()(t) * 0x9e3779b97f4a7c15ULL ^ detail::hashValue(v));
    return h;
  }

  bool sharesStorageWith(const SampleSeries& o) const { return data_ && data_ == o.data_; }

  // A new series with the same values under keys transformed by `f`, in the same order.
  template <class F>
  SampleSeries mapKeys(F&& f) const {
    SampleSeries out;
    if (empty()) return out;
    out.reserve(size());
    for (const auto& [t, v] : *this) out.insert(f(t), v);
    return out;
  }

 private:
  struct Data {
    std::vector<Entry> entries;
    std::unordered_map<DateTime, size_t> index;  // empty while entries ascend strictly by instant
  };

  static const std::vector<Entry>& emptyEntries() {
    static const std::vector<Entry> none;
    return none;
  }

  // 1-based position of `time` in strictly ascending entries, or nothing.
  static std::optional<size_t> sortedFind(const std::vector<Entry>& es, const DateTime& time) {
    auto it = std::lower_bound(es.begin(), es.end(), time.microsecondsSinceEpoch(),
                               [](const Entry& e, int64_t us) { return e.first.microsecondsSinceEpoch() < us; });
    if (it != es.end() && it->first == time) return static_cast<size_t>(it - es.begin()) + 1;
    return std::nullopt;
  }

  Data& mutableData() {
    if (!data_) {
      data_ = std::make_shared<Data>();
    } else if (data_.use_count() > 1) {
      data_ = std::make_shared<Data>(*data_);
    }
    return *data_;
  }

  bool allValuesSelfEqual() const {
    if constexpr (std::is_same_v<T, int64_t>) {
      return true;
    } else {
      for (const auto& [t, v] : *this)
        if (!(v == v)) return false;  // a NaN equals nothing, not even itself in a copy
      return true;
    }
  }

  std::shared_ptr<Data> data_;
};

using IntSeries = SampleSeries<int64_t>;
using RealSeries = SampleSeries<double>;
using PositionSeries = SampleSeries<GeoPoint>;

}  // namespace kestrun
