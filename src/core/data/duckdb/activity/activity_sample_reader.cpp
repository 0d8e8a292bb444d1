#include "core/data/duckdb/activity/activity_sample_reader.h"

#include <algorithm>
#include <array>
#include <chrono>

#include "core/data/duckdb/abstract_duckdb_service.h"
#include "core/data/duckdb/sample_store_access.h"
#include "core/data/duckdb/sample_store_keys.h"
#include "core/kernel/errors.h"
#include "core/logging/kestrun_logger.h"

namespace kestrun {
namespace {

DateTime localMidnight(const DateTime& t) { return DateTime::local(t.year(), t.month(), t.day()); }

constexpr const char* kFromJoin =
    " FROM activity_samples JOIN activity_mapping ON activity_samples.duckdb_activity_id = "
    "activity_mapping.duckdb_activity_id WHERE activity_mapping.source = $1 AND activity_samples.timestamp >= $2 "
    "AND activity_samples.timestamp < $3 ORDER BY activity_samples.timestamp";

}  // namespace

std::map<DateTime, std::vector<ActivityRangeEntry>> getActivitySamplesForRange(const DateTime& start,
                                                                                const DateTime& end,
                                                                                const std::string& source) {
  std::map<DateTime, std::vector<ActivityRangeEntry>> out;
  auto service = registeredDuckDbService();
  if (!service) {
    getLogger().debug("DuckDB service not registered - returning empty activity samples");
    return out;
  }
  if (!service->isInitialized()) return out;
  const DuckDbConnection connection = service->getConnection();
  try {
    static const char* const metrics[] = {"met", "activity_class", "steps", "zone_index", "zone_duration", "hr"};
    connection.forEachRow(
        std::string("SELECT timestamp, met, activity_class, steps, zone_index, zone_duration, hr") + kFromJoin,
        {int64_t(sourceToInt(source)), DuckDbTimestamp::ownForm(start), DuckDbTimestamp::ownForm(end)},
        [&](const DuckDbRow& row) {
          const DateTime time = row.timestamp(0)->asWallClock();
          auto& entries = out[localMidnight(time)];
          for (size_t i = 0; i < 6; ++i)
            if (auto v = row.real(1 + i)) entries.push_back({time, metrics[i], *v});
        });
  } catch (const std::exception& e) {
    getLogger().error("Failed to get activity samples range from DuckDB", e.what());
    out.clear();
  }
  return out;
}

std::map<DateTime, ActivitySamplesData> getMultipleActivitySamplesFromDuckDB(AbstractDuckDbService& service,
                                                                             const std::vector<DateTime>& days,
                                                                             const std::string& source) {
  if (!service.isInitialized()) throw StateError("DuckDB is not initialized");
  std::map<DateTime, ActivitySamplesData> out;
  if (days.empty()) return out;
  auto& log = getLogger();
  try {
    service.executeWithConnection([&](DuckDbConnection& c) {
      std::vector<DateTime> sortedDays = days;
      std::sort(sortedDays.begin(), sortedDays.end());
      const DateTime from = localMidnight(sortedDays.front());
      const DateTime to = localMidnight(sortedDays.back()).add(std::chrono::seconds(86'400));
      for (const auto& day : days) out[localMidnight(day)];

      const int64_t t0 = sampleStoreNow();
      std::vector<std::pair<DateTime, std::array<std::optional<double>, 4>>> rows;
      c.forEachRow(std::string("SELECT timestamp, met, activity_class, steps, hr") + kFromJoin,
                   {int64_t(sourceToInt(source)), DuckDbTimestamp::ownForm(from), DuckDbTimestamp::ownForm(to)},
                   [&](const DuckDbRow& row) {
                     rows.push_back({row.timestamp(0)->asWallClock(),
                                     {row.real(1), row.real(2), row.real(3), row.real(4)}});
                   });
      log.debug("[Multiple Activity Samples] DuckDB: " + std::to_string(elapsedMilliseconds(t0)) + "ms (" +
                std::to_string(days.size()) + " dates, 4 columns)");
      for (const auto& [time, values] : rows) {
        auto day = out.find(localMidnight(time));
        if (day == out.end()) continue;
        auto& data = day->second;
        if (values[0]) data.metSamples[time] = *values[0];
        if (values[1]) data.activityClassSamples[time] = static_cast<int>(*values[1]);
        if (values[2]) data.stepSamples[time] = static_cast<int>(*values[2]);
        if (values[3]) data.hrSamples[time] = static_cast<int>(*values[3]);
      }
    });
    log.debug("Loaded activity samples for " + std::to_string(out.size()) + " dates from DuckDB");
    return out;
  } catch (const std::exception& e) {
    log.error("Failed to get multiple activity samples from DuckDB", e.what());
    throw;
  }
}

}  // namespace kestrun
