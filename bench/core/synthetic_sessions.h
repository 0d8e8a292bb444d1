#pragma once
// What the session benchmarks share: a recorded session of whole laps sampled at 1 Hz with every series
// (heart rate, speed, power, cadence, altitude, distance and GPS as smooth waves), the event loop some
// services post to, and athlete settings that are always the defaults.
#include <QCoreApplication>
#include <chrono>
#include <cmath>
#include <string>

#include "core/features/training/model/training_session.h"
#include "core/settings/athlete/athlete_settings_repository.h"

namespace kestrun::bench {

struct SyntheticSessionShape {
  std::string id, type;
  DateTime start;
  int laps = 1;
  int lapSeconds = 3600;
  int phaseSeconds = 0;  // shifts every wave, so sessions of one benchmark differ
  double speed = 3.2, speedWave = 0.4;
  double heartRate = 140;
  double power = 250, powerWave = 30;
  double cadence = 86, cadenceWave = 4;
  double altitude = 40, altitudeWave = 25;
  double latitude = 60.17, longitude = 24.94, latitudeWave = 0.02, longitudeWave = 0.03, positionPeriod = 900;
  bool lapFigures = false;  // each lap's average heart rate (140 + lap) and 5 km distance
};

inline TrainingSession syntheticSession(const SyntheticSessionShape& shape) {
  using std::chrono::seconds;
  const int total = shape.laps * shape.lapSeconds;
  const DateTime end = shape.start.add(seconds(total));
  TrainingSession s(shape.id, shape.type, "garmin", shape.start.startOfDay(), shape.start, end, seconds(total));
  TrainingSubSession segment("segment", shape.start, end, s.duration);
  segment.type = shape.type;
  double distance = 0;
  for (int k = 0; k < shape.laps; ++k) {
    const DateTime lapStart = shape.start.add(seconds(k * shape.lapSeconds));
    Lap lap("lap-" + std::to_string(k), lapStart, lapStart.add(seconds(shape.lapSeconds)), seconds(shape.lapSeconds));
    lap.subSessionId = "segment";
    if (shape.lapFigures) {
      lap.hrAverage = 140 + k;
      lap.totalDistance = 5000;
    }
    for (int i = 0; i < shape.lapSeconds; ++i) {
      const double t = k * shape.lapSeconds + i + shape.phaseSeconds;
      const DateTime at = lapStart.add(seconds(i));
      const double speed = shape.speed + shape.speedWave * std::sin(t / 211.0);
      distance += speed;
      lap.hrSamples.insert(at, static_cast<int64_t>(shape.heartRate + 12 * std::sin(t / 300.0)));
      lap.speedSamples.insert(at, speed);
      lap.powerSamples.insert(at, shape.power + shape.powerWave * std::sin(t / 53.0));
      lap.cadenceSamples.insert(at, shape.cadence + shape.cadenceWave * std::sin(t / 41.0));
      lap.altitudeSamples.insert(at, shape.altitude + shape.altitudeWave * std::sin(t / 1800.0));
      lap.distanceSamples.insert(at, distance);
      lap.positionSamples.insert(at, GeoPoint{shape.latitude + shape.latitudeWave * std::sin(t / shape.positionPeriod),
                                              shape.longitude + shape.longitudeWave * std::cos(t / shape.positionPeriod)});
    }
    segment.laps.push_back(std::move(lap));
  }
  s.totalDistance = distance;
  s.sessions = {segment};
  return s;
}

// Services that post to the event loop need an application object.
inline void ensureCoreApp(const char* benchmarkName) {
  static QCoreApplication* app = [benchmarkName] {
    static int argc = 1;
    static std::string name = benchmarkName;
    static char* argv[] = {name.data(), nullptr};
    return new QCoreApplication(argc, argv);
  }();
  (void)app;
}

class DefaultAthleteProfile : public AbstractAthleteSettingsRepository {
 public:
  AthleteSettings loadAthleteSettings() override { return AthleteSettings::defaultSettings(); }
  void saveAthleteSettings(const AthleteSettings&) override {}
};

}  // namespace kestrun::bench
