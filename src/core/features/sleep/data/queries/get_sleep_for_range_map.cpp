#include "core/features/sleep/data/queries/get_sleep_for_range_map.h"

#include <algorithm>
#include <unordered_map>
#include <nlohmann/json.hpp>

#include "core/data/database/kestrun_database.h"
#include "core/data/database/tables/garmin_apple_intervals_tables.h"
#include "core/data/database/tables/oura_polar_tables.h"
#include "core/data/duckdb/sample_store_access.h"
#include "core/data/duckdb/sleep/sleep_sample_reader.h"
#include "core/features/sleep/data/queries/sleep_query_helpers.h"
#include "core/features/sleep/data/queries/vendor_sleep_queries.h"
#include "core/features/sleep/domain/mappers/vendor_sleep_mappers.h"
#include "core/metric_query/metric_domain_queries.h"

namespace kestrun {

namespace {

using T = SleepMetricValueType;
using Fields = std::optional<std::vector<std::string>>;

// The stored series of the Garmin nights (heart rate alone), read only when a heart-rate field is asked for
// and a sample store is registered.
SleepSamplesByKey loadGarminSleepHrSamples(const std::vector<GarminSleep>& rows, const Fields& fields) {
  if (rows.empty() || !fields) return {};
  const bool wantsHeartRate = std::any_of(fields->begin(), fields->end(), [](const std::string& f) {
    return f == "hr_average" || f == "hr_max" || f == "hr_min" || f == "hr_samples";
  });
  if (!wantsHeartRate) return {};
  const auto store = registeredDuckDbService();
  if (!store) return {};
  std::vector<SleepSampleKey> keys;
  keys.reserve(rows.size());
  for (const auto& row : rows) keys.push_back({"garmin", row.summaryId});
  return getMultipleSleepSamplesFromDuckDB(*store, keys, {SleepSampleColumn::hr});
}

std::vector<Json> garminRows(KestrunDatabase& db, const DateTime& start, const DateTime& end, const Fields& fields) {
  const auto rows = getGarminSleepForRange(db, start, end);
  auto samples = loadGarminSleepHrSamples(rows, fields);
  std::unordered_map<std::string, SleepSamplesData*> samplesById;
  samplesById.reserve(samples.size());
  for (auto& [key, data] : samples) samplesById.emplace(key.sleepId, &data);
  std::vector<Json> out;
  out.reserve(rows.size());
  for (const auto& row : rows) {
    std::optional<SleepSamplesData> stored;
    // Each id is read once, so its series can move into the record.
    if (const auto found = samplesById.find(row.summaryId); found != samplesById.end())
      stored = std::move(*found->second);
    Json map = convertToDomainPrefixed(sleepFromGarmin(row, std::move(stored)).toMapDomainPrefixed());
    map["integration"] = "garmin";
    out.push_back(std::move(map));
  }
  return out;
}

template <class Finish>
std::vector<Json> vendorRows(const std::vector<sql::Row>& result, const SleepQuerySelection& plan,
                             const SleepColumnFields& columnFields, const std::string& dateColumn,
                             const std::string& idColumn, const std::set<std::string>& skipped,
                             const std::set<std::string>& minuteColumns, Finish finish) {
  std::vector<Json> out;
  out.reserve(result.size());
  for (const auto& sqlRow : result) {
    Json row = buildCanonicalSleepRowFromQuery(columnFields, plan.columnTypes, plan.columns, dateColumn, idColumn,
                                               sqlRow, skipped, minuteColumns);
    finish(row, sqlRow);
    addCommonComputedSleepFields(row, plan.requestedFields);
    out.push_back(std::move(row));
  }
  return out;
}

void appendTo(std::vector<Json>& all, std::vector<Json> rows, const char* integration) {
  for (auto& row : rows) {
    row["integration"] = integration;
    all.push_back(std::move(row));
  }
}

}  // namespace

std::vector<Json> getAppleHealthSleepForRangeWithSampleFilter(KestrunDatabase& db, const DateTime& start,
                                                              const DateTime& end, const Fields& fields) {
  static const std::vector<std::string> kBase = {"id", "bedtime_start", "bedtime_end",
                                                 "day", "source_device_id", "source_name"};
  static const std::map<std::string, T> kBaseTypes = {
      {"id", T::stringType},  {"bedtime_start", T::dateTimeType},    {"bedtime_end", T::dateTimeType},
      {"day", T::stringType}, {"source_device_id", T::stringType}, {"source_name", T::stringType}};
  // Apple Health keeps these in whole minutes; rows carry seconds like every other source.
  static const std::set<std::string> kMinuteColumns = {
      "total_sleep_duration", "light_sleep_duration",        "deep_sleep_duration", "rem_sleep_duration",
      "awake_duration",       "unrecognized_sleep_duration", "time_in_bed",         "latency"};
  const auto plan = buildSleepQuerySelection(kBaseTypes, kBase, appleHealthSleepMetricDefinitions(), fields);
  return vendorRows(AppleHealthTables(db).sleepMetricColumns(plan.columns, start, end), plan,
                    appleHealthSleepColumnToVariableMap(), "day", "id", {"source_device_id", "source_name"},
                    kMinuteColumns, [](Json& row, const sql::Row& sqlRow) {
                      addSleepProviderMetadata(row, "apple_health", sqlRow.readText("source_device_id"),
                                               sqlRow.readText("source_name"));
                    });
}

std::vector<Json> getPolarSleepForRangeWithSampleFilter(KestrunDatabase& db, const DateTime& start,
                                                        const DateTime& end, const Fields& fields) {
  static const std::vector<std::string> kBase = {"start_time", "end_time", "date"};
  static const std::map<std::string, T> kBaseTypes = {
      {"start_time", T::dateTimeType}, {"end_time", T::dateTimeType}, {"date", T::stringType}};
  const auto plan = buildSleepQuerySelection(kBaseTypes, kBase, polarSleepMetricDefinitions(), fields);
  return vendorRows(PolarTables(db).sleepMetricColumns(plan.columns, start, end), plan,
                    polarSleepColumnToVariableMap(), "date", "date", {}, {},
                    [](Json& row, const sql::Row&) { addSleepProviderMetadata(row, "polar"); });
}

std::vector<Json> getOuraSleepForRangeWithSampleFilter(KestrunDatabase& db, const DateTime& start,
                                                       const DateTime& end, const Fields& fields,
                                                       bool longSleepOnly) {
  static const std::vector<std::string> kBase = {"id", "bedtime_start", "bedtime_end", "day"};
  static const std::map<std::string, T> kBaseTypes = {{"id", T::stringType},
                                                      {"bedtime_start", T::dateTimeType},
                                                      {"bedtime_end", T::dateTimeType},
                                                      {"day", T::stringType}};
  const auto plan = buildSleepQuerySelection(kBaseTypes, kBase, ouraSleepMetricDefinitions(), fields);
  return vendorRows(OuraTables(db).sleepMetricColumns(plan.columns, start, end, longSleepOnly), plan,
                    ouraSleepColumnToVariableMap(), "day", "id", {}, {},
                    [](Json& row, const sql::Row&) { addSleepProviderMetadata(row, "oura"); });
}

std::vector<Json> getSleepForRangeMap(KestrunDatabase& db, const DateTime& start, const DateTime& end,
                                      const SleepRangeMapOptions& options) {
  std::vector<std::optional<std::string>> sources;
  if (options.integration) {
    sources.push_back(options.integration);
  } else if (!options.integrations || options.integrations->empty()) {
    sources.push_back(std::nullopt);
  } else {
    for (const auto& key : *options.integrations)
      if (std::find(sources.begin(), sources.end(), key) == sources.end()) sources.push_back(key);
  }
  const Fields fields = extractFieldNamesFromVariables(options.variables);

  std::vector<Json> all;
  auto read = [&](const std::string& source) {
    if (source == "oura")
      appendTo(all, getOuraSleepForRangeWithSampleFilter(db, start, end, fields, options.longSleepOnly), "oura");
    else if (source == "polar")
      appendTo(all, getPolarSleepForRangeWithSampleFilter(db, start, end, fields), "polar");
    else if (source == "garmin")
      appendTo(all, garminRows(db, start, end, fields), "garmin");
    else if (source == "apple_health")
      appendTo(all, getAppleHealthSleepForRangeWithSampleFilter(db, start, end, fields), "apple_health");
  };
  for (const auto& source : sources) {
    if (source) {
      read(*source);
    } else {
      for (const char* each : {"oura", "polar", "garmin", "apple_health"}) read(each);
    }
  }
  for (auto& row : all) enrichSleepRowCalendarDate(row);
  return all;
}

void registerSleepMetricRows(ServiceContainer& container, std::shared_ptr<KestrunDatabase> database) {
  metricDomainQueries(container).registerQuery("sleep", [database](const MetricDomainQueryArgs& a) {
    SleepRangeMapOptions options;
    options.integrations = a.integrations;
    options.variables = a.variables;
    options.getSamples = a.getSamples;
    return getSleepForRangeMap(*database, a.start, a.end, options);
  });
}

}  // namespace kestrun
