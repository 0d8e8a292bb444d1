#include "core/common/zone_durations.h"

#include "core/athlete/athlete_settings.h"

#include <gtest/gtest.h>

#include "test_support.h"

namespace kestrun {
namespace {

const DateTime kStart = DateTime::utc(2024, 3, 1, 10);

Json entry(double seconds, Json value) {
  const auto t = kStart.add(Duration(static_cast<int64_t>(seconds * 1e6)));
  return Json{{"timestamp", t.toIso8601String()}, {"value", std::move(value)}};
}

const std::vector<HeartRateZone> kHrZones{{"Z1", 100, 120}, {"Z2", 121, 140}, {"Z3", 141, 160}, {"Z4", 170, 180}};

TEST(ZoneDurationsTest, HeartRateIntervalsGoToTheEarlierSamplesZone) {
  struct Case {
    const char* what;
    std::vector<Json> samples;
    std::vector<int64_t> seconds;
  } cases[] = {
      {"worked example", {entry(0, 130), entry(10, 150), entry(15, 130)}, {0, 10, 5, 0}},
      {"out of order", {entry(15, 130), entry(0, 130), entry(10, 150)}, {0, 10, 5, 0}},
      {"one sample", {entry(0, 130)}, {0, 0, 0, 0}},
      {"none", {}, {0, 0, 0, 0}},
      {"below lowest and above highest", {entry(0, 80), entry(3, 200), entry(7, 200)}, {3, 0, 0, 4}},
      {"gap between zones is dropped", {entry(0, 165), entry(4, 130)}, {0, 0, 0, 0}},
      {"2.9 s reports 2", {entry(0, 130), entry(2.9, 130)}, {0, 2, 0, 0}},
      {"real values are skipped", {entry(0, 130), entry(5, 150.0), entry(8, 130)}, {0, 8, 0, 0}},
  };
  for (const auto& c : cases) EXPECT_EQ(calculateHrZoneDurations(c.samples, kHrZones), c.seconds) << c.what;
  EXPECT_TRUE(calculateHrZoneDurations({entry(0, 1), entry(1, 1)}, {}).empty());
}

TEST(ZoneDurationsTest, TimestampsAndSharedBounds) {
  // Thirteen digits are epoch milliseconds; letters skip the sample.
  const std::vector<Json> samples{Json{{"timestamp", "1709287200000"}, {"value", 130}},
                                  Json{{"timestamp", "later"}, {"value", 150}},
                                  Json{{"timestamp", "2024-03-01T10:00:06Z"}, {"value", 130}}};
  EXPECT_EQ(calculateHrZoneDurations(samples, kHrZones), (std::vector<int64_t>{0, 6, 0, 0}));
  EXPECT_THROW(parseZoneSampleTimestamp("later"), FormatError);
  try {
    parseZoneSampleTimestamp("x1");
  } catch (const FormatError& e) {
    EXPECT_STREQ(e.what(), "Invalid timestamp format: x1");
  }
  // A value on a shared bound belongs to the zone listed first.
  const std::vector<HeartRateZone> shared{{"A", 100, 130}, {"B", 130, 160}, {"C", 160, 190}};
  EXPECT_EQ(calculateHrZoneDurations({entry(0, 130), entry(5, 130)}, shared), (std::vector<int64_t>{5, 0, 0}));
}

TEST(ZoneDurationsTest, PaceFromSpeedAndStandingStill) {
  const auto zones = AthleteSettings::getDefaultPaceZones(SpeedUnit::meters);
  // 4 m/s is 4.1667 min/km, just faster than the end of Zone 3 (4.17): Zone 4.
  EXPECT_EQ(calculatePaceZoneDurations({entry(0, 4.0), entry(10, 4.0)}, zones, false),
            (std::vector<int64_t>{0, 0, 0, 10, 0}));
  // Standing still (speed 0) counts in no zone, not in the fastest one.
  EXPECT_EQ(calculatePaceZoneDurations({entry(0, 0.0), entry(10, 4.0), entry(20, 4.0)}, zones, false),
            (std::vector<int64_t>{0, 0, 0, 10, 0}));
  // 6.7056 min/mile with the miles flag.
  const std::vector<PaceZone> mileZones{{"slow", 7.0, 9.0}, {"target", 6.7, 6.71}, {"fast", 5.0, 6.0}};
  EXPECT_EQ(calculatePaceZoneDurations({entry(0, 4.0), entry(10, 4.0)}, mileZones, true),
            (std::vector<int64_t>{0, 10, 0}));
  // Integer speeds are not read.
  EXPECT_EQ(calculatePaceZoneDurations({entry(0, 4), entry(10, 4)}, zones, false), (std::vector<int64_t>(5, 0)));
}

// Series already in memory give what their {"timestamp": epoch milliseconds, "value"} entries give, also where
// the time reads as something else (few digits spell an ISO date) or not at all.
TEST(ZoneDurationsTest, SeriesInMemoryAgreeWithTheirEntries) {
  const auto paceZones = AthleteSettings::getDefaultPaceZones(SpeedUnit::meters);
  const std::vector<std::vector<std::pair<int64_t, double>>> series = {
      {{1709287200000, 130}, {1709287200500, 150}, {1709287204999, 150}, {1709287210000, 130}},
      {{1709287210000, 4.0}, {1709287200000, 0.0}, {1709287205000, 3.1}},  // out of order
      {{20240301, 130}, {1709287200000, 150}, {1709287260000, 120}},       // "20240301" reads as a date
      {{-5, 130}, {0, 150}, {999, 131}},
  };
  for (size_t k = 0; k < series.size(); ++k) {
    std::vector<Json> hrEntries, speedEntries;
    std::vector<ZoneSample> samples;
    for (const auto& [ms, v] : series[k]) {
      const DateTime t = DateTime::fromMillisecondsSinceEpoch(ms, true);
      hrEntries.push_back(Json{{"timestamp", std::to_string(t.millisecondsSinceEpoch())}, {"value", int64_t(v)}});
      speedEntries.push_back(Json{{"timestamp", std::to_string(t.millisecondsSinceEpoch())}, {"value", v}});
      if (auto time = zoneSampleTime(t)) samples.push_back({*time, v});
    }
    std::vector<ZoneSample> whole = samples;
    for (auto& s : whole) s.value = static_cast<double>(static_cast<int64_t>(s.value));
    EXPECT_EQ(hrZoneSeconds(whole, kHrZones), calculateHrZoneDurations(hrEntries, kHrZones)) << k;
    for (bool miles : {false, true})
      EXPECT_EQ(paceZoneSeconds(samples, paceZones, miles), calculatePaceZoneDurations(speedEntries, paceZones, miles))
          << k;
  }
}

TEST(ZoneDurationsTest, PowerAsPercentOfFtp) {
  const auto zones = AthleteSettings::getDefaultPowerZones();
  const auto seconds = calculatePowerZoneDurations({entry(0, 200), entry(30, 200.0), entry(40, 0)}, zones, 250);
  EXPECT_EQ(seconds[2], 40);  // 80 % of FTP: Z3 Tempo, listed before the overlapping sweet spot
  EXPECT_EQ(seconds.back(), 0);
  EXPECT_EQ(calculatePowerZoneDurations({entry(0, 200), entry(30, 200)}, zones, 0), std::vector<int64_t>(8, 0));
}

TEST(ZoneDurationsTest, ExtremeZonesLetTheLaterZoneWinTies) {
  const std::vector<HeartRateZone> hr{{"a", 100, 150}, {"b", 100, 180}, {"c", 120, 180}};
  EXPECT_EQ(lowestBoundaryZone(hr).name, "b");
  EXPECT_EQ(highestBoundaryZone(hr).name, "c");
  const auto pace = AthleteSettings::getDefaultPaceZones(SpeedUnit::meters);
  EXPECT_EQ(lowestBoundaryPaceZone(pace).name, "Zone 5");
  EXPECT_EQ(highestBoundaryPaceZone(pace).name, "Zone 1");
  EXPECT_THROW(lowestBoundaryZone({}), StateError);
}

TEST(ZoneDurationsTest, HrZoneAccumulationSeries) {
  const auto v = createHrZoneAccumulationVariable(true, 7);
  EXPECT_EQ(v.key, "training.kestrun_hr_zone_accumulation");
  EXPECT_EQ(v.metric, v.key);
  EXPECT_EQ(v.name, "HR Zone Accumulation");
  EXPECT_EQ(v.color, 0u);
  EXPECT_EQ(v.type, GraphType::stackedArea);
  EXPECT_EQ(v.calculationType, CalculationType::cumulative);
  ASSERT_EQ(v.children.size(), 7u);
  EXPECT_EQ(v.children[0].key, "hr_zone_accumulation_zone_1");
  EXPECT_EQ(v.children[0].metric, "training.hr_zone_1");
  EXPECT_EQ(v.children[0].name, "Zone 1");
  EXPECT_EQ(v.children[0].color, 0xFF9AA5B1u);
  EXPECT_EQ(v.children[4].color, 0xFFE0524Du);
  EXPECT_EQ(v.children[5].color, 0x8AFFFFFFu);
  EXPECT_EQ(v.children[6].position, 6);
  EXPECT_TRUE(v.children[6].showLabel && v.children[6].showAverage);
  EXPECT_EQ(createHrZoneAccumulationVariable(false, 6).children[5].color, 0x8A000000u);
  EXPECT_EQ(createHrZoneAccumulationVariable(false, 5).children.size(), 5u);
}

}  // namespace
}  // namespace kestrun
