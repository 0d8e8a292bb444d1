#pragma once
// One calendar day of stress, recovery and cardio load from one source (Oura, Polar or Garmin).
#include <cstddef>
#include <optional>
#include <string>

#include "core/kernel/date_time.h"
#include "core/kernel/json.h"

namespace kestrun {

struct StressModel {
  std::optional<std::string> id;  // id of the source row
  DateTime date;                  // the day, as the source row stores it
  double stressHigh = 0;          // time of high stress in the day
  double recoveryHigh = 0;        // time of high recovery in the day
  std::optional<std::string> daySummary;
  std::string integration;
  // Polar cardio load.
  std::optional<double> cardioLoad;
  std::optional<double> strain;
  std::optional<double> tolerance;
  std::optional<double> cardioLoadRatio;
  std::optional<double> veryLowLevel;
  std::optional<double> lowLevel;
  std::optional<double> mediumLevel;
  std::optional<double> highLevel;
  std::optional<double> veryHighLevel;
  std::optional<std::string> cardioLoadStatus;
  std::optional<std::string> resilienceLevel;  // Oura

  // The 18 plain keys ("id", "date", …, "device_id" absent), the date as milliseconds since the epoch.
  Json toMap() const;
  // "domainType": "stress", then the same values under "stress."-prefixed keys (19 keys).
  Json toMapDomainPrefixed() const;
  std::string toJson() const;

  // Every field but `integration`; reals numerically.
  bool operator==(const StressModel& other) const;
  size_t hash() const;
  std::string toString() const;
};

}  // namespace kestrun

template <>
struct std::hash<kestrun::StressModel> {
  size_t operator()(const kestrun::StressModel& s) const noexcept { return s.hash(); }
};
