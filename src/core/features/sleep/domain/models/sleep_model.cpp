#include "core/features/sleep/domain/models/sleep_model.h"

#include <cstdio>
#include <nlohmann/json.hpp>

#include "core/common/json_text.h"
#include "core/common/text.h"
#include "core/features/training/model/model_hash.h"

namespace kestrun {

namespace {

bool keyCharacter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
}

bool blank(const std::optional<std::string>& text) { return !text || trimmed(*text).empty(); }

std::string valueText(int v) { return std::to_string(v); }
std::string valueText(int64_t v) { return std::to_string(v); }
std::string valueText(double v) { return realToText(v); }
std::string valueText(SleepPhase v) { return enumToString(v); }
std::string valueText(const DateTime& v) { return v.toString(); }
[[maybe_unused]] std::string valueText(const std::string& v) { return v; }
template <class T>
std::string valueText(const std::optional<T>& v) {
  return v ? valueText(*v) : "null";
}
// "{2024-03-05 23:30:00.000: 60, …}"
template <class V>
std::string valueText(const std::map<DateTime, V>& map) {
  std::string out = "{";
  for (const auto& [time, value] : map) {
    if (out.size() > 1) out += ", ";
    out += time.toString() + ": " + valueText(value);
  }
  return out + "}";
}

template <class V>
size_t hashOf(const std::map<DateTime, V>& map) {
  FieldHasher h;
  for (const auto& [time, value] : map) {
    h.add(time);
    if constexpr (std::is_same_v<V, SleepPhase>)
      h.add(static_cast<int64_t>(value));
    else if constexpr (std::is_integral_v<V>)
      h.add(static_cast<int64_t>(value));
    else
      h.add(value);
  }
  return h.value();
}

}  // namespace

std::string normalizeProviderKeySegment(std::string_view text) {
  const std::string trimmedText = trimmed(text);
  if (trimmedText.empty()) return "unknown";
  // One underscore for each run of characters outside the key set; then runs of underscores fold into one.
  std::string replaced;
  for (size_t i = 0; i < trimmedText.size();) {
    if (keyCharacter(trimmedText[i])) {
      replaced += trimmedText[i++];
      continue;
    }
    while (i < trimmedText.size() && !keyCharacter(trimmedText[i])) ++i;
    replaced += '_';
  }
  std::string folded;
  for (char c : replaced)
    if (!(c == '_' && !folded.empty() && folded.back() == '_')) folded += c;
  if (!folded.empty() && folded.front() == '_') folded.erase(0, 1);
  if (!folded.empty() && folded.back() == '_') folded.pop_back();
  return folded;
}

std::string defaultSleepProviderLabel(std::string_view integration) {
  if (integration == "apple_health") return "Apple Health";
  if (integration == "garmin") return "Garmin";
  if (integration == "oura") return "Oura";
  if (integration == "polar") return "Polar";
  if (integration == "intervals") return "Intervals";
  if (integration.empty()) return "Unknown";
  std::string out;
  size_t start = 0;
  for (;;) {
    const size_t end = integration.find('_', start);
    std::string part(integration.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
    if (!part.empty() && part[0] >= 'a' && part[0] <= 'z') part[0] = static_cast<char>(part[0] - 'a' + 'A');
    if (start > 0) out += ' ';
    out += part;
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  return out;
}

std::string buildSleepProviderKey(std::string_view integration, const std::optional<std::string>& sourceId,
                                  const std::optional<std::string>& sourceName) {
  if (integration != "apple_health") return "integration:" + normalizeProviderKeySegment(integration);
  const std::string segment = !blank(sourceId) ? *sourceId : sourceName.value_or("");
  return "apple_health:" + normalizeProviderKeySegment(segment);
}

std::string buildSleepProviderLabel(std::string_view integration, const std::optional<std::string>& sourceId,
                                    const std::optional<std::string>& sourceName) {
  if (integration != "apple_health") return defaultSleepProviderLabel(integration);
  if (!blank(sourceName)) return "Apple Health / " + trimmed(*sourceName);
  if (!blank(sourceId)) return "Apple Health / " + trimmed(*sourceId);
  return "Apple Health / Unknown Source";
}

std::string sleepCalendarDateString(const DateTime& dateTime) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", dateTime.year(), dateTime.month(), dateTime.day());
  return buf;
}

std::string Sleep::providerKey() const {
  return providerKeyOverride ? *providerKeyOverride : buildSleepProviderKey(integration);
}

std::string Sleep::providerLabel() const {
  return providerLabelOverride ? *providerLabelOverride : buildSleepProviderLabel(integration);
}

bool Sleep::operator==(const Sleep& o) const {
  return data == o.data && integrationData == o.integrationData && integration == o.integration && id == o.id &&
         type == o.type && date == o.date && startTime == o.startTime && endTime == o.endTime &&
         startTimeFromMidnightMinutes == o.startTimeFromMidnightMinutes &&
         startTimeFromMidnightSeconds == o.startTimeFromMidnightSeconds &&
         endTimeFromMidnightMinutes == o.endTimeFromMidnightMinutes &&
         endTimeFromMidnightSeconds == o.endTimeFromMidnightSeconds &&
         startTimeFromMidnightHours == o.startTimeFromMidnightHours &&
         endTimeFromMidnightHours == o.endTimeFromMidnightHours && duration == o.duration && hrAvg == o.hrAvg &&
         hrMax == o.hrMax && hrMin == o.hrMin && hrvAvg == o.hrvAvg && hrvMax == o.hrvMax && hrvMin == o.hrvMin &&
         remDuration == o.remDuration && deepSleepDuration == o.deepSleepDuration &&
         lightSleepDuration == o.lightSleepDuration && awakeDuration == o.awakeDuration &&
         unrecognizedSleepDuration == o.unrecognizedSleepDuration && breathingMax == o.breathingMax &&
         breathingMin == o.breathingMin && breathingAvg == o.breathingAvg && sleepScore == o.sleepScore &&
         readinessScore == o.readinessScore && latency == o.latency && weekday == o.weekday &&
         weekdayNumber == o.weekdayNumber && deviceId == o.deviceId && device == o.device && hrSamples == o.hrSamples &&
         hrvSamples == o.hrvSamples && breathingSamples == o.breathingSamples && hypnogram == o.hypnogram &&
         spo2Samples == o.spo2Samples && stressSamples == o.stressSamples && stressAvg == o.stressAvg &&
         stressMin == o.stressMin && stressMax == o.stressMax &&
         unmeasurableSleepDuration == o.unmeasurableSleepDuration && totalNapDuration == o.totalNapDuration &&
         startTimeOffsetInSeconds == o.startTimeOffsetInSeconds && totalTimeInBed == o.totalTimeInBed &&
         sleepScoreDuration == o.sleepScoreDuration && sleepScoreStress == o.sleepScoreStress &&
         sleepScoreAwakeCount == o.sleepScoreAwakeCount && sleepScoreRemPercentage == o.sleepScoreRemPercentage &&
         sleepScoreRestlessness == o.sleepScoreRestlessness &&
         sleepScoreLightPercentage == o.sleepScoreLightPercentage &&
         sleepScoreDeepPercentage == o.sleepScoreDeepPercentage && providerKeyOverride == o.providerKeyOverride &&
         providerLabelOverride == o.providerLabelOverride;
}

size_t Sleep::hash() const {
  FieldHasher h;
  h.add(hashJson(data)).add(integrationData ? hashJson(*integrationData) : size_t{0});
  h.add(integration).add(id).add(type).add(date).add(startTime).add(endTime);
  for (int64_t v : {startTimeFromMidnightMinutes, startTimeFromMidnightSeconds, endTimeFromMidnightMinutes,
                    endTimeFromMidnightSeconds, startTimeFromMidnightHours, endTimeFromMidnightHours, duration, hrAvg,
                    hrvAvg, hrvMax, static_cast<int64_t>(weekdayNumber)})
    h.add(v);
  for (const auto* v :
       {&hrMax, &hrMin, &hrvMin, &remDuration, &deepSleepDuration, &lightSleepDuration, &awakeDuration,
        &unrecognizedSleepDuration, &sleepScore, &readinessScore, &latency, &stressAvg, &stressMin, &stressMax,
        &unmeasurableSleepDuration, &totalNapDuration, &startTimeOffsetInSeconds, &totalTimeInBed})
    h.add(*v);
  h.add(breathingMax).add(breathingMin).add(breathingAvg).add(weekday).add(deviceId);
  h.add(device ? device->hashCode() : size_t{0});
  h.add(hashOf(hrSamples)).add(hashOf(hrvSamples)).add(hashOf(breathingSamples)).add(hashOf(hypnogram));
  h.add(hashOf(spo2Samples)).add(hashOf(stressSamples));
  for (const auto* v : {&sleepScoreDuration, &sleepScoreStress, &sleepScoreAwakeCount, &sleepScoreRemPercentage,
                        &sleepScoreRestlessness, &sleepScoreLightPercentage, &sleepScoreDeepPercentage,
                        &providerKeyOverride, &providerLabelOverride})
    h.add(*v);
  return h.value();
}

std::string Sleep::toString() const {
  std::string out = "Sleep(data: " + (data.is_null() ? std::string("null") : valueToText(data));
  auto add = [&out](const char* name, const std::string& value) { out += std::string(", ") + name + ": " + value; };
  add("integration", integration);
  add("id", id);
  add("type", type);
  add("date", valueText(date));
  add("startTime", valueText(startTime));
  add("endTime", valueText(endTime));
  add("duration", valueText(duration));
  add("hrAvg", valueText(hrAvg));
  add("hrMax", valueText(hrMax));
  add("hrMin", valueText(hrMin));
  add("hrvAvg", valueText(hrvAvg));
  add("hrvMax", valueText(hrvMax));
  add("hrvMin", valueText(hrvMin));
  add("remDuration", valueText(remDuration));
  add("deepSleepDuration", valueText(deepSleepDuration));
  add("lightSleepDuration", valueText(lightSleepDuration));
  add("awakeDuration", valueText(awakeDuration));
  add("breathingMax", valueText(breathingMax));
  add("breathingMin", valueText(breathingMin));
  add("breathingAvg", valueText(breathingAvg));
  add("sleepScore", valueText(sleepScore));
  add("readinessScore", valueText(readinessScore));
  add("hrSamples", valueText(hrSamples));
  add("hrvSamples", valueText(hrvSamples));
  add("breathingSamples", valueText(breathingSamples));
  add("hypnogram", valueText(hypnogram));
  return out + ")";
}

}  // namespace kestrun
