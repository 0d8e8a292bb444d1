#include "core/data/database/tables/oura_polar_tables.h"

#include <array>

#include "core/data/database/kestrun_database.h"
#include "core/data/database/tables/date_bounds.h"

namespace kestrun {

using date_bounds::between;
using date_bounds::fromStartToEndPlusDay;

// ---- Oura

void OuraTables::upsertSleep(const OuraSleepsCompanion& row) const { db_.ouraSleeps().upsert(row); }

std::vector<OuraSleep> OuraTables::sleepsForRange(const DateTime& start, const DateTime& end,
                                                  bool longSleepOnly) const {
  if (longSleepOnly) {
    sql::Args args{std::string("long_sleep")};
    for (auto& bound : fromStartToEndPlusDay(start, end)) args.push_back(std::move(bound));
    return db_.ouraSleeps().select("WHERE type = ? AND bedtime_end BETWEEN ? AND ? ORDER BY bedtime_start DESC", args);
  }
  return db_.ouraSleeps().select("WHERE bedtime_end BETWEEN ? AND ? ORDER BY bedtime_start DESC",
                                 fromStartToEndPlusDay(start, end));
}

std::vector<sql::Row> OuraTables::sleepMetricColumns(const std::vector<std::string>& columns, const DateTime& start,
                                                     const DateTime& end, bool longSleepOnly) const {
  static constexpr std::array<std::string_view, 4> base = {"id", "bedtime_start", "bedtime_end", "day"};
  auto args = fromStartToEndPlusDay(start, end);
  if (!longSleepOnly)
    return db_.ouraSleeps().selectNamedColumns(base, columns,
                                               "WHERE bedtime_end BETWEEN ? AND ? ORDER BY bedtime_start DESC", args);
  args.push_back(std::string("long_sleep"));
  return db_.ouraSleeps().selectNamedColumns(
      base, columns, "WHERE bedtime_end BETWEEN ? AND ? AND type = ? ORDER BY bedtime_start DESC", args);
}

std::optional<OuraSleep> OuraTables::sleepById(const std::string& id) const {
  return db_.ouraSleeps().selectFirst("WHERE id = ?", {id});
}

std::vector<OuraSleep> OuraTables::allSleepsLatestDayFirst() const {
  return db_.ouraSleeps().select("ORDER BY day DESC");
}

bool OuraTables::hasSleeps() const { return db_.ouraSleeps().hasAnyRow(); }

void OuraTables::upsertStress(const OuraStressEntitiesCompanion& row) const { db_.ouraStressEntities().upsert(row); }

std::vector<OuraStressEntity> OuraTables::stressForRange(const DateTime& start, const DateTime& end) const {
  return db_.ouraStressEntities().select("WHERE date BETWEEN ? AND ? ORDER BY date DESC", between(start, end));
}

bool OuraTables::hasStress() const { return db_.ouraStressEntities().hasAnyRow(); }

void OuraTables::upsertActivity(const OuraActivitySummaryCompanion& row) const {
  db_.ouraActivitySummary().upsert(row);
}

std::vector<OuraActivity> OuraTables::activitiesForRange(const DateTime& start, const DateTime& end) const {
  return db_.ouraActivitySummary().select("WHERE day BETWEEN ? AND ? ORDER BY day", between(start, end));
}

std::vector<sql::Row> OuraTables::activityMetricColumns(const std::vector<std::string>& columns, const DateTime& start,
                                                        const DateTime& end) const {
  static constexpr std::array<std::string_view, 2> always = {"id", "day"};
  return db_.ouraActivitySummary().selectNamedColumns(always, columns, "WHERE day BETWEEN ? AND ? ORDER BY day",
                                                      between(start, end));
}

bool OuraTables::hasActivities() const { return db_.ouraActivitySummary().hasAnyRow(); }

void OuraTables::upsertSensing(const OuraSensingEntitiesCompanion& row) const { db_.ouraSensingEntities().upsert(row); }

std::vector<OuraSensingEntity> OuraTables::sensingForRange(const DateTime& start, const DateTime& end) const {
  return db_.ouraSensingEntities().select("WHERE date BETWEEN ? AND ? ORDER BY date DESC", between(start, end));
}

bool OuraTables::hasSensing() const { return db_.ouraSensingEntities().hasAnyRow(); }

// ---- Polar

void PolarTables::upsertCardioLoad(const PolarCardioLoadEntitiesCompanion& row) const {
  db_.polarCardioLoadEntities().upsert(row);
}

std::vector<PolarCardioLoadEntity> PolarTables::cardioLoadForRange(const DateTime& start, const DateTime& end) const {
  return db_.polarCardioLoadEntities().select("WHERE date BETWEEN ? AND ? ORDER BY date DESC", between(start, end));
}

bool PolarTables::hasCardioLoad() const { return db_.polarCardioLoadEntities().hasAnyRow(); }

void PolarTables::upsertSleep(const PolarSleepsCompanion& row) const { db_.polarSleeps().upsert(row); }

bool PolarTables::insertSleep(const PolarSleepsCompanion& row, bool replaceExisting) const {
  return db_.polarSleeps().write(
             row, replaceExisting ? sql::InsertMode::insertOrReplace : sql::InsertMode::insertOrIgnore) > 0;
}

std::vector<PolarSleep> PolarTables::sleepsStartingBetween(const DateTime& start, const DateTime& end) const {
  return db_.polarSleeps().select("WHERE start_time BETWEEN ? AND ? ORDER BY start_time DESC", between(start, end));
}

std::vector<PolarSleep> PolarTables::sleepsEndingBetween(const DateTime& start, const DateTime& end) const {
  return db_.polarSleeps().select("WHERE end_time BETWEEN ? AND ? ORDER BY start_time DESC", between(start, end));
}

std::vector<sql::Row> PolarTables::sleepMetricColumns(const std::vector<std::string>& columns, const DateTime& start,
                                                      const DateTime& end) const {
  static constexpr std::array<std::string_view, 3> base = {"start_time", "end_time", "date"};
  return db_.polarSleeps().selectNamedColumns(base, columns,
                                              "WHERE end_time BETWEEN ? AND ? ORDER BY start_time DESC",
                                              fromStartToEndPlusDay(start, end));
}

std::optional<PolarSleep> PolarTables::sleepOfDate(const std::string& date) const {
  return db_.polarSleeps().selectFirst("WHERE date = ?", {date});
}

std::vector<PolarSleep> PolarTables::allSleepsLatestFirst() const {
  return db_.polarSleeps().select("ORDER BY start_time DESC");
}

bool PolarTables::hasSleeps() const { return db_.polarSleeps().hasAnyRow(); }

void PolarTables::upsertActivity(const PolarActivitySummaryCompanion& row) const {
  db_.polarActivitySummary().upsert(row);
}

std::vector<PolarActivity> PolarTables::activitiesOfDate(const DateTime& day) const {
  return db_.polarActivitySummary().select("WHERE date = ? ORDER BY id", {sql::toSql(day)});
}

int64_t PolarTables::deleteActivitiesOfDate(const DateTime& day, std::optional<int64_t> keepId) const {
  if (keepId) return db_.polarActivitySummary().deleteWhere("date = ? AND id <> ?", {sql::toSql(day), *keepId});
  return db_.polarActivitySummary().deleteWhere("date = ?", {sql::toSql(day)});
}

int64_t PolarTables::setHeartRateOfDate(const DateTime& day, std::optional<int64_t> average, std::optional<int64_t> max,
                                        std::optional<int64_t> min) const {
  PolarActivitySummaryCompanion heartRate;
  heartRate.averageHeartRate = average;
  heartRate.maxHeartRate = max;
  heartRate.minHeartRate = min;
  return db_.polarActivitySummary().update(heartRate, "date = ?", {sql::toSql(day)});
}

std::vector<PolarActivity> PolarTables::activitiesForRange(const DateTime& start, const DateTime& end) const {
  return db_.polarActivitySummary().select("WHERE date BETWEEN ? AND ? ORDER BY date, id", between(start, end));
}

std::vector<sql::Row> PolarTables::activityMetricColumns(const std::vector<std::string>& columns, const DateTime& start,
                                                         const DateTime& end) const {
  static constexpr std::array<std::string_view, 2> always = {"id", "date"};
  return db_.polarActivitySummary().selectNamedColumns(always, columns, "WHERE date BETWEEN ? AND ? ORDER BY date, id",
                                                       between(start, end));
}

bool PolarTables::hasActivities() const { return db_.polarActivitySummary().hasAnyRow(); }

void PolarTables::upsertSensing(const PolarSensingEntitiesCompanion& row) const {
  db_.polarSensingEntities().upsert(row);
}

std::vector<PolarSensingEntity> PolarTables::sensingForRange(const DateTime& start, const DateTime& end) const {
  return db_.polarSensingEntities().select("WHERE date BETWEEN ? AND ? ORDER BY date DESC", between(start, end));
}

bool PolarTables::hasSensing() const { return db_.polarSensingEntities().hasAnyRow(); }

}  // namespace kestrun
