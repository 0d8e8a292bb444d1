#include "core/features/training/session_tools/session_trimming.h"

#include <gtest/gtest.h>

#include <cmath>

#include "core/session_tools/session_fixtures.h"

namespace kestrun {
namespace {

using namespace session_tools_test;

// A lap over [from, to] with a sample every 10 s from `from` to `to` (both ends): heart rate 100 + t/10, power
// 2·t, distance 10·t metres, speed 3, altitude t/10, cadence 80, a position, and steps and pace alongside.
Lap sampledLap(const std::string& id, int64_t from, int64_t to) {
  Lap l = lap(id, from, to);
  for (int64_t t = from; t <= to; t += 10) {
    l.hrSamples.insert(at(t), 100 + t / 10);
    l.powerSamples.insert(at(t), 2.0 * static_cast<double>(t));
    l.distanceSamples.insert(at(t), 10.0 * static_cast<double>(t));
    l.speedSamples.insert(at(t), 3.0);
    l.altitudeSamples.insert(at(t), static_cast<double>(t) / 10);
    l.cadenceSamples.insert(at(t), 80.0);
    l.positionSamples.insert(at(t), {60.0 + static_cast<double>(t) * 1e-5, 25.0});
    l.stepSamples.insert(at(t), t);
    l.paceSamples.insert(at(t), 333.3);
  }
  l.caloriesTotal = 42;
  l.ascentTotal = 12.5;
  return l;
}

// One segment of five 60-second laps over 0..300 s.
TrainingSession fiveLapSession() {
  std::vector<Lap> laps;
  for (int i = 0; i < 5; ++i) laps.push_back(sampledLap("lap-" + std::to_string(i), 60 * i, 60 * (i + 1)));
  TrainingSession s = session("s-1", {segment("seg-1", 0, 300, laps)}, 0, 300);
  s.caloriesTotal = 300;
  s.ascentTotal = 40;
  s.normalizedPower = 260;
  s.notes = "easy";
  s.sessions[0].caloriesTotal = 290;
  return s;
}

std::vector<std::string> lapIds(const TrainingSubSession& sub) {
  std::vector<std::string> ids;
  for (const auto& l : sub.laps) ids.push_back(l.id);
  return ids;
}

TEST(TrimTrainingSession, CutsTheLastLapsAndRecomputesFromWhatIsLeft) {
  const TrainingSession trimmed = trimTrainingSession(fiveLapSession(), at(0), at(150));
  ASSERT_EQ(trimmed.sessions.size(), 1u);
  const auto& sub = trimmed.sessions[0];
  EXPECT_EQ(lapIds(sub), (std::vector<std::string>{"lap-0", "lap-1", "lap-2"}));
  const Lap& third = sub.laps[2];
  EXPECT_EQ(third.startTime, at(120));
  EXPECT_EQ(third.endTime, at(150));
  EXPECT_EQ(third.duration, std::chrono::seconds(30));
  EXPECT_EQ(third.hrSamples, (IntSeries{{at(120), 112}, {at(130), 113}, {at(140), 114}, {at(150), 115}}));
  EXPECT_EQ(third.positionSamples.size(), 4u);
  EXPECT_EQ(third.hrAverage, 113);  // 113.5 truncated
  EXPECT_EQ(third.hrMax, 115);
  EXPECT_DOUBLE_EQ(third.powerAverage, 270.0);
  EXPECT_DOUBLE_EQ(third.powerMax, 300.0);
  EXPECT_DOUBLE_EQ(third.altitudeAverage, 13.5);
  EXPECT_DOUBLE_EQ(third.altitudeMax, 15.0);
  EXPECT_DOUBLE_EQ(third.speedAvg, 3.0);
  EXPECT_DOUBLE_EQ(third.cadenceMax, 80.0);
  EXPECT_DOUBLE_EQ(third.totalDistance, 1500.0);
  // Not recomputed: the step and pace series keep their samples after the window, as do the lap's totals.
  EXPECT_EQ(third.stepSamples.size(), 7u);
  EXPECT_EQ(third.paceSamples.size(), 7u);
  EXPECT_EQ(third.caloriesTotal, 42);
  EXPECT_DOUBLE_EQ(third.ascentTotal, 12.5);

  // Laps 0 to 2 average 103, 109 and 113: the segment's mean is 108.33, truncated.
  EXPECT_EQ(sub.hrAverage, 108);
  EXPECT_EQ(sub.hrMax, 115);
  EXPECT_DOUBLE_EQ(sub.totalDistance, 1500.0);
  EXPECT_EQ(sub.startTime, at(0));
  EXPECT_EQ(sub.endTime, at(150));
  EXPECT_EQ(sub.caloriesTotal, 290);

  EXPECT_EQ(trimmed.startTime, at(0));
  EXPECT_EQ(trimmed.endTime, at(150));
  EXPECT_EQ(trimmed.duration, std::chrono::seconds(150));
  EXPECT_EQ(trimmed.hrAverage, 108);
  EXPECT_EQ(trimmed.hrMax, 115);
  EXPECT_DOUBLE_EQ(trimmed.totalDistance, 1500.0);
  EXPECT_EQ(trimmed.caloriesTotal, 300);
  EXPECT_DOUBLE_EQ(trimmed.ascentTotal, 40.0);
  EXPECT_EQ(trimmed.normalizedPower, 260.0);
  EXPECT_EQ(trimmed.notes, "easy");
}

TEST(TrimTrainingSession, WindowEndsAreInclusiveAndTouchingLapsSurvive) {
  // The window starts where lap 0 ends: lap 0 stays with its one sample at 60 s.
  const TrainingSession trimmed = trimTrainingSession(fiveLapSession(), at(60), at(200));
  const auto& sub = trimmed.sessions.at(0);
  EXPECT_EQ(lapIds(sub), (std::vector<std::string>{"lap-0", "lap-1", "lap-2", "lap-3"}));
  const Lap& first = sub.laps[0];
  EXPECT_EQ(first.startTime, at(60));
  EXPECT_EQ(first.endTime, at(60));
  EXPECT_EQ(first.duration, Duration(0));
  EXPECT_EQ(first.hrSamples, (IntSeries{{at(60), 106}}));
  EXPECT_EQ(sub.laps[3].endTime, at(200));
  EXPECT_EQ(sub.laps[3].hrSamples.back().first, at(200));  // a sample exactly at the end stays
  EXPECT_EQ(sub.laps[1].startTime, at(60));                // inner laps keep their own bounds
  EXPECT_EQ(sub.laps[1].endTime, at(120));
}

TEST(TrimTrainingSession, TotalDistanceIsTheLastKeptDistanceSample) {
  Lap l = lap("l", 0, 180);
  l.distanceSamples = RealSeries{{at(0), 0.0}, {at(60), 500.0}, {at(120), 1000.0}, {at(180), 1500.0}};
  const auto trimmed = trimTrainingSession(session("s", {segment("seg", 0, 180, {l})}), at(30), at(150));
  EXPECT_DOUBLE_EQ(trimmed.sessions[0].laps[0].totalDistance, 1000.0);
  EXPECT_DOUBLE_EQ(trimmed.sessions[0].totalDistance, 1000.0);
  EXPECT_DOUBLE_EQ(trimmed.totalDistance, 1000.0);
}

TEST(TrimTrainingSession, AveragesArePlainMeansOverLapsSoAnEmptyLapCountsAsZero) {
  Lap busy = lap("busy", 0, 60);
  busy.hrSamples = IntSeries{{at(0), 150}, {at(60), 150}};
  busy.powerSamples = RealSeries{{at(0), 200.0}, {at(30), NAN}, {at(60), 300.0}};  // the NaN is ignored
  Lap quiet = lap("quiet", 60, 120);
  quiet.hrSamples = IntSeries{{at(110), 170}};  // outside the window
  const auto trimmed = trimTrainingSession(session("s", {segment("seg", 0, 120, {busy, quiet})}), at(0), at(100));
  const auto& sub = trimmed.sessions[0];
  EXPECT_DOUBLE_EQ(sub.laps[0].powerAverage, 250.0);
  EXPECT_DOUBLE_EQ(sub.laps[0].powerMax, 300.0);
  EXPECT_EQ(sub.laps[1].hrAverage, 0);
  EXPECT_EQ(sub.laps[1].hrMax, 0);
  EXPECT_EQ(sub.hrAverage, 75);
  EXPECT_EQ(sub.hrMax, 150);
  EXPECT_DOUBLE_EQ(sub.powerAverage, 125.0);
  EXPECT_DOUBLE_EQ(sub.totalDistance, 0.0);
}

TEST(TrimTrainingSession, KeepsIdsAndPointsLapsAtTheirSegmentAndSession) {
  Lap a = sampledLap("lap-a", 0, 300);
  a.sessionId = "stale";
  a.subSessionId = "stale";
  Lap b = sampledLap("lap-b", 300, 600);
  TrainingSession s = session("s-9", {segment("seg-a", 0, 300, {a}), segment("seg-b", 300, 600, {b}),
                                      segment("seg-c", 600, 900, {sampledLap("lap-c", 600, 900)})},
                              0, 900);
  s.sessions[0].sessionId = "stale";
  const auto trimmed = trimTrainingSession(s, at(100), at(400));
  ASSERT_EQ(trimmed.sessions.size(), 2u);
  EXPECT_EQ(trimmed.id, "s-9");
  for (const auto& sub : trimmed.sessions) {
    EXPECT_EQ(sub.sessionId, "s-9");
    for (const auto& l : sub.laps) {
      EXPECT_EQ(l.sessionId, "s-9");
      EXPECT_EQ(l.subSessionId, sub.id);
    }
  }
  EXPECT_EQ(trimmed.sessions[0].id, "seg-a");
  EXPECT_EQ(trimmed.sessions[1].id, "seg-b");
  // Outer segments are clamped to the window; the inner ends keep their own times.
  EXPECT_EQ(trimmed.sessions[0].startTime, at(100));
  EXPECT_EQ(trimmed.sessions[0].endTime, at(300));
  EXPECT_EQ(trimmed.sessions[1].startTime, at(300));
  EXPECT_EQ(trimmed.sessions[1].endTime, at(400));
  EXPECT_EQ(trimmed.sessions[1].duration, std::chrono::seconds(100));
  // Laps stay inside their own segment: lap-a ends where seg-a does, lap-b starts where seg-b does.
  const Lap& lapA = trimmed.sessions[0].laps.at(0);
  const Lap& lapB = trimmed.sessions[1].laps.at(0);
  EXPECT_EQ(lapA.startTime, at(100));
  EXPECT_EQ(lapA.endTime, at(300));
  EXPECT_EQ(lapB.startTime, at(300));
  EXPECT_EQ(lapB.endTime, at(400));
  EXPECT_EQ(lapB.duration, std::chrono::seconds(100));
  EXPECT_EQ(lapB.hrSamples.front().first, at(300));
  // The session's distance comes from the last kept lap with distance samples: lap-b at 400 s.
  EXPECT_DOUBLE_EQ(trimmed.totalDistance, 4000.0);
}

TEST(TrimTrainingSession, WindowsOutsideTheSession) {
  // A single segment is always kept, clamped to the window, here without laps.
  const auto single = trimTrainingSession(fiveLapSession(), at(1000), at(2000));
  ASSERT_EQ(single.sessions.size(), 1u);
  EXPECT_EQ(single.sessions[0].startTime, at(1000));
  EXPECT_EQ(single.sessions[0].endTime, at(2000));
  EXPECT_TRUE(single.sessions[0].laps.empty());
  EXPECT_EQ(single.sessions[0].hrAverage, 0);
  EXPECT_DOUBLE_EQ(single.sessions[0].totalDistance, 0.0);

  // Of several segments none survives.
  TrainingSession three = session("s", {segment("a", 0, 100, {sampledLap("la", 0, 100)}),
                                        segment("b", 100, 200, {sampledLap("lb", 100, 200)}),
                                        segment("c", 200, 300, {sampledLap("lc", 200, 300)})},
                                  0, 300);
  three.hrAverage = 140;
  three.totalDistance = 3000;
  const auto none = trimTrainingSession(three, at(1000), at(2000));
  EXPECT_TRUE(none.sessions.empty());
  EXPECT_EQ(none.hrAverage, 0);
  EXPECT_EQ(none.hrMax, 0);
  EXPECT_DOUBLE_EQ(none.powerMax, 0.0);
  EXPECT_DOUBLE_EQ(none.totalDistance, 0.0);
  EXPECT_EQ(none.duration, std::chrono::seconds(1000));
}

TEST(TrimTrainingSession, LeavesTheInputUntouched) {
  const TrainingSession original = fiveLapSession();
  const TrainingSession copy = original;
  trimTrainingSession(original, at(30), at(90));
  EXPECT_EQ(original, copy);
  EXPECT_EQ(original.sessions[0].laps[0].hrSamples.size(), 7u);
}

}  // namespace
}  // namespace kestrun
