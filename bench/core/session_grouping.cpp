// Grouping and comparing a few hundred stored sessions, as the route map and the similar-sessions dialog do.
#include <benchmark/benchmark.h>

#include <cmath>

#include "core/features/training/session_tools/session_db_scanner.h"
#include "core/features/training/session_tools/session_similarity_scorer.h"

namespace kestrun {
namespace {

// Session i: a one-hour track of 3,600 points around one of 12 start areas near 60° N, 25° E.
TrainingSessionWithTags trackSession(int i) {
  const DateTime start = DateTime::fromSecondsSinceEpoch(1710496800 + 86400LL * i, true);
  Lap lap("lap-" + std::to_string(i), start, start.add(std::chrono::hours(1)), std::chrono::hours(1));
  const double baseLat = 60.0 + 0.02 * (i % 12);
  const double baseLon = 25.0 + 0.03 * (i % 12);
  for (int s = 0; s < 3600; ++s) {
    const double angle = s * 2 * M_PI / 3600;
    lap.positionSamples.insert(start.add(std::chrono::seconds(s)),
                               {baseLat + 0.01 * std::sin(angle) + 1e-5 * (i % 7), baseLon + 0.02 * std::cos(angle)});
  }
  TrainingSubSession segment("seg-" + std::to_string(i), lap.startTime, lap.endTime, lap.duration);
  segment.laps.push_back(std::move(lap));
  TrainingSession session("s-" + std::to_string(i), "Running", "garmin", start, start, segment.endTime,
                          std::chrono::hours(1));
  session.sessions.push_back(std::move(segment));
  session.totalDistance = 10000 + i;
  session.hrAverage = 140 + i % 20;
  return {std::move(session), {}};
}

std::vector<TrainingSessionWithTags> sessions(int count) {
  std::vector<TrainingSessionWithTags> out;
  for (int i = 0; i < count; ++i) out.push_back(trackSession(i));
  return out;
}

void BM_StartPositionScan(benchmark::State& state) {
  const auto all = sessions(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(SessionDBScanner(all, 200, 3).scan());
}
BENCHMARK(BM_StartPositionScan)->Arg(300)->Unit(benchmark::kMillisecond);

void BM_RouteSimilarityGrouping(benchmark::State& state) {
  const auto all = sessions(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(SessionDBScanner(all, 200, 3).scanUsingRouteSimilarity());
}
BENCHMARK(BM_RouteSimilarityGrouping)->Arg(300)->Unit(benchmark::kMillisecond);

void BM_SimilarityScoring(benchmark::State& state) {
  const auto all = sessions(static_cast<int>(state.range(0)));
  const SessionSimilarityScorer scorer;
  for (auto _ : state)
    for (size_t i = 1; i < all.size(); ++i)
      benchmark::DoNotOptimize(scorer.calculateSimilarity(all[0].trainingSession, all[i].trainingSession));
}
BENCHMARK(BM_SimilarityScoring)->Arg(300)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kestrun
