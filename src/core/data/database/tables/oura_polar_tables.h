#pragma once
// The statements that the sleep, activity, stress and biosensing code runs on the Oura and Polar tables.
//
// Conventions of every statement here:
// - Date-time bounds are bound as the stored whole seconds (milliseconds dropped) and both ends are included.
//   Where a read says "to end plus one day" the upper bound is end's seconds plus 86,400.
// - Writes check the companion first: a missing required value throws sql::MissingFieldError before any
//   SQL runs. A device id without a `devices` row fails with the store's foreign-key error.
// - "Upsert" inserts the companion's present columns and, on a conflict of the primary key, sets those same
//   columns on the stored row; columns the companion leaves absent keep their stored values.
// - Metric selects take column names: only names from the table's own column list reach the SQL text,
//   quoted; a requested name that is not a column adds nothing and is not an error.
// All members block the calling thread; UI code calls them from a worker.
#include <optional>
#include <string>
#include <vector>

#include "core/data/database/generated/oura_polar_tables.h"
#include "core/data/database/sqlite/result_row.h"

namespace kestrun {

class KestrunDatabase;

class OuraTables {
 public:
  explicit OuraTables(KestrunDatabase& db) : db_(db) {}

  // oura_sleeps: one row per sleep period, keyed by the vendor's id.
  void upsertSleep(const OuraSleepsCompanion& row) const;
  // Periods whose bedtime_end lies from `start` to `end` plus one day; with `longSleepOnly` only type
  // "long_sleep". Latest bedtime_start first (served by idx_oura_sleeps_type_bedtime_end).
  std::vector<OuraSleep> sleepsForRange(const DateTime& start, const DateTime& end, bool longSleepOnly = false) const;
  // The same window with only `id`, `bedtime_start`, `bedtime_end`, `day` and the requested columns: the
  // flat metric maps.
  std::vector<sql::Row> sleepMetricColumns(const std::vector<std::string>& columns, const DateTime& start,
                                           const DateTime& end, bool longSleepOnly = false) const;
  std::optional<OuraSleep> sleepById(const std::string& id) const;
  // Every period, latest `day` first (the sleep search).
  std::vector<OuraSleep> allSleepsLatestDayFirst() const;
  bool hasSleeps() const;

  // oura_stress_entities: one row per daily stress record.
  void upsertStress(const OuraStressEntitiesCompanion& row) const;
  // Rows whose `date` lies from `start` to `end`, newest first.
  std::vector<OuraStressEntity> stressForRange(const DateTime& start, const DateTime& end) const;
  bool hasStress() const;

  // oura_activity_summary: one row per day.
  void upsertActivity(const OuraActivitySummaryCompanion& row) const;
  // Rows whose `day` lies from `start` to `end`, oldest first.
  std::vector<OuraActivity> activitiesForRange(const DateTime& start, const DateTime& end) const;
  // `id`, `day` and the requested columns of the rows whose `day` lies from `start` to `end`, oldest first.
  std::vector<sql::Row> activityMetricColumns(const std::vector<std::string>& columns, const DateTime& start,
                                              const DateTime& end) const;
  bool hasActivities() const;

  // oura_sensing_entities: keyed by `timestamp`, which is the row id (a row without one gets the largest
  // stored key plus one).
  void upsertSensing(const OuraSensingEntitiesCompanion& row) const;
  // Rows whose `date` lies from `start` to `end`, newest first.
  std::vector<OuraSensingEntity> sensingForRange(const DateTime& start, const DateTime& end) const;
  bool hasSensing() const;

 private:
  KestrunDatabase& db_;
};

class PolarTables {
 public:
  explicit PolarTables(KestrunDatabase& db) : db_(db) {}

  // polar_cardio_load_entities: one row per day ("<ISO date>_polar").
  void upsertCardioLoad(const PolarCardioLoadEntitiesCompanion& row) const;
  // Rows whose `date` lies from `start` to `end`, newest first.
  std::vector<PolarCardioLoadEntity> cardioLoadForRange(const DateTime& start, const DateTime& end) const;
  bool hasCardioLoad() const;

  // polar_sleeps: one row per night, keyed by the date text "yyyy-MM-dd".
  // The live feed's save: insert, or update every given column of the stored night.
  void upsertSleep(const PolarSleepsCompanion& row) const;
  // The save of a sleep record: with `replaceExisting` the stored night of that date is deleted and the new
  // row inserted (optional columns it leaves empty become NULL); without it a stored night stays untouched.
  // Answers whether the row was written.
  bool insertSleep(const PolarSleepsCompanion& row, bool replaceExisting) const;
  // Nights whose start_time (or end_time) lies from `start` to `end`, latest start first
  // (ordered through idx_polar_sleeps_start_time).
  std::vector<PolarSleep> sleepsStartingBetween(const DateTime& start, const DateTime& end) const;
  std::vector<PolarSleep> sleepsEndingBetween(const DateTime& start, const DateTime& end) const;
  // `start_time`, `end_time`, `date` and the requested columns of the nights whose end_time lies from `start`
  // to `end` plus one day, latest start first: the flat metric maps.
  std::vector<sql::Row> sleepMetricColumns(const std::vector<std::string>& columns, const DateTime& start,
                                           const DateTime& end) const;
  std::optional<PolarSleep> sleepOfDate(const std::string& date) const;
  // Every night, latest start first (the sleep search).
  std::vector<PolarSleep> allSleepsLatestFirst() const;
  bool hasSleeps() const;

  // polar_activity_summary: integer id (the row id); one date may hold several rows.
  void upsertActivity(const PolarActivitySummaryCompanion& row) const;
  // The rows whose `date` equals `day` (compared as stored seconds).
  std::vector<PolarActivity> activitiesOfDate(const DateTime& day) const;
  // Deletes the rows of `day`, except the row `keepId` when given; answers the number deleted.
  int64_t deleteActivitiesOfDate(const DateTime& day, std::optional<int64_t> keepId = std::nullopt) const;
  // Sets the three heart-rate columns (NULL for an absent value) of every row of `day` and nothing else;
  // answers the number of rows changed.
  int64_t setHeartRateOfDate(const DateTime& day, std::optional<int64_t> average, std::optional<int64_t> max,
                             std::optional<int64_t> min) const;
  // Rows whose `date` lies from `start` to `end`, oldest first.
  std::vector<PolarActivity> activitiesForRange(const DateTime& start, const DateTime& end) const;
  // `id`, `date` and the requested columns of the rows whose `date` lies from `start` to `end`, oldest first.
  std::vector<sql::Row> activityMetricColumns(const std::vector<std::string>& columns, const DateTime& start,
                                              const DateTime& end) const;
  bool hasActivities() const;

  // polar_sensing_entities: keyed by "<ISO date>_<device>_<kind>".
  void upsertSensing(const PolarSensingEntitiesCompanion& row) const;
  // Rows whose `date` lies from `start` to `end`, newest first.
  std::vector<PolarSensingEntity> sensingForRange(const DateTime& start, const DateTime& end) const;
  bool hasSensing() const;

 private:
  KestrunDatabase& db_;
};

}  // namespace kestrun
