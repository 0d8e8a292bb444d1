#pragma once
// One night and one day read from wellness FIT files, as the account-export import receives them.
// Times are local date-times of the machine, to the millisecond; time-keyed maps keep insertion order
// and replace the value of an equal time in place (SampleSeries).
#include <cstdint>
#include <optional>
#include <string>

#include "core/features/training/model/sample_series.h"
#include "core/kernel/date_time.h"
#include "core/kernel/json.h"

namespace kestrun {

enum class ParsedSleepPhase { rem, deep, light, awake };
std::string_view parsedSleepPhaseName(ParsedSleepPhase phase);  // "rem"
std::string toString(ParsedSleepPhase phase);                   // "ParsedSleepPhase.rem"

using PhaseSeries = SampleSeries<ParsedSleepPhase>;

struct ParsedDevice {
  std::string manufacturer;
  std::string product;
  std::string serialNumber;
  std::string deviceType;

  Json toJson() const;
  std::string toString() const;  // "ParsedDevice(<manufacturer>, <product>, <serialNumber>)"
};

struct ParsedSleep {
  std::string id;
  DateTime date;
  std::string integration = "garmin";
  ParsedDevice device;
  DateTime startTime;
  DateTime endTime;
  Duration duration{0};
  int64_t hrAverage = 0;
  int64_t hrMax = 0;
  std::optional<int64_t> hrMin;
  int64_t hrvAverage = 0;
  int64_t hrvMax = 0;
  std::optional<int64_t> hrvMin;
  std::optional<int64_t> remSleepDuration;
  std::optional<int64_t> deepSleepDuration;
  std::optional<int64_t> lightSleepDuration;
  std::optional<int64_t> awakeDuration;
  std::optional<double> breathingMax;
  std::optional<double> breathingMin;
  double breathingAverage = 0.0;
  std::optional<int64_t> spo2Max;
  std::optional<int64_t> spo2Min;
  std::optional<int64_t> spo2Average;
  std::optional<int64_t> stressMax;
  std::optional<int64_t> stressMin;
  std::optional<int64_t> stressAverage;
  std::optional<double> sleepScore;
  std::optional<double> readinessScore;
  std::optional<double> latency;
  IntSeries hrSamples;
  IntSeries hrvSamples;
  RealSeries breathingSamples;
  IntSeries spo2Samples;
  IntSeries stressSamples;
  PhaseSeries hypnogram;
  std::optional<int64_t> overallSleepScore;
  std::optional<int64_t> sleepQualityScore;
  std::optional<int64_t> sleepRecoveryScore;
  std::optional<int64_t> sleepDurationScore;
  std::optional<int64_t> deepSleepScore;
  std::optional<int64_t> lightSleepScore;
  std::optional<int64_t> remSleepScore;
  std::optional<int64_t> combinedAwakeScore;
  std::optional<int64_t> awakeTimeScore;
  std::optional<int64_t> awakeningsCountScore;
  std::optional<int64_t> sleepRestlessnessScore;
  std::optional<int64_t> interruptionsScore;
  std::optional<int64_t> awakeningsCount;
  std::optional<double> averageStressDuringSleep;

  // Every field in declaration order; absent values as null, times as local ISO texts.
  Json toJson() const;
  std::string toString() const;  // "ParsedSleep(<id>, <start> - <end>)"
};

struct ParsedDailyActivity {
  std::string summaryId;
  DateTime date;
  int64_t steps = 0;
  double distanceInMeters = 0;
  int64_t activeTimeInSeconds = 0;
  int64_t activeKilocalories = 0;
  int64_t bmrKilocalories = 0;
  int64_t minHeartRateInBeatsPerMinute = 0;
  int64_t maxHeartRateInBeatsPerMinute = 0;
  int64_t averageHeartRateInBeatsPerMinute = 0;
  int64_t moderateIntensityDurationInSeconds = 0;
  int64_t vigorousIntensityDurationInSeconds = 0;
  int64_t floorsClimbed = 0;
  IntSeries hrSamples;
  IntSeries activityClassSamples;
  int64_t averageStressLevel = 0;
  int64_t maxStressLevel = 0;
  int64_t restStressDurationInSeconds = 0;
  int64_t activityStressDurationInSeconds = 0;

  Json toJson() const;
  std::string toString() const;  // "ParsedDailyActivity(<summaryId>, <date>)"
};

// "2024-03-15T23:47:00.000": the local reading, no zone designator.
std::string wellnessIsoText(const DateTime& time);

}  // namespace kestrun
