#include "core/features/activity/integrations/polar/polar_daily_activity_saver.h"

#include "core/data/database/kestrun_database.h"
#include "core/data/database/tables/oura_polar_tables.h"
#include "core/data/duckdb/integration_type_converter.h"
#include "core/features/activity/domain/models/daily_activity.h"
#include "core/generic_period/generic_period_save.h"
#include "core/kernel/clock.h"

namespace kestrun {

namespace {

template <class V>
std::vector<GenericPeriodEntity> periods(const DailyActivity& activity, const std::vector<std::map<DateTime, V>>& maps,
                                        GenericPeriodType type) {
  const int integration = IntegrationTypeConverter::toSql(activity.integration);
  std::vector<GenericPeriodEntity> out;
  for (const auto& map : maps)
    for (const auto& [time, value] : map) out.push_back({time, static_cast<double>(value), type, integration});
  return out;
}

PolarActivitySummaryCompanion exportRow(const DailyActivity& a) {
  PolarActivitySummaryCompanion row;
  row.id = a.date.millisecondsSinceEpoch();
  row.date = a.date;
  row.created = clock().now();
  row.calories = a.caloriesTotal;
  row.activeCalories = a.caloriesActive;
  row.activeSteps = a.steps;
  row.duration =
      "PT" + std::to_string(a.sedentaryTime + a.lowActivityTime + a.mediumActivityTime + a.highActivityTime) + "S";
  row.inactivityAlertCount = std::optional<int64_t>(a.inactivityAlerts);
  row.sedentaryTimeSeconds = std::optional<int64_t>(a.sedentaryTime);
  row.lightActivityTimeSeconds = std::optional<int64_t>(a.lowActivityTime);
  row.moderateActivityTimeSeconds = std::optional<int64_t>(a.mediumActivityTime);
  row.highActivityTimeSeconds = std::optional<int64_t>(a.highActivityTime);
  row.nonWearTimeSeconds = std::optional<int64_t>(a.nonWearTime);
  row.averageMetMinutes = std::optional<int64_t>(static_cast<int64_t>(a.averageMetMinutes));
  row.equivalentWalkingDistanceMeters = std::optional<int64_t>(a.equivalentWalkingDistanceMeters);
  row.stepSamples = std::string();
  row.zoneSamples = std::string();
  return row;
}

}  // namespace

DailyActivity savePolarDailyActivity(KestrunDatabase& db, const DailyActivity& activity) {
  const PolarActivitySummaryCompanion row = exportRow(activity);
  PolarTables polar(db);
  db.transaction([&] {
    polar.upsertActivity(row);
    polar.deleteActivitiesOfDate(activity.date, row.id.get());
  });
  if (auto steps = dailyActivityStepsToGenericPeriods(activity); !steps.empty()) saveGenericPeriod(steps);
  if (auto met = dailyActivityMetToGenericPeriods(activity); !met.empty()) saveGenericPeriod(met);
  return activity;
}

int64_t setPolarHrDataAverages(KestrunDatabase& db, std::optional<int64_t> average, std::optional<int64_t> max,
                               std::optional<int64_t> min, const DateTime& date) {
  return PolarTables(db).setHeartRateOfDate(date, average, max, min);
}

std::vector<GenericPeriodEntity> dailyActivityStepsToGenericPeriods(const DailyActivity& activity) {
  return periods(activity, activity.stepSamples, GenericPeriodType::steps);
}

std::vector<GenericPeriodEntity> dailyActivityMetToGenericPeriods(const DailyActivity& activity) {
  return periods(activity, activity.metSamples, GenericPeriodType::met);
}

}  // namespace kestrun
