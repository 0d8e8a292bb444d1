// FIT activity files to sessions: fixtures written by the published FIT SDK (tests/core/parsers/oracle)
// and files written byte by byte for the lap-assignment and compressed-timestamp rules.
#include <gtest/gtest.h>

#include <random>

#include "core/common/numeric_helpers.h"
#include "core/features/training/fit/fit_errors.h"
#include "core/features/training/fit/fit_file.h"
#include "core/features/training/parsers/fit_activity_parser.h"
#include "core/parsers/parser_test_support.h"
#include "core/vocab/test_support.h"

namespace kestrun {
namespace {

using namespace parsers_test;

constexpr int64_t kStart = 1714802400;  // 2024-05-04T06:00:00Z, the fixtures' start and time_created
constexpr int64_t kStartMs = kStart * 1000;

DateTime utc(int64_t unixSeconds) { return DateTime::fromSecondsSinceEpoch(unixSeconds, true); }

TrainingSession parseFixture(const std::string& name, const ParseFitOptions& options = {}) {
  const Bytes bytes = readBytes(fixture(name));
  auto session = parseFit(bytes, options);
  if (!session) throw std::runtime_error("no session from " + name);
  return *session;
}

std::vector<int64_t> hrTimes(const Lap& lap) {
  std::vector<int64_t> out;
  for (const auto& [t, v] : lap.hrSamples) out.push_back(t.microsecondsSinceEpoch() / 1'000'000 - kStart);
  return out;
}

TEST(FitActivityParser, SingleSportWithTwoLaps) {
  test::ScopedTimeZone tz("Europe/Helsinki");
  const TrainingSession s = parseFixture("single_two_laps.fit");
  EXPECT_EQ(s.id, std::to_string(kStartMs));  // Garmin: time_created
  EXPECT_EQ(s.integration, "garmin");
  EXPECT_EQ(s.type, "trail run");
  EXPECT_EQ(s.startTime, utc(kStart));
  EXPECT_EQ(s.endTime, utc(kStart + 240));
  EXPECT_EQ(s.duration, std::chrono::seconds(240));
  EXPECT_EQ(s.date, DateTime::local(2024, 5, 4));
  EXPECT_EQ(s.startTimeUtcOffset, 0);
  ASSERT_TRUE(s.device);
  EXPECT_EQ(s.device->manufacturer, "garmin");
  EXPECT_EQ(s.device->product, "GarminProduct.fenix7ProSolar");
  EXPECT_EQ(s.device->serialNumber, "-1");
  EXPECT_EQ(s.device->deviceType, "unknown");
  EXPECT_DOUBLE_EQ(*s.exerciseLoad, 42.5);
  EXPECT_DOUBLE_EQ(s.aerobicTrainingEffect, 2.5);
  EXPECT_DOUBLE_EQ(s.anaerobicTrainingEffect, 0.8);
  EXPECT_EQ(s.caloriesTotal, 100);
  EXPECT_DOUBLE_EQ(s.speedAvg, 3.1);  // enhanced value wins
  EXPECT_DOUBLE_EQ(s.paceAverage, 1000.0 / 3.1);
  EXPECT_EQ(s.hrAverage, 140);

  ASSERT_EQ(s.sessions.size(), 1u);
  const TrainingSubSession& seg = s.sessions[0];
  EXPECT_EQ(seg.id, "trail run_" + std::to_string(kStartMs));
  EXPECT_EQ(seg.type, "trail run");
  EXPECT_EQ(seg.normalizedPower, 230.0);
  ASSERT_EQ(seg.laps.size(), 2u);
  const Lap& a = seg.laps[0];
  const Lap& b = seg.laps[1];
  EXPECT_EQ(a.id, std::to_string(kStartMs));
  EXPECT_EQ(b.id, std::to_string(kStartMs + 120'000));
  EXPECT_EQ(a.subSessionId, seg.id);
  EXPECT_EQ(a.type, "1");
  EXPECT_EQ(b.type, "Unknown");
  EXPECT_EQ(a.triggerMethod, "2");
  // The record at 120 s, the shared boundary, belongs to the first lap only; the one at 0 s to the first.
  EXPECT_EQ(a.hrSamples.size(), 121u);
  EXPECT_EQ(hrTimes(a).front(), 0);
  EXPECT_EQ(hrTimes(a).back(), 120);
  EXPECT_EQ(b.hrSamples.size(), 120u);
  EXPECT_EQ(hrTimes(b).front(), 121);
  EXPECT_EQ(a.positionSamples.size(), 121u);
  EXPECT_NEAR(a.positionSamples.front().second.latitude, 60.17, 1e-6);
  EXPECT_NEAR(a.positionSamples.front().second.longitude, 24.94, 1e-6);
  // Enhanced speed and altitude replace the plain ones; a speed of 0 leaves no pace entry.
  EXPECT_DOUBLE_EQ(*a.speedSamples.find(utc(kStart + 3)), 4.0);
  EXPECT_DOUBLE_EQ(*a.altitudeSamples.find(utc(kStart + 3)), 33.0);
  EXPECT_DOUBLE_EQ(*a.speedSamples.find(utc(kStart + 5)), 0.0);
  EXPECT_FALSE(a.paceSamples.contains(utc(kStart + 5)));
  EXPECT_EQ(a.paceSamples.size(), 121u - 12u);
  EXPECT_DOUBLE_EQ(a.paceMin, 250.0);  // 1000 / 4
  EXPECT_DOUBLE_EQ(a.paceAverage, 1000.0 / 3.0);
  EXPECT_DOUBLE_EQ(a.altitudeMax, 33.0);
  EXPECT_DOUBLE_EQ(a.altitudeMin, 20.0);
  EXPECT_DOUBLE_EQ(*a.powerSamples.find(utc(kStart + 7)), 207.0);
  EXPECT_DOUBLE_EQ(*a.cadenceSamples.find(utc(kStart + 7)), 82.0);
  EXPECT_DOUBLE_EQ(*a.distanceSamples.find(utc(kStart + 7)), 21.0);
}

TEST(FitActivityParser, OptionsOverrideIdAndIntegration) {
  const TrainingSession s =
      parseFixture("single_two_laps.fit", {.idFromIntegration = "12345", .integration = "intervals"});
  EXPECT_EQ(s.id, "12345");
  EXPECT_EQ(s.integration, "intervals");
  EXPECT_DOUBLE_EQ(*s.exerciseLoad, 0.0);  // training effects are summed for Garmin only
  EXPECT_DOUBLE_EQ(s.aerobicTrainingEffect, 0.0);
  EXPECT_EQ(s.device->manufacturer, "garmin");
}

TEST(FitActivityParser, MultisportSumsSegmentsAndAggregatesSamples) {
  testing::internal::CaptureStdout();
  const TrainingSession s = parseFixture("multisport.fit");
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(s.type, "multisport");
  EXPECT_EQ(s.device->product, "Edge Multi");
  ASSERT_EQ(s.sessions.size(), 2u);
  EXPECT_EQ(s.sessions[0].id, "run_" + std::to_string(kStartMs));
  EXPECT_EQ(s.sessions[1].id, "bike_" + std::to_string(kStartMs + 60'000));
  ASSERT_EQ(s.sessions[0].laps.size(), 1u);
  ASSERT_EQ(s.sessions[1].laps.size(), 1u);
  EXPECT_EQ(s.sessions[1].laps[0].subSessionId, s.sessions[1].id);
  EXPECT_NE(out.find("warning: laps and sub sessions do not match: 1 2, session: run_"), std::string::npos) << out;
  EXPECT_DOUBLE_EQ(*s.exerciseLoad, 120.0);
  EXPECT_DOUBLE_EQ(s.totalDistance, 660.0);
  EXPECT_EQ(s.caloriesTotal, 70);
  EXPECT_EQ(s.hrAverage, 140);  // (61 × 150 + 60 × 130) / 121, truncated
  EXPECT_EQ(s.hrMax, 150);
  EXPECT_DOUBLE_EQ(s.speedMax, 8.0);
  EXPECT_EQ(s.duration, std::chrono::seconds(120));
}

TEST(FitActivityParser, FileWithoutLapsGetsOneLapFromTheSegment) {
  const TrainingSession s = parseFixture("no_laps.fit");
  EXPECT_EQ(s.id, std::to_string(kStartMs) + "_1234");  // other makers: time_created and serial number
  EXPECT_EQ(s.integration, "unknown");
  EXPECT_EQ(s.device->manufacturer, "unknown");
  EXPECT_EQ(s.device->product, "unknown");
  ASSERT_EQ(s.sessions.size(), 1u);
  ASSERT_EQ(s.sessions[0].laps.size(), 1u);
  const Lap& lap = s.sessions[0].laps[0];
  EXPECT_EQ(lap.id, s.sessions[0].id);
  EXPECT_EQ(lap.type, "cycling");
  EXPECT_EQ(lap.hrSamples.size(), 31u);
  EXPECT_EQ(lap.endTime, utc(kStart + 30));
}

TEST(FitActivityParser, DeveloperFieldsLeaveTheProfileFieldsIntact) {
  const TrainingSession s = parseFixture("developer_fields.fit");
  const Lap& lap = s.sessions.at(0).laps.at(0);
  EXPECT_EQ(lap.hrSamples.size(), 21u);
  EXPECT_EQ(*lap.hrSamples.find(utc(kStart + 20)), 140);
  EXPECT_DOUBLE_EQ(*lap.powerSamples.find(utc(kStart + 20)), 220.0);
}

TEST(FitActivityParser, SportWithoutProfileNameComesFromTheSportNumber) {
  const TrainingSession s = parseFixture("sport_without_profile_name.fit");
  const TrainingSubSession& seg = s.sessions.at(0);
  EXPECT_EQ(seg.type, "e biking");
  EXPECT_EQ(seg.id, "e biking_" + std::to_string(kStartMs));
  EXPECT_EQ(s.type, "e biking");
  EXPECT_TRUE(SportClassifier::isCyclingType(s.type));
  EXPECT_EQ(s.id, std::to_string(kStartMs) + "_777");

  // Running by number is recognised as running; a number the profile does not name stays "Unknown".
  const Bytes running = ActivityBytes(kStart, 32).record(kStart, 100).lap(kStart, 10).session(kStart, 10, 1).bytes();
  const auto r = parseFit(running);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->type, "running");
  EXPECT_EQ(r->sessions[0].id, "running_" + std::to_string(kStartMs));
  EXPECT_TRUE(SportClassifier::isRunningType(r->type));
  const Bytes unnamed = ActivityBytes(kStart, 32).record(kStart, 100).lap(kStart, 10).session(kStart, 10, 200).bytes();
  const auto u = parseFit(unnamed);
  ASSERT_TRUE(u);
  EXPECT_EQ(u->sessions[0].id, "Unknown_" + std::to_string(kStartMs));
  EXPECT_EQ(u->type, "unknown");
}

TEST(FitActivityParser, IdAndDevicePerMaker) {
  struct Case {
    uint16_t manufacturer;
    uint32_t serial;  // 0: none
    std::string id, deviceManufacturer, product;
  };
  const std::string created = std::to_string((kStart + 7) * 1000);
  const Case cases[] = {
      {1, 99, created, "garmin", "GarminProduct.hrm1"},
      {123, 99, "running_" + std::to_string(kStartMs), "polar", "unknown"},
      {32, 99, created + "_99", "unknown", "unknown"},
      {32, 0, created + "_4", "unknown", "unknown"},  // no serial number: the file type
      {74, 0, created + "_4", "unknown", "unknown"},  // a maker number nobody knows
      {15, 99, created + "_99", "unknown", "unknown"},
  };
  for (const Case& c : cases) {
    const auto s = parseFit(
        ActivityBytes(kStart + 7, c.manufacturer, 4, c.serial).record(kStart, 1).lap(kStart, 5).session(kStart, 5).bytes());
    ASSERT_TRUE(s) << c.manufacturer;
    EXPECT_EQ(s->id, c.id) << c.manufacturer;
    EXPECT_EQ(s->integration, c.deviceManufacturer) << c.manufacturer;
    EXPECT_EQ(s->device->manufacturer, c.deviceManufacturer) << c.manufacturer;
    EXPECT_EQ(s->device->product, c.product) << c.manufacturer;
    EXPECT_EQ(s->device->serialNumber, "-1") << c.manufacturer;
  }
}

TEST(FitActivityParser, DateIsTheUtcDayOfTheStart) {
  test::ScopedTimeZone tz("Europe/Helsinki");
  const int64_t lateUtc = kStart + 17 * 3600 + 1800;  // 2024-05-04T23:30:00Z, 02:30 on 5 May in Helsinki
  const auto s = parseFit(ActivityBytes(lateUtc).record(lateUtc, 1).lap(lateUtc, 60).session(lateUtc, 60).bytes());
  ASSERT_TRUE(s);
  EXPECT_EQ(s->date, DateTime::local(2024, 5, 4));
}

TEST(FitActivityParser, MultisportWithoutLapsWarnsForTheLaterSegments) {
  testing::internal::CaptureStdout();
  const auto s = parseFit(ActivityBytes(kStart, 32)
                              .record(kStart, 1)
                              .record(kStart + 40, 2)
                              .session(kStart, 30, 1)
                              .session(kStart + 30, 30, 2)
                              .bytes());
  const std::string out = testing::internal::GetCapturedStdout();
  ASSERT_TRUE(s);
  ASSERT_EQ(s->sessions.size(), 2u);
  ASSERT_EQ(s->sessions[0].laps.size(), 1u);
  EXPECT_EQ(s->sessions[0].laps[0].id, "running_" + std::to_string(kStartMs));
  EXPECT_EQ(s->sessions[0].laps[0].hrSamples.size(), 2u);  // the later record is nearest to the only lap
  EXPECT_TRUE(s->sessions[1].laps.empty());
  const std::string second = "cycling_" + std::to_string(kStartMs + 30'000);
  EXPECT_EQ(out, "warning: No laps for session: " + second + "\n" +
                     "warning: laps and sub sessions do not match: 0 1, session: " + second +
                     ", lap: running_" + std::to_string(kStartMs) + "\n");
}

TEST(FitActivityParser, PolarFillerLapCoversTheEndOfTheSession) {
  const TrainingSession s = parseFixture("polar_filler_lap.fit");
  EXPECT_EQ(s.integration, "polar");
  EXPECT_EQ(s.id, "running_" + std::to_string(kStartMs));  // first segment's type and start
  const auto& laps = s.sessions.at(0).laps;
  ASSERT_EQ(laps.size(), 2u);
  EXPECT_EQ(laps[1].id, std::to_string(kStartMs + 50'000));
  EXPECT_EQ(laps[1].duration, std::chrono::seconds(10));
  EXPECT_EQ(laps[1].hrSamples.size(), 10u);  // 51..60 s
  EXPECT_EQ(laps[0].hrSamples.size(), 51u);  // 0..50 s

  // A gap of 2 s adds nothing.
  const Bytes shortGap =
      ActivityBytes(kStart, 123).record(kStart, 100).lap(kStart, 58).session(kStart, 60).bytes();
  EXPECT_EQ(parseFit(shortGap)->sessions[0].laps.size(), 1u);
}

TEST(FitActivityParser, RecordsGoToTheNearestLapAndTiesToBoth) {
  // Laps 100..110 and 120..130; records before, in the gap (nearer each side and equidistant) and after.
  const Bytes bytes = ActivityBytes(kStart)
                          .record(kStart + 90, 1)
                          .record(kStart + 100, 2)
                          .record(kStart + 112, 3)
                          .record(kStart + 115, 4)
                          .record(kStart + 118, 5)
                          .record(kStart + 120, 6)
                          .record(kStart + 140, 7)
                          .lap(kStart + 100, 10)
                          .lap(kStart + 120, 10)
                          .session(kStart + 100, 30)
                          .bytes();
  const auto s = parseFit(bytes);
  ASSERT_TRUE(s);
  const auto& laps = s->sessions.at(0).laps;
  ASSERT_EQ(laps.size(), 2u);
  auto values = [](const Lap& lap) {
    std::vector<int64_t> v;
    for (const auto& [t, hr] : lap.hrSamples) v.push_back(hr);
    return v;
  };
  EXPECT_EQ(values(laps[0]), (std::vector<int64_t>{1, 2, 3, 4}));
  EXPECT_EQ(values(laps[1]), (std::vector<int64_t>{4, 5, 6, 7}));
}

TEST(FitActivityParser, ARecordStartingTwoLapsAtOnceGoesToBoth) {
  const auto s = parseFit(sharedLapStartActivity(kStart));
  ASSERT_TRUE(s);
  const auto& laps = s->sessions.at(0).laps;
  ASSERT_EQ(laps.size(), 2u);
  EXPECT_EQ(hrTimes(laps[0]), (std::vector<int64_t>{0, 5}));
  EXPECT_EQ(hrTimes(laps[1]), (std::vector<int64_t>{0, 5, 15}));
}

TEST(FitActivityParser, SegmentsTakeLapsEndingUpToFourSecondsLate) {
  testing::internal::CaptureStdout();
  // Segment 0..60 s: a lap ending 4 s after it belongs, one ending 5 s after does not.
  const Bytes bytes = ActivityBytes(kStart, 32)
                          .record(kStart, 1)
                          .lap(kStart, 30, 100)
                          .lap(kStart + 30, 34, 150)
                          .session(kStart, 60)
                          .bytes();
  const auto s = parseFit(bytes);
  ASSERT_TRUE(s);
  ASSERT_EQ(s->sessions[0].laps.size(), 2u);
  EXPECT_EQ(s->sessions[0].caloriesTotal, 250);  // no calories in the session message: the laps' sum
  EXPECT_EQ(s->caloriesTotal, 0);                // the session keeps the parsed segment's
  const Bytes late = ActivityBytes(kStart, 32).record(kStart, 1).lap(kStart, 30).lap(kStart + 30, 35).session(kStart, 60).bytes();
  const auto l = parseFit(late);
  ASSERT_TRUE(l);
  EXPECT_EQ(l->sessions[0].laps.size(), 1u);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("warning: laps and sub sessions do not match: 1 2, session: running_" + std::to_string(kStartMs) +
                     ", lap: " + std::to_string(kStartMs)),
            std::string::npos)
      << out;
}

TEST(FitActivityParser, RecordWithoutAnyTimeIsKeyedAtTheEpoch) {
  const Bytes noTime = dataRecord(0x01, concat({le(0xFFFFFFFF, 4), {9}, le(0x7FFFFFFF, 4), le(0x7FFFFFFF, 4)}));
  const Bytes bytes =
      ActivityBytes(kStart).raw(noTime).record(kStart + 5, 1).lap(kStart, 10).lap(kStart + 10, 10).session(kStart, 20).bytes();
  const auto s = parseFit(bytes);
  ASSERT_TRUE(s);
  const Lap& first = s->sessions[0].laps[0];
  ASSERT_EQ(first.hrSamples.size(), 2u);
  EXPECT_EQ(first.hrSamples.front().first, DateTime::fromMillisecondsSinceEpoch(0, true));
  EXPECT_EQ(first.hrSamples.front().second, 9);
  EXPECT_TRUE(s->sessions[0].laps[1].hrSamples.empty());
}

TEST(FitActivityParser, PositionNeedsBothCoordinates) {
  const uint32_t lat = 717856062, lon = 297545790;
  const Bytes bytes = ActivityBytes(kStart)
                          .record(kStart, 1, lat, lon)
                          .record(kStart + 1, 2, lat)
                          .lap(kStart, 5)
                          .session(kStart, 5)
                          .bytes();
  const auto s = parseFit(bytes);
  ASSERT_TRUE(s);
  const Lap& lap = s->sessions[0].laps[0];
  EXPECT_EQ(lap.positionSamples.size(), 1u);
  EXPECT_EQ(lap.hrSamples.size(), 2u);
}

TEST(FitActivityParser, CompressedTimestampRecordsKeepTheirOwnTimes) {
  const auto s = parseFit(compressedTimestampActivity(kStart));
  ASSERT_TRUE(s);
  const Lap& lap = s->sessions[0].laps[0];
  ASSERT_EQ(lap.hrSamples.size(), 41u);
  for (uint32_t k = 0; k <= 40; ++k) EXPECT_EQ(*lap.hrSamples.find(utc(kStart + k)), 100 + k) << k;
}

TEST(FitActivityParser, NotAnActivityGivesNoSession) {
  struct Case {
    const char* name;
    Bytes bytes;
  };
  const Case cases[] = {
      {"course file", ActivityBytes(kStart, 1, 6).record(kStart, 1).lap(kStart, 5).session(kStart, 5).bytes()},
      {"settings file", ActivityBytes(kStart, 1, 2).session(kStart, 5).bytes()},
      {"unknown file type", ActivityBytes(kStart, 1, 250).session(kStart, 5).bytes()},
      {"activity without session", ActivityBytes(kStart).record(kStart, 1).lap(kStart, 5).bytes()},
      {"no file_id", fit::test::fitFile(concat({definition(0, 20, {{253, 4, 0x86}, {3, 1, 0x02}}),
                                                dataRecord(0x00, concat({le(fitSeconds(kStart), 4), {90}}))}))},
  };
  for (const Case& c : cases) EXPECT_FALSE(parseFit(c.bytes)) << c.name;
  // A workout file holding sessions is read like an activity.
  EXPECT_TRUE(parseFit(ActivityBytes(kStart, 1, 5).record(kStart, 1).lap(kStart, 5).session(kStart, 5).bytes()));
}

TEST(FitActivityParser, BrokenFilesRaiseAndBuildNothing) {
  Bytes good = readBytes(fixture("single_two_laps.fit"));
  Bytes badCrc = good;
  badCrc.back() ^= 0xFF;
  EXPECT_THROW(parseFit(badCrc), std::exception);
  for (size_t cut : {size_t{0}, size_t{5}, size_t{13}, good.size() / 2, good.size() - 1}) {
    Bytes truncated(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(cut));
    EXPECT_THROW(parseFit(truncated), std::exception) << cut;
  }
  // A lap without its required elapsed time fails the parse.
  const Bytes lapWithoutTime =
      ActivityBytes(kStart)
          .raw(concat({definition(5, 19, {{2, 4, 0x86}}), dataRecord(0x05, le(fitSeconds(kStart), 4))}))
          .session(kStart, 5)
          .bytes();
  EXPECT_THROW(parseFit(lapWithoutTime), FormatError);
}

TEST(FitActivityParserHelpers, SportProductFileTypeRules) {
  using namespace fit_parser;
  EXPECT_EQ(parseFitSport("Sport.running"), "running");
  EXPECT_EQ(parseFitSport("Trail Run"), "trail run");
  EXPECT_EQ(parseFitSport(""), "");
  EXPECT_EQ(sportNameFromEnumeration(21), "e biking");
  EXPECT_EQ(sportNameFromEnumeration(2), "cycling");
  EXPECT_EQ(sportNameFromEnumeration(60), std::nullopt);
  EXPECT_EQ(parseProductName(4375, 1), "GarminProduct.fenix7ProSolar");
  EXPECT_EQ(parseProductName(-1, 1), "unknown");
  EXPECT_EQ(parseProductName(65533, 1), "unknown");
  EXPECT_EQ(parseProductName(4375, 15), "unknown");
  EXPECT_EQ(parseProductName(4375, std::nullopt), "unknown");
  EXPECT_TRUE(isValidFile(4));
  EXPECT_TRUE(isValidFile(5));
  for (auto t : {std::optional<int64_t>{}, std::optional<int64_t>{6}, std::optional<int64_t>{2},
                 std::optional<int64_t>{8}, std::optional<int64_t>{250}})
    EXPECT_FALSE(isValidFile(t));
}

}  // namespace
}  // namespace kestrun

namespace kestrun {
namespace {

// The assignment rule read literally, one lap at a time against every other lap; a record that no lap
// holds after its start goes to the laps it starts.
std::vector<size_t> lapsByTheRule(const std::vector<Lap>& laps, int64_t t) {
  std::vector<size_t> out;
  auto us = [](const DateTime& d) { return d.microsecondsSinceEpoch(); };
  auto holds = [&](const Lap& l) { return us(l.startTime) < t && t <= us(l.endTime); };
  const bool anyHolds = std::any_of(laps.begin(), laps.end(), holds);
  for (size_t i = 0; i < laps.size(); ++i) {
    const Lap& l = laps[i];
    bool belongs = holds(l) || (!anyHolds && us(l.startTime) == t);
    if (!belongs && !anyHolds) {
      auto distance = [&](const Lap& x) { return t < us(x.startTime) ? us(x.startTime) - t : t - us(x.endTime); };
      belongs = true;
      for (const Lap& other : laps) {
        if (other == l) continue;
        const bool covers = us(other.startTime) <= t && t <= us(other.endTime);
        if (covers || distance(other) < distance(l)) belongs = false;
      }
    }
    if (belongs) out.push_back(i);
  }
  return out;
}

TEST(FitActivityParserHelpers, LapAssignmentMatchesTheRuleOnRandomLayouts) {
  std::mt19937 rng(7);
  for (int round = 0; round < 400; ++round) {
    std::vector<Lap> laps;
    const int count = 1 + static_cast<int>(rng() % 6);
    for (int k = 0; k < count; ++k) {
      if (k > 0 && rng() % 6 == 0) {  // an exact duplicate, or the same interval with another value
        Lap copy = laps[rng() % laps.size()];
        if (rng() % 2) copy.totalDistance += 1;
        laps.push_back(copy);
        continue;
      }
      const int64_t start = static_cast<int64_t>(rng() % 40);
      const int64_t length = static_cast<int64_t>(rng() % 12);  // zero-length laps too
      const DateTime s = DateTime::fromSecondsSinceEpoch(start, true);
      laps.emplace_back(std::to_string(start), s, s.add(std::chrono::seconds(length)), std::chrono::seconds(length));
    }
    std::vector<DateTime> times;
    for (int64_t t = -3; t <= 55; ++t) times.push_back(DateTime::fromSecondsSinceEpoch(t, true));
    const auto got = fit_parser::recordLaps(laps, times);
    for (size_t r = 0; r < times.size(); ++r)
      ASSERT_EQ(got[r], lapsByTheRule(laps, times[r].microsecondsSinceEpoch())) << "round " << round << " t " << r;
  }
}

}  // namespace
}  // namespace kestrun

namespace kestrun {
namespace {

TEST(FitActivityParser, ParsedSessionsSurviveTheirMapAndJsonForms) {
  for (const char* name : {"single_two_laps.fit", "multisport.fit", "no_laps.fit", "developer_fields.fit",
                           "sport_without_profile_name.fit", "polar_filler_lap.fit"}) {
    testing::internal::CaptureStdout();
    TrainingSession s = parseFixture(name);
    testing::internal::GetCapturedStdout();
    s.device->id = 7;  // the map form carries a stored device; the save pipeline gives it its id
    EXPECT_NO_THROW((void)s.toJson()) << name;
    EXPECT_EQ(TrainingSession::fromMap(s.toMap()), s) << name;
  }
}

}  // namespace
}  // namespace kestrun
