#pragma once
// The athlete's profile: zones, thresholds, body data, pace unit, per-sport zone sets and planning choices.
// One per installation; an immutable value changed through copyWith.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/athlete/athlete_zones.h"
#include "core/common/ordered_map.h"
#include "core/common/versionable.h"
#include "core/kernel/json.h"

namespace kestrun {

// A copyWith argument that can keep (not given), set, or clear (given as an empty optional) a value.
template <class T>
using Settable = std::optional<std::optional<T>>;

struct AthleteSettings : Versionable {
  std::vector<HeartRateZone> heartRateZones{};
  std::vector<PaceZone> paceZones{};
  std::vector<PowerZone> powerZones{};
  int64_t maxHeartRate = 180;
  int64_t ftp = 250;
  double weightKg = 70.0;
  SpeedUnit speedUnit = SpeedUnit::meters;
  InsertionOrderedMap<std::vector<HeartRateZone>> sessionSpecificHeartRateZones{};
  InsertionOrderedMap<std::vector<PaceZone>> sessionSpecificPaceZones{};
  InsertionOrderedMap<std::vector<PowerZone>> sessionSpecificPowerZones{};  // keyed by lower-cased sport name
  bool onboardingCompleted = false;
  std::optional<std::string> acuteLoadMetric{};
  std::optional<std::string> chronicLoadMetric{};
  std::optional<int64_t> ftpa{};  // seconds per kilometre
  std::optional<int64_t> lthr{};
  std::optional<double> vo2max{};
  AthleteGender gender = AthleteGender::male;
  std::optional<double> heightCm{};
  std::optional<int64_t> restingHeartRate{};
  std::optional<int64_t> birthYear{};

  // The profile used when nothing is stored: default zones of every kind.
  static AthleteSettings defaultSettings();
  static std::vector<PowerZone> getDefaultPowerZones();
  static std::vector<PaceZone> getDefaultPaceZones(SpeedUnit unit);
  static std::vector<HeartRateZone> getDefaultHeartRateZones();

  // An empty map reads as a profile without zones. Throws TypeError for a value of the wrong kind and
  // ArgumentError for an unknown "speedUnit" or "gender" name; FormatError for a stamp that is no date.
  static AthleteSettings fromMap(const Json& map);
  Json toMap() const;

  struct Changes {
    std::optional<std::vector<HeartRateZone>> heartRateZones{};
    std::optional<std::vector<PaceZone>> paceZones{};
    std::optional<std::vector<PowerZone>> powerZones{};
    std::optional<int64_t> maxHeartRate{};
    std::optional<int64_t> ftp{};
    std::optional<double> weightKg{};
    std::optional<SpeedUnit> speedUnit{};
    std::optional<InsertionOrderedMap<std::vector<PowerZone>>> sessionSpecificPowerZones{};
    std::optional<bool> onboardingCompleted{};
    std::optional<std::string> acuteLoadMetric{};
    std::optional<std::string> chronicLoadMetric{};
    Settable<int64_t> ftpa{};
    Settable<int64_t> lthr{};
    Settable<double> vo2max{};
    std::optional<AthleteGender> gender{};
    Settable<int64_t> restingHeartRate{};
    Settable<int64_t> birthYear{};
    std::optional<DateTime> updatedAt{};
    std::optional<DateTime> createdAt{};
  };
  // The per-sport heart-rate and pace sets, heightCm and fileVersion are always carried over.
  AthleteSettings copyWith(const Changes& changes) const;

  // Every profile field takes part; the version stamps do not.
  bool operator==(const AthleteSettings& other) const;
  size_t hash() const;
};

}  // namespace kestrun

template <>
struct std::hash<kestrun::AthleteSettings> {
  size_t operator()(const kestrun::AthleteSettings& s) const noexcept { return s.hash(); }
};
