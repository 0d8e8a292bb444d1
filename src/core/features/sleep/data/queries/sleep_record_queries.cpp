#include "core/features/sleep/data/queries/sleep_record_queries.h"

#include <algorithm>
#include <exception>

#include "core/common/text.h"
#include "core/data/database/kestrun_database.h"
#include "core/data/database/tables/garmin_apple_intervals_tables.h"
#include "core/data/database/tables/oura_polar_tables.h"
#include "core/data/duckdb/sample_store_access.h"
#include "core/data/duckdb/sleep/sleep_sample_reader.h"
#include "core/features/sleep/data/queries/vendor_sleep_queries.h"
#include "core/features/sleep/domain/mappers/vendor_sleep_mappers.h"
#include "core/kernel/service_container.h"
#include "core/kernel/worker_pool.h"
#include "core/logging/kestrun_logger.h"

namespace kestrun {

namespace {

std::vector<Sleep> garminRecords(KestrunDatabase& db, const DateTime& start, const DateTime& end) {
  std::vector<Sleep> out;
  for (const auto& row : getGarminSleepForRange(db, start, end)) out.push_back(sleepFromGarmin(row));
  return out;
}

std::vector<Sleep> recordsOf(KestrunDatabase& db, const std::string& integration, const DateTime& start,
                             const DateTime& end, bool longSleepOnly) {
  if (integration == "oura") return getOuraSleepForRange(db, start, end, longSleepOnly);
  if (integration == "polar") return getPolarSleepForRange(db, start, end);
  if (integration == "apple_health") return getAppleHealthSleepForRange(db, start, end);
  if (integration == "garmin") return garminRecords(db, start, end);
  return {};
}

TaskPool* queryPool() {
  if (auto workers = ServiceContainer::instance().tryFind<WorkerPool>()) return workers.get();
  return &globalTaskPool();
}

std::string withoutPolarSuffix(const std::string& id) {
  static constexpr std::string_view kSuffix = "-polar";
  return id.ends_with(kSuffix) ? id.substr(0, id.size() - kSuffix.size()) : id;
}

// A loader that fails leaves the record without stored series; the lookup goes on.
std::optional<SleepSamplesData> samplesOrNone(const SleepSamplesLoader& load, const std::string& integration,
                                              const std::string& id) {
  if (!load) return std::nullopt;
  try {
    return load(integration, id);
  } catch (const std::exception& e) {
    getLogger().warning("Failed to fetch DuckDB samples for " + id, e.what());
    return std::nullopt;
  }
}

}  // namespace

std::vector<Sleep> getSleepForRange(KestrunDatabase& db, const DateTime& start, const DateTime& end,
                                    const SleepRangeOptions& options) {
  std::vector<Sleep> all;
  if (options.integration) {
    all = recordsOf(db, *options.integration, start, end, options.longSleepOnly);
  } else {
    static const std::vector<std::string> kSources = {"oura", "polar", "apple_health", "garmin"};
    std::vector<std::vector<Sleep>> found(kSources.size());
    std::vector<std::exception_ptr> errors(kSources.size());
    std::vector<std::function<void()>> reads;
    for (size_t i = 0; i < kSources.size(); ++i)
      reads.push_back([&, i] {
        try {
          found[i] = recordsOf(db, kSources[i], start, end, options.longSleepOnly);
        } catch (...) {
          errors[i] = std::current_exception();
        }
      });
    runConcurrently(queryPool(), std::move(reads));
    for (const auto& error : errors)
      if (error) std::rethrow_exception(error);
    for (auto& records : found) std::move(records.begin(), records.end(), std::back_inserter(all));
  }
  std::stable_sort(all.begin(), all.end(), [](const Sleep& a, const Sleep& b) { return a.endTime > b.endTime; });
  return all;
}

std::vector<Sleep> getSleepForDate(KestrunDatabase& db, const DateTime& date,
                                   const std::optional<std::string>& integration) {
  const DateTime start = DateTime::local(date.year(), date.month(), date.day());
  const DateTime end = DateTime::local(date.year(), date.month(), date.day(), 23, 59, 59);
  return getSleepForRange(db, start, end, {integration, false});
}

std::optional<SleepSamplesData> fetchDuckDbSamples(const std::string& integration, const std::string& id) {
  return samplesOrNone(
      [](const std::string& source, const std::string& sleepId) -> std::optional<SleepSamplesData> {
        const auto store = availableDuckDbService();
        if (!store) return std::nullopt;
        return getSleepSamplesFromDuckDB(*store, {source, sleepId});
      },
      integration, id);
}

std::optional<Sleep> getSleepById(KestrunDatabase& db, const std::string& id,
                                  const std::optional<std::string>& integration,
                                  const SleepSamplesLoader& loadSamples) {
  auto polar = [&]() -> std::optional<Sleep> {
    const std::string date = withoutPolarSuffix(id);
    auto row = PolarTables(db).sleepOfDate(date);
    if (!row) return std::nullopt;
    return sleepFromPolar(*row, samplesOrNone(loadSamples, "polar", date));
  };
  auto oura = [&]() -> std::optional<Sleep> {
    auto row = OuraTables(db).sleepById(id);
    if (!row) return std::nullopt;
    return sleepFromOura(*row, samplesOrNone(loadSamples, "oura", id));
  };
  auto garmin = [&]() -> std::optional<Sleep> {
    auto row = GarminTables(db).sleepById(id);
    if (!row) return std::nullopt;
    return sleepFromGarmin(*row, samplesOrNone(loadSamples, "garmin", id));
  };
  auto appleHealth = [&]() -> std::optional<Sleep> {
    auto row = AppleHealthTables(db).sleepById(id);
    if (!row) return std::nullopt;
    return sleepFromAppleHealth(*row, samplesOrNone(loadSamples, "apple_health", id));
  };

  if (!integration) {
    if (auto s = polar()) return s;
    if (auto s = oura()) return s;
    if (auto s = garmin()) return s;
    return appleHealth();
  }
  const std::string key = asciiLower(*integration);
  if (key == "polar") return polar();
  if (key == "oura") return oura();
  if (key == "garmin") return garmin();
  if (key == "apple_health") return appleHealth();
  return std::nullopt;
}

}  // namespace kestrun
