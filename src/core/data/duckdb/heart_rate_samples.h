#pragma once
// Continuous heart rate outside training sessions: table hr_samples keyed by (source, timestamp).
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/data/duckdb/continuous_hr_data.h"
#include "core/kernel/date_time.h"

namespace kestrun {

struct HrSampleRecord {
  std::string source;  // integration key, "unknown" for codes without one
  DateTime timestamp;  // the stored time as a UTC instant
  std::optional<int> hr;
  bool operator==(const HrSampleRecord&) const = default;
};

// Upserts every sample, times in UTC form, in one queued transaction. Nothing to write: returns without
// looking up the store. Otherwise an unavailable store fails with StateError
// "DuckDB is unavailable; HR samples cannot be stored". A (source, time) pair given twice keeps the last.
void saveHrSamples(const std::vector<ContinuousHrData>& groups);
// The same upsert with times in their own form, directly on the connection; skips silently without a store.
void saveContinuousHrSamples(const std::vector<ContinuousHrData>& groups);

// Rows of one source with start <= time < end (times in their own form), in time order; empty on any failure.
std::vector<HrSampleRecord> getHrSamplesForRange(const DateTime& start, const DateTime& end,
                                                 std::string_view integration);
// Apple Health rows with start <= time < end grouped by the UTC day of the stored time.
std::map<DateTime, std::vector<HrSampleRecord>> getHrSamplesByDate(const DateTime& start, const DateTime& end);

}  // namespace kestrun
