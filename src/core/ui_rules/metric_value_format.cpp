#include "core/ui_rules/metric_value_format.h"

#include <cmath>
#include <cstdint>
#include <unordered_map>

#include "core/common/date_helpers.h"
#include "core/kernel/date_time.h"
#include "core/kernel/errors.h"
#include "core/kernel/json.h"
#include "core/ui_rules/value_formatters.h"

namespace kestrun::app {
namespace {

enum class MetricTextForm {
  twoDecimals,
  sleepClock,
  timeOfDayFromEpoch,
  hoursAfterMidnight,
  minutesAfterMidnight,
  secondsAfterMidnight,
  durationClock,
  hoursMinutesFromSeconds,
  hoursMinutesFromMinutes,
  kilometresPerHour,
};

const std::unordered_map<std::string_view, MetricTextForm>& metricTextForms() {
  using F = MetricTextForm;
  static const std::unordered_map<std::string_view, MetricTextForm> forms = {
      {"distance", F::twoDecimals},
      {"training.total_distance", F::twoDecimals},
      {"sleep.duration", F::sleepClock},
      {"sleep.start_time", F::timeOfDayFromEpoch},
      {"sleep.end_time", F::timeOfDayFromEpoch},
      {"start_time", F::timeOfDayFromEpoch},
      {"end_time", F::timeOfDayFromEpoch},
      {"start_time_from_midnight_hours", F::hoursAfterMidnight},
      {"end_time_from_midnight_hours", F::hoursAfterMidnight},
      {"start_time_from_midnight_minutes", F::minutesAfterMidnight},
      {"end_time_from_midnight_minutes", F::minutesAfterMidnight},
      {"start_time_from_midnight_seconds", F::secondsAfterMidnight},
      {"end_time_from_midnight_seconds", F::secondsAfterMidnight},
      {"hr_zone_1", F::durationClock},
      {"hr_zone_2", F::durationClock},
      {"hr_zone_3", F::durationClock},
      {"hr_zone_4", F::durationClock},
      {"hr_zone_5", F::durationClock},
      {"hr_zone_6", F::durationClock},
      {"hr_zone_7", F::durationClock},
      {"hr_zone_8", F::durationClock},
      {"pace_zone_1", F::durationClock},
      {"pace_zone_2", F::durationClock},
      {"pace_zone_3", F::durationClock},
      {"pace_zone_4", F::durationClock},
      {"pace_zone_5", F::durationClock},
      {"power_zone_1", F::durationClock},
      {"power_zone_2", F::durationClock},
      {"power_zone_3", F::durationClock},
      {"power_zone_4", F::durationClock},
      {"power_zone_5", F::durationClock},
      {"power_zone_6", F::durationClock},
      {"power_zone_7", F::durationClock},
      {"duration", F::durationClock},
      {"awake_duration", F::durationClock},
      {"deep_sleep_duration", F::durationClock},
      {"light_sleep_duration", F::durationClock},
      {"rem_sleep_duration", F::durationClock},
      {"medium_activity_time", F::durationClock},
      {"high_activity_time", F::durationClock},
      {"low_activity_time", F::durationClock},
      {"sedentary_time", F::durationClock},
      {"non_wear_time", F::durationClock},
      {"training.duration", F::durationClock},
      {"recovery_high", F::hoursMinutesFromSeconds},
      {"latency", F::hoursMinutesFromSeconds},
      {"stress_high", F::hoursMinutesFromMinutes},
      {"speed_avg", F::kilometresPerHour},
      {"speed_average", F::kilometresPerHour},
      {"speed_max", F::kilometresPerHour},
  };
  return forms;
}

// Whole units toward zero; a value without a whole number (NaN, infinite, beyond 64 bits) cannot be shown.
int64_t wholeTowardZero(double value) {
  if (!std::isfinite(value) || std::fabs(value) >= 9.2e18) throw ArgumentError("Not a whole number: " + plainText(Json(value)));
  return static_cast<int64_t>(std::trunc(value));
}

// "1h 30m": whole hours and the minutes of the hour, brought into 0..59.
std::string hoursAndMinutes(int64_t totalMinutes) {
  const int64_t hours = totalMinutes / 60;
  int64_t minutes = totalMinutes - hours * 60;
  if (minutes < 0) minutes += 60;
  return std::to_string(hours) + "h " + std::to_string(minutes) + "m";
}

std::string twoDigits(int v) { return (v < 10 ? "0" : "") + std::to_string(v); }

std::string formatted(MetricTextForm form, double value) {
  using F = MetricTextForm;
  switch (form) {
    case F::twoDecimals: return fixedDecimals(value, 2);
    case F::sleepClock:
      // Not a number reads "0"; an infinite span has no clock text.
      if (!std::isnan(value)) wholeTowardZero(value);
      return sleepDurationInReadableFormat(value);
    case F::timeOfDayFromEpoch: {
      const int64_t millis = wholeTowardZero(value);
      if (millis > 8'640'000'000'000'000 || millis < -8'640'000'000'000'000) throw RangeError("Date out of range");
      const DateTime local = DateTime::fromMillisecondsSinceEpoch(millis);
      return twoDigits(local.hour()) + ":" + twoDigits(local.minute());
    }
    case F::hoursAfterMidnight: return formatTimeOfDay(TimeUnit::hours, value);
    case F::minutesAfterMidnight: return formatTimeOfDay(TimeUnit::minutes, value);
    case F::secondsAfterMidnight: return formatTimeOfDay(TimeUnit::seconds, value);
    case F::durationClock: {
      const int64_t seconds = wholeTowardZero(value);
      if (seconds > 9'000'000'000'000 || seconds < -9'000'000'000'000) throw RangeError("Duration out of range");
      return printDuration(std::chrono::seconds(seconds));
    }
    case F::hoursMinutesFromSeconds: return hoursAndMinutes(wholeTowardZero(value) / 60);
    case F::hoursMinutesFromMinutes: return hoursAndMinutes(wholeTowardZero(value));
    case F::kilometresPerHour: return fixedDecimals(value * 3.6, 2) + " km/h";
  }
  return fixedDecimals(value, 2);
}

}  // namespace

std::string metricFormatMatchingKey(std::string_view key) {
  size_t parts = 1;
  size_t secondDot = std::string_view::npos, thirdDot = std::string_view::npos;
  for (size_t i = 0; i < key.size(); ++i) {
    if (key[i] != '.') continue;
    ++parts;
    if (parts == 3) secondDot = i;
    if (parts == 4) thirdDot = i;
  }
  const bool third = parts == 3 ||
                     (parts == 4 && (key.ends_with(".average") || key.ends_with(".sum") || key.ends_with(".max") ||
                                     key.ends_with(".min"))) ||
                     (parts == 5 && key.ends_with(".average"));
  if (!third) return std::string(key);
  const size_t start = secondDot + 1;
  return std::string(key.substr(start, thirdDot == std::string_view::npos ? std::string_view::npos : thirdDot - start));
}

std::string attemptToFormatVariableData(std::string_view key, double value) {
  try {
    const auto& forms = metricTextForms();
    const std::string matching = metricFormatMatchingKey(key);
    if (const auto it = forms.find(matching); it != forms.end()) return formatted(it->second, value);
    if (value != 0 && std::fabs(value) < 0.1) return fixedDecimals(value, 4);
    return fixedDecimals(value, 2);
  } catch (...) {
    return plainText(Json(value));
  }
}

}  // namespace kestrun::app
