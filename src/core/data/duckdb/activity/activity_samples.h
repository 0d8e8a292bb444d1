#pragma once
// Intraday series of a day of activity as the sample store keeps them (wall-clock times of the day).
#include <map>
#include <optional>
#include <string>

#include "core/data/duckdb/duckdb_connection.h"
#include "core/kernel/date_time.h"

namespace kestrun {

// One row of activity_samples before it is written.
struct ActivitySample {
  DuckDbTimestamp timestamp{};  // the wall-clock time of the sample
  std::optional<double> met{};
  std::optional<int> activityClass{};
  std::optional<int> steps{};
  std::optional<int> zoneIndex{};
  std::optional<int> zoneDuration{};
  std::optional<int> hr{};
  bool operator==(const ActivitySample&) const = default;
};

// One day's series from the many-days reader, keyed by the stored wall-clock times.
struct ActivitySamplesData {
  std::map<DateTime, double> metSamples;
  std::map<DateTime, int> activityClassSamples;
  std::map<DateTime, int> stepSamples;
  std::map<DateTime, int> hrSamples;
  bool operator==(const ActivitySamplesData&) const = default;
};

// One value of the range reader: "met", "activity_class", "steps", "zone_index", "zone_duration" or "hr".
struct ActivityRangeEntry {
  DateTime timestamp;
  std::string metric;
  double value = 0;
  bool operator==(const ActivityRangeEntry&) const = default;
};

}  // namespace kestrun
