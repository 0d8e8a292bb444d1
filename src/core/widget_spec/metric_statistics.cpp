#include "core/widget_spec/metric_statistics.h"

#include <array>
#include <limits>
#include <nlohmann/json.hpp>

#include "core/common/json_text.h"

namespace kestrun {
namespace {

std::optional<DateTime> rowDate(const Json& row) {
  static constexpr std::array<const char*, 4> kKeys{"date", "timestamp", "time", "datetime"};
  for (const char* key : kKeys) {
    auto it = row.find(key);
    if (it == row.end()) continue;
    if (it->is_string()) {
      if (auto t = DateTime::tryParse(it->get_ref<const std::string&>())) return t;
    } else if (it->is_number_integer()) {
      return DateTime::fromMillisecondsSinceEpoch(it->get<int64_t>());
    }
  }
  return std::nullopt;
}

}  // namespace

MetricStatistics MetricStatistics::fromData(const std::vector<Json>& rows, std::string_view key) {
  if (rows.empty()) return empty();
  double sum = 0;
  int64_t count = 0;
  std::optional<Number> lo, hi;
  std::optional<DateTime> loDate, hiDate;
  const std::string k(key);
  for (const auto& row : rows) {
    if (!row.is_object()) continue;
    auto it = row.find(k);
    if (it == row.end()) continue;
    std::vector<const Json*> candidates;
    if (it->is_object()) {
      for (const auto& [_, v] : it->items()) candidates.push_back(&v);
    } else if (it->is_number()) {
      candidates.push_back(&*it);
    } else {
      continue;
    }
    std::optional<std::optional<DateTime>> date;  // read once per row, only when needed
    for (const Json* c : candidates) {
      auto n = Number::fromJson(*c);
      if (!n || !n->isFinite()) continue;
      sum += n->toDouble();
      ++count;
      if (!lo || *n < *lo) {
        if (!date) date = rowDate(row);
        lo = n;
        loDate = *date;
      }
      if (!hi || *n > *hi) {
        if (!date) date = rowDate(row);
        hi = n;
        hiDate = *date;
      }
    }
  }
  if (count == 0) return empty();
  return {Number(sum / static_cast<double>(count)), *lo, *hi, loDate, hiDate};
}

Json MetricStatistics::toMap() const {
  Json m = Json::object();
  m["average"] = average.toJson();
  m["min"] = min.toJson();
  m["max"] = max.toJson();
  m["minDate"] = minDate ? Json(minDate->toIso8601String()) : Json(nullptr);
  m["maxDate"] = maxDate ? Json(maxDate->toIso8601String()) : Json(nullptr);
  return m;
}

size_t MetricStatistics::hash() const {
  size_t h = average.hash();
  h = hashCombine(h, min.hash());
  h = hashCombine(h, max.hash());
  h = hashCombine(h, minDate ? std::hash<DateTime>()(*minDate) : 0);
  return hashCombine(h, maxDate ? std::hash<DateTime>()(*maxDate) : 0);
}

std::string MetricStatistics::toString() const {
  return "MetricStatistics(average: " + average.toString() + ", min: " + min.toString() + ", max: " + max.toString() +
         ", minDate: " + (minDate ? minDate->toString() : std::string("null")) +
         ", maxDate: " + (maxDate ? maxDate->toString() : std::string("null")) + ")";
}

}  // namespace kestrun
