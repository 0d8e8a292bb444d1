#pragma once
// Realistic workouts for the session-page tests: a one-hour two-lap run with GPS, altitude, heart rate,
// speed, pace, cadence and running dynamics, and a 90-minute three-lap power ride; and the same two as FIT
// files written by our encoder (for the import).
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "core/features/training/fit/encode/fit_file_builder.h"
#include "core/features/training/fit/profile/fit_profile_specs.h"
#include "core/features/training/model/training_session.h"

namespace kestrun::testing {

struct RealisticShape {
  std::string id = "run-2024-05-02";
  std::string type = "running";
  DateTime start = DateTime::utc(2024, 5, 2, 6, 30, 0);
  int laps = 2;
  int lapSeconds = 1800;
  double baseSpeed = 2.78;  // m/s, 6:00/km
  bool power = false;
  bool dynamics = true;
};

// 1 Hz samples with gentle, deterministic variation (no two laps alike).
inline TrainingSession realisticSession(const RealisticShape& shape = {}) {
  const int total = shape.laps * shape.lapSeconds;
  const DateTime end = shape.start.add(std::chrono::seconds(total));
  TrainingSession s(shape.id, shape.type, "garmin", shape.start.startOfDay(), shape.start, end,
                    std::chrono::seconds(total));
  Device device;
  device.serialNumber = "3412987";
  device.manufacturer = "garmin";
  device.product = shape.power ? "edge 840" : "forerunner 965";
  device.deviceType = "watch";
  s.device = device;
  TrainingSubSession seg("seg-" + shape.id, shape.start, end, std::chrono::seconds(total));
  seg.sessionId = shape.id;
  seg.type = shape.type;
  double distance = 0, hrSum = 0, speedSum = 0, cadSum = 0, powerSum = 0, altSum = 0;
  double speedMax = 0, powerMax = 0, cadMax = 0, altMin = 1e9, altMax = -1e9, ascent = 0, prevAlt = 0;
  int64_t hrMax = 0;
  for (int k = 0; k < shape.laps; ++k) {
    const DateTime lapStart = shape.start.add(std::chrono::seconds(k * shape.lapSeconds));
    Lap lap(shape.id + "-lap-" + std::to_string(k + 1), lapStart, lapStart.add(std::chrono::seconds(shape.lapSeconds)),
            std::chrono::seconds(shape.lapSeconds));
    lap.sessionId = shape.id;
    lap.subSessionId = seg.id;
    double lapDistance = 0, lapHr = 0, lapSpeedMax = 0, lapPower = 0, lapPowerMax = 0, lapCad = 0, lapAscent = 0;
    int64_t lapHrMax = 0;
    for (int i = 0; i < shape.lapSeconds; ++i) {
      const double t = k * shape.lapSeconds + i;
      const DateTime at = lapStart.add(std::chrono::seconds(i));
      const double speed = shape.baseSpeed * (1 + 0.06 * std::sin(t / 97.0) + 0.04 * k);
      const auto hr = static_cast<int64_t>(std::lround(128 + 14 * (t / total) + 6 * std::sin(t / 61.0)));
      const double cadence = shape.power ? 86 + 4 * std::sin(t / 43.0) : 168 + 5 * std::sin(t / 37.0);
      const double altitude = 42 + 18 * std::sin(t / 420.0) + 6 * std::sin(t / 90.0);
      distance += speed;
      lapDistance += speed;
      lap.hrSamples.insert(at, hr);
      lap.speedSamples.insert(at, speed);
      lap.paceSamples.insert(at, 1000.0 / speed);
      lap.cadenceSamples.insert(at, cadence);
      lap.altitudeSamples.insert(at, altitude);
      lap.distanceSamples.insert(at, distance);
      lap.positionSamples.insert(at, GeoPoint{60.1699 + 0.004 * std::sin(t / 600.0), 24.9384 + 0.008 * std::cos(t / 600.0)});
      lap.timeSamples.insert(at, static_cast<int64_t>(t));
      if (shape.power) {
        const double watts = 215 + 35 * std::sin(t / 53.0) + 20 * k;
        lap.powerSamples.insert(at, watts);
        lapPower += watts;
        lapPowerMax = std::max(lapPowerMax, watts);
      }
      if (shape.dynamics) {
        lap.runningStrideLengthSamples.insert(at, 1.02 + 0.03 * std::sin(t / 77.0));
        lap.runningGroundContactTimeSamples.insert(at, 248 + 6 * std::sin(t / 51.0));
        lap.runningVerticalOscillationSamples.insert(at, 8.6 + 0.4 * std::sin(t / 63.0));
        lap.stanceTimeBalanceSamples.insert(at, 50.2 + 0.6 * std::sin(t / 71.0));
      }
      if (i > 0 && altitude > prevAlt) lapAscent += altitude - prevAlt;
      prevAlt = altitude;
      lapHr += double(hr);
      lapHrMax = std::max(lapHrMax, hr);
      lapSpeedMax = std::max(lapSpeedMax, speed);
      lapCad += cadence;
      altMin = std::min(altMin, altitude);
      altMax = std::max(altMax, altitude);
      altSum += altitude;
    }
    const double n = shape.lapSeconds;
    lap.totalDistance = lapDistance;
    lap.hrAverage = std::lround(lapHr / n);
    lap.hrMax = lapHrMax;
    lap.speedAvg = lapDistance / n;
    lap.speedMax = lapSpeedMax;
    lap.paceAverage = 1000.0 / lap.speedAvg;
    lap.cadenceAverage = lapCad / n;
    lap.cadenceMax = shape.power ? 90 : 173;
    lap.ascentTotal = std::round(lapAscent);
    lap.descentTotal = std::round(lapAscent * 0.9);
    lap.caloriesTotal = std::lround(lapDistance * (shape.power ? 0.03 : 0.065));
    if (shape.power) {
      lap.powerAverage = lapPower / n;
      lap.powerMax = lapPowerMax;
    }
    hrSum += lapHr;
    hrMax = std::max(hrMax, lapHrMax);
    speedSum += lapDistance;
    speedMax = std::max(speedMax, lapSpeedMax);
    cadSum += lapCad;
    cadMax = std::max(cadMax, lap.cadenceMax);
    powerSum += lapPower;
    powerMax = std::max(powerMax, lapPowerMax);
    ascent += lap.ascentTotal;
    s.caloriesTotal += lap.caloriesTotal;
    seg.laps.push_back(std::move(lap));
  }
  s.totalDistance = distance;
  s.hrAverage = std::lround(hrSum / total);
  s.hrMax = hrMax;
  s.speedAvg = speedSum / total;
  s.speedMax = speedMax;
  s.paceAverage = 1000.0 / s.speedAvg;
  s.paceMax = 1000.0 / speedMax;
  s.cadenceAverage = cadSum / total;
  s.cadenceMax = cadMax;
  s.altitudeAverage = altSum / total;
  s.altitudeMin = altMin;
  s.altitudeMax = altMax;
  s.ascentTotal = ascent;
  s.descentTotal = std::round(ascent * 0.9);
  if (shape.power) {
    s.powerAverage = powerSum / total;
    s.powerMax = powerMax;
  }
  seg.totalDistance = distance;
  s.sessions.push_back(std::move(seg));
  return s;
}

inline TrainingSession realisticRun() { return realisticSession(); }
inline TrainingSession realisticRide() {
  return realisticSession({.id = "ride-2024-05-04", .type = "cycling", .start = DateTime::utc(2024, 5, 4, 15, 0, 0),
                           .laps = 3, .lapSeconds = 1800, .baseSpeed = 8.3, .power = true, .dynamics = false});
}

// A FIT activity by our encoder: 1 Hz records (heart rate, speed, distance, cadence, power for rides),
// `laps` equal laps and the session with its sport (1 running, 2 cycling). Times are Unix seconds.
inline std::vector<uint8_t> realisticActivityFit(int64_t startUnix, int laps, int lapSeconds, int64_t sport,
                                                 double speed, bool power, uint32_t serial) {
  const auto message = [](const fit::MessageSpec& spec, std::vector<std::pair<uint8_t, fit::FitValue>> fields) {
    auto m = std::make_shared<fit::DataMessage>(spec);
    for (const auto& [id, value] : fields) m->setFieldValue(id, value);
    return m;
  };
  const int64_t t0 = startUnix * 1000;
  fit::FitFileBuilder builder;
  builder.add(message(fit::profile::kFileIdSpec, {{0, int64_t{4}}, {1, int64_t{1}}, {2, int64_t{3113}},
                                                   {3, int64_t{serial}}, {4, t0}}));
  double distance = 0;
  const int total = laps * lapSeconds;
  for (int t = 0; t <= total; ++t) {
    const double v = speed * (1 + 0.05 * std::sin(t / 60.0));
    distance += v;
    std::vector<std::pair<uint8_t, fit::FitValue>> fields = {
        {253, t0 + t * 1000LL}, {3, int64_t(130 + (t % 25))}, {5, distance}, {6, v}, {4, int64_t(power ? 88 : 84)}};
    if (power) fields.push_back({7, int64_t(210 + (t % 40))});
    builder.add(message(fit::profile::kRecordSpec, fields));
  }
  for (int k = 0; k < laps; ++k) {
    const int64_t ls = t0 + int64_t(k) * lapSeconds * 1000;
    builder.add(message(fit::profile::kLapSpec, {{253, ls + lapSeconds * 1000LL}, {2, ls}, {7, double(lapSeconds)}}));
  }
  builder.add(message(fit::profile::kSessionSpec, {{253, t0 + total * 1000LL}, {2, t0}, {7, double(total)}, {5, sport}}));
  return builder.build().toBytes();
}

}  // namespace kestrun::testing
