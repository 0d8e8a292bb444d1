#pragma once
// Per-sample series of a workout: an insertion-ordered map from timestamp to one value.
//
// One entry per timestamp (instant plus UTC flag); inserting at an existing timestamp replaces the
// value and keeps the entry's first position. Storage is shared between copies and copied only when
// a shared series is written to, so handing a series to a lap, copying a lap or a whole session
// never copies samples. Producers append in ascending time order; that case needs no index at all
// (lookups use binary search over the entries). Only a series that receives an out-of-order key builds
// an index: the entry positions sorted by instant, four bytes an entry, kept sorted from then on.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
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
    // The common case, a later sample appended to a series of its own, costs a compare and a push.
    if (Data* d = data_.get(); d && d->sorted.empty() && !d->entries.empty() &&
                               time.microsecondsSinceEpoch() > d->entries.back().first.microsecondsSinceEpoch() &&
                               data_.use_count() == 1) {
      d->entries.emplace_back(time, std::move(value));
      return;
    }
    insertAnywhere(time, std::move(value));
  }

  const T* find(const DateTime& time) const {
    if (!data_) return nullptr;
    const auto pos = data_->position(time);
    return pos ? &data_->entries[*pos].second : nullptr;
  }
  bool contains(const DateTime& time) const { return find(time) != nullptr; }

  // Entries compare as a map: same keys with equal values, insertion order ignored.
  bool operator==(const SampleSeries& o) const {
    if (data_ == o.data_) return allValuesSelfEqual();
    if (size() != o.size()) return false;
    if (!data_ || !o.data_) return true;  // both empty
    if (data_->sorted.empty() && o.data_->sorted.empty()) {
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
    // Empty while the entries ascend strictly by instant; else every entry's position, ordered by instant
    // (equal instants, which differ in their UTC flag, in insertion order).
    std::vector<uint32_t> sorted;

    int64_t instantAt(uint32_t pos) const { return entries[pos].first.microsecondsSinceEpoch(); }
    // Where `time` is, or the place in `sorted` a new entry for it goes.
    std::pair<std::optional<size_t>, size_t> locate(const DateTime& time) const {
      const int64_t us = time.microsecondsSinceEpoch();
      if (sorted.empty()) {
        auto it = std::lower_bound(entries.begin(), entries.end(), us,
                                   [](const Entry& e, int64_t t) { return e.first.microsecondsSinceEpoch() < t; });
        const auto at = static_cast<size_t>(it - entries.begin());
        if (it != entries.end() && it->first == time) return {at, at};
        return {std::nullopt, at};
      }
      auto it = std::lower_bound(sorted.begin(), sorted.end(), us,
                                 [this](uint32_t pos, int64_t t) { return instantAt(pos) < t; });
      for (; it != sorted.end() && instantAt(*it) == us; ++it)
        if (entries[*it].first == time) return {*it, static_cast<size_t>(it - sorted.begin())};
      return {std::nullopt, static_cast<size_t>(it - sorted.begin())};
    }
    std::optional<size_t> position(const DateTime& time) const { return locate(time).first; }
  };

  static const std::vector<Entry>& emptyEntries() {
    static const std::vector<Entry> none;
    return none;
  }

  void insertAnywhere(const DateTime& time, T value) {
    Data& d = mutableData();
    auto& es = d.entries;
    if (es.empty() || time.microsecondsSinceEpoch() > es.back().first.microsecondsSinceEpoch()) {
      if (d.sorted.empty() || time.microsecondsSinceEpoch() > d.instantAt(d.sorted.back())) {
        // Later than every key: no key equals it, and it goes last in instant order.
        if (!d.sorted.empty()) d.sorted.push_back(static_cast<uint32_t>(es.size()));
        es.emplace_back(time, std::move(value));
        return;
      }
    }
    auto [found, place] = d.locate(time);
    if (found) {
      es[*found].second = std::move(value);
      return;
    }
    if (d.sorted.empty()) {
      // The first key out of order: from now on the order by instant is kept beside the entries.
      d.sorted.resize(es.size());
      for (size_t i = 0; i < es.size(); ++i) d.sorted[i] = static_cast<uint32_t>(i);
      place = d.locate(time).second;
    }
    d.sorted.insert(d.sorted.begin() + static_cast<std::ptrdiff_t>(place), static_cast<uint32_t>(es.size()));
    es.emplace_back(time, std::move(value));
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
