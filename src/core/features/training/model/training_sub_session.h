#pragma once
// One sport segment of a workout (the whole workout of a single-sport session, or one leg of a
// multisport session) with its laps.
#include <optional>
#include <string>
#include <vector>

#include "core/features/training/model/lap.h"

namespace kestrun {

struct TrainingSubSessionChanges;

struct TrainingSubSession {
  TrainingSubSession(std::string id, DateTime startTime, DateTime endTime, Duration duration)
      : id(std::move(id)), startTime(startTime), endTime(endTime), duration(duration) {}

  std::string id;
  std::string sessionId;
  std::string type = "Unknown";
  DateTime startTime;
  DateTime endTime;
  double cadenceAverage = 0;
  double totalDistance = 0;
  std::string distanceUnits;
  Duration duration;
  std::string durationUnits;
  int64_t caloriesTotal = 0;
  double paceAverage = 0;
  double paceMax = 0;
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
  double exerciseLoad = 0;
  double aerobicTrainingEffect = 0;
  double anaerobicTrainingEffect = 0;
  std::string primaryBenefit;
  std::optional<double> vo2Max;
  std::vector<Lap> laps;
  ZoneDurations hrDurationInZones;
  ZoneShares pacePercentageInZones;
  ZoneDurations paceDurationInZones;
  // Set by the read from the store when it converted the segment's distance, speeds and paces to the
  // athlete's miles units (each lap carries its own mark); the save pipeline converts them back.
  // Takes no part in equality.
  std::optional<StoredUnitConversion> storedUnitConversion;

  // Always takes the new lap list; absent fields keep their values.
  TrainingSubSession copyWith(std::vector<Lap> newLaps, const TrainingSubSessionChanges& changes) const;
  TrainingSubSession copyWith(std::vector<Lap> newLaps) const;

  Json toMap() const;
  std::string toJson() const;
  static TrainingSubSession fromMap(const Json& map);  // throws FormatError
  Json toMapDomainPrefixed(const std::string& integration) const;

  bool hasPositionSamples() const;
  // The positions of all laps in lap order; a repeated timestamp keeps its first place and the later value.
  PositionSeries positionSamples() const;

  bool operator==(const TrainingSubSession& o) const;
  size_t hashCode() const;
  std::string toString() const;
};

struct TrainingSubSessionChanges {
  std::optional<std::string> id{};
  std::optional<std::string> sessionId{};
  std::optional<DateTime> startTime{};
  std::optional<DateTime> endTime{};
  std::optional<Duration> duration{};
  std::optional<int64_t> caloriesTotal{};
  std::optional<double> totalDistance{};
  std::optional<double> speedAvg{};
  std::optional<double> speedMax{};
  std::optional<double> cadenceAverage{};
  std::optional<double> cadenceMax{};
  std::optional<double> powerAverage{};
  std::optional<double> powerMax{};
  std::optional<int64_t> hrAverage{};
  std::optional<int64_t> hrMax{};
  std::optional<double> altitudeAverage{};
  std::optional<double> altitudeMax{};
  std::optional<double> altitudeMin{};
};

}  // namespace kestrun

template <>
struct std::hash<kestrun::TrainingSubSession> {
  size_t operator()(const kestrun::TrainingSubSession& s) const noexcept { return s.hashCode(); }
};
