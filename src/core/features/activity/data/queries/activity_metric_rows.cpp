#include "core/features/activity/data/queries/activity_metric_rows.h"

#include <algorithm>
#include <chrono>
#include <exception>
#include <map>
#include <nlohmann/json.hpp>
#include <set>

#include "core/common/date_helpers.h"
#include "core/data/database/kestrun_database.h"
#include "core/data/database/tables/garmin_apple_intervals_tables.h"
#include "core/data/database/tables/oura_polar_tables.h"
#include "core/data/duckdb/activity/activity_sample_reader.h"
#include "core/data/filter/row_date_time.h"
#include "core/kernel/error_text.h"
#include "core/logging/kestrun_logger.h"
#include "core/metric_query/metric_domain_queries.h"

namespace kestrun {
namespace {

using Entry = std::pair<std::string_view, ActivityColumnDescription>;

const std::vector<Entry> kColumnMap = {
    {"date", {"date", "all", "", "", ""}},
    {"integration", {"integration", "all", "", "", ""}},
    {"steps", {"steps", "all", "steps", "active_steps", ""}},
    {"calories_active", {"active_calories", "all", "active_calories", "active_calories", "active_kilocalories"}},
    {"calories_total", {"total_calories", "all", "total_calories", "calories", "bmr_kilocalories"}},
    {"active_time_minutes", {"active_time_minutes", "all", "active_time_minutes", "duration", ""}},
    {"daily_hr_average",
     {"average_heart_rate", "all", "average_heart_rate", "average_heart_rate", "average_heart_rate_in_beats_per_minute"}},
    {"daily_hr_max", {"max_heart_rate", "all", "max_heart_rate", "max_heart_rate", "max_heart_rate_in_beats_per_minute"}},
    {"daily_hr_min", {"min_heart_rate", "all", "min_heart_rate", "min_heart_rate", "min_heart_rate_in_beats_per_minute"}},
    {"inactivity_alerts", {"inactivity_alerts", "all", "inactivity_alerts", "inactivity_alert_count", ""}},
    {"equivalent_walking_distance_meters",
     {"equivalent_walking_distance_meters", "all", "equivalent_walking_distance_meters",
      "equivalent_walking_distance_meters", ""}},
    {"average_met_minutes", {"average_met_minutes", "all", "average_met_minutes", "average_met_minutes", ""}},
    {"non_wear_time", {"non_wear_time", "all", "non_wear_time", "non_wear_time_seconds", ""}},
    {"sedentary_time", {"sedentary_time", "all", "sedentary_time", "sedentary_time_seconds", ""}},
    {"low_activity_time", {"low_activity_time", "all", "low_activity_time", "light_activity_time_seconds", ""}},
    {"medium_activity_time", {"medium_activity_time", "all", "medium_activity_time", "moderate_activity_time_seconds", ""}},
    {"high_activity_time", {"high_activity_time", "all", "high_activity_time", "high_activity_time_seconds", ""}},
    {"steps_target", {"target_meters", "oura", "target_meters", "", ""}},
    {"calories_target", {"target_calories", "oura", "target_calories", "", ""}},
    {"sedentary_met_minutes", {"sedentary_met_minutes", "oura", "sedentary_met_minutes", "", ""}},
    {"resting_time", {"resting_time", "oura", "resting_time", "", ""}},
    {"score", {"score", "oura", "score", "", ""}},
    {"duration", {"duration", "polar", "", "duration", ""}},
    {"distance_in_meters", {"distance_in_meters", "garmin", "", "", "distance_in_meters"}},
    {"floors_climbed", {"floors_climbed", "garmin", "", "", "floors_climbed"}},
    {"floors_climbed_goal", {"floors_climbed_goal", "garmin", "", "", "floors_climbed_goal"}},
    {"steps_goal", {"steps_goal", "garmin", "", "", "steps_goal"}},
    {"duration_seconds", {"duration_seconds", "garmin", "", "", "duration_in_seconds"}},
    {"active_time_seconds", {"active_time_seconds", "garmin", "", "", "active_time_in_seconds"}},
    {"hr_samples", {"hr_samples", "all", "", "", ""}},
    {"step_samples", {"step_samples", "all", "", "", ""}},
    {"met_samples", {"met_samples", "all", "", "", ""}},
};

enum class Kind { integer, real, text, dateTime };

// One vendor's fixed facts: its key, its day column, the output names and value kinds of its columns.
struct Vendor {
  std::string_view key;
  std::string_view label;  // in log lines
  std::string_view dayColumn;
  std::map<std::string_view, std::string_view> outputNames;
  std::map<std::string_view, Kind> kinds;  // every other column is an integer

  std::string outputName(const std::string& column) const {
    const auto it = outputNames.find(column);
    return it == outputNames.end() ? column : std::string(it->second);
  }
  Kind kindOf(const std::string& column) const {
    const auto it = kinds.find(column);
    return it == kinds.end() ? Kind::integer : it->second;
  }
};

const Vendor kOura = {"oura",
                      "Oura",
                      "day",
                      {{"day", "date"},
                       {"id", "id"},
                       {"active_calories", "calories_active"},
                       {"total_calories", "calories_total"},
                       {"target_calories", "calories_target"},
                       {"average_heart_rate", "daily_hr_average"},
                       {"max_heart_rate", "daily_hr_max"},
                       {"min_heart_rate", "daily_hr_min"},
                       {"class5min", "activity_classes"}},
                      {{"day", Kind::dateTime},
                       {"met_sample_time_stamp", Kind::dateTime},
                       {"id", Kind::text},
                       {"class5min", Kind::text},
                       {"met_samples", Kind::text},
                       {"met_sample_interval", Kind::real},
                       {"average_met_minutes", Kind::real}}};

const Vendor kPolar = {"polar",
                       "Polar",
                       "date",
                       {{"date", "date"},
                        {"id", "id"},
                        {"active_steps", "steps"},
                        {"active_calories", "calories_active"},
                        {"calories", "calories_total"},
                        {"duration", "active_time_minutes"},
                        {"inactivity_alert_count", "inactivity_alerts"},
                        {"sedentary_time_seconds", "sedentary_time"},
                        {"non_wear_time_seconds", "non_wear_time"},
                        {"light_activity_time_seconds", "low_activity_time"},
                        {"moderate_activity_time_seconds", "medium_activity_time"},
                        {"high_activity_time_seconds", "high_activity_time"},
                        {"average_heart_rate", "daily_hr_average"},
                        {"max_heart_rate", "daily_hr_max"},
                        {"min_heart_rate", "daily_hr_min"}},
                       {{"date", Kind::dateTime},
                        {"created", Kind::dateTime},
                        {"duration", Kind::text},
                        {"step_samples", Kind::text},
                        {"zone_samples", Kind::text}}};

const Vendor kGarmin = {"garmin",
                        "Garmin",
                        "day",
                        {{"day", "date"},
                         {"summary_id", "id"},
                         {"active_kilocalories", "calories_active"},
                         {"bmr_kilocalories", "calories_bmr"},
                         {"duration_in_seconds", "duration_seconds"},
                         {"active_time_in_seconds", "active_time_seconds"},
                         {"min_heart_rate_in_beats_per_minute", "daily_hr_min"},
                         {"max_heart_rate_in_beats_per_minute", "daily_hr_max"},
                         {"average_heart_rate_in_beats_per_minute", "daily_hr_average"}},
                        {{"day", Kind::dateTime}, {"summary_id", Kind::text}, {"distance_in_meters", Kind::real}}};

const std::vector<std::string> kOuraDefaults = {
    "steps",          "active_calories",      "total_calories",     "sedentary_met_minutes", "resting_time",
    "non_wear_time",  "medium_activity_time", "high_activity_time", "low_activity_time",     "score",
    "average_heart_rate", "max_heart_rate",   "min_heart_rate"};
const std::vector<std::string> kPolarDefaults = {
    "active_steps",          "active_calories",                "calories",
    "sedentary_time_seconds", "non_wear_time_seconds",         "light_activity_time_seconds",
    "moderate_activity_time_seconds", "high_activity_time_seconds", "average_heart_rate",
    "max_heart_rate",        "min_heart_rate"};
const std::vector<std::string> kGarminDefaults = {
    "steps",          "active_kilocalories",  "bmr_kilocalories",  "distance_in_meters",
    "active_time_in_seconds", "duration_in_seconds", "floors_climbed", "steps_goal",
    "average_heart_rate_in_beats_per_minute", "max_heart_rate_in_beats_per_minute",
    "min_heart_rate_in_beats_per_minute"};

// Ordered set: a column added twice stays at its first place.
void addColumn(std::vector<std::string>& list, std::string_view column) {
  if (std::find(list.begin(), list.end(), column) == list.end()) list.emplace_back(column);
}

std::vector<std::string> splitAtDots(const std::string& name) {
  std::vector<std::string> parts;
  size_t from = 0;
  while (true) {
    const size_t dot = name.find('.', from);
    parts.push_back(name.substr(from, dot == std::string::npos ? std::string::npos : dot - from));
    if (dot == std::string::npos) break;
    from = dot + 1;
  }
  return parts;
}

Json readValue(const sql::Row& row, const std::string& column, Kind kind) {
  switch (kind) {
    case Kind::integer:
      if (auto v = row.readInt(column)) return *v;
      break;
    case Kind::real:
      if (auto v = row.readReal(column)) return *v;
      break;
    case Kind::text:
      if (auto v = row.readText(column)) return *v;
      break;
    case Kind::dateTime:
      if (auto v = row.readDateTime(column)) return rowDateTime(*v);
      break;
  }
  return Json();
}

using SampleMap = std::map<DateTime, std::vector<ActivityRangeEntry>>;

SampleMap readSamples(const Vendor& vendor, const DateTime& start, const DateTime& windowEnd) {
  try {
    return getActivitySamplesForRange(start, windowEnd, std::string(vendor.key));
  } catch (...) {
    getLogger().warning("DuckDB read failed for " + std::string(vendor.label) + " activity samples: " +
                        errorTextForm(std::current_exception()));
    return {};
  }
}

Json sampleList(const std::vector<ActivityRangeEntry>& entries) {
  Json list = Json::array();
  for (const auto& e : entries) {
    Json item = Json::object();
    item["timestamp"] = rowDateTime(e.timestamp);
    item["metric"] = e.metric;
    item["value"] = e.value;
    list.push_back(std::move(item));
  }
  return list;
}

std::vector<Json> vendorRows(const Vendor& vendor, const std::vector<sql::Row>& result,
                             const std::vector<std::string>& columns, const SampleMap& samples, bool ouraActiveTime) {
  std::vector<Json> rows;
  if (result.empty()) return rows;
  rows.reserve(result.size());
  // What each column becomes, worked out once. A column the vendor's table lacks was never selected: it gives
  // no key rather than failing the vendor.
  struct Read {
    const std::string* column;
    std::string key;
    Kind kind;
    bool polarDuration;
  };
  std::vector<Read> reads;
  for (const auto& column : columns) {
    if (!result.front().has(column)) continue;
    reads.push_back({&column, "activity." + vendor.outputName(column), vendor.kindOf(column),
                     vendor.key == "polar" && column == "duration"});
  }
  const std::string dayColumn(vendor.dayColumn);
  for (const auto& sqlRow : result) {
    Json row = Json::object();
    for (const auto& read : reads) {
      const std::string& column = *read.column;
      if (read.polarDuration) {
        int64_t minutes = 0;
        const auto text = sqlRow.readText(column);
        if (text && !text->empty()) {
          try {
            minutes = std::chrono::duration_cast<std::chrono::minutes>(parseDuration(*text)).count();
          } catch (...) {
            getLogger().warning("Error parsing duration '" + *text + "': " + errorTextForm(std::current_exception()));
          }
        }
        row["activity.active_time_minutes"] = minutes;
        continue;
      }
      try {
        Json value = readValue(sqlRow, column, read.kind);
        if (!value.is_null()) row[read.key] = std::move(value);
      } catch (...) {
        getLogger().warning("Error reading column '" + column + "' from " + std::string(vendor.label) +
                            " data: " + errorTextForm(std::current_exception()));
      }
    }
    if (ouraActiveTime && !row.contains("activity.active_time_minutes")) {
      int64_t seconds = 0;
      for (const char* key : {"activity.low_activity_time", "activity.medium_activity_time", "activity.high_activity_time"})
        if (row.contains(key) && row[key].is_number()) seconds += row[key].get<int64_t>();
      row["activity.active_time_minutes"] = seconds / 60;
    }
    if (!samples.empty()) {
      if (const auto day = sqlRow.readDateTime(dayColumn)) {
        const auto found = samples.find(dateOnly(*day));
        if (found != samples.end()) row["activity.duckdb_samples"] = sampleList(found->second);
      }
    }
    row["domainType"] = "activity";
    row["integration"] = vendor.key;
    rows.push_back(std::move(row));
  }
  return rows;
}

}  // namespace

std::string_view ActivityColumnDescription::columnFor(std::string_view vendor) const {
  std::string_view own;
  if (vendor == "oura") own = ouraColumn;
  if (vendor == "polar") own = polarColumn;
  if (vendor == "garmin") own = garminColumn;
  return own.empty() ? column : own;
}

const std::vector<std::pair<std::string_view, ActivityColumnDescription>>& activityVariableToColumnMap() {
  return kColumnMap;
}

const ActivityColumnDescription* findActivityColumn(std::string_view metric) {
  const auto it = std::find_if(kColumnMap.begin(), kColumnMap.end(), [&](const Entry& e) { return e.first == metric; });
  return it == kColumnMap.end() ? nullptr : &it->second;
}

ActivityColumnPlan planActivityColumns(const ActivityRangeMapOptions& options) {
  ActivityColumnPlan plan;
  if (!options.variables) {
    for (const auto& c : kOuraDefaults) addColumn(plan.oura, c);
    for (const auto& c : kPolarDefaults) addColumn(plan.polar, c);
    for (const auto& c : kGarminDefaults) addColumn(plan.garmin, c);
    plan.ouraSamples = plan.polarSamples = plan.garminSamples = options.getSamples;
    return plan;
  }
  for (const auto& name : *options.variables) {
    const auto parts = splitAtDots(name);
    const std::optional<std::string> prefix = parts.size() >= 3 ? std::optional(parts.front()) : std::nullopt;
    std::string metric = parts.back();
    if (metric == "average_heart_rate") metric = "daily_hr_average";
    if (metric == "max_heart_rate") metric = "daily_hr_max";
    if (metric == "min_heart_rate") metric = "daily_hr_min";
    const auto allows = [&](std::string_view vendor) { return !prefix || *prefix == vendor; };

    if (metric == "active_time_minutes" && allows("oura")) {
      for (const char* c : {"low_activity_time", "medium_activity_time", "high_activity_time"}) addColumn(plan.oura, c);
      plan.ouraActiveTime = true;
    }
    if (const auto* entry = findActivityColumn(metric)) {
      if (metric == "integration") continue;
      if (entry->appliesTo("oura") && allows("oura") && metric != "active_time_minutes")
        addColumn(plan.oura, entry->columnFor("oura"));
      if (entry->appliesTo("polar") && allows("polar")) addColumn(plan.polar, entry->columnFor("polar"));
      if (entry->appliesTo("garmin") && allows("garmin")) addColumn(plan.garmin, entry->columnFor("garmin"));
    }
    if (metric.find("samples") != std::string::npos || options.getSamples) {
      if (allows("oura")) plan.ouraSamples = true;
      if (allows("polar")) plan.polarSamples = true;
      if (allows("garmin")) plan.garminSamples = true;
    }
  }
  return plan;
}

std::vector<Json> getActivitySummariesForRangeMap(KestrunDatabase& db, const DateTime& start, const DateTime& end,
                                                  const ActivityRangeMapOptions& options) {
  std::set<std::string> sources;
  if (options.integrations)
    sources.insert(options.integrations->begin(), options.integrations->end());
  else
    sources = {"oura", "polar"};
  ActivityColumnPlan plan = planActivityColumns(options);
  const DateTime windowEnd = end.add(std::chrono::hours(24));

  std::vector<Json> all;
  auto run = [&](const Vendor& vendor, auto&& select, std::vector<std::string>& columns, bool samplesOn,
                 bool activeTime) {
    if (!sources.count(std::string(vendor.key))) return;
    try {
      const auto result = select(columns);
      const SampleMap samples = samplesOn ? readSamples(vendor, start, windowEnd) : SampleMap();
      for (auto& row : vendorRows(vendor, result, columns, samples, activeTime)) all.push_back(std::move(row));
    } catch (...) {
      getLogger().error("Error querying " + std::string(vendor.label) + " activity data: " +
                        errorTextForm(std::current_exception()));
    }
  };
  if (plan.ouraSamples)
    for (const char* c : {"class5min", "met_samples", "met_sample_interval", "met_sample_time_stamp"})
      addColumn(plan.oura, c);
  if (plan.polarSamples)
    for (const char* c : {"step_samples", "zone_samples"}) addColumn(plan.polar, c);

  run(kOura, [&](const std::vector<std::string>& c) { return OuraTables(db).activityMetricColumns(c, start, windowEnd); },
      plan.oura, plan.ouraSamples, plan.ouraActiveTime);
  run(kPolar,
      [&](const std::vector<std::string>& c) { return PolarTables(db).activityMetricColumns(c, start, windowEnd); },
      plan.polar, plan.polarSamples, false);
  // The Garmin read adds the day after `end` itself.
  run(kGarmin,
      [&](const std::vector<std::string>& c) { return GarminTables(db).dailyActivityMetricColumns(c, start, end); },
      plan.garmin, plan.garminSamples, false);
  return all;
}

void registerActivityMetricRows(ServiceContainer& container, std::shared_ptr<KestrunDatabase> database) {
  metricDomainQueries(container).registerQuery("activity", [database](const MetricDomainQueryArgs& a) {
    ActivityRangeMapOptions options;
    options.getSamples = a.getSamples;
    options.integrations = a.integrations;
    if (!a.variables.empty()) options.variables = a.variables;
    return getActivitySummariesForRangeMap(*database, a.start, a.end, options);
  });
}

}  // namespace kestrun
