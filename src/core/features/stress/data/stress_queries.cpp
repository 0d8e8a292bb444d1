#include "core/features/stress/data/stress_queries.h"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <set>

#include "core/data/database/kestrun_database.h"
#include "core/data/database/tables/garmin_apple_intervals_tables.h"
#include "core/data/database/tables/oura_polar_tables.h"
#include "core/metric_query/metric_domain_queries.h"

namespace kestrun {
namespace {

constexpr double kSecondsPerSample = 60;

bool holds(const std::set<std::string>& set, const std::string& key) { return set.find(key) != set.end(); }

Json optionalInt(const std::optional<int64_t>& v) { return v ? Json(*v) : Json(); }

}  // namespace

StressModel stressFromGarmin(const GarminStressEntity& row) {
  double high = 0;
  double recovery = 0;
  const Json levels = Json::parse(row.timeOffsetStressLevelValues, nullptr, false);
  if (levels.is_object()) {
    for (const auto& [offset, level] : levels.items()) {
      if (!level.is_number_integer()) continue;
      const auto value = level.get<int64_t>();
      if (value > 70)
        high += kSecondsPerSample;
      else if (value < 30)
        recovery += kSecondsPerSample;
    }
  }
  StressModel s;
  s.id = row.id;
  s.date = row.date;
  s.stressHigh = high;
  s.recoveryHigh = recovery;
  if (high > 2 * recovery)
    s.daySummary = "High stress day";
  else if (high > recovery)
    s.daySummary = "Elevated stress";
  else if (recovery > high)
    s.daySummary = "Good recovery";
  else
    s.daySummary = "Balanced";
  s.integration = "garmin";
  return s;
}

std::vector<StressModel> getStressForRange(KestrunDatabase& db, const DateTime& start, const DateTime& end) {
  std::vector<StressModel> out;
  for (const auto& row : OuraTables(db).stressForRange(start, end)) {
    StressModel s;
    s.id = row.id;
    s.date = row.date;
    s.stressHigh = row.stressHigh;
    s.recoveryHigh = row.recoveryHigh;
    s.daySummary = row.daySummary;
    s.integration = "oura";
    s.resilienceLevel = row.level;
    out.push_back(std::move(s));
  }
  for (const auto& row : PolarTables(db).cardioLoadForRange(start, end)) {
    StressModel s;
    s.id = row.id;
    s.date = row.date;
    s.daySummary = "";
    s.integration = "polar";
    s.cardioLoad = row.cardioLoad;
    s.strain = row.strain;
    s.tolerance = row.tolerance;
    s.cardioLoadRatio = row.cardioLoadRatio;
    s.veryLowLevel = row.veryLowLevel;
    s.lowLevel = row.lowLevel;
    s.mediumLevel = row.mediumLevel;
    s.highLevel = row.highLevel;
    s.veryHighLevel = row.veryHighLevel;
    s.cardioLoadStatus = row.cardioLoadStatus;
    out.push_back(std::move(s));
  }
  for (const auto& row : GarminTables(db).stressForRange(start, end)) out.push_back(stressFromGarmin(row));
  return out;
}

std::vector<Json> getStressForRangeMap(KestrunDatabase& db, const DateTime& start, const DateTime& end,
                                       const std::optional<std::vector<std::string>>& integrations,
                                       const std::optional<std::vector<std::string>>& variables) {
  std::set<std::string> sources;
  if (integrations) sources.insert(integrations->begin(), integrations->end());
  std::vector<Json> rows;
  for (const auto& record : getStressForRange(db, start, end))
    if (sources.empty() || holds(sources, record.integration)) rows.push_back(record.toMapDomainPrefixed());

  std::set<std::string> wanted;
  if (variables) wanted.insert(variables->begin(), variables->end());
  static const char* const kIntervalsMetrics[] = {"stress.intervals_fatigue", "stress.intervals_soreness",
                                                  "stress.intervals_mood",    "stress.fatigue",
                                                  "stress.soreness",          "stress.mood"};
  const bool asksIntervals = std::any_of(std::begin(kIntervalsMetrics), std::end(kIntervalsMetrics),
                                         [&](const char* m) { return holds(wanted, m); });
  if (!asksIntervals) return rows;
  if (!sources.empty() && !holds(sources, "intervals")) return rows;

  for (const auto& day : IntervalsTables(db).stressForRange(start, end)) {
    Json row = Json::object();
    row["domainType"] = "stress";
    row["stress.id"] = day.id;
    row["stress.date"] = day.date.millisecondsSinceEpoch();
    row["stress.integration"] = "intervals";
    row["stress.intervals_fatigue"] = optionalInt(day.fatigue);
    row["stress.intervals_soreness"] = optionalInt(day.soreness);
    row["stress.intervals_mood"] = day.mood ? Json(*day.mood) : Json();
    if (holds(wanted, "stress.fatigue")) row["stress.fatigue"] = optionalInt(day.fatigue);
    if (holds(wanted, "stress.soreness")) row["stress.soreness"] = optionalInt(day.soreness);
    if (holds(wanted, "stress.mood")) row["stress.mood"] = day.mood ? Json(*day.mood) : Json();
    rows.push_back(std::move(row));
  }
  return rows;
}

void registerStressMetricRows(ServiceContainer& container, std::shared_ptr<KestrunDatabase> database) {
  metricDomainQueries(container).registerQuery("stress", [database](const MetricDomainQueryArgs& a) {
    return getStressForRangeMap(*database, a.start, a.end, a.integrations, a.variables);
  });
}

}  // namespace kestrun
