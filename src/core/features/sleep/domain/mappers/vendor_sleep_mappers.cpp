#include "core/features/sleep/domain/mappers/vendor_sleep_mappers.h"

#include <array>
#include <cmath>
#include <functional>
#include <nlohmann/json.hpp>

#include "core/common/date_helpers.h"
#include "core/features/sleep/domain/mappers/sleep_sample_hydration.h"
#include "core/features/sleep/domain/utils/hypnogram_parser.h"
#include "core/kernel/errors.h"

namespace kestrun {

namespace {

// The value of the series that no other value beats, absent for an empty series.
template <class V, class Beats>
std::optional<V> extremeSample(const std::map<DateTime, V>& series, Beats beats) {
  if (series.empty()) return std::nullopt;
  V out = series.begin()->second;
  for (const auto& [t, v] : series)
    if (beats(v, out)) out = v;
  return out;
}
template <class V>
std::optional<V> largest(const std::map<DateTime, V>& series) {
  return extremeSample(series, std::greater<V>());
}
template <class V>
std::optional<V> smallest(const std::map<DateTime, V>& series) {
  return extremeSample(series, std::less<V>());
}

template <class V>
std::optional<double> mean(const std::map<DateTime, V>& series) {
  if (series.empty()) return std::nullopt;
  double sum = 0;
  for (const auto& [t, v] : series) sum += static_cast<double>(v);
  return sum / static_cast<double>(series.size());
}

// The mean to the nearest integer, halves away from zero.
std::optional<int64_t> roundedMean(const std::map<DateTime, int>& series) {
  const auto m = mean(series);
  if (!m) return std::nullopt;
  return static_cast<int64_t>(std::llround(*m));
}

std::optional<int64_t> widened(const std::optional<int>& v) {
  return v ? std::optional<int64_t>(*v) : std::nullopt;
}

std::optional<int64_t> minutesToSeconds(const std::optional<int64_t>& minutes) {
  return minutes ? std::optional<int64_t>(*minutes * 60) : std::nullopt;
}

// The vendor's day text ("yyyy-MM-dd") as local midnight.
DateTime dayOf(const std::string& text) { return DateTime::parse(text); }

void setStartEnd(Sleep& s, const DateTime& start, const DateTime& end) {
  s.startTime = start;
  s.endTime = end;
  const auto from = midnightOffsets(start);
  const auto to = midnightOffsets(end);
  s.startTimeFromMidnightHours = from.hours;
  s.startTimeFromMidnightMinutes = from.minutes;
  s.startTimeFromMidnightSeconds = from.seconds;
  s.endTimeFromMidnightHours = to.hours;
  s.endTimeFromMidnightMinutes = to.minutes;
  s.endTimeFromMidnightSeconds = to.seconds;
}

// Date, weekday (in the formatting locale), times from midnight and the provider of a vendor night.
void setCommon(Sleep& s, const std::string& integration, const std::string& day, const DateTime& start,
               const DateTime& end) {
  s.integration = integration;
  s.date = dayOf(day);
  s.weekdayNumber = s.date.weekday();
  s.weekday = getWeekDayString(s.date);
  setStartEnd(s, start, end);
  s.providerKeyOverride = buildSleepProviderKey(integration);
  s.providerLabelOverride = defaultSleepProviderLabel(integration);
}

void setSeries(Sleep& s, HydratedSleepSamples& series, bool withSpo2, bool withStress) {
  s.hrSamples = std::move(series.hrSamples);
  s.hrvSamples = std::move(series.hrvSamples);
  s.breathingSamples = std::move(series.breathingSamples);
  s.hypnogram = std::move(series.sleepPhaseSamples);
  if (withSpo2) s.spo2Samples = std::move(series.spo2Samples);
  if (withStress) s.stressSamples = std::move(series.stressSamples);
}

}  // namespace

Sleep sleepFromGarmin(const GarminSleep& row, std::optional<SleepSamplesData> samples) {
  auto series = hydrateSleepSamples(std::move(samples), {});
  Sleep s;
  s.data = row.toJson();
  setCommon(s, "garmin", row.calendarDate, row.startTime, row.endTime);
  s.id = row.summaryId;
  s.type = "long_sleep";
  s.duration = row.durationInSeconds;
  s.hrAvg = roundedMean(series.hrSamples).value_or(0);
  s.hrMax = widened(largest(series.hrSamples)).value_or(0);
  s.hrMin = widened(smallest(series.hrSamples));
  if (!series.hrvSamples.empty() && !row.hrvMin && !row.hrvMax) {
    s.hrvMin = widened(smallest(series.hrvSamples));
    s.hrvMax = widened(largest(series.hrvSamples)).value_or(0);
    s.hrvAvg = roundedMean(series.hrvSamples).value_or(0);
  } else {
    s.hrvAvg = row.hrvAverage.value_or(0);
    s.hrvMax = row.hrvMax.value_or(0);
    s.hrvMin = row.hrvMin;
  }
  s.remDuration = row.remSleepInSeconds;
  s.deepSleepDuration = row.deepSleepDurationInSeconds;
  s.lightSleepDuration = row.lightSleepDurationInSeconds;
  s.awakeDuration = row.awakeDurationInSeconds;
  s.breathingAvg = mean(series.breathingSamples).value_or(0.0);
  s.sleepScore = row.sleepScore;
  s.totalTimeInBed = row.durationInSeconds;
  s.unmeasurableSleepDuration = row.unmeasurableSleepInSeconds;
  s.totalNapDuration = row.totalNapDurationInSeconds;
  s.startTimeOffsetInSeconds = row.startTimeOffsetInSeconds;
  s.stressAvg = row.stressAverage;
  s.stressMin = row.stressMin;
  s.stressMax = row.stressMax;
  s.sleepScoreDuration = row.sleepScoreDuration;
  s.sleepScoreStress = row.sleepScoreStress;
  s.sleepScoreAwakeCount = row.sleepScoreAwakeCount;
  s.sleepScoreRemPercentage = row.sleepScoreRemPercentage;
  s.sleepScoreRestlessness = row.sleepScoreRestlessness;
  s.sleepScoreLightPercentage = row.sleepScoreLightPercentage;
  s.sleepScoreDeepPercentage = row.sleepScoreDeepPercentage;
  setSeries(s, series, true, true);
  return s;
}

Sleep sleepFromPolar(const PolarSleep& row, std::optional<SleepSamplesData> samples) {
  auto series = hydrateSleepSamples(std::move(samples), {});
  Sleep s;
  s.data = row.toJson();
  setCommon(s, "polar", row.date, row.startTime, row.endTime);
  s.id = row.date + "-polar";
  s.type = "sleep";
  s.duration = row.endTime.difference(row.startTime).count() / 1'000'000;
  if (row.heartRateAvg)
    s.hrAvg = *row.heartRateAvg;
  else  // cut toward zero, unlike the rounded series means of the other sources
    s.hrAvg = static_cast<int64_t>(mean(series.hrSamples).value_or(0.0));
  s.hrMax = widened(largest(series.hrSamples)).value_or(0);
  s.hrMin = widened(smallest(series.hrSamples));
  s.hrvAvg = row.hrvAvg.value_or(0);
  s.hrvMax = widened(largest(series.hrvSamples)).value_or(0);
  s.hrvMin = widened(smallest(series.hrvSamples));
  s.remDuration = row.remSleep;
  s.deepSleepDuration = row.deepSleep;
  s.lightSleepDuration = row.lightSleep;
  s.awakeDuration = row.totalInterruptionDuration;
  s.breathingAvg = row.breathingRateAvg.value_or(0.0);
  s.breathingMax = largest(series.breathingSamples).value_or(0.0);
  s.breathingMin = smallest(series.breathingSamples);
  s.sleepScore = row.sleepScore;
  s.readinessScore = row.nightlyRechargeStatus.value_or(0);
  setSeries(s, series, false, false);
  return s;
}

Sleep sleepFromOura(const OuraSleep& row, std::optional<SleepSamplesData> samples) {
  auto series = hydrateSleepSamples(std::move(samples), [&row] {
    HydratedSleepSamples fallback;
    fallback.sleepPhaseSamples = parseOuraHypnogram(row.sleepPhase5Min, row.bedtimeStart);
    return fallback;
  });
  Sleep s;
  s.data = row.toJson();
  setCommon(s, "oura", row.day, row.bedtimeStart, row.bedtimeEnd);
  if (s.startTimeFromMidnightHours < 12) {  // a night that starts after midnight counts from the evening's
    s.startTimeFromMidnightMinutes += 1440;
    s.startTimeFromMidnightHours += 24;
  }
  s.id = row.id;
  s.type = row.type;
  s.duration = row.totalSleepDuration;
  s.hrAvg = static_cast<int64_t>(row.averageHeartRate);
  s.hrMax = widened(largest(series.hrSamples)).value_or(0);
  s.hrMin = row.lowestHeartRate;
  s.hrvAvg = row.averageHrv.value_or(0);
  s.hrvMax = widened(largest(series.hrvSamples)).value_or(0);
  s.hrvMin = widened(smallest(series.hrvSamples));
  s.remDuration = row.remSleepDuration;
  s.deepSleepDuration = row.deepSleepDuration;
  s.lightSleepDuration = row.lightSleepDuration;
  s.awakeDuration = row.awakeTime;
  s.breathingAvg = row.averageBreath;
  s.sleepScore = row.sleepScore;
  s.readinessScore = row.readinessScore;
  s.latency = row.latency;
  s.totalTimeInBed = row.timeInBed;
  setSeries(s, series, false, false);
  return s;
}

Sleep sleepFromAppleHealth(const AppleHealthSleep& row, std::optional<SleepSamplesData> samples) {
  static constexpr std::array<const char*, 7> kWeekdays = {"Monday", "Tuesday",  "Wednesday", "Thursday",
                                                           "Friday", "Saturday", "Sunday"};
  auto series = hydrateSleepSamples(std::move(samples), {});
  Json health = Json::object();
  if (row.healthDataJson) {
    try {
      health = Json::parse(*row.healthDataJson);
    } catch (const Json::parse_error& e) {
      throw FormatError(std::string("Apple Health sleep health data is not JSON: ") + e.what());
    }
    if (!health.is_object()) throw TypeError("Apple Health sleep health data is not a JSON object");
  }
  Json extra = health;
  auto addPercentage = [&extra](const char* key, const std::optional<double>& v) {
    if (v) extra[key] = *v;
  };
  addPercentage("rem_sleep_percentage", row.remSleepPercentage);
  addPercentage("deep_sleep_percentage", row.deepSleepPercentage);
  addPercentage("light_sleep_percentage", row.lightSleepPercentage);
  addPercentage("awake_sleep_percentage", row.awakePercentage);

  Sleep s;
  s.data = std::move(health);
  s.integrationData = std::move(extra);
  s.integration = "apple_health";
  s.id = row.id;
  s.type = "sleep";
  s.date = dayOf(row.day);
  s.weekdayNumber = s.date.weekday();
  s.weekday = kWeekdays[static_cast<size_t>(s.weekdayNumber - 1)];
  setStartEnd(s, row.bedtimeStart, row.bedtimeEnd);
  s.providerKeyOverride = buildSleepProviderKey("apple_health", row.sourceDeviceId, row.sourceName);
  s.providerLabelOverride = buildSleepProviderLabel("apple_health", row.sourceDeviceId, row.sourceName);
  s.duration = row.totalSleepDuration * 60;
  s.hrAvg = row.heartRateAvg.value_or(0);
  s.hrMax = row.heartRateMax.value_or(0);
  s.hrMin = row.heartRateMin;
  s.hrvAvg = row.hrvAvg.value_or(0);
  s.hrvMax = row.hrvMax.value_or(0);
  s.hrvMin = row.hrvMin;
  s.remDuration = minutesToSeconds(row.remSleepDuration);
  s.deepSleepDuration = minutesToSeconds(row.deepSleepDuration);
  s.lightSleepDuration = minutesToSeconds(row.lightSleepDuration);
  s.awakeDuration = minutesToSeconds(row.awakeDuration);
  s.unrecognizedSleepDuration = minutesToSeconds(row.unrecognizedSleepDuration);
  s.breathingAvg = row.breathingRateAvg;
  s.breathingMax = row.breathingRateMax;
  s.breathingMin = row.breathingRateMin;
  s.latency = minutesToSeconds(row.latency);
  s.deviceId = row.sourceDeviceId;
  setSeries(s, series, true, false);
  return s;
}

}  // namespace kestrun
