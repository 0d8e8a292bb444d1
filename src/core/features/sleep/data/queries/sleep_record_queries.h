#pragma once
// Stored sleep periods of Oura, Polar, Apple Health and Garmin read back as Sleep records. Nights recorded by
// two vendors come back twice, once per source; Intervals sleeps are not read here. Synchronous and safe on
// any thread (UI callers run them on the worker pool); store errors reach the caller.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/data/duckdb/sleep/sleep_samples.h"
#include "core/features/sleep/domain/models/sleep_model.h"

namespace kestrun {

class KestrunDatabase;

struct SleepRangeOptions {
  // "oura", "polar", "apple_health" or "garmin"; absent: all four. Any other key gives no records.
  std::optional<std::string> integration;
  // Oura only: periods of type "long_sleep" alone.
  bool longSleepOnly = false;
};

// The records of a range without series, latest end first (equal ends in no particular order). Windows per
// source: Oura and Apple Health by end from `start` to `end` plus one day, Polar by start within the range,
// Garmin by calendar date within the range's dates. Without an integration the four reads run in parallel
// and all finish before the first failure is rethrown.
std::vector<Sleep> getSleepForRange(KestrunDatabase& db, const DateTime& start, const DateTime& end,
                                    const SleepRangeOptions& options = {});

// The records of one local calendar day of `date` (00:00:00 to 23:59:59) by the windows above: so Oura and
// Apple Health give the nights ending on that day and on the next.
std::vector<Sleep> getSleepForDate(KestrunDatabase& db, const DateTime& date,
                                   const std::optional<std::string>& integration = std::nullopt);

// The series of one stored sleep, or none. (integration key, id within the source).
using SleepSamplesLoader =
    std::function<std::optional<SleepSamplesData>(const std::string& integration, const std::string& id)>;

// The registered, initialised sample store's series of the sleep; none without a store, and none (with a
// warning "Failed to fetch DuckDB samples for <id>") when reading fails. Never throws.
std::optional<SleepSamplesData> fetchDuckDbSamples(const std::string& integration, const std::string& id);

// One record with its stored series. Without an integration the sources are tried in the order Polar (the
// id with a trailing "-polar" removed, as the date), Oura, Garmin, Apple Health; with one (any letter case)
// only that source. The loader's failure or absence never fails the lookup: the record is then built
// without stored series.
std::optional<Sleep> getSleepById(KestrunDatabase& db, const std::string& id,
                                  const std::optional<std::string>& integration = std::nullopt,
                                  const SleepSamplesLoader& loadSamples = fetchDuckDbSamples);

}  // namespace kestrun
