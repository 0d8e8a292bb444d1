#include "core/features/training/model/session_model_mapper.h"

#include <gtest/gtest.h>

#include "model_fixtures.h"

#include <QTemporaryDir>
#include <cmath>

#include "core/kernel/clock.h"
#include "core/logging/kestrun_logger.h"

namespace kestrun {
namespace {

using test::utcS;

// Stored times come back marked local.
DateTime stored(int64_t seconds) { return DateTime::fromSecondsSinceEpoch(seconds, false); }
constexpr int64_t kT0 = 1710496800;  // 2024-03-15T10:00:00Z

TrainingSessionEntity sessionRow(const std::string& id = "s-1") {
  TrainingSessionEntity r;
  r.id = id;
  r.type = "Running";
  r.integration = "garmin";
  r.startTime = stored(kT0);
  r.endTime = stored(kT0 + 3600);
  r.durationSeconds = 3600;
  r.deviceId = 7;
  return r;
}

TrainingSessionSessionEntity segmentRow(const std::string& id, const std::string& sessionId = "s-1") {
  TrainingSessionSessionEntity r;
  r.id = id;
  r.sessionId = sessionId;
  r.type = "Running";
  r.startTime = stored(kT0);
  r.endTime = stored(kT0 + 3600);
  r.durationSeconds = 3600;
  return r;
}

SessionLap lapRow(const std::string& id, const std::string& subSessionId, int64_t start = kT0, int64_t end = kT0 + 3600) {
  SessionLap r;
  r.id = id;
  r.sessionId = "s-1";
  r.subSessionId = subSessionId;
  r.startTime = stored(start);
  r.endTime = stored(end);
  r.durationSeconds = end - start;
  return r;
}

std::vector<HeartRateZone> hrZones() {
  return {{"Zone 1", 100, 139}, {"Zone 2", 140, 159}, {"Zone 3", 160, 179}};
}

TEST(FromEntityLap, HeartRateZoneTimeGoesToTheZoneOfTheOpeningSample) {
  TrainingSamplesData w;
  w.hrSamples = IntSeries{{utcS(kT0), 120}, {utcS(kT0 + 10), 150}, {utcS(kT0 + 25), 170}};
  const Lap lap = fromEntityLap(lapRow("l", "seg"), hrZones(), {}, &w, false, 0);
  EXPECT_EQ(*lap.hrDurationInZones.find("Zone 1"), std::chrono::seconds(10));
  EXPECT_EQ(*lap.hrDurationInZones.find("Zone 2"), std::chrono::seconds(15));
  EXPECT_EQ(*lap.hrDurationInZones.find("Zone 3"), std::chrono::seconds(0));
  EXPECT_EQ(lap.paceMin, 0);
  EXPECT_TRUE(lap.powerDurationInZones.empty());
}

TEST(FromEntityLap, ZoneChoiceAtTheEdges) {
  const auto zones = hrZones();
  EXPECT_EQ(heartRateZoneFor(90, zones)->name, "Zone 1");
  EXPECT_EQ(heartRateZoneFor(200, zones)->name, "Zone 3");
  const std::vector<HeartRateZone> gap = {{"A", 100, 139}, {"B", 150, 179}};
  EXPECT_EQ(heartRateZoneFor(145, gap), nullptr);

  const std::vector<PaceZone> pace = {{"P1", 4.0, 5.0}, {"P2", 6.0, 5.0}, {"P3", 6.0, 7.0}};
  EXPECT_EQ(paceZoneFor(5.5, pace)->name, "P2");
  EXPECT_EQ(paceZoneFor(3.0, pace)->name, "P1");
  EXPECT_EQ(paceZoneFor(8.0, pace)->name, "P3");
  EXPECT_EQ(paceZoneFor(0.0, pace), nullptr);  // no speed is in no zone, not the fastest one
  EXPECT_EQ(paceZoneFor(NAN, pace), nullptr);
}

TEST(FromEntityLap, SpeedToPaceAndPaceZones) {
  TrainingSamplesData w;
  w.speedSamples = RealSeries{{utcS(kT0), 0.0}, {utcS(kT0 + 10), 4.0}, {utcS(kT0 + 20), 4.0}};
  const std::vector<PaceZone> zones = {{"Fast", 3.0, 4.0}, {"Easy", 4.0, 6.0}};
  const Lap lap = fromEntityLap(lapRow("l", "seg"), {}, zones, &w, false, 0);
  ASSERT_EQ(lap.paceSamples.size(), 3u);
  EXPECT_EQ(lap.paceSamples.at(0).second, 0);
  EXPECT_EQ(lap.paceSamples.at(1).second, 250);
  EXPECT_DOUBLE_EQ(lap.paceAverage, 500.0 / 3);
  EXPECT_EQ(lap.paceMax, 250);
  EXPECT_EQ(lap.speedMax, 4.0);
  // 10 s after the standing sample count nowhere; 10 s at 4:10 min/km count as Easy.
  EXPECT_EQ(*lap.paceDurationInZones.find("Fast"), std::chrono::seconds(0));
  EXPECT_EQ(*lap.paceDurationInZones.find("Easy"), std::chrono::seconds(10));
}

TEST(FromEntityLap, MilesModeConvertsOnce) {
  TrainingSamplesData w;
  w.speedSamples = RealSeries{{utcS(kT0), 4.0}};
  w.distanceSamples = RealSeries{{utcS(kT0), 1000.0}};
  SessionLap row = lapRow("l", "seg");
  row.totalDistance = 1000;
  row.paceAverage = INFINITY;
  const Lap lap = fromEntityLap(row, {}, {}, &w, true, 0);
  EXPECT_NEAR(lap.speedSamples.at(0).second, 8.94776, 1e-9);
  EXPECT_NEAR(lap.paceSamples.at(0).second, 402.335, 1e-9);
  EXPECT_NEAR(lap.speedMax, 8.94776, 1e-9);
  EXPECT_NEAR(lap.paceMax, 402.335, 1e-9);
  EXPECT_NEAR(lap.distanceSamples.at(0).second, 621.371, 1e-9);
  EXPECT_NEAR(lap.totalDistance, 621.371, 1e-9);

  SessionLap infinite = lapRow("l", "seg");
  infinite.paceAverage = INFINITY;
  EXPECT_EQ(fromEntityLap(infinite, {}, {}, nullptr, false, 0).paceAverage, 0);
}

TEST(FromEntityLap, OffsetMovesKeysAndTimes) {
  TrainingSamplesData w;
  w.hrSamples = IntSeries{{utcS(kT0 + 5), 120}};
  const Lap back = fromEntityLap(lapRow("l", "seg"), {}, {}, &w, false, -18000);
  EXPECT_EQ(back.hrSamples.at(0).first, utcS(kT0 + 5 - 18000));
  EXPECT_EQ(back.startTime, stored(kT0 - 18000));
  const Lap same = fromEntityLap(lapRow("l", "seg"), {}, {}, &w, false, 0);
  EXPECT_EQ(same.hrSamples.at(0).first, utcS(kT0 + 5));
}

TEST(FromEntityLap, WarnsWhenPositionsFallOutside) {
  std::vector<std::string> lines;
  QTemporaryDir dataFolder;
  LogManager::setConsoleSink([](const std::string&) {});
  LogManager::initialize(false, dataFolder.path().toStdString());
  const int id = LogManager::subscribe([&](const LogEvent& e) { lines.push_back(e.line); });
  TrainingSamplesData w;
  w.positionSamples = PositionSeries{{utcS(kT0 + 7200), {60.1, 24.9}}};
  const Lap lap = fromEntityLap(lapRow("lap-x", "seg", kT0, kT0 + 60), {}, {}, &w, false, 0);
  LogManager::unsubscribe(id);
  LogManager::resetForTesting();
  LogManager::setConsoleSink(nullptr);
  EXPECT_TRUE(lap.positionSamples.empty());
  ASSERT_FALSE(lines.empty());
  EXPECT_NE(lines.back().find("[fromEntityLap] Samples filtered out by time range. lapId=lap-x"), std::string::npos);
  EXPECT_NE(lines.back().find(" counts(after): pos=0"), std::string::npos);
}

TEST(FromEntityLap, MissingTimesFail) {
  SessionLap row = lapRow("l", "seg");
  row.endTime.reset();
  EXPECT_ANY_THROW(fromEntityLap(row, {}, {}, nullptr, false, 0));
}

TEST(MapTrainingSession, SeriesRuleAndPaceRule) {
  TrainingSessionEntity row = sessionRow();
  row.speedAvg = 0;
  row.speedMax = 9.0;
  row.paceAverage = 0;
  std::vector<TrainingSessionSessionEntity> segs = {segmentRow("seg")};
  std::vector<SessionLap> laps = {lapRow("l", "seg")};
  SamplesMap samples;
  samples["s-1"].speedSamples = RealSeries{{utcS(kT0), 2.0}, {utcS(kT0 + 1), 4.0}, {utcS(kT0 + 2), 0.0}};
  const TrainingSession s = mapTrainingSessionFromEntities(row, segs, laps, std::nullopt, {}, {}, false, &samples);
  EXPECT_DOUBLE_EQ(s.speedAvg, 2.0);
  EXPECT_EQ(s.speedMax, 9.0);  // stored and above 0: stands
  // Pace samples exist in the laps (one per speed sample): mean of 500, 250, 0 and the fastest non-zero.
  EXPECT_DOUBLE_EQ(s.paceAverage, 250.0);
  EXPECT_EQ(s.paceMax, 250);
  const TrainingSubSession& seg = s.sessions.at(0);
  EXPECT_DOUBLE_EQ(seg.speedAvg, 2.0);
  EXPECT_EQ(seg.speedMax, 4.0);
  EXPECT_DOUBLE_EQ(seg.paceAverage, 375.0);
  EXPECT_EQ(seg.paceMax, 500.0);
  EXPECT_EQ(s.distanceUnits, "km");
  EXPECT_EQ(s.durationUnits, "seconds");
}

TEST(MapTrainingSession, PaceRulesWithoutPaceSamples) {
  const RealSeries speed{{utcS(kT0), 2.0}, {utcS(kT0 + 1), 4.0}, {utcS(kT0 + 2), 0.0}};
  struct Case {
    const char* name;
    PaceSummary got;
    double average, max;
  };
  const std::vector<Case> cases = {
      {"session from speed", sessionPaceRule({}, speed, 0.0, false), 375, 250},
      {"segment from speed", segmentPaceRule(speed, std::nullopt, false), 375, 500},
      {"stored average stands", sessionPaceRule({}, speed, 300.0, false), 300, 0},
      {"stored average in miles", segmentPaceRule(speed, 300.0, true), 482.802, 0},
      {"no speed", sessionPaceRule({}, {}, std::nullopt, false), 0, 0},
      {"pace samples win", sessionPaceRule(RealSeries{{utcS(kT0), 0.0}, {utcS(kT0 + 1), 300.0}}, speed, 250.0, false),
       150, 300},
  };
  for (const auto& c : cases) {
    EXPECT_NEAR(c.got.average, c.average, 1e-9) << c.name;
    EXPECT_NEAR(c.got.max, c.max, 1e-9) << c.name;
  }
  // Speeds in miles per hour give seconds per mile.
  const RealSeries mph{{utcS(kT0), 4.0 * 2.23694}};
  EXPECT_NEAR(segmentPaceRule(mph, std::nullopt, true).average, 250 * 1.60934, 1e-9);
}

TEST(MapTrainingSession, AltitudeFromSamples) {
  TrainingSessionEntity row = sessionRow();
  std::vector<TrainingSessionSessionEntity> segs = {segmentRow("seg")};
  std::vector<SessionLap> laps = {lapRow("l", "seg")};
  SamplesMap samples;
  samples["s-1"].altitudeSamples =
      RealSeries{{utcS(kT0), 100.0}, {utcS(kT0 + 1), 110.0}, {utcS(kT0 + 2), 105.0}, {utcS(kT0 + 3), 120.0}};
  const TrainingSession s = mapTrainingSessionFromEntities(row, segs, laps, std::nullopt, {}, {}, false, &samples);
  EXPECT_DOUBLE_EQ(s.altitudeAverage, 108.75);
  EXPECT_EQ(s.altitudeMin, 100);
  EXPECT_EQ(s.altitudeMax, 120);
  EXPECT_EQ(s.ascentTotal, 25);
  EXPECT_EQ(s.descentTotal, 5);
}

TEST(MapTrainingSession, MilesModeStoredValues) {
  TrainingSessionEntity row = sessionRow();
  row.totalDistance = 10000;
  row.speedAvg = 5.0;
  row.paceAverage = 300;
  std::vector<TrainingSessionSessionEntity> segs;
  std::vector<SessionLap> laps;
  const TrainingSession s = mapTrainingSessionFromEntities(row, segs, laps, std::nullopt, {}, {}, true);
  EXPECT_NEAR(s.totalDistance, 6213.71, 1e-9);
  EXPECT_NEAR(s.speedAvg, 11.1847, 1e-9);
  EXPECT_NEAR(s.paceAverage, 482.802, 1e-9);
  EXPECT_EQ(s.distanceUnits, "mi");
  EXPECT_EQ(s.durationUnits, "seconds");
}

// Each record follows its own mark: a read segment (with its laps) placed in a session that was never
// stored gets its values back in stored units, the new session's own values stay as given.
TEST(MapTrainingSession, StoredUnitsFollowEachRecordsOwnMark) {
  TrainingSamplesData w;
  w.speedSamples = RealSeries{{utcS(kT0), 4.0}, {utcS(kT0 + 1), 0.0}};
  w.distanceSamples = RealSeries{{utcS(kT0), 1000.0}, {utcS(kT0 + 1), 1000.0}};
  SamplesMap samples{{"s-1", w}};
  TrainingSessionEntity row = sessionRow();
  row.totalDistance = 10000;
  row.speedAvg = 5.0;
  std::vector<TrainingSessionSessionEntity> segs{segmentRow("seg")};
  segs[0].totalDistance = 9000;
  segs[0].paceAverage = 300;
  SessionLap lap = lapRow("l", "seg");
  lap.speedAvg = 3.5;
  std::vector<SessionLap> laps{lap};
  const TrainingSession metres = mapTrainingSessionFromEntities(row, segs, laps, std::nullopt, {}, {}, false, &samples);
  const TrainingSession miles = mapTrainingSessionFromEntities(row, segs, laps, std::nullopt, {}, {}, true, &samples);
  ASSERT_EQ(miles.storedUnitConversion, StoredUnitConversion::miles);
  EXPECT_FALSE(metres.storedUnitConversion);
  EXPECT_EQ(sessionInStoredUnits(metres), metres);

  TrainingSession fresh("new", "running", "kestrun", metres.date, metres.startTime, metres.endTime, metres.duration);
  fresh.totalDistance = 42;
  fresh.speedAvg = 4.2;
  fresh.sessions = miles.sessions;
  const TrainingSession back = sessionInStoredUnits(fresh);
  EXPECT_EQ(back.totalDistance, 42);
  EXPECT_EQ(back.speedAvg, 4.2);
  const auto& segBack = back.sessions.at(0);
  const auto& segKm = metres.sessions.at(0);
  const Lap& lapBack = segBack.laps.at(0);
  const Lap& lapKm = segKm.laps.at(0);
  EXPECT_FALSE(segBack.storedUnitConversion);
  EXPECT_FALSE(lapBack.storedUnitConversion);
  const std::vector<std::pair<double, double>> values = {
      {segBack.totalDistance, segKm.totalDistance}, {segBack.paceAverage, segKm.paceAverage},
      {segBack.speedAvg, segKm.speedAvg},           {segBack.speedMax, segKm.speedMax},
      {lapBack.speedAvg, lapKm.speedAvg},           {lapBack.speedMax, lapKm.speedMax},
      {lapBack.paceAverage, lapKm.paceAverage},     {lapBack.paceMax, lapKm.paceMax},
  };
  for (size_t i = 0; i < values.size(); ++i) EXPECT_NEAR(values[i].first, values[i].second, 1e-9) << i;
  for (RealSeries Lap::*series : {&Lap::speedSamples, &Lap::distanceSamples, &Lap::paceSamples})
    for (size_t i = 0; i < 2; ++i) EXPECT_NEAR((lapBack.*series).at(i).second, (lapKm.*series).at(i).second, 1e-9);
  EXPECT_EQ(miles.sessions[0].laps[0].storedUnitConversion, StoredUnitConversion::miles);
}

TEST(MapTrainingSession, ZoneTotalsSharesAndNames) {
  TrainingSessionEntity row = sessionRow();
  std::vector<TrainingSessionSessionEntity> segs = {segmentRow("seg")};
  std::vector<SessionLap> laps = {lapRow("l", "seg")};
  const std::vector<HeartRateZone> named = {{"Easy", 100, 139}, {"Steady", 140, 159}, {"Hard", 160, 179}};
  const std::vector<PaceZone> pace = {{"Zone 1", 3.0, 4.0}, {"Zone 2", 4.0, 6.0}};
  SamplesMap samples;
  // 600 s at 4:10/km (Zone 2), then 1800 s at 3:20/km (Zone 1).
  samples["s-1"].speedSamples = RealSeries{{utcS(kT0), 4.0}, {utcS(kT0 + 600), 5.0}, {utcS(kT0 + 2400), 5.0}};
  const TrainingSession s = mapTrainingSessionFromEntities(row, segs, laps, std::nullopt, named, pace, false, &samples);
  // No heart-rate samples: every named zone has zero time, and zones beyond the athlete's list are absent.
  EXPECT_EQ(s.hrZone1, 0);
  EXPECT_EQ(s.hrZone3, 0);
  EXPECT_FALSE(s.hrZone4);
  EXPECT_EQ(s.paceZone1, 1800);
  EXPECT_EQ(s.paceZone2, 600);
  EXPECT_DOUBLE_EQ(*s.pacePercentageInZones.find("Zone 1"), 0.75);
  EXPECT_DOUBLE_EQ(*s.pacePercentageInZones.find("Zone 2"), 0.25);
  EXPECT_TRUE(s.sessions[0].pacePercentageInZones.empty());
}

TEST(MapTrainingSession, WithoutSegmentsEverythingComesFromTheRow) {
  TrainingSessionEntity row = sessionRow();
  row.proteinPercentage = 32.9;
  std::vector<TrainingSessionSessionEntity> segs;
  std::vector<SessionLap> laps;
  Device d;
  d.id = 7;
  d.manufacturer = "Garmin";
  d.product = "Forerunner";
  d.deviceType = "watch";
  const TrainingSession s = mapTrainingSessionFromEntities(row, segs, laps, d, hrZones(), {}, false);
  EXPECT_TRUE(s.sessions.empty());
  EXPECT_TRUE(s.hrDurationInZones.empty());
  EXPECT_FALSE(s.hrZone1);
  EXPECT_FALSE(s.paceZone1);
  EXPECT_EQ(s.deviceId, "7");
  EXPECT_EQ(s.proteinPercentage, 32);
  EXPECT_EQ(s.type, "running");
  EXPECT_FALSE(mapTrainingSessionFromEntities(row, segs, laps, std::nullopt, {}, {}, false).deviceId);
}

TEST(MapTrainingSession, OffsetMovesEverythingAndSetsTheDate) {
  TrainingSessionEntity row = sessionRow();
  row.startTime = stored(kT0 + 13 * 3600);  // 23:00 UTC
  row.startTimeUtcOffset = 3600;
  std::vector<TrainingSessionSessionEntity> segs = {segmentRow("seg")};
  std::vector<SessionLap> laps = {lapRow("l", "seg")};
  SamplesMap samples;
  samples["s-1"].hrSamples = IntSeries{{utcS(kT0 + 10), 120}};
  const TrainingSession s = mapTrainingSessionFromEntities(row, segs, laps, std::nullopt, {}, {}, false, &samples);
  EXPECT_EQ(s.startTime, stored(kT0 + 14 * 3600));
  EXPECT_EQ(s.sessions[0].startTime, stored(kT0 + 3600));
  EXPECT_EQ(s.sessions[0].laps[0].hrSamples.at(0).first, utcS(kT0 + 10 + 3600));
  const DateTime moved = s.startTime;
  EXPECT_EQ(s.date, DateTime::local(moved.year(), moved.month(), moved.day()));
}

TEST(MapTrainingSession, SingleSegmentClaimsLapsWithoutSegmentId) {
  TrainingSessionEntity row = sessionRow();
  {
    std::vector<TrainingSessionSessionEntity> segs = {segmentRow("s-1")};
    std::vector<SessionLap> laps = {lapRow("l", "")};
    const auto s = mapTrainingSessionFromEntities(row, segs, laps, std::nullopt, {}, {}, false);
    EXPECT_EQ(s.sessions[0].laps.size(), 1u);
  }
  {
    std::vector<TrainingSessionSessionEntity> segs = {segmentRow("other")};
    std::vector<SessionLap> laps = {lapRow("l", "")};
    const auto s = mapTrainingSessionFromEntities(row, segs, laps, std::nullopt, {}, {}, false);
    EXPECT_TRUE(s.sessions[0].laps.empty());
  }
}

TEST(MapTrainingSession, StoredIdsComeBackAsModelIds) {
  TrainingSessionEntity row = sessionRow();
  std::vector<TrainingSessionSessionEntity> segs = {segmentRow("s-1::1710496800000"), segmentRow("s-1::second")};
  segs[1].startTime = stored(kT0 + 60);
  std::vector<SessionLap> laps = {lapRow("s-1::1710496800000", "s-1::1710496800000"),
                                  lapRow("legacy-lap", "s-1::second", kT0 + 60, kT0 + 120)};
  const auto s = mapTrainingSessionFromEntities(row, segs, laps, std::nullopt, {}, {}, false);
  ASSERT_EQ(s.sessions.size(), 2u);
  EXPECT_EQ(s.sessions[0].id, "1710496800000");
  EXPECT_EQ(s.sessions[0].laps.at(0).id, "1710496800000");
  EXPECT_EQ(s.sessions[0].laps.at(0).subSessionId, "1710496800000");
  EXPECT_EQ(s.sessions[1].id, "second");
  EXPECT_EQ(s.sessions[1].laps.at(0).id, "legacy-lap");
  EXPECT_EQ(segs[0].id, "s-1::1710496800000");  // the caller's rows are only reordered
}

TEST(MapTrainingSession, SegmentWithoutStartSortsFirstAndTakesNow) {
  setClock(std::make_shared<FakeClock>(DateTime::local(2030, 1, 1, 12)));
  TrainingSessionEntity row = sessionRow();
  TrainingSessionSessionEntity undated = segmentRow("undated");
  undated.startTime.reset();
  std::vector<TrainingSessionSessionEntity> segs = {segmentRow("dated"), undated};
  std::vector<SessionLap> laps;
  const auto s = mapTrainingSessionFromEntities(row, segs, laps, std::nullopt, {}, {}, false);
  setClock(nullptr);
  ASSERT_EQ(s.sessions.size(), 2u);
  EXPECT_EQ(s.sessions[0].id, "undated");
  EXPECT_EQ(s.sessions[0].startTime, DateTime::local(2030, 1, 1, 12));
}

TEST(MapTrainingSession, MissingRequiredValuesFail) {
  std::vector<TrainingSessionSessionEntity> segs;
  std::vector<SessionLap> laps;
  TrainingSessionEntity noDuration = sessionRow();
  noDuration.durationSeconds.reset();
  EXPECT_ANY_THROW(mapTrainingSessionFromEntities(noDuration, segs, laps, std::nullopt, {}, {}, false));
  TrainingSessionEntity noStart = sessionRow();
  noStart.startTime.reset();
  EXPECT_ANY_THROW(mapTrainingSessionFromEntities(noStart, segs, laps, std::nullopt, {}, {}, false));
}

}  // namespace
}  // namespace kestrun
