#pragma once
// The stat card's metric and the rules of its display: the value text, the caption under it and the
// height limit of the value.
#include <cstddef>
#include <optional>
#include <string>

#include "core/kernel/json.h"
#include "core/widget_spec/widget_enums.h"

namespace kestrun {

// The configured metric of a stat card: the key, how values are combined and into which time buckets.
struct QueryValueMetric {
  std::string metric;  // "training.distance"
  CalculationType type = CalculationType::sum;
  CalculationTimeType timeType = CalculationTimeType::daily;

  Json toMap() const;  // "metric", "type", "timeType" (value names); there is no reading direction
  std::string toJson() const;
  // "QueryValueMetric(metric: training.distance, type: CalculationType.sum, timeType: CalculationTimeType.daily)"
  std::string toString() const;
  bool operator==(const QueryValueMetric&) const = default;
  size_t hash() const;  // the three hashes combined by exclusive or
};

// "–" without a value; with a metric key the UI library's formatter (units by `useImperialUnits`); with an
// empty key one decimal.
std::string statCardValueText(std::optional<double> value, const std::string& metric, bool useImperialUnits);
// The line under the value, shown only when a count is given: "No data in this range" without a value,
// "1 value", else "<count> values".
std::optional<std::string> statCardCaption(std::optional<double> value, std::optional<int64_t> valueCount);
// clamp(0.4 × (maxHeight − 32), 32, 96); an unbounded card counts 80 as its available height.
double statCardValueHeightLimit(std::optional<double> maxHeight);

}  // namespace kestrun

template <>
struct std::hash<kestrun::QueryValueMetric> {
  size_t operator()(const kestrun::QueryValueMetric& m) const noexcept { return m.hash(); }
};
