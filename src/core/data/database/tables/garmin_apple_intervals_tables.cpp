#include "core/data/database/tables/garmin_apple_intervals_tables.h"

#include <algorithm>
#include <array>
#include <span>

#include "core/common/date_helpers.h"
#include "core/data/database/kestrun_database.h"
#include "core/data/database/tables/date_bounds.h"
#include "core/data/database/tables/sql_lists.h"

namespace kestrun {

using date_bounds::between;
using date_bounds::fromStartToEndPlusDay;

namespace {

// The calendar date that calendar_date holds: the ISO 8601 text of the value's own reading up to "T".
std::string isoDatePart(const DateTime& value) {
  const std::string iso = value.toIso8601String();
  return iso.substr(0, iso.find('T'));
}

sql::Args textArgs(const std::vector<std::string>& texts) { return sql::Args(texts.begin(), texts.end()); }

// Runs `write` for every row, `batchSize` rows to one transaction. A throw rolls back the batch it happened
// in and propagates; earlier batches stay committed.
template <class Row, class Write>
void writeInBatches(KestrunDatabase& db, const std::vector<Row>& rows, size_t batchSize, Write write) {
  for (size_t first = 0; first < rows.size(); first += batchSize) {
    const std::span<const Row> batch(rows.data() + first, std::min(batchSize, rows.size() - first));
    db.transaction([&] {
      for (const auto& row : batch) write(row);
    });
  }
}

}  // namespace

// ---- Garmin

GarminSleep GarminTables::saveSleepLive(const GarminSleepsCompanion& row) const {
  return db_.transaction([&] {
    db_.garminSleeps().insert(row, sql::InsertMode::insertOrReplace);
    return *db_.garminSleeps().selectFirst("WHERE summary_id = ?", {row.summaryId.get()});
  });
}

void GarminTables::saveSleepImport(const GarminSleepsCompanion& row) const { db_.garminSleeps().upsert(row); }

std::vector<GarminSleep> GarminTables::sleepsForRange(const DateTime& start, const DateTime& end) const {
  return db_.garminSleeps().select("WHERE calendar_date BETWEEN ? AND ? ORDER BY start_time DESC",
                                   {isoDatePart(start), isoDatePart(end)});
}

std::optional<GarminSleep> GarminTables::sleepById(const std::string& summaryId) const {
  return db_.garminSleeps().selectFirst("WHERE summary_id = ?", {summaryId});
}

std::vector<GarminSleep> GarminTables::sleepsByIds(const std::vector<std::string>& summaryIds) const {
  if (summaryIds.empty()) return {};
  return db_.garminSleeps().select("WHERE summary_id IN " + placeholders(summaryIds.size()), textArgs(summaryIds));
}

std::vector<GarminSleep> GarminTables::allSleepsLatestFirst() const {
  return db_.garminSleeps().select("ORDER BY start_time DESC");
}

bool GarminTables::hasSleeps() const { return db_.garminSleeps().hasAnyRow(); }

GarminDailyActivity GarminTables::upsertDailyActivity(const GarminDailyActivityEntitiesCompanion& row) const {
  // Two statements without a transaction around them, as the savers run them one summary at a time.
  db_.garminDailyActivityEntities().upsert(row);
  return *db_.garminDailyActivityEntities().selectFirst("WHERE summary_id = ?", {row.summaryId.get()});
}

std::vector<GarminDailyActivity> GarminTables::dailyActivitiesForRange(const DateTime& start,
                                                                       const DateTime& end) const {
  return db_.garminDailyActivityEntities().select("WHERE day BETWEEN ? AND ? ORDER BY day", between(start, end));
}

std::vector<sql::Row> GarminTables::dailyActivityMetricColumns(const std::vector<std::string>& columns,
                                                               const DateTime& start, const DateTime& end) const {
  static constexpr std::array<std::string_view, 2> always = {"summary_id", "day"};
  return db_.garminDailyActivityEntities().selectNamedColumns(always, columns, "WHERE day BETWEEN ? AND ? ORDER BY day",
                                                              fromStartToEndPlusDay(start, end));
}

std::optional<GarminDailyActivity> GarminTables::dayWithRestingHeartRate(const DateTime& date) const {
  const int64_t midnight = sql::dateTimeToSql(dateOnly(date));
  return db_.garminDailyActivityEntities().selectFirst(
      "WHERE day BETWEEN ? AND ? AND resting_heart_rate_in_beats_per_minute IS NOT NULL",
      {midnight, midnight + date_bounds::kSecondsPerDay});
}

bool GarminTables::hasDailyActivities() const { return db_.garminDailyActivityEntities().hasAnyRow(); }

GarminStressEntity GarminTables::saveStress(const GarminStressEntitiesCompanion& row) const {
  return db_.transaction([&] {
    db_.garminStressEntities().insert(row, sql::InsertMode::insertOrReplace);
    return *db_.garminStressEntities().selectFirst("WHERE id = ?", {row.id.get()});
  });
}

std::vector<GarminStressEntity> GarminTables::stressForRange(const DateTime& start, const DateTime& end) const {
  return db_.garminStressEntities().select("WHERE date BETWEEN ? AND ? ORDER BY date DESC", between(start, end));
}

bool GarminTables::hasStress() const { return db_.garminStressEntities().hasAnyRow(); }

// ---- Apple Health

void AppleHealthTables::upsertSleep(const AppleHealthSleepsCompanion& row) const {
  db_.appleHealthSleeps().upsert(row);
}

std::vector<AppleHealthSleep> AppleHealthTables::sleepsForRange(const DateTime& start, const DateTime& end) const {
  return db_.appleHealthSleeps().select("WHERE bedtime_end BETWEEN ? AND ? ORDER BY bedtime_start DESC",
                                        fromStartToEndPlusDay(start, end));
}

std::vector<sql::Row> AppleHealthTables::sleepMetricColumns(const std::vector<std::string>& columns,
                                                            const DateTime& start, const DateTime& end) const {
  static constexpr std::array<std::string_view, 6> base = {"id",  "bedtime_start",    "bedtime_end",
                                                           "day", "source_device_id", "source_name"};
  return db_.appleHealthSleeps().selectNamedColumns(base, columns,
                                                    "WHERE bedtime_end BETWEEN ? AND ? ORDER BY bedtime_start DESC",
                                                    fromStartToEndPlusDay(start, end));
}

std::optional<AppleHealthSleep> AppleHealthTables::sleepById(const std::string& id) const {
  return db_.appleHealthSleeps().selectFirst("WHERE id = ?", {id});
}

std::vector<AppleHealthSleep> AppleHealthTables::sleepsByIds(const std::vector<std::string>& ids) const {
  if (ids.empty()) return {};
  return db_.appleHealthSleeps().select("WHERE id IN " + placeholders(ids.size()), textArgs(ids));
}

std::optional<int64_t> AppleHealthTables::lowestHeartRateBefore(const DateTime& at) const {
  const int64_t to = sql::dateTimeToSql(at);
  const auto night = db_.appleHealthSleeps().selectFirst(
      "WHERE bedtime_end BETWEEN ? AND ? AND heart_rate_min IS NOT NULL ORDER BY bedtime_end DESC",
      {to - 2 * date_bounds::kSecondsPerDay, to});
  if (!night) return std::nullopt;
  return night->heartRateMin;
}

std::vector<AppleHealthSleep> AppleHealthTables::allSleepsLatestFirst() const {
  return db_.appleHealthSleeps().select("ORDER BY bedtime_start DESC");
}

bool AppleHealthTables::hasSleeps() const { return db_.appleHealthSleeps().hasAnyRow(); }

void AppleHealthTables::writeVitals(const std::vector<AppleHealthVitalsCompanion>& rows) const {
  writeInBatches(db_, rows, kVitalsBatchSize,
                 [&](const auto& row) { db_.appleHealthVitals().insert(row, sql::InsertMode::insertOrReplace); });
}

std::vector<AppleHealthVital> AppleHealthTables::vitalsForRange(const DateTime& start, const DateTime& end,
                                                                const std::vector<std::string>& dataTypes) const {
  if (dataTypes.empty()) return {};
  sql::Args args = fromStartToEndPlusDay(start, end);
  args.insert(args.end(), dataTypes.begin(), dataTypes.end());
  return db_.appleHealthVitals().select(
      "WHERE timestamp BETWEEN ? AND ? AND data_type IN " + placeholders(dataTypes.size()) + " ORDER BY timestamp",
      args);
}

std::optional<AppleHealthVital> AppleHealthTables::latestRestingHeartRate(const DateTime& at) const {
  return db_.appleHealthVitals().selectFirst("WHERE data_type = ? AND timestamp <= ? ORDER BY timestamp DESC",
                                             {std::string("resting_heart_rate"), sql::toSql(at)});
}

bool AppleHealthTables::hasVitals() const { return db_.appleHealthVitals().hasAnyRow(); }

void AppleHealthTables::writeBodyMetrics(const std::vector<AppleHealthBodyMetricsCompanion>& rows) const {
  writeInBatches(db_, rows, kBodyMetricsBatchSize,
                 [&](const auto& row) { db_.appleHealthBodyMetrics().insert(row, sql::InsertMode::insertOrReplace); });
}

std::vector<AppleHealthBodyMetric> AppleHealthTables::bodyMetricsForRange(const DateTime& start,
                                                                          const DateTime& end) const {
  return db_.appleHealthBodyMetrics().select("WHERE timestamp BETWEEN ? AND ? ORDER BY timestamp",
                                             fromStartToEndPlusDay(start, end));
}

void AppleHealthTables::writeActivities(const std::vector<AppleHealthActivitiesCompanion>& rows) const {
  writeInBatches(db_, rows, kActivitiesBatchSize, [&](const auto& row) { db_.appleHealthActivities().upsert(row); });
}

std::vector<AppleHealthActivity> AppleHealthTables::activitiesForRange(const DateTime& start,
                                                                       const DateTime& end) const {
  return db_.appleHealthActivities().select("WHERE date BETWEEN ? AND ? ORDER BY date",
                                            fromStartToEndPlusDay(start, end));
}

bool AppleHealthTables::hasActivities() const { return db_.appleHealthActivities().hasAnyRow(); }

// ---- Intervals

void IntervalsTables::upsertSleep(const IntervalsSleepsCompanion& row) const { db_.intervalsSleeps().upsert(row); }

void IntervalsTables::upsertStress(const IntervalsStressesCompanion& row) const { db_.intervalsStresses().upsert(row); }

void IntervalsTables::upsertSensing(const IntervalsSensingEntitiesCompanion& row) const {
  db_.intervalsSensingEntities().upsert(row);
}

void IntervalsTables::upsertActivityMetrics(const IntervalsActivityMetricsCompanion& row) const {
  db_.intervalsActivityMetrics().upsert(row);
}

std::vector<IntervalsSensingEntity> IntervalsTables::sensingForRange(const DateTime& start, const DateTime& end) const {
  return db_.intervalsSensingEntities().select("WHERE date BETWEEN ? AND ? ORDER BY date DESC", between(start, end));
}

std::vector<IntervalsStressEntity> IntervalsTables::stressForRange(const DateTime& start, const DateTime& end) const {
  return db_.intervalsStresses().select("WHERE date BETWEEN ? AND ? ORDER BY date DESC", between(start, end));
}

bool IntervalsTables::hasSleeps() const { return db_.intervalsSleeps().hasAnyRow(); }

bool IntervalsTables::hasActivityMetrics() const { return db_.intervalsActivityMetrics().hasAnyRow(); }

}  // namespace kestrun
