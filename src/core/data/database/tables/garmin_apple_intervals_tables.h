#pragma once
// The statements that the sleep, activity, stress, biosensing and sync code runs on the Garmin, Apple Health
// and Intervals tables. The conventions of oura_polar_tables.h hold here too: bounds as stored whole seconds
// with both ends included, companions checked before any SQL, "upsert" sets only the companion's present
// columns on a conflict, metric selects take only the table's own column names.
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "core/data/database/generated/garmin_apple_intervals_tables.h"
#include "core/data/database/sqlite/result_row.h"

namespace kestrun {

class KestrunDatabase;

class GarminTables {
 public:
  explicit GarminTables(KestrunDatabase& db) : db_(db) {}

  // garmin_sleeps: one row per sleep summary id.
  // The live sync's save: insert or replace (the stored row is deleted and a new one inserted), then the
  // stored row is read back.
  GarminSleep saveSleepLive(const GarminSleepsCompanion& row) const;
  // The export import's save: insert, or update every given column of the stored row (its row id stays).
  void saveSleepImport(const GarminSleepsCompanion& row) const;
  // Nights whose calendar_date lies between the date parts ("yyyy-MM-dd" of each value's own reading) of
  // `start` and `end`, compared as texts; latest start_time first.
  std::vector<GarminSleep> sleepsForRange(const DateTime& start, const DateTime& end) const;
  std::optional<GarminSleep> sleepById(const std::string& summaryId) const;
  std::vector<GarminSleep> sleepsByIds(const std::vector<std::string>& summaryIds) const;
  // Every night, latest start_time first (the sleep search).
  std::vector<GarminSleep> allSleepsLatestFirst() const;
  bool hasSleeps() const;

  // garmin_daily_activity_entities: one row per daily summary id.
  // Insert, or update every given column on a conflict of summary_id; then the stored row.
  GarminDailyActivity upsertDailyActivity(const GarminDailyActivityEntitiesCompanion& row) const;
  // Rows whose `day` lies from `start` to `end`, oldest first.
  std::vector<GarminDailyActivity> dailyActivitiesForRange(const DateTime& start, const DateTime& end) const;
  // `summary_id`, `day` and the requested columns of the rows whose `day` lies from `start` to `end` plus one
  // day, ordered by `day`.
  std::vector<sql::Row> dailyActivityMetricColumns(const std::vector<std::string>& columns, const DateTime& start,
                                                   const DateTime& end) const;
  // The first row whose `day` lies from local midnight of `date` to 86,400 seconds later and that has a
  // resting heart rate.
  std::optional<GarminDailyActivity> dayWithRestingHeartRate(const DateTime& date) const;
  bool hasDailyActivities() const;

  // garmin_stress_entities: one row per stress summary id.
  // Insert or replace, then the stored row.
  GarminStressEntity saveStress(const GarminStressEntitiesCompanion& row) const;
  // Rows whose `date` lies from `start` to `end`, newest first.
  std::vector<GarminStressEntity> stressForRange(const DateTime& start, const DateTime& end) const;
  bool hasStress() const;

 private:
  KestrunDatabase& db_;
};

class AppleHealthTables {
 public:
  // Rows per transaction of the three sample writes.
  static constexpr size_t kVitalsBatchSize = 500;
  static constexpr size_t kBodyMetricsBatchSize = 50;
  static constexpr size_t kActivitiesBatchSize = 25;

  explicit AppleHealthTables(KestrunDatabase& db) : db_(db) {}

  // apple_health_sleeps: one row per source and night window.
  // Insert, or update the stored night with every value the companion carries (absent ones stay).
  void upsertSleep(const AppleHealthSleepsCompanion& row) const;
  // Nights whose bedtime_end lies from `start` to `end` plus one day, latest bedtime_start first.
  std::vector<AppleHealthSleep> sleepsForRange(const DateTime& start, const DateTime& end) const;
  // The same rows with only the base columns (id, bedtime_start, bedtime_end, day, source_device_id,
  // source_name) and the requested ones: the flat metric maps.
  std::vector<sql::Row> sleepMetricColumns(const std::vector<std::string>& columns, const DateTime& start,
                                           const DateTime& end) const;
  std::optional<AppleHealthSleep> sleepById(const std::string& id) const;
  std::vector<AppleHealthSleep> sleepsByIds(const std::vector<std::string>& ids) const;
  // heart_rate_min of the night with the latest bedtime_end from 48 hours before `at` to `at` that has one.
  std::optional<int64_t> lowestHeartRateBefore(const DateTime& at) const;
  // Every night, latest bedtime_start first (the sleep search).
  std::vector<AppleHealthSleep> allSleepsLatestFirst() const;
  bool hasSleeps() const;

  // apple_health_vitals: each row replaces a stored row of the same id; kVitalsBatchSize rows per
  // transaction. A failing batch rolls back itself alone and throws; the batches before it stay.
  void writeVitals(const std::vector<AppleHealthVitalsCompanion>& rows) const;
  // Rows whose `timestamp` lies from `start` to `end` plus one day and whose data_type is one of
  // `dataTypes`, oldest first.
  std::vector<AppleHealthVital> vitalsForRange(const DateTime& start, const DateTime& end,
                                               const std::vector<std::string>& dataTypes) const;
  // The newest "resting_heart_rate" row whose timestamp is not after `at`.
  std::optional<AppleHealthVital> latestRestingHeartRate(const DateTime& at) const;
  bool hasVitals() const;

  // apple_health_body_metrics: as the vitals, kBodyMetricsBatchSize rows per transaction.
  void writeBodyMetrics(const std::vector<AppleHealthBodyMetricsCompanion>& rows) const;
  // Rows whose `timestamp` lies from `start` to `end` plus one day, oldest first.
  std::vector<AppleHealthBodyMetric> bodyMetricsForRange(const DateTime& start, const DateTime& end) const;

  // apple_health_activities: one upsert per row (a kind absent from the companion keeps its stored value),
  // kActivitiesBatchSize rows per transaction; failures as for the vitals.
  void writeActivities(const std::vector<AppleHealthActivitiesCompanion>& rows) const;
  // Rows whose `date` lies from `start` to `end` plus one day, oldest first.
  std::vector<AppleHealthActivity> activitiesForRange(const DateTime& start, const DateTime& end) const;
  bool hasActivities() const;

 private:
  KestrunDatabase& db_;
};

class IntervalsTables {
 public:
  explicit IntervalsTables(KestrunDatabase& db) : db_(db) {}

  // One row per wellness day id. The savers' companions carry id, date and every value column (a missing
  // value as a present null) and never syncedAt, so a stored day keeps the synced_at of its first insert.
  void upsertSleep(const IntervalsSleepsCompanion& row) const;
  void upsertStress(const IntervalsStressesCompanion& row) const;
  void upsertSensing(const IntervalsSensingEntitiesCompanion& row) const;
  void upsertActivityMetrics(const IntervalsActivityMetricsCompanion& row) const;

  // Rows whose `date` lies from `start` to `end`, newest first.
  std::vector<IntervalsSensingEntity> sensingForRange(const DateTime& start, const DateTime& end) const;
  std::vector<IntervalsStressEntity> stressForRange(const DateTime& start, const DateTime& end) const;

  bool hasSleeps() const;
  bool hasActivityMetrics() const;

 private:
  KestrunDatabase& db_;
};

}  // namespace kestrun
