#include "core/features/training/parsers/parsed_wellness.h"

#include <nlohmann/json.hpp>

namespace kestrun {
namespace {

std::string textForm(const DateTime& time) {
  std::string s = wellnessIsoText(time);
  if (s.size() > 10 && s[10] == 'T') s[10] = ' ';
  return s;
}

template <class T>
Json optional(const std::optional<T>& v) {
  return v ? Json(*v) : Json(nullptr);
}

template <class T>
Json timeKeyed(const SampleSeries<T>& series) {
  Json out = Json::object();
  for (const auto& [t, v] : series) out[wellnessIsoText(t)] = v;
  return out;
}

Json timeKeyedPhases(const PhaseSeries& series) {
  Json out = Json::object();
  for (const auto& [t, v] : series) out[wellnessIsoText(t)] = std::string(parsedSleepPhaseName(v));
  return out;
}

int64_t wholeSeconds(Duration d) { return std::chrono::duration_cast<std::chrono::seconds>(d).count(); }

}  // namespace

std::string wellnessIsoText(const DateTime& time) { return time.toLocal().toIso8601String(); }

std::string_view parsedSleepPhaseName(ParsedSleepPhase phase) {
  switch (phase) {
    case ParsedSleepPhase::rem:
      return "rem";
    case ParsedSleepPhase::deep:
      return "deep";
    case ParsedSleepPhase::light:
      return "light";
    case ParsedSleepPhase::awake:
      return "awake";
  }
  return "awake";
}

std::string toString(ParsedSleepPhase phase) { return "ParsedSleepPhase." + std::string(parsedSleepPhaseName(phase)); }

Json ParsedDevice::toJson() const {
  Json j = Json::object();
  j["manufacturer"] = manufacturer;
  j["product"] = product;
  j["serialNumber"] = serialNumber;
  j["deviceType"] = deviceType;
  return j;
}

std::string ParsedDevice::toString() const {
  return "ParsedDevice(" + manufacturer + ", " + product + ", " + serialNumber + ")";
}

Json ParsedSleep::toJson() const {
  Json j = Json::object();
  j["id"] = id;
  j["date"] = wellnessIsoText(date);
  j["integration"] = integration;
  j["device"] = device.toJson();
  j["startTime"] = wellnessIsoText(startTime);
  j["endTime"] = wellnessIsoText(endTime);
  j["duration"] = wholeSeconds(duration);
  j["hrAverage"] = hrAverage;
  j["hrMax"] = hrMax;
  j["hrMin"] = optional(hrMin);
  j["hrvAverage"] = hrvAverage;
  j["hrvMax"] = hrvMax;
  j["hrvMin"] = optional(hrvMin);
  j["remSleepDuration"] = optional(remSleepDuration);
  j["deepSleepDuration"] = optional(deepSleepDuration);
  j["lightSleepDuration"] = optional(lightSleepDuration);
  j["awakeDuration"] = optional(awakeDuration);
  j["breathingMax"] = optional(breathingMax);
  j["breathingMin"] = optional(breathingMin);
  j["breathingAverage"] = breathingAverage;
  j["spo2Max"] = optional(spo2Max);
  j["spo2Min"] = optional(spo2Min);
  j["spo2Average"] = optional(spo2Average);
  j["stressMax"] = optional(stressMax);
  j["stressMin"] = optional(stressMin);
  j["stressAverage"] = optional(stressAverage);
  j["sleepScore"] = optional(sleepScore);
  j["readinessScore"] = optional(readinessScore);
  j["latency"] = optional(latency);
  j["hrSamples"] = timeKeyed(hrSamples);
  j["hrvSamples"] = timeKeyed(hrvSamples);
  j["breathingSamples"] = timeKeyed(breathingSamples);
  j["spo2Samples"] = timeKeyed(spo2Samples);
  j["stressSamples"] = timeKeyed(stressSamples);
  j["hypnogram"] = timeKeyedPhases(hypnogram);
  j["overallSleepScore"] = optional(overallSleepScore);
  j["sleepQualityScore"] = optional(sleepQualityScore);
  j["sleepRecoveryScore"] = optional(sleepRecoveryScore);
  j["sleepDurationScore"] = optional(sleepDurationScore);
  j["deepSleepScore"] = optional(deepSleepScore);
  j["lightSleepScore"] = optional(lightSleepScore);
  j["remSleepScore"] = optional(remSleepScore);
  j["combinedAwakeScore"] = optional(combinedAwakeScore);
  j["awakeTimeScore"] = optional(awakeTimeScore);
  j["awakeningsCountScore"] = optional(awakeningsCountScore);
  j["sleepRestlessnessScore"] = optional(sleepRestlessnessScore);
  j["interruptionsScore"] = optional(interruptionsScore);
  j["awakeningsCount"] = optional(awakeningsCount);
  j["averageStressDuringSleep"] = optional(averageStressDuringSleep);
  return j;
}

std::string ParsedSleep::toString() const {
  return "ParsedSleep(" + id + ", " + textForm(startTime) + " - " + textForm(endTime) + ")";
}

Json ParsedDailyActivity::toJson() const {
  Json j = Json::object();
  j["summaryId"] = summaryId;
  j["date"] = wellnessIsoText(date);
  j["steps"] = steps;
  j["distanceInMeters"] = distanceInMeters;
  j["activeTimeInSeconds"] = activeTimeInSeconds;
  j["activeKilocalories"] = activeKilocalories;
  j["bmrKilocalories"] = bmrKilocalories;
  j["minHeartRateInBeatsPerMinute"] = minHeartRateInBeatsPerMinute;
  j["maxHeartRateInBeatsPerMinute"] = maxHeartRateInBeatsPerMinute;
  j["averageHeartRateInBeatsPerMinute"] = averageHeartRateInBeatsPerMinute;
  j["moderateIntensityDurationInSeconds"] = moderateIntensityDurationInSeconds;
  j["vigorousIntensityDurationInSeconds"] = vigorousIntensityDurationInSeconds;
  j["floorsClimbed"] = floorsClimbed;
  j["hrSamples"] = timeKeyed(hrSamples);
  j["activityClassSamples"] = timeKeyed(activityClassSamples);
  j["averageStressLevel"] = averageStressLevel;
  j["maxStressLevel"] = maxStressLevel;
  j["restStressDurationInSeconds"] = restStressDurationInSeconds;
  j["activityStressDurationInSeconds"] = activityStressDurationInSeconds;
  return j;
}

std::string ParsedDailyActivity::toString() const {
  return "ParsedDailyActivity(" + summaryId + ", " + textForm(date) + ")";
}

}  // namespace kestrun
