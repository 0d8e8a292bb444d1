#include "core/features/sleep/data/queries/get_sleep_search_results.h"

#include <algorithm>

#include "core/data/database/kestrun_database.h"
#include "core/data/database/tables/garmin_apple_intervals_tables.h"
#include "core/data/database/tables/oura_polar_tables.h"
#include "core/features/sleep/domain/models/sleep_model.h"

namespace kestrun {

namespace {

std::optional<int64_t> minutesToSeconds(const std::optional<int64_t>& minutes) {
  return minutes ? std::optional<int64_t>(*minutes * 60) : std::nullopt;
}

SleepSessionSearchResult resultOf(const std::string& integration, const std::optional<std::string>& sourceId = {},
                                  const std::optional<std::string>& sourceName = {}) {
  SleepSessionSearchResult r;
  r.integration = integration;
  r.sourceKey = buildSleepProviderKey(integration, sourceId, sourceName);
  r.sourceLabel = buildSleepProviderLabel(integration, sourceId, sourceName);
  return r;
}

}  // namespace

std::vector<SleepSessionSearchResult> getSleepSearchResults(KestrunDatabase& db) {
  std::vector<SleepSessionSearchResult> out;
  for (const auto& row : OuraTables(db).allSleepsLatestDayFirst()) {
    auto r = resultOf("oura");
    r.id = row.id;
    r.type = row.type;
    r.date = DateTime::parse(row.day);
    r.startTime = row.bedtimeStart;
    r.endTime = row.bedtimeEnd;
    r.duration = row.totalSleepDuration;
    r.sleepScore = row.sleepScore;
    r.readinessScore = row.readinessScore;
    r.hrAvg = static_cast<int64_t>(row.averageHeartRate);
    r.hrvAvg = row.averageHrv;
    r.remSleepDuration = row.remSleepDuration;
    r.deepSleepDuration = row.deepSleepDuration;
    r.lightSleepDuration = row.lightSleepDuration;
    out.push_back(std::move(r));
  }
  for (const auto& row : PolarTables(db).allSleepsLatestFirst()) {
    auto r = resultOf("polar");
    r.id = row.date + "-polar";
    r.type = "sleep";
    r.date = DateTime::parse(row.date);
    r.startTime = row.startTime;
    r.endTime = row.endTime;
    r.duration = row.deepSleep + row.lightSleep + row.remSleep;
    r.sleepScore = row.sleepScore;
    r.hrAvg = row.heartRateAvg;
    r.hrvAvg = row.hrvAvg;
    r.remSleepDuration = row.remSleep;
    r.deepSleepDuration = row.deepSleep;
    r.lightSleepDuration = row.lightSleep;
    out.push_back(std::move(r));
  }
  for (const auto& row : GarminTables(db).allSleepsLatestFirst()) {
    auto r = resultOf("garmin");
    r.id = row.summaryId;
    r.type = "sleep";
    r.date = DateTime::parse(row.calendarDate);
    r.startTime = row.startTime;
    r.endTime = row.endTime;
    r.duration = row.durationInSeconds;
    r.sleepScore = row.sleepScore;
    r.remSleepDuration = row.remSleepInSeconds;
    r.deepSleepDuration = row.deepSleepDurationInSeconds;
    r.lightSleepDuration = row.lightSleepDurationInSeconds;
    out.push_back(std::move(r));
  }
  for (const auto& row : AppleHealthTables(db).allSleepsLatestFirst()) {
    auto r = resultOf("apple_health", row.sourceDeviceId, row.sourceName);
    r.id = row.id;
    r.type = "sleep";
    r.date = DateTime::parse(row.day);
    r.startTime = row.bedtimeStart;
    r.endTime = row.bedtimeEnd;
    r.duration = row.totalSleepDuration * 60;
    r.hrAvg = row.heartRateAvg;
    r.hrvAvg = row.hrvAvg;
    r.remSleepDuration = minutesToSeconds(row.remSleepDuration);
    r.deepSleepDuration = minutesToSeconds(row.deepSleepDuration);
    r.lightSleepDuration = minutesToSeconds(row.lightSleepDuration);
    out.push_back(std::move(r));
  }
  std::stable_sort(out.begin(), out.end(),
                   [](const SleepSessionSearchResult& a, const SleepSessionSearchResult& b) { return a.date > b.date; });
  return out;
}

}  // namespace kestrun
