#pragma once
// The in-memory record of one recorded workout: summary values, sport segments with their laps and
// series, the recording device and device links, zone times and vendor load values.
#include <optional>
#include <string>
#include <vector>

#include "core/features/devices/device.h"
#include "core/features/training/model/training_sub_session.h"

namespace kestrun {

struct TrainingSessionChanges;

struct TrainingSession {
  TrainingSession(std::string id, std::string type, std::string integration, DateTime date, DateTime startTime,
                  DateTime endTime, Duration duration)
      : id(std::move(id)),
        type(std::move(type)),
        integration(std::move(integration)),
        date(date),
        startTime(startTime),
        endTime(endTime),
        duration(duration) {}

  std::string id;
  std::string type;
  std::string integration;
  int64_t startTimeUtcOffset = 0;
  std::vector<TrainingSubSession> sessions;
  DateTime date;
  DateTime startTime;
  DateTime endTime;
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
  double cadenceAverage = 0;
  double cadenceMax = 0;
  double speedMax = 0;
  double speedAvg = 0;
  std::string notes;
  double powerAverage = 0;
  double powerMax = 0;
  std::optional<double> normalizedPower;
  std::string triggerMethod;
  int64_t stepsTotal = 0;
  int64_t stridesTotal = 0;
  double strideLengthAverage = 0;
  int64_t hrAverage = 0;
  int64_t hrMax = 0;
  std::optional<std::string> deviceId;
  std::optional<Device> device;
  std::optional<std::vector<SessionDevice>> sessionDevices;
  std::optional<double> polarCardioLoad;
  std::optional<double> polarMuscleLoad;
  std::optional<double> polarPerceivedLoad;
  std::optional<std::string> polarCardioLoadInterpretation;
  std::optional<std::string> polarMuscleLoadInterpretation;
  std::optional<std::string> polarPerceivedLoadInterpretation;
  std::optional<std::string> userRpe;
  std::optional<int64_t> proteinPercentage;
  std::optional<int64_t> fatPercentage;
  std::optional<int64_t> carbsPercentage;
  std::optional<int64_t> runningIndex;
  std::optional<double> hrPaceFactor;
  std::optional<double> hrPowerFactor;
  std::optional<double> decoupling;
  std::optional<double> runningEconomy;
  std::optional<int64_t> hrZone1, hrZone2, hrZone3, hrZone4, hrZone5, hrZone6, hrZone7, hrZone8;
  std::optional<int64_t> paceZone1, paceZone2, paceZone3, paceZone4, paceZone5;
  std::optional<double> exerciseLoad = 0.0;
  double aerobicTrainingEffect = 0;
  double anaerobicTrainingEffect = 0;
  std::string primaryBenefit;
  std::optional<double> vo2Max;
  ZoneDurations hrDurationInZones;
  ZoneShares pacePercentageInZones;
  ZoneDurations paceDurationInZones;
  // Set by the read from the store: the seconds by which the stored times (session, segments, laps and
  // sample keys) were moved to the workout's local time. The save pipeline moves them back before storing,
  // so a read session saved again lands where it was. Absent for sessions that were never stored.
  // Takes no part in equality.
  std::optional<int64_t> storedTimeShift;
  // Set by the read from the store when it converted the session's distance, speeds and paces to the
  // athlete's miles units (segments and laps carry their own marks); the save pipeline converts them back
  // before storing. Takes no part in equality.
  std::optional<StoredUnitConversion> storedUnitConversion;

  // A new session with the given fields replaced; absent fields keep their values (nothing is cleared).
  TrainingSession copyWith(const TrainingSessionChanges& changes) const;

  Json toMap() const;
  std::string toJson() const;                         // throws FormatError on a NaN or infinite real
  static TrainingSession fromMap(const Json& map);    // throws FormatError
  Json toMapDomainPrefixed() const;

  bool hasPositionSamples() const;
  bool hasPowerSamples() const;
  bool hasAltitudeSamples() const;
  bool hasDistanceSamples() const;
  bool hasCadenceSamples() const;
  bool hasSpeedSamples() const;
  bool hasHrSamples() const;
  bool hasPaceSamples() const;
  bool hasTimeSamples() const;
  bool hasAnySamples() const;
  // The only segment's type, else the session's own.
  std::string sessionType() const;

  bool operator==(const TrainingSession& o) const;
  size_t hashCode() const;
  std::string toString() const;

  // The eight heart-rate and five pace zone-second fields by position (1-based).
  std::optional<int64_t>& hrZone(int k);
  const std::optional<int64_t>& hrZone(int k) const;
  std::optional<int64_t>& paceZone(int k);
  const std::optional<int64_t>& paceZone(int k) const;
};

struct TrainingSessionChanges {
  std::optional<std::string> id{};
  std::optional<std::string> type{};
  std::optional<DateTime> startTime{};
  std::optional<DateTime> endTime{};
  std::optional<Duration> duration{};
  std::optional<std::vector<TrainingSubSession>> sessions{};
  std::optional<double> totalDistance{};
  std::optional<double> cadenceAverage{};
  std::optional<double> cadenceMax{};
  std::optional<double> altitudeAverage{};
  std::optional<double> altitudeMax{};
  std::optional<double> speedAvg{};
  std::optional<double> speedMax{};
  std::optional<double> powerAverage{};
  std::optional<double> powerMax{};
  std::optional<double> normalizedPower{};
  std::optional<int64_t> hrAverage{};
  std::optional<int64_t> hrMax{};
  std::optional<std::string> notes{};
  std::optional<Device> device{};
  std::optional<std::vector<SessionDevice>> sessionDevices{};
  std::optional<double> hrPaceFactor{};
  std::optional<double> hrPowerFactor{};
  std::optional<double> decoupling{};
  std::optional<double> runningEconomy{};
};

}  // namespace kestrun

template <>
struct std::hash<kestrun::TrainingSession> {
  size_t operator()(const kestrun::TrainingSession& s) const noexcept { return s.hashCode(); }
};
