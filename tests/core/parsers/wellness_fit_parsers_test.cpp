// Sleep and monitoring FIT files to wellness records; the records' JSON and text forms.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "core/features/training/parsers/wellness_fit_parsers.h"
#include "core/parsers/parser_test_support.h"
#include "core/vocab/test_support.h"

namespace kestrun {
namespace {

using namespace parsers_test;

DateTime local(int y, int mo, int d, int h, int mi, int s = 0) { return DateTime::local(y, mo, d, h, mi, s); }

template <class T>
std::vector<std::pair<std::string, T>> entries(const SampleSeries<T>& series) {
  std::vector<std::pair<std::string, T>> out;
  for (const auto& [t, v] : series) out.emplace_back(wellnessIsoText(t), v);
  return out;
}

using IntEntries = std::vector<std::pair<std::string, int64_t>>;

class WellnessFit : public testing::Test {
 protected:
  test::ScopedTimeZone tz_{"Europe/Helsinki"};
};

TEST_F(WellnessFit, SleepNightFromTheSdkFile) {
  const auto sleep = parseSleep(readBytes(fixture("sleep.fit")));
  ASSERT_TRUE(sleep);
  // Starts 01:05 local: the id's hour and minute are zero-padded.
  EXPECT_EQ(sleep->id, "garmin_sleep_2024-03-16_0105");
  EXPECT_EQ(sleep->integration, "garmin");
  EXPECT_EQ(sleep->date, DateTime::local(2024, 3, 16));
  EXPECT_EQ(sleep->startTime, local(2024, 3, 16, 1, 5));
  EXPECT_EQ(sleep->endTime, local(2024, 3, 16, 2, 10));
  EXPECT_EQ(sleep->duration, std::chrono::seconds(3900));
  EXPECT_EQ(sleep->lightSleepDuration, 600);
  EXPECT_EQ(sleep->deepSleepDuration, 1200);
  EXPECT_EQ(sleep->remSleepDuration, 1800);
  EXPECT_EQ(sleep->awakeDuration, 300);
  std::vector<ParsedSleepPhase> phases;
  for (const auto& [t, p] : sleep->hypnogram) phases.push_back(p);
  EXPECT_EQ(phases, (std::vector<ParsedSleepPhase>{ParsedSleepPhase::light, ParsedSleepPhase::deep,
                                                   ParsedSleepPhase::rem, ParsedSleepPhase::awake,
                                                   ParsedSleepPhase::light}));
  // Heart rate: two readings at 01:05 (50 then 70) keep one sample but both count; the end is inside.
  EXPECT_EQ(entries(sleep->hrSamples), (IntEntries{{"2024-03-16T01:05:00.000", 70}, {"2024-03-16T02:10:00.000", 60}}));
  EXPECT_EQ(sleep->hrMin, 50);
  EXPECT_EQ(sleep->hrMax, 70);
  EXPECT_EQ(sleep->hrAverage, 60);
  EXPECT_EQ(entries(sleep->hrvSamples), (IntEntries{{"2024-03-16T01:20:00.000", 45}, {"2024-03-16T01:40:00.000", 60}}));
  EXPECT_EQ(sleep->hrvAverage, 52);
  EXPECT_EQ(sleep->hrvMin, 45);
  // Blood oxygen: one reading plus an interval-0 array read a second apart; the padded 255 is no reading.
  EXPECT_EQ(entries(sleep->spo2Samples), (IntEntries{{"2024-03-16T01:50:00.000", 93},
                                                     {"2024-03-16T01:30:00.000", 95},
                                                     {"2024-03-16T01:30:01.000", 96},
                                                     {"2024-03-16T01:30:02.000", 97}}));
  EXPECT_EQ(sleep->spo2Max, 97);
  EXPECT_EQ(sleep->spo2Min, 93);
  EXPECT_EQ(sleep->spo2Average, 95);
  EXPECT_EQ(sleep->stressMin, -1);
  EXPECT_EQ(sleep->stressMax, 20);
  EXPECT_EQ(sleep->stressAverage, 9);
  EXPECT_EQ(sleep->stressSamples.size(), 2u);
  // The last assessment wins.
  EXPECT_EQ(sleep->overallSleepScore, 80);
  EXPECT_EQ(sleep->sleepQualityScore, 70);
  EXPECT_EQ(sleep->awakeningsCount, 3);
  EXPECT_EQ(sleep->averageStressDuringSleep, 12.5);
  EXPECT_EQ(sleep->deepSleepScore, std::nullopt);
  EXPECT_EQ(sleep->device.toString(), "ParsedDevice(1, 4375, 3456789012)");
  EXPECT_EQ(sleep->device.deviceType, "watch");
}

TEST_F(WellnessFit, HrvArraysFeedTheFiguresWithoutPaddingOrSamples) {
  const auto sleep = parseSleep(readBytes(fixture("sleep_hrv_arrays.fit")));
  ASSERT_TRUE(sleep);
  EXPECT_EQ(sleep->hrvAverage, 850);
  EXPECT_EQ(sleep->hrvMin, 800);
  EXPECT_EQ(sleep->hrvMax, 900);
  EXPECT_TRUE(sleep->hrvSamples.empty());
  EXPECT_EQ(sleep->hrMin, std::nullopt);
  EXPECT_EQ(sleep->device.toString(), "ParsedDevice(Garmin, Unknown, Unknown)");
}

// Beat-to-beat intervals written by hand: whole milliseconds whose seconds are not exact binary fractions.
TEST_F(WellnessFit, HrvArraysKeepEveryWholeMillisecond) {
  const int64_t t = DateTime::local(2024, 3, 15, 1, 0).secondsSinceEpoch();
  struct Case {
    std::vector<uint16_t> raw;  // milliseconds; 0xFFFF pads
    int64_t min, max, average;
  };
  const Case cases[] = {
      {{1001, 1003}, 1001, 1003, 1002},
      {{2002, 0xFFFF, 1015}, 1015, 2002, 1508},
      {{799, 1023, 1009}, 799, 1023, 943},
  };
  for (const Case& c : cases) {
    Bytes intervals;
    for (uint16_t ms : c.raw) intervals = concat({intervals, le(ms, 2)});
    const Bytes bytes = fit::test::fitFile(concat(
        {definition(0, 0, {{0, 1, 0x00}}), dataRecord(0x00, {32}), definition(1, 275, {{253, 4, 0x86}, {0, 1, 0x00}}),
         dataRecord(0x01, concat({le(fitSeconds(t), 4), {2}})),
         definition(2, 78, {{0, static_cast<uint8_t>(2 * c.raw.size()), 0x84}}), dataRecord(0x02, intervals)}));
    const auto sleep = parseSleep(bytes);
    ASSERT_TRUE(sleep);
    EXPECT_EQ(sleep->hrvMin, c.min) << c.raw[0];
    EXPECT_EQ(sleep->hrvMax, c.max) << c.raw[0];
    EXPECT_EQ(sleep->hrvAverage, c.average) << c.raw[0];
  }
}

// file_id, then sleep levels written by hand: (minute after 00:00 local 2024-03-15, level or 0xFF for absent).
Bytes sleepLevels(std::initializer_list<std::pair<int, uint8_t>> levels) {
  const int64_t midnight = DateTime::local(2024, 3, 15).secondsSinceEpoch();
  Bytes records = concat({definition(0, 0, {{0, 1, 0x00}}), dataRecord(0x00, {32}),
                          definition(1, 275, {{253, 4, 0x86}, {0, 1, 0x00}})});
  for (const auto& [minute, level] : levels)
    records = concat({records, dataRecord(0x01, concat({le(fitSeconds(midnight + minute * 60), 4), {level}}))});
  return fit::test::fitFile(records);
}

TEST_F(WellnessFit, SleepLevelsAndPhaseTotals) {
  {
    const auto s = parseSleep(sleepLevels({{0, 2}, {10, 3}, {30, 4}}));
    ASSERT_TRUE(s);
    EXPECT_EQ(s->id, "garmin_sleep_2024-03-15_0000");
    EXPECT_EQ(s->lightSleepDuration, 600);
    EXPECT_EQ(s->deepSleepDuration, 1200);
    EXPECT_EQ(s->remSleepDuration, std::nullopt);
    EXPECT_EQ(s->awakeDuration, std::nullopt);
    EXPECT_EQ(s->hypnogram.size(), 3u);
    EXPECT_EQ(s->hypnogram.back().second, ParsedSleepPhase::rem);
  }
  {
    const auto s = parseSleep(sleepLevels({{7, 3}}));
    ASSERT_TRUE(s);
    EXPECT_EQ(s->startTime, s->endTime);
    EXPECT_EQ(s->duration.count(), 0);
    EXPECT_EQ(s->hypnogram.size(), 1u);
    EXPECT_FALSE(s->deepSleepDuration || s->lightSleepDuration || s->remSleepDuration || s->awakeDuration);
  }
  {
    // Codes 0 and 5 are awake; an absent level adds no entry and its interval is not counted. Out of order in
    // the file, sorted by time.
    const auto s = parseSleep(sleepLevels({{10, 5}, {0, 0}, {20, 0xFF}, {30, 2}}));
    ASSERT_TRUE(s);
    EXPECT_EQ(s->hypnogram.size(), 3u);
    EXPECT_EQ(s->awakeDuration, 1200);
    EXPECT_EQ(s->lightSleepDuration, std::nullopt);
  }
}

// A night of two sleep levels (01:00 and 02:00 local) with extra messages after them.
Bytes nightWith(const Bytes& extra) {
  const int64_t one = DateTime::local(2024, 3, 15, 1, 0).secondsSinceEpoch();
  return fit::test::fitFile(concat({definition(0, 0, {{0, 1, 0x00}}), dataRecord(0x00, {32}),
                                    definition(1, 275, {{253, 4, 0x86}, {0, 1, 0x00}}),
                                    dataRecord(0x01, concat({le(fitSeconds(one), 4), {2}})),
                                    dataRecord(0x01, concat({le(fitSeconds(one + 3600), 4), {3}})), extra}));
}

TEST_F(WellnessFit, DeviceTypeCodes) {
  const char* const names[] = {"watch",        "bike_computer",  "cycling_speed_sensor", "cycling_cadence_sensor",
                               "cycling_power_sensor", "speed_sensor", "cadence_sensor", "power_meter",
                               "unknown",      "unknown"};
  for (uint8_t code = 0; code < 10; ++code) {
    const auto s = parseSleep(nightWith(concat({definition(2, 23, {{1, 1, 0x02}, {2, 2, 0x84}, {3, 4, 0x8C}, {4, 2, 0x84}}),
                                                dataRecord(0x02, concat({{code}, le(1, 2), le(123, 4), le(4375, 2)}))})));
    ASSERT_TRUE(s);
    EXPECT_EQ(s->device.deviceType, names[code]) << int(code);
    EXPECT_EQ(s->device.toString(), "ParsedDevice(1, 4375, 123)");
  }
  // Absent values: the type reads as 0, the texts as "Unknown".
  const auto bare = parseSleep(nightWith(concat({definition(2, 23, {{1, 1, 0x02}, {2, 2, 0x84}, {3, 4, 0x8C}}),
                                                 dataRecord(0x02, concat({{0xFF}, le(0xFFFF, 2), le(0, 4)}))})));
  ASSERT_TRUE(bare);
  EXPECT_EQ(bare->device.deviceType, "watch");
  EXPECT_EQ(bare->device.toString(), "ParsedDevice(Unknown, Unknown, Unknown)");
}

TEST_F(WellnessFit, RecordHeartRatesWhenNoMonitoringRateFallsInTheNight) {
  const int64_t one = DateTime::local(2024, 3, 15, 1, 0).secondsSinceEpoch();
  auto rate = [](uint8_t local, int64_t at, uint8_t bpm) { return dataRecord(local, concat({le(fitSeconds(at), 4), {bpm}})); };
  // A monitoring heart rate outside the night does not hold back the record heart rates inside it.
  const auto s = parseSleep(nightWith(concat({definition(2, 55, {{253, 4, 0x86}, {27, 1, 0x02}}), rate(0x02, one - 60, 90),
                                              definition(3, 20, {{253, 4, 0x86}, {3, 1, 0x02}}), rate(0x03, one + 60, 50),
                                              rate(0x03, one + 3600, 55), rate(0x03, one + 3601, 99)})));
  ASSERT_TRUE(s);
  EXPECT_EQ(entries(s->hrSamples), (IntEntries{{"2024-03-15T01:01:00.000", 50}, {"2024-03-15T02:00:00.000", 55}}));
  EXPECT_EQ(s->hrAverage, 52);
  EXPECT_EQ(s->hrMin, 50);
  EXPECT_EQ(s->hrMax, 55);
}

TEST_F(WellnessFit, DailyActivityFromTheSdkFile) {
  const auto day = parseDailyActivity(readBytes(fixture("monitoring.fit")));
  ASSERT_TRUE(day);
  EXPECT_EQ(day->summaryId, "garmin_activity_2024-03-15");
  EXPECT_EQ(day->date, DateTime::local(2024, 3, 15));
  // Largest per activity type, summed over types: running 5000 + walking 3500 (next day); cycling has no steps.
  EXPECT_EQ(day->steps, 8500);
  EXPECT_DOUBLE_EQ(day->distanceInMeters, 26000.0);  // 4000 running + 2000 walking + 20000 cycling
  EXPECT_EQ(day->activeTimeInSeconds, 610);           // 10 (no type: 10.5, 10.7) + 600 running
  EXPECT_EQ(day->activeKilocalories, 300);
  EXPECT_EQ(day->bmrKilocalories, 1800);  // 2100 - 300
  EXPECT_EQ(day->minHeartRateInBeatsPerMinute, 60);
  EXPECT_EQ(day->maxHeartRateInBeatsPerMinute, 61);
  EXPECT_EQ(day->averageHeartRateInBeatsPerMinute, 61);  // 60.5 rounded away from zero
  EXPECT_EQ(day->hrSamples.size(), 2u);
  EXPECT_EQ(day->moderateIntensityDurationInSeconds, 1200);
  EXPECT_EQ(day->vigorousIntensityDurationInSeconds, 300);
  EXPECT_EQ(entries(day->activityClassSamples), (IntEntries{{"2024-03-15T08:00:00.000", 0},
                                                            {"2024-03-15T08:10:00.000", 1},
                                                            {"2024-03-15T09:00:00.000", 3},
                                                            {"2024-03-16T08:00:00.000", 1}}));
  const Json j = day->toJson();
  EXPECT_TRUE(j["distanceInMeters"].is_number_float());
  for (const char* key : {"floorsClimbed", "averageStressLevel", "maxStressLevel", "restStressDurationInSeconds",
                          "activityStressDurationInSeconds"})
    EXPECT_EQ(j[key], 0) << key;
  EXPECT_EQ(day->toString(), "ParsedDailyActivity(garmin_activity_2024-03-15, 2024-03-15 00:00:00.000)");
}

TEST_F(WellnessFit, EachParserAnswersNothingForOtherOrBrokenFiles) {
  const Bytes sleep = readBytes(fixture("sleep.fit"));
  const Bytes monitoring = readBytes(fixture("monitoring.fit"));
  const Bytes activity = readBytes(fixture("single_two_laps.fit"));
  EXPECT_FALSE(parseSleep(monitoring));
  EXPECT_FALSE(parseSleep(activity));
  EXPECT_FALSE(parseDailyActivity(activity));
  // No file_id: nothing, even with sleep levels.
  const int64_t t = DateTime::local(2024, 3, 15).secondsSinceEpoch();
  const Bytes noFileId = fit::test::fitFile(
      concat({definition(1, 275, {{253, 4, 0x86}, {0, 1, 0x00}}), dataRecord(0x01, concat({le(fitSeconds(t), 4), {2}}))}));
  EXPECT_FALSE(parseSleep(noFileId));
  // Monitoring messages with only a 16-bit timestamp.
  const Bytes only16 = fit::test::fitFile(concat({definition(0, 0, {{0, 1, 0x00}}), dataRecord(0x00, {32}),
                                                  definition(1, 55, {{26, 2, 0x84}, {27, 1, 0x02}}),
                                                  dataRecord(0x01, concat({le(1234, 2), {60}}))}));
  EXPECT_FALSE(parseDailyActivity(only16));
  for (const Bytes* good : {&sleep, &monitoring}) {
    Bytes badCrc = *good;
    badCrc[badCrc.size() - 2] ^= 0x5A;
    EXPECT_NO_THROW({
      EXPECT_FALSE(parseSleep(badCrc));
      EXPECT_FALSE(parseDailyActivity(badCrc));
    });
    for (size_t cut : {size_t{0}, size_t{3}, size_t{12}, good->size() / 2, good->size() - 1}) {
      const Bytes truncated(good->begin(), good->begin() + static_cast<std::ptrdiff_t>(cut));
      EXPECT_FALSE(parseSleep(truncated)) << cut;
      EXPECT_FALSE(parseDailyActivity(truncated)) << cut;
    }
  }
}

TEST_F(WellnessFit, RecordForms) {
  ParsedSleep s;
  s.id = "garmin_sleep_2024-03-15_2347";
  s.date = DateTime::local(2024, 3, 15);
  s.startTime = local(2024, 3, 15, 23, 47);
  s.endTime = local(2024, 3, 16, 7, 12);
  s.duration = s.endTime.difference(s.startTime);
  s.device = {"Garmin", "Unknown", "Unknown", "watch"};
  s.hypnogram.insert(s.startTime, ParsedSleepPhase::deep);
  s.lightSleepDuration = 100;
  EXPECT_EQ(s.toString(), "ParsedSleep(garmin_sleep_2024-03-15_2347, 2024-03-15 23:47:00.000 - 2024-03-16 07:12:00.000)");
  const Json j = s.toJson();
  EXPECT_EQ(j["duration"], 26700);
  EXPECT_EQ(j["hrAverage"], 0);
  EXPECT_TRUE(j["hrMin"].is_null());
  EXPECT_EQ(j["hrSamples"], Json::object());
  EXPECT_TRUE(j["remSleepDuration"].is_null());
  EXPECT_EQ(j["lightSleepDuration"], 100);
  for (const char* key : {"breathingMax", "breathingMin", "sleepScore", "readinessScore", "latency"})
    EXPECT_TRUE(j[key].is_null()) << key;
  EXPECT_TRUE(j["breathingAverage"].is_number_float());
  EXPECT_EQ(j["breathingSamples"], Json::object());
  EXPECT_EQ(j["hypnogram"]["2024-03-15T23:47:00.000"], "deep");
  EXPECT_EQ(j["device"].dump(), R"({"manufacturer":"Garmin","product":"Unknown","serialNumber":"Unknown","deviceType":"watch"})");
  EXPECT_EQ(j.begin().key(), "id");
  EXPECT_EQ((--j.end()).key(), "averageStressDuringSleep");
  EXPECT_EQ(j.size(), 49u);
  EXPECT_EQ(toString(ParsedSleepPhase::rem), "ParsedSleepPhase.rem");
  EXPECT_EQ(ParsedDailyActivity{}.toJson().size(), 19u);
}

}  // namespace
}  // namespace kestrun
