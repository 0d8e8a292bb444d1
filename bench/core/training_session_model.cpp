// Building, mapping and copying a 3-hour 1 Hz session (10,800 samples per series, 18 laps of 10 minutes).
#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>

#include "core/features/training/model/session_model_mapper.h"
#include "core/features/training/model/training_session.h"

namespace kestrun {
namespace {

constexpr int kSeconds = 3 * 3600;
constexpr int kLapSeconds = 600;
constexpr int64_t kStartMs = 1710496800000;

TrainingSession buildSession() {
  TrainingSubSession seg("seg", DateTime::fromMillisecondsSinceEpoch(kStartMs, true),
                         DateTime::fromMillisecondsSinceEpoch(kStartMs + kSeconds * 1000LL, true),
                         std::chrono::seconds(kSeconds));
  seg.type = "running";
  for (int lapStart = 0; lapStart < kSeconds; lapStart += kLapSeconds) {
    const int64_t lapMs = kStartMs + lapStart * 1000LL;
    Lap lap(std::to_string(lapMs), DateTime::fromMillisecondsSinceEpoch(lapMs, true),
            DateTime::fromMillisecondsSinceEpoch(lapMs + kLapSeconds * 1000LL, true), std::chrono::seconds(kLapSeconds));
    IntSeries hr;
    RealSeries speed, pace, altitude, distance, cadence, power;
    PositionSeries position;
    for (auto* s : {&speed, &pace, &altitude, &distance, &cadence, &power}) s->reserve(kLapSeconds);
    hr.reserve(kLapSeconds);
    position.reserve(kLapSeconds);
    for (int i = 0; i < kLapSeconds; ++i) {
      const int sec = lapStart + i;
      const DateTime t = DateTime::fromMillisecondsSinceEpoch(kStartMs + sec * 1000LL, true);
      hr.insert(t, 130 + sec % 40);
      speed.insert(t, 3.0 + (sec % 10) * 0.05);
      pace.insert(t, 1000.0 / (3.0 + (sec % 10) * 0.05));
      altitude.insert(t, 20.0 + (sec % 100) * 0.1);
      distance.insert(t, sec * 3.2);
      cadence.insert(t, 170.0 + sec % 5);
      power.insert(t, 250.0 + sec % 30);
      position.insert(t, {60.1 + sec * 1e-5, 24.9 + sec * 1e-5});
    }
    lap.hrSamples = hr;
    lap.speedSamples = speed;
    lap.paceSamples = pace;
    lap.altitudeSamples = altitude;
    lap.distanceSamples = distance;
    lap.cadenceSamples = cadence;
    lap.powerSamples = power;
    lap.positionSamples = position;
    seg.laps.push_back(std::move(lap));
  }
  TrainingSession s("bench", "running", "garmin", DateTime::local(2024, 3, 15), seg.startTime, seg.endTime,
                    seg.duration);
  s.sessions = {std::move(seg)};
  return s;
}

void BM_BuildSession(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(buildSession());
}
BENCHMARK(BM_BuildSession)->Unit(benchmark::kMillisecond);

void BM_CopyWith(benchmark::State& state) {
  const TrainingSession s = buildSession();
  for (auto _ : state) benchmark::DoNotOptimize(s.copyWith({.notes = "copied"}));
}
BENCHMARK(BM_CopyWith)->Unit(benchmark::kMicrosecond);

void BM_IterateHeartRate(benchmark::State& state) {
  const TrainingSession s = buildSession();
  for (auto _ : state) {
    int64_t sum = 0;
    for (const auto& lap : s.sessions[0].laps)
      for (const auto& [t, v] : lap.hrSamples) sum += v;
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(BM_IterateHeartRate)->Unit(benchmark::kMicrosecond);

void BM_ToMap(benchmark::State& state) {
  const TrainingSession s = buildSession();
  for (auto _ : state) benchmark::DoNotOptimize(s.toMap());
}
BENCHMARK(BM_ToMap)->Unit(benchmark::kMillisecond);

void BM_FromMap(benchmark::State& state) {
  const Json m = buildSession().toMap();
  for (auto _ : state) benchmark::DoNotOptimize(TrainingSession::fromMap(m));
}
BENCHMARK(BM_FromMap)->Unit(benchmark::kMillisecond);

void BM_ToMapDomainPrefixed(benchmark::State& state) {
  const TrainingSession s = buildSession();
  for (auto _ : state) benchmark::DoNotOptimize(s.toMapDomainPrefixed());
}
BENCHMARK(BM_ToMapDomainPrefixed)->Unit(benchmark::kMillisecond);

void BM_Equality(benchmark::State& state) {
  const TrainingSession a = buildSession();
  const TrainingSession b = buildSession();  // same content, separate storage
  for (auto _ : state) benchmark::DoNotOptimize(a == b);
}
BENCHMARK(BM_Equality)->Unit(benchmark::kMillisecond);

// Stored rows of the same session (one segment, 18 lap rows) and its sample window, mapped back.
void BM_MapStoredRows(benchmark::State& state) {
  const int64_t startS = kStartMs / 1000;
  TrainingSessionEntity row;
  row.id = "bench";
  row.type = "running";
  row.integration = "garmin";
  row.startTime = DateTime::fromSecondsSinceEpoch(startS);
  row.endTime = DateTime::fromSecondsSinceEpoch(startS + kSeconds);
  row.durationSeconds = kSeconds;
  row.startTimeUtcOffset = 7200;
  TrainingSessionSessionEntity seg;
  seg.id = "seg";
  seg.sessionId = "bench";
  seg.type = "running";
  seg.startTime = row.startTime;
  seg.endTime = row.endTime;
  std::vector<SessionLap> lapRows;
  for (int lapStart = 0; lapStart < kSeconds; lapStart += kLapSeconds) {
    SessionLap lap;
    lap.id = std::to_string(lapStart);
    lap.sessionId = "bench";
    lap.subSessionId = "seg";
    lap.startTime = DateTime::fromSecondsSinceEpoch(startS + lapStart);
    lap.endTime = DateTime::fromSecondsSinceEpoch(startS + lapStart + kLapSeconds - 1);
    lapRows.push_back(lap);
  }
  SamplesMap samples;
  TrainingSamplesData& w = samples["bench"];
  for (int sec = 0; sec < kSeconds; ++sec) {
    const DateTime t = DateTime::fromMillisecondsSinceEpoch(kStartMs + sec * 1000LL, true);
    w.hrSamples.insert(t, 130 + sec % 40);
    w.speedSamples.insert(t, 3.0 + (sec % 10) * 0.05);
    w.altitudeSamples.insert(t, 20.0 + (sec % 100) * 0.1);
    w.distanceSamples.insert(t, sec * 3.2);
    w.positionSamples.insert(t, {60.1 + sec * 1e-5, 24.9 + sec * 1e-5});
  }
  const std::vector<HeartRateZone> hrZones = {{"Z1", 100, 139}, {"Z2", 140, 159}, {"Z3", 160, 200}};
  const std::vector<PaceZone> paceZones = {{"P1", 3.0, 4.5}, {"P2", 4.5, 6.0}, {"P3", 6.0, 9.0}};
  for (auto _ : state) {
    std::vector<TrainingSessionSessionEntity> segs = {seg};
    std::vector<SessionLap> laps = lapRows;
    benchmark::DoNotOptimize(
        mapTrainingSessionFromEntities(row, segs, laps, std::nullopt, hrZones, paceZones, false, &samples));
  }
}
BENCHMARK(BM_MapStoredRows)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kestrun
