// The adapters from the session model: every lap gets its own series, and the series are gathered by the
// rules of each computation.
#include "core/features/training/analytics/session_analytics.h"

#include <gtest/gtest.h>

#include "core/features/training/model/training_session.h"
#include "series_builders.h"

namespace kestrun::analytics {
namespace {

using namespace test;

template <class S>
S toSeries(const TimedSeries& values) {
  S out;
  for (const TimedValue& v : values) out.insert(v.time, static_cast<typename S::Entry::second_type>(v.value));
  return out;
}

Lap lap(const std::string& id, const std::string& type, double from, double to) {
  Lap l(id, at(from), at(to), seconds(to - from));
  l.type = type;
  return l;
}

TrainingSubSession segment(const std::string& type, std::vector<Lap> laps) {
  TrainingSubSession s("seg-" + type, at(0), at(1), seconds(1));
  s.type = type;
  s.laps = std::move(laps);
  return s;
}

TrainingSession session(const std::string& type, std::vector<TrainingSubSession> segments) {
  TrainingSession s("session-1", type, "kestrun", at(0), at(0), at(10800), seconds(10800));
  s.sessions = std::move(segments);
  return s;
}

TEST(SessionAnalytics, EveryLapGetsItsOwnSeriesAndTheTotalSumsTheirEnds) {
  std::vector<Lap> laps;
  for (int i = 0; i < 3; ++i) {
    Lap l = lap("lap" + std::to_string(i), "running", i * 600, (i + 1) * 600);
    l.hrSamples = toSeries<IntSeries>(constant(i * 600, (i + 1) * 600, 1, 120));
    laps.push_back(l);
  }
  laps[2].effortScoreSamples = RealSeries{{at(0), 99}};
  Lap empty = lap("lap3", "running", 1800, 1900);
  empty.effortScoreSamples = RealSeries{{at(1800), 5}};
  laps.push_back(empty);
  const TrainingSession input = session("running", {segment("running", laps)});
  const EffortSettings settings{250, std::nullopt, 180, 60, TrimpCoefficients::male()};

  const TrainingSession scored = calculateEffortForSession(input, settings);
  const auto& out = scored.sessions[0].laps;
  const double perLap = 10 * 0.5 * 0.64 * std::exp(0.96);
  for (int i = 0; i < 3; ++i) {
    ASSERT_EQ(out[i].effortScoreSamples.size(), 600u);
    EXPECT_EQ(out[i].effortScoreSamples.front().first, at(i * 600));
    EXPECT_NEAR(out[i].effortScoreSamples.back().second, perLap, 1e-9);
  }
  EXPECT_TRUE(out[3].effortScoreSamples.empty());  // replaced by the empty series
  EXPECT_NEAR(getTotalEffortForSession(scored), 3 * perLap, 1e-9);
  EXPECT_EQ(input.sessions[0].laps[3].effortScoreSamples.size(), 1u);  // the input is not changed
}

TEST(SessionAnalytics, NormalizedPowerOverTheUnionOfLaps) {
  Lap first = lap("a", "cycling", 0, 700);
  first.powerSamples = toSeries<RealSeries>(constant(0, 700, 1, 200));
  Lap second = lap("b", "cycling", 700, 1400);
  second.powerSamples = toSeries<RealSeries>(constant(701, 1400, 1, 200));
  const TrainingSession s = session("cycling", {segment("cycling", {first, second})});
  ASSERT_TRUE(sessionNormalizedPower(s));
  EXPECT_NEAR(*sessionNormalizedPower(s), 200, 1e-9);
  EXPECT_FALSE(sessionNormalizedPower(session("cycling", {segment("cycling", {first})})));  // 700 s
}

TEST(SessionAnalytics, ClimbsNeedDistanceAtTheAltitudeTimestamps) {
  Lap l = lap("a", "cycling", 0, 3600);
  l.altitudeSamples = toSeries<RealSeries>(series(0, 3600, 36, [](double t) { return 100 + t / 6; }));
  const TrainingSession noDistance = session("cycling", {segment("cycling", {l})});
  EXPECT_TRUE(detectSessionClimbs(noDistance).empty());
  l.distanceSamples = toSeries<RealSeries>(series(0, 3600, 36, [](double t) { return t / 0.36; }));
  const auto climbs = detectSessionClimbs(session("cycling", {segment("cycling", {l})}));
  ASSERT_EQ(climbs.size(), 1u);
  EXPECT_EQ(climbs[0].category, ClimbCategory::cat3);  // 10 km, 600 m
}

TEST(SessionAnalytics, EfficiencyMergesLapsWithTheFirstValueWinning) {
  Lap a = lap("a", "running", 0, 300);
  a.hrSamples = toSeries<IntSeries>(constant(0, 300, 1, 150));
  a.paceSamples = toSeries<RealSeries>(constant(0, 300, 1, 300));
  Lap b = lap("b", "running", 300, 600);
  b.hrSamples = toSeries<IntSeries>(constant(300, 600, 1, 150));
  b.paceSamples = toSeries<RealSeries>(constant(300, 600, 1, 450));  // its 300 s sample loses to lap a
  const auto m = computeEfficiencyMetricsForSession(session("running", {segment("running", {a, b})}));
  ASSERT_TRUE(m && m->hrPaceFactor);
  EXPECT_NEAR(*m->hrPaceFactor, (301 * 2.0 + 300 * 3.0) / 601, 1e-9);
  EXPECT_EQ(m->runningEconomy, m->hrPaceFactor);

  Lap noHr = a;
  noHr.hrSamples = {};
  EXPECT_FALSE(computeEfficiencyMetricsForSession(session("running", {segment("running", {noHr})})));
}

TEST(SessionAnalytics, PowerBySportKeepsSegmentsApartAndTheLargerValueAtASharedTime) {
  Lap ride1 = lap("r1", "cycling", 0, 10);
  ride1.powerSamples = RealSeries{{at(0), 100}, {at(1), 300}, {at(2), -5}};
  Lap ride2 = lap("r2", "cycling", 0, 10);
  ride2.powerSamples = RealSeries{{at(1), 200}, {at(3), 0}};
  Lap run = lap("run", "running", 20, 30);
  run.powerSamples = RealSeries{{at(20), 250}};
  TrainingSubSession unnamed = segment("", {ride2});
  const TrainingSession multisport =
      session("Bike", {segment("Road Bike", {ride1}), segment("trail_running", {run}), unnamed});
  const auto bySport = extractPowerSamplesBySport(multisport);
  ASSERT_EQ(bySport.size(), 2u);
  EXPECT_EQ(bySport[0].first, "cycling");
  EXPECT_EQ(bySport[0].second, (TimedSeries{{at(0), 100}, {at(1), 300}, {at(3), 0}}));
  EXPECT_EQ(bySport[1].first, "running");
}

TEST(SessionAnalytics, CapacitySeriesLetTheLaterLapWin) {
  Lap a = lap("a", "running", 0, 10);
  a.hrSamples = IntSeries{{at(0), 100}, {at(1), 110}};
  Lap b = lap("b", "running", 0, 10);
  b.hrSamples = IntSeries{{at(1), 120}};
  const auto merged = mergeCapacitySeries(session("running", {segment("running", {a, b})}));
  EXPECT_EQ(merged.heartRate, (TimedSeries{{at(0), 100}, {at(1), 120}}));
  EXPECT_TRUE(merged.pace.empty());
}

}  // namespace
}  // namespace kestrun::analytics
