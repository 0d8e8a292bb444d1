#pragma once
// One lap of a sport segment: a time interval, its summary values and every per-sample reading in it.
// A value: series are shared with copies (see SampleSeries) and nothing changes a lap after it is built.
#include <optional>
#include <string>

#include "core/features/training/model/sample_series.h"
#include "core/features/training/model/stored_units.h"
#include "core/features/training/model/zone_map.h"
#include "core/kernel/date_time.h"
#include "core/kernel/json.h"

namespace kestrun {

struct LapChanges;

struct Lap {
  Lap(std::string id, DateTime startTime, DateTime endTime, Duration duration)
      : id(std::move(id)), startTime(startTime), endTime(endTime), duration(duration) {}

  std::string id;
  std::string subSessionId;
  std::string sessionId;
  IntSeries hrSamples;
  RealSeries altitudeSamples;
  PositionSeries positionSamples;
  RealSeries distanceSamples;
  RealSeries speedSamples;
  IntSeries stepSamples;
  RealSeries activeEnergySamples;
  IntSeries timeSamples;
  RealSeries cadenceSamples;
  RealSeries powerSamples;
  RealSeries paceSamples;
  DateTime startTime;
  DateTime endTime;
  std::string type;
  double cadenceAverage = 0;
  double totalDistance = 0;
  std::string distanceUnits;
  Duration duration;
  std::string durationUnits;
  int64_t caloriesTotal = 0;
  double paceAverage = 0;
  double paceMax = 0;
  double paceMin = 0;
  double altitudeAverage = 0;
  double altitudeMax = 0;
  double altitudeMin = 0;
  double ascentTotal = 0;
  double descentTotal = 0;
  double cadenceMax = 0;
  double speedMax = 0;
  double speedAvg = 0;
  std::string notes;
  double powerAverage = 0;
  std::string triggerMethod;
  double powerMax = 0;
  std::optional<double> normalizedPower;
  int64_t stepsTotal = 0;
  int64_t stridesTotal = 0;
  double strideLengthAverage = 0;
  int64_t hrAverage = 0;
  int64_t hrMax = 0;
  ZoneShares hrPercentageInZones;
  ZoneDurations hrDurationInZones;
  ZoneDurations paceDurationInZones;
  ZoneDurations powerDurationInZones;
  RealSeries effortScoreSamples;
  RealSeries estimatedEffortScoreSamples;
  RealSeries physicalEffortSamples;
  RealSeries runningStrideLengthSamples;
  RealSeries runningGroundContactTimeSamples;
  RealSeries runningVerticalOscillationSamples;
  RealSeries stanceTimeBalanceSamples;
  RealSeries leftRightBalanceSamples;
  RealSeries leftTorqueEffectivenessSamples;
  RealSeries rightTorqueEffectivenessSamples;
  RealSeries leftPedalSmoothnessSamples;
  RealSeries rightPedalSmoothnessSamples;
  // Set by the read from the store when it converted the lap's distance, speeds, paces and its distance,
  // speed and pace series to the athlete's miles units; the save pipeline converts them back before storing.
  // Takes no part in equality.
  std::optional<StoredUnitConversion> storedUnitConversion;

  // A new lap with the given fields replaced; absent fields keep their values.
  Lap copyWith(const LapChanges& changes) const;

  // Plain map form (58 keys), its JSON text, and the "training."-prefixed form (60 entries).
  Json toMap() const;
  std::string toJson() const;  // throws FormatError on a NaN or infinite real
  static Lap fromMap(const Json& map);  // throws FormatError
  Json toMapDomainPrefixed(const std::string& integration = {}) const;

  bool operator==(const Lap& o) const;
  size_t hashCode() const;
  std::string toString() const;
};

// The 40 fields copyWith may replace, in the lap's declaration order.
struct LapChanges {
  std::optional<std::string> id{};
  std::optional<std::string> subSessionId{};
  std::optional<std::string> sessionId{};
  std::optional<IntSeries> hrSamples{};
  std::optional<RealSeries> altitudeSamples{};
  std::optional<PositionSeries> positionSamples{};
  std::optional<RealSeries> distanceSamples{};
  std::optional<RealSeries> speedSamples{};
  std::optional<IntSeries> timeSamples{};
  std::optional<RealSeries> cadenceSamples{};
  std::optional<RealSeries> powerSamples{};
  std::optional<RealSeries> paceSamples{};
  std::optional<DateTime> startTime{};
  std::optional<DateTime> endTime{};
  std::optional<Duration> duration{};
  std::optional<double> cadenceAverage{};
  std::optional<double> cadenceMax{};
  std::optional<double> totalDistance{};
  std::optional<double> paceAverage{};
  std::optional<double> paceMax{};
  std::optional<double> paceMin{};
  std::optional<double> altitudeAverage{};
  std::optional<double> altitudeMax{};
  std::optional<double> altitudeMin{};
  std::optional<double> speedMax{};
  std::optional<double> speedAvg{};
  std::optional<double> powerAverage{};
  std::optional<double> powerMax{};
  std::optional<int64_t> hrAverage{};
  std::optional<int64_t> hrMax{};
  std::optional<RealSeries> effortScoreSamples{};
  std::optional<RealSeries> runningStrideLengthSamples{};
  std::optional<RealSeries> runningGroundContactTimeSamples{};
  std::optional<RealSeries> runningVerticalOscillationSamples{};
  std::optional<RealSeries> stanceTimeBalanceSamples{};
  std::optional<RealSeries> leftRightBalanceSamples{};
  std::optional<RealSeries> leftTorqueEffectivenessSamples{};
  std::optional<RealSeries> rightTorqueEffectivenessSamples{};
  std::optional<RealSeries> leftPedalSmoothnessSamples{};
  std::optional<RealSeries> rightPedalSmoothnessSamples{};
};

}  // namespace kestrun

template <>
struct std::hash<kestrun::Lap> {
  size_t operator()(const kestrun::Lap& l) const noexcept { return l.hashCode(); }
};
