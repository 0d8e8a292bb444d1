#pragma once
// Average, minimum and maximum of one metric over query rows, with the dates of the extremes.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/common/number.h"
#include "core/kernel/date_time.h"
#include "core/kernel/json.h"

namespace kestrun {

struct MetricStatistics {
  Number average{};
  Number min{};
  Number max{};
  std::optional<DateTime> minDate{};
  std::optional<DateTime> maxDate{};

  static MetricStatistics empty() { return {}; }
  // Rows whose value under `key` is a number count once; a map of one value per data source counts each of
  // its numbers. Texts, NaN and infinities are skipped; ties keep the earlier row.
  static MetricStatistics fromData(const std::vector<Json>& rows, std::string_view key);

  Json toMap() const;  // written only: "average", "min", "max", "minDate", "maxDate"
  bool operator==(const MetricStatistics&) const = default;
  size_t hash() const;
  std::string toString() const;
};

}  // namespace kestrun
