#include "core/features/sleep/data/queries/sleep_metric_definitions.h"

namespace kestrun {

namespace {

using T = SleepMetricValueType;

SleepMetricDefinition column(std::string field, std::string column, T type, std::vector<std::string> aliases = {}) {
  return {std::move(field), std::move(column), type, std::move(aliases), false};
}

SleepMetricDefinition computed(std::string field, T type) { return {std::move(field), std::nullopt, type, {}, true}; }

}  // namespace

const std::vector<SleepMetricDefinition>& computedSleepMetricDefinitions() {
  static const std::vector<SleepMetricDefinition> kList = {
      computed("duration", T::intType),
      computed("start_time_from_midnight_minutes", T::intType),
      computed("start_time_from_midnight_seconds", T::intType),
      computed("start_time_from_midnight_hours", T::intType),
      computed("end_time_from_midnight_minutes", T::intType),
      computed("end_time_from_midnight_seconds", T::intType),
      computed("end_time_from_midnight_hours", T::intType),
      computed("weekday", T::stringType),
      computed("weekday_number", T::intType),
  };
  return kList;
}

const std::vector<SleepMetricDefinition>& appleHealthSleepMetricDefinitions() {
  static const std::vector<SleepMetricDefinition> kList = {
      column("start_time", "bedtime_start", T::dateTimeType),
      column("end_time", "bedtime_end", T::dateTimeType),
      column("duration", "total_sleep_duration", T::intType, {"total_sleep_duration"}),
      column("date", "day", T::stringType),
      column("light_sleep_duration", "light_sleep_duration", T::intType),
      column("deep_sleep_duration", "deep_sleep_duration", T::intType),
      column("rem_sleep_duration", "rem_sleep_duration", T::intType),
      column("awake_duration", "awake_duration", T::intType),
      column("unrecognized_sleep_duration", "unrecognized_sleep_duration", T::intType),
      column("total_time_in_bed", "time_in_bed", T::intType, {"time_in_bed"}),
      column("efficiency", "sleep_efficiency", T::doubleType, {"sleep_efficiency"}),
      column("latency", "latency", T::intType),
      column("rem_sleep_percentage", "rem_sleep_percentage", T::doubleType),
      column("deep_sleep_percentage", "deep_sleep_percentage", T::doubleType),
      column("light_sleep_percentage", "light_sleep_percentage", T::doubleType),
      column("awake_percentage", "awake_percentage", T::doubleType),
      column("hr_average", "heart_rate_avg", T::intType),
      column("hr_min", "heart_rate_min", T::intType),
      column("hr_max", "heart_rate_max", T::intType),
      column("hrv_average", "hrv_avg", T::intType, {"hrv_avg"}),
      column("hrv_min", "hrv_min", T::intType),
      column("hrv_max", "hrv_max", T::intType),
      column("breathing_average", "breathing_rate_avg", T::doubleType, {"breathing_rate_avg"}),
      column("breathing_min", "breathing_rate_min", T::doubleType, {"breathing_rate_min"}),
      column("breathing_max", "breathing_rate_max", T::doubleType, {"breathing_rate_max"}),
  };
  return kList;
}

const std::vector<SleepMetricDefinition>& polarSleepMetricDefinitions() {
  static const std::vector<SleepMetricDefinition> kList = {
      column("start_time", "start_time", T::dateTimeType),
      column("end_time", "end_time", T::dateTimeType),
      column("date", "date", T::stringType),
      column("light_sleep_duration", "light_sleep", T::intType),
      column("deep_sleep_duration", "deep_sleep", T::intType),
      column("rem_sleep_duration", "rem_sleep", T::intType),
      column("awake_duration", "total_interruption_duration", T::intType),
      column("unrecognized_sleep_duration", "unrecognized_sleep", T::intType),
      column("sleep_phase", "hypnogram", T::stringType),
      column("sleep_score", "sleep_score", T::intType),
      column("hr_average", "heart_rate_avg", T::intType),
      column("hr_min", "heart_rate_min", T::intType),
      column("hr_max", "heart_rate_max", T::intType),
      column("hrv_average", "hrv_avg", T::intType),
      column("hrv_min", "hrv_min", T::intType),
      column("hrv_max", "hrv_max", T::intType),
      column("beat_to_beat_average", "beat_to_beat_avg", T::intType),
      column("beat_to_beat_min", "beat_to_beat_min", T::intType),
      column("beat_to_beat_max", "beat_to_beat_max", T::intType),
      column("breathing_average", "breathing_rate_avg", T::doubleType),
      column("breathing_min", "breathing_rate_min", T::doubleType),
      column("breathing_max", "breathing_rate_max", T::doubleType),
      column("total_interruption_duration", "total_interruption_duration", T::intType),
      column("short_interruption_duration", "short_interruption_duration", T::intType),
      column("long_interruption_duration", "long_interruption_duration", T::intType),
      column("sleep_charge", "sleep_charde", T::intType),  // the schema's spelling of the column
      column("sleep_goal", "sleep_goal", T::intType),
      column("sleep_rating", "sleep_rating", T::intType),
      column("ans_charge", "ans_charge", T::doubleType),
      column("ans_charge_status", "ans_charge_status", T::intType),
      column("nightly_recharge_status", "nightly_recharge_status", T::intType),
  };
  return kList;
}

const std::vector<SleepMetricDefinition>& ouraSleepMetricDefinitions() {
  static const std::vector<SleepMetricDefinition> kList = {
      column("start_time", "bedtime_start", T::dateTimeType),
      column("end_time", "bedtime_end", T::dateTimeType),
      column("duration", "total_sleep_duration", T::intType),
      column("deep_sleep_duration", "deep_sleep_duration", T::intType),
      column("light_sleep_duration", "light_sleep_duration", T::intType),
      column("rem_sleep_duration", "rem_sleep_duration", T::intType),
      column("awake_duration", "awake_time", T::intType),
      column("efficiency", "efficiency", T::intType),
      column("latency", "latency", T::intType),
      column("hr_average", "average_heart_rate", T::doubleType),
      column("hr_min", "min_heart_rate", T::doubleType),
      column("hr_max", "max_heart_rate", T::doubleType),
      column("hrv_average", "average_hrv", T::intType),
      column("hrv_min", "min_hrv", T::intType),
      column("hrv_max", "max_hrv", T::intType),
      column("breathing_average", "average_breath", T::doubleType),
      column("sleep_score", "sleep_score", T::intType),
      column("readiness_score", "readiness_score", T::intType),
      column("sleep_phase", "sleep_phase5_min", T::stringType),
      column("total_time_in_bed", "time_in_bed", T::intType),
      column("type", "type", T::stringType),
  };
  return kList;
}

std::unordered_map<std::string, const SleepMetricDefinition*> buildSleepMetricDefinitionLookup(
    const std::vector<const SleepMetricDefinition*>& definitions) {
  std::unordered_map<std::string, const SleepMetricDefinition*> lookup;
  for (const auto* d : definitions) {
    lookup.insert_or_assign(d->canonicalField, d);
    for (const auto& alias : d->aliases) lookup.insert_or_assign(alias, d);
  }
  return lookup;
}

SleepColumnFields buildSleepColumnToCanonicalFieldMap(const std::vector<SleepMetricDefinition>& definitions) {
  SleepColumnFields out;
  for (const auto& d : definitions)
    if (d.column) out[*d.column].push_back(d.canonicalField);
  return out;
}

const SleepColumnFields& appleHealthSleepColumnToVariableMap() {
  static const SleepColumnFields kMap = buildSleepColumnToCanonicalFieldMap(appleHealthSleepMetricDefinitions());
  return kMap;
}

const SleepColumnFields& polarSleepColumnToVariableMap() {
  static const SleepColumnFields kMap = buildSleepColumnToCanonicalFieldMap(polarSleepMetricDefinitions());
  return kMap;
}

const SleepColumnFields& ouraSleepColumnToVariableMap() {
  static const SleepColumnFields kMap = buildSleepColumnToCanonicalFieldMap(ouraSleepMetricDefinitions());
  return kMap;
}

}  // namespace kestrun
