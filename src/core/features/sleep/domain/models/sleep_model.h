#pragma once
// One sleep period (a night or a nap) from any source, as every sleep reader, page and saver sees it, with
// the provider key and label that name its source and the calendar date it is filed under.
//
// Units: durations whole seconds, heart rate beats per minute, HRV milliseconds, breathing breaths per
// minute, SpO2 percent. Optional fields are absent (std::nullopt) where the source has no value. The sample
// maps are ordered by time, which is the order every producer inserts in.
#include <cstddef>
#include <cstdint>
#include <map>
#include <nlohmann/json.hpp>  // the record holds JSON values
#include <optional>
#include <string>
#include <string_view>

#include "core/data/duckdb/sleep/sleep_phase.h"
#include "core/features/devices/device.h"
#include "core/kernel/date_time.h"
#include "core/kernel/json.h"

namespace kestrun {

struct Sleep {
  // The source payload: the vendor row in its JSON form, the decoded health-data object, or what a map held
  // under "data"; null when there is none.
  Json data;
  // Source-specific extra values (a JSON object), or absent.
  std::optional<Json> integrationData;
  std::string integration;  // "garmin", "polar", "oura", "apple_health", "intervals"
  std::string id;           // id within the source
  std::string type;         // "long_sleep" (Garmin), the vendor's type (Oura), "sleep" (Polar, Apple Health)
  DateTime date;            // the calendar day the record is filed under
  DateTime startTime;
  DateTime endTime;
  int64_t startTimeFromMidnightMinutes = 0;
  int64_t startTimeFromMidnightSeconds = 0;
  int64_t endTimeFromMidnightMinutes = 0;
  int64_t endTimeFromMidnightSeconds = 0;
  int64_t startTimeFromMidnightHours = 0;
  int64_t endTimeFromMidnightHours = 0;
  int64_t duration = 0;  // time asleep
  int64_t hrAvg = 0;     // 0 when the source has none
  std::optional<int64_t> hrMax;
  std::optional<int64_t> hrMin;
  int64_t hrvAvg = 0;  // 0 when the source has none
  int64_t hrvMax = 0;  // 0 when the source has none
  std::optional<int64_t> hrvMin;
  std::optional<int64_t> remDuration;
  std::optional<int64_t> deepSleepDuration;
  std::optional<int64_t> lightSleepDuration;
  std::optional<int64_t> awakeDuration;
  std::optional<int64_t> unrecognizedSleepDuration = 0;
  std::optional<double> breathingMax;
  std::optional<double> breathingMin;
  std::optional<double> breathingAvg;
  std::optional<int64_t> sleepScore;
  std::optional<int64_t> readinessScore;  // Oura readiness score, Polar nightly recharge status
  std::optional<int64_t> latency;
  std::string weekday;    // weekday name of `date`
  int weekdayNumber = 0;  // 1 Monday … 7 Sunday
  std::optional<std::string> deviceId;
  std::optional<Device> device;
  std::map<DateTime, int> hrSamples;
  std::map<DateTime, int> hrvSamples;
  std::map<DateTime, double> breathingSamples;
  std::map<DateTime, SleepPhase> hypnogram;  // each phase lasts until the next entry
  std::map<DateTime, int> spo2Samples;
  std::map<DateTime, int> stressSamples;
  std::optional<int64_t> stressAvg;
  std::optional<int64_t> stressMin;
  std::optional<int64_t> stressMax;
  std::optional<int64_t> unmeasurableSleepDuration;
  std::optional<int64_t> totalNapDuration;
  std::optional<int64_t> startTimeOffsetInSeconds;  // the source's offset, carried unchanged (Garmin)
  std::optional<int64_t> totalTimeInBed;
  // Garmin sub-score qualifier words.
  std::optional<std::string> sleepScoreDuration;
  std::optional<std::string> sleepScoreStress;
  std::optional<std::string> sleepScoreAwakeCount;
  std::optional<std::string> sleepScoreRemPercentage;
  std::optional<std::string> sleepScoreRestlessness;
  std::optional<std::string> sleepScoreLightPercentage;
  std::optional<std::string> sleepScoreDeepPercentage;
  std::optional<std::string> providerKeyOverride;
  std::optional<std::string> providerLabelOverride;

  // The override when present, else the key or label of `integration` alone.
  std::string providerKey() const;
  std::string providerLabel() const;

  // Map forms. Date-times are integer epoch milliseconds, sample maps {ISO time text: value}, the hypnogram
  // {ISO time text: phase position}, the device its integer id (null without a device; `deviceId` is not
  // written); absent values are present keys holding null.
  // The plain form: 57 snake-case keys without a domain ("hr_average", "stress_avg", "integration_data", ...).
  Json toMap() const;
  // The JSON text of toMap(); FormatError for a NaN or infinite number.
  std::string toJson() const;
  // "domainType": "sleep", then "sleep."-prefixed keys (the metric query form). Differs from the plain form
  // in "sleep.stress_average", the seven "sleep.garmin_sleep_score_*" qualifiers, the entries of
  // `integrationData` spread as "sleep.<key>" (replacing a fixed key of the same name) instead of one key,
  // and "sleep.calendar_date" as the last key.
  Json toMapDomainPrefixed() const;
  // The reverse of toMapDomainPrefixed for every field but `integrationData` (not rebuilt) and `deviceId`
  // (the text of "sleep.device_id", which also rebuilds a bare Device of that id). Date values: epoch
  // milliseconds (integer or digit text) or ISO text; absent or null is the current time. Sample entries
  // whose key is no date-time are dropped. Throws TypeError for a value of the wrong kind (a required
  // from-midnight field missing, a sample value that is no integer, a phase position outside 0-3, a device
  // id that is no integer) and FormatError for a date text that does not parse.
  static Sleep fromDomainPrefixedMap(const Json& map);

  // Every field by value; maps by content; reals numerically.
  bool operator==(const Sleep& other) const;
  size_t hash() const;
  // "Sleep(data: …, integration: polar, …, hypnogram: {…})": the fields a log line needs, "null" when absent.
  std::string toString() const;
};

// "integration:<key>"; for "apple_health" "apple_health:" and the source id, else the source name, made fit
// for a key.
std::string buildSleepProviderKey(std::string_view integration,
                                  const std::optional<std::string>& sourceId = std::nullopt,
                                  const std::optional<std::string>& sourceName = std::nullopt);
// "Garmin", "Polar", …; for "apple_health" "Apple Health / " and the source name, else the source id, else
// "Unknown Source".
std::string buildSleepProviderLabel(std::string_view integration,
                                    const std::optional<std::string>& sourceId = std::nullopt,
                                    const std::optional<std::string>& sourceName = std::nullopt);
std::string defaultSleepProviderLabel(std::string_view integration);
// Trimmed; "unknown" when blank; runs of characters other than ASCII letters, digits, "_" and "-" become one
// "_", runs of "_" one "_", and one leading and one trailing "_" go.
std::string normalizeProviderKeySegment(std::string_view text);

// "yyyy-MM-dd" of the value's own year, month and day (local or UTC, as the value is).
std::string sleepCalendarDateString(const DateTime& dateTime);

}  // namespace kestrun

template <>
struct std::hash<kestrun::Sleep> {
  size_t operator()(const kestrun::Sleep& s) const noexcept { return s.hash(); }
};
