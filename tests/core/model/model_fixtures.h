#pragma once
// Small records shared by the model tests.
#include "core/features/training/model/training_session.h"

namespace kestrun::test {

inline DateTime utcMs(int64_t ms) { return DateTime::fromMillisecondsSinceEpoch(ms, true); }
inline DateTime utcS(int64_t seconds) { return DateTime::fromSecondsSinceEpoch(seconds, true); }

constexpr int64_t kStartMs = 1710496800000;  // 2024-03-15T10:00:00Z

inline Lap sampleLap(const std::string& id = "lap-1", int64_t startMs = kStartMs, int n = 5) {
  Lap lap(id, utcMs(startMs), utcMs(startMs + n * 1000), std::chrono::seconds(n));
  lap.subSessionId = "seg-1";
  lap.sessionId = "s-1";
  for (int i = 0; i < n; ++i) {
    const DateTime t = utcMs(startMs + i * 1000);
    lap.hrSamples.insert(t, 120 + i);
    lap.altitudeSamples.insert(t, 10.5 + i);
    lap.positionSamples.insert(t, {60.1 + i * 0.001, 24.9 + i * 0.001});
    lap.distanceSamples.insert(t, 3.0 * i);
    lap.speedSamples.insert(t, 3.0);
    lap.paceSamples.insert(t, 333.25);
    lap.stepSamples.insert(t, 2);
  }
  lap.type = "running";
  lap.totalDistance = 12.0;
  lap.caloriesTotal = 7;
  lap.hrAverage = 122;
  lap.hrDurationInZones.set("Zone 1", std::chrono::seconds(3));
  lap.hrPercentageInZones.set("Zone 1", 100.0);
  lap.paceDurationInZones.set("Easy", std::chrono::seconds(4));
  return lap;
}

inline TrainingSubSession sampleSegment(const std::string& id = "seg-1") {
  TrainingSubSession seg(id, utcMs(kStartMs), utcMs(kStartMs + 10000), std::chrono::seconds(10));
  seg.sessionId = "s-1";
  seg.type = "running";
  seg.totalDistance = 24.0;
  seg.laps = {sampleLap("lap-1", kStartMs), sampleLap("lap-2", kStartMs + 5000)};
  seg.hrDurationInZones.set("Zone 1", std::chrono::seconds(6));
  seg.pacePercentageInZones.set("Easy", 0.5);
  return seg;
}

inline Device sampleDevice() {
  Device d;
  d.id = 7;
  d.serialNumber = "SN1";
  d.manufacturer = "garmin";
  d.product = "Forerunner 965";
  d.deviceType = "watch";
  return d;
}

inline TrainingSession sampleSession() {
  TrainingSession s("s-1", "running", "garmin", DateTime::local(2024, 3, 15), utcMs(kStartMs),
                    utcMs(kStartMs + 10000), std::chrono::seconds(10));
  s.sessions = {sampleSegment()};
  s.totalDistance = 24.0;
  s.cadenceAverage = 80.0;
  s.hrAverage = 123;
  s.device = sampleDevice();
  s.deviceId = "7";
  s.hrZone1 = 6;
  s.hrDurationInZones.set("Zone 1", std::chrono::seconds(6));
  s.pacePercentageInZones.set("Easy", 1.0);
  s.paceDurationInZones.set("Easy", std::chrono::seconds(8));
  return s;
}

}  // namespace kestrun::test
