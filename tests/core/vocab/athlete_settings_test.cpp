#include "core/athlete/athlete_settings.h"

#include <gtest/gtest.h>

#include "test_support.h"

namespace kestrun {
namespace {

TEST(AthleteSettingsTest, DefaultsAndAnEmptyMapDiffer) {
  const auto d = AthleteSettings::defaultSettings();
  EXPECT_EQ(d.heartRateZones, (std::vector<HeartRateZone>{{"Zone 1", 0, 117, 0xFFF44336},
                                                          {"Zone 2", 118, 135, 0xFFF44336},
                                                          {"Zone 3", 136, 153, 0xFFF44336},
                                                          {"Zone 4", 154, 171, 0xFFF44336},
                                                          {"Zone 5", 172, 180, 0xFFF44336}}));
  ASSERT_EQ(d.powerZones.size(), 8u);
  EXPECT_EQ(d.powerZones.back(), (PowerZone{"SS Sweet Spot", 84, 97, 4294940672u}));
  EXPECT_EQ(d.paceZones.front(), (PaceZone{"Zone 1", 7.47, 6.07, 4280391411u}));
  EXPECT_EQ(AthleteSettings::getDefaultPaceZones(SpeedUnit::miles).front(), (PaceZone{"Zone 1", 11.25, 12.83}));
  EXPECT_EQ(d.maxHeartRate, 180);
  EXPECT_EQ(d.ftp, 250);

  const auto e = AthleteSettings::fromMap(Json::object());
  EXPECT_TRUE(e.heartRateZones.empty() && e.paceZones.empty() && e.powerZones.empty());
  EXPECT_EQ(e.maxHeartRate, 180);
  EXPECT_EQ(e.ftp, 250);
  EXPECT_EQ(e.weightKg, 70.0);
  EXPECT_EQ(e.speedUnit, SpeedUnit::meters);
  EXPECT_EQ(e.gender, AthleteGender::male);
  EXPECT_FALSE(e.onboardingCompleted);
  EXPECT_FALSE(e.lthr || e.ftpa || e.vo2max || e.heightCm || e.restingHeartRate || e.birthYear || e.updatedAt);
  EXPECT_NE(e, d);
}

TEST(AthleteSettingsTest, MapFormWritesEveryKeyInOrder) {
  const Json m = AthleteSettings::fromMap(test::json(R"({"paceZones":[{"name":"P","lowerBound":5,"upperBound":4}]})")).toMap();
  std::vector<std::string> keys;
  for (const auto& [k, _] : m.items()) keys.push_back(k);
  EXPECT_EQ(keys, (std::vector<std::string>{"heartRateZones", "paceZones", "powerZones", "maxHeartRate", "ftp",
                                            "weightKg", "speedUnit", "sessionSpecificHeartRateZones",
                                            "sessionSpecificPaceZones", "sessionSpecificPowerZones",
                                            "onboardingCompleted", "acuteLoadMetric", "chronicLoadMetric", "ftpa",
                                            "lthr", "vo2max", "gender", "heightCm", "restingHeartRate", "birthYear"}));
  EXPECT_EQ(m["paceZones"][0].dump(), R"({"name":"P","lowerBound":5.0,"upperBound":4.0,"color":4280391411})");
  EXPECT_EQ(m["weightKg"].dump(), "70.0");
  EXPECT_TRUE(m["lthr"].is_null());
}

TEST(AthleteSettingsTest, RoundTripKeepsEverythingIncludingVersions) {
  auto s = AthleteSettings::defaultSettings();
  s.sessionSpecificPowerZones.set("running", {{"R1", 0, 80}});
  s.sessionSpecificPowerZones.set("cycling", {{"C1", 0, 60}});
  s.sessionSpecificHeartRateZones.set("swim", {});
  s.lthr = 165;
  s.vo2max = 55.5;
  s.heightCm = 180;
  s.acuteLoadMetric = "training.exercise_load";
  s.gender = AthleteGender::other;
  s.speedUnit = SpeedUnit::miles;
  s.fileVersion = "1";
  s.updatedAt = DateTime::local(2024, 5, 1, 12);
  const auto back = AthleteSettings::fromMap(Json::parse(s.toMap().dump()));
  EXPECT_EQ(back, s);
  EXPECT_EQ(back.hash(), s.hash());
  EXPECT_EQ(back.updatedAt, s.updatedAt);
  EXPECT_EQ(back.fileVersion, s.fileVersion);
  // Per-sport sets keep their stored order.
  EXPECT_EQ(back.toMap()["sessionSpecificPowerZones"].begin().key(), "running");
}

TEST(AthleteSettingsTest, ReadingRules) {
  const auto weight = AthleteSettings::fromMap(test::json(R"({"weightKg":72,"speedUnit":null,
      "sessionSpecificPaceZones":{"run":null},"heartRateZones":[{"name":"Z","lowerBound":1,"upperBound":2}],
      "powerZones":[{"name":"P"}]})"));
  EXPECT_EQ(weight.weightKg, 72.0);
  EXPECT_EQ(weight.speedUnit, SpeedUnit::meters);
  ASSERT_NE(weight.sessionSpecificPaceZones.find("run"), nullptr);
  EXPECT_TRUE(weight.sessionSpecificPaceZones.find("run")->empty());
  EXPECT_EQ(weight.heartRateZones[0].color, kDefaultHeartRateZoneColor);
  EXPECT_EQ(weight.toMap()["heartRateZones"][0]["color"], 4294198070);
  EXPECT_EQ(weight.powerZones[0].lowerBound, 0.0);

  struct Bad {
    const char* map;
    bool argumentError;
  } bad[] = {
      {R"({"speedUnit":"kilometers"})", true},
      {R"({"gender":"unknown"})", true},
      {R"({"maxHeartRate":180.0})", false},
      {R"({"ftp":"250"})", false},
      {R"({"heartRateZones":[{"name":"Z","upperBound":2}]})", false},
      {R"({"heartRateZones":{}})", false},
      {R"({"onboardingCompleted":1})", false},
      {R"({"sessionSpecificPowerZones":[]})", false},
  };
  for (const auto& b : bad) {
    if (b.argumentError)
      EXPECT_THROW(AthleteSettings::fromMap(test::json(b.map)), ArgumentError) << b.map;
    else
      EXPECT_THROW(AthleteSettings::fromMap(test::json(b.map)), TypeError) << b.map;
  }
}

TEST(AthleteSettingsTest, CopyWithKeepsSetsOrClears) {
  auto s = AthleteSettings::defaultSettings();
  s.lthr = 160;
  s.acuteLoadMetric = "a";
  s.heightCm = 170;
  EXPECT_EQ(s.copyWith({}).lthr, 160);
  EXPECT_EQ(s.copyWith({.lthr = std::optional<int64_t>{}}).lthr, std::nullopt);
  EXPECT_EQ(s.copyWith({.lthr = std::optional<int64_t>{170}}).lthr, 170);
  EXPECT_EQ(s.copyWith({.acuteLoadMetric = std::nullopt}).acuteLoadMetric, "a");
  EXPECT_EQ(s.copyWith({.ftp = 300}).heightCm, 170);
}

TEST(AthleteSettingsTest, VersionStampsTakeNoPartInEquality) {
  auto a = AthleteSettings::defaultSettings();
  auto b = a;
  b.updatedAt = DateTime::local(2024, 1, 1);
  b.fileVersion = "2";
  EXPECT_EQ(a, b);
  EXPECT_EQ(a.hash(), b.hash());
  b.sessionSpecificPaceZones.set("run", {});
  EXPECT_NE(a, b);
}

}  // namespace
}  // namespace kestrun
