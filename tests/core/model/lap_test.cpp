#include "core/features/training/model/lap.h"

#include <gtest/gtest.h>

#include <cmath>
#include <nlohmann/json.hpp>

#include "core/kernel/errors.h"
#include "model_fixtures.h"

namespace kestrun {
namespace {

using test::kStartMs;
using test::sampleLap;
using test::utcMs;

TEST(Lap, RequiredFieldsAloneGiveEmptyDefaults) {
  Lap lap("a", utcMs(0), utcMs(1000), std::chrono::seconds(1));
  EXPECT_TRUE(lap.hrSamples.empty());
  EXPECT_TRUE(lap.rightPedalSmoothnessSamples.empty());
  EXPECT_TRUE(lap.powerDurationInZones.empty());
  EXPECT_EQ(lap.totalDistance, 0);
  EXPECT_EQ(lap.type, "");
  EXPECT_FALSE(lap.normalizedPower);

  const Json m = lap.toMap();
  EXPECT_EQ(m.size(), 58u);
  EXPECT_EQ(m["hr_samples"], Json::object());
  EXPECT_EQ(m["hr_duration_in_zones"], Json::object());
  EXPECT_TRUE(m["distance"].is_number_float());
  EXPECT_TRUE(m["calories"].is_number_integer());
  EXPECT_EQ(m.begin().key(), "id");
  EXPECT_EQ((--m.end()).key(), "right_pedal_smoothness_samples");
}

TEST(Lap, CopyWithSharesSeriesAndKeepsUnnamedFields) {
  Lap lap = sampleLap();
  lap.normalizedPower = 250;
  lap.runningStrideLengthSamples.insert(utcMs(kStartMs), 1.2);
  const Lap copy = lap.copyWith({.totalDistance = 99.0});
  EXPECT_EQ(copy.totalDistance, 99.0);
  EXPECT_EQ(copy.normalizedPower, 250);
  EXPECT_TRUE(copy.hrSamples.sharesStorageWith(lap.hrSamples));
  EXPECT_TRUE(copy.stepSamples.sharesStorageWith(lap.stepSamples));
  EXPECT_TRUE(copy.runningStrideLengthSamples.sharesStorageWith(lap.runningStrideLengthSamples));
  EXPECT_EQ(lap.copyWith({}), lap);
}

TEST(Lap, EqualityIgnoresTheUncomparedFieldsAndSeriesOrder) {
  const Lap base = sampleLap();
  std::vector<std::pair<const char*, Lap>> equal;
  Lap a = base;
  a.stepSamples.insert(utcMs(1), 9);
  equal.emplace_back("stepSamples", a);
  Lap b = base;
  b.normalizedPower = 300;
  equal.emplace_back("normalizedPower", b);
  Lap c = base;
  c.powerDurationInZones.set("Z", std::chrono::seconds(1));
  equal.emplace_back("powerDurationInZones", c);
  Lap d = base;
  d.leftPedalSmoothnessSamples.insert(utcMs(1), 0.5);
  equal.emplace_back("leftPedalSmoothnessSamples", d);
  Lap e = base;
  IntSeries reversed;
  for (auto it = base.hrSamples.end(); it != base.hrSamples.begin();) {
    --it;
    reversed.insert(it->first, it->second);
  }
  e.hrSamples = reversed;
  equal.emplace_back("hrSamples reversed", e);
  for (const auto& [name, lap] : equal) {
    EXPECT_EQ(lap, base) << name;
    EXPECT_EQ(lap.hashCode(), base.hashCode()) << name;
  }

  Lap local = base;
  IntSeries localKeys;
  for (const auto& [t, v] : base.hrSamples) localKeys.insert(t.toLocal(), v);
  local.hrSamples = localKeys;
  EXPECT_NE(local, base);

  Lap nan = base;
  nan.cadenceAverage = std::nan("");
  EXPECT_TRUE(nan == nan);
  EXPECT_FALSE(nan == nan.copyWith({}));
}

TEST(Lap, MapRoundTripLosesOnlyNormalizedPowerAndPowerZones) {
  Lap lap = sampleLap();
  lap.normalizedPower = 250;
  lap.powerDurationInZones.set("Z1", std::chrono::seconds(5));
  const Lap back = Lap::fromMap(lap.toMap());
  EXPECT_EQ(back, lap);
  EXPECT_FALSE(back.normalizedPower);
  EXPECT_TRUE(back.powerDurationInZones.empty());
  EXPECT_EQ(back.stepSamples, lap.stepSamples);

  const Lap viaJson = Lap::fromMap(Json::parse(lap.toJson()));
  EXPECT_EQ(viaJson, lap);
  std::vector<int64_t> order;
  for (const auto& [t, v] : viaJson.hrSamples) order.push_back(t.millisecondsSinceEpoch());
  EXPECT_EQ(order.front(), kStartMs);
  EXPECT_EQ(order.back(), kStartMs + 4000);
}

TEST(Lap, LocalAndSubMillisecondKeysComeBackAsUtcMilliseconds) {
  Lap lap("a", DateTime::fromMicrosecondsSinceEpoch(1500, false), utcMs(10), Duration(90'700'000));
  lap.hrSamples.insert(DateTime::fromMicrosecondsSinceEpoch(5000100, true), 1);
  lap.hrSamples.insert(DateTime::fromMicrosecondsSinceEpoch(5000900, true), 2);  // same millisecond
  lap.hrSamples.insert(DateTime::fromMicrosecondsSinceEpoch(6000000, false), 3);
  const Json m = lap.toMap();
  EXPECT_EQ(m["duration"], 90);
  EXPECT_EQ(m["hr_samples"].dump(), R"({"5000":2,"6000":3})");
  const Lap back = Lap::fromMap(m);
  EXPECT_EQ(back.startTime, utcMs(1));
  EXPECT_EQ(*back.hrSamples.find(utcMs(6000)), 3);
}

TEST(Lap, FromMapRefusesWrongKinds) {
  const Json base = Json::parse(R"({"start_time":0,"end_time":1000,"duration":1})");
  struct Case {
    const char* name;
    const char* patch;
    bool ok;
  };
  const std::vector<Case> cases = {
      {"defaults", R"({})", true},
      {"real series with integer member", R"({"power_samples":{"1000":120}})", false},
      {"real series with real member", R"({"power_samples":{"1000":120.0}})", true},
      {"hr member as real", R"({"hr_samples":{"1000":120.0}})", false},
      {"calories as real", R"({"calories":250.7})", true},
      {"member named abc", R"({"hr_samples":{"abc":1}})", false},
      {"position without lng", R"({"position_samples":{"1000":{"lat":1.0}}})", false},
      {"zone seconds integer", R"({"hr_duration_in_zones":{"Z1":90}})", true},
      {"zone seconds real", R"({"hr_duration_in_zones":{"Z1":90.5}})", false},
      {"text as number", R"({"notes":5})", false},
      {"number as text", R"({"distance":"5"})", false},
  };
  for (const auto& c : cases) {
    Json m = base;
    m.update(Json::parse(c.patch));
    if (c.ok) {
      EXPECT_NO_THROW(Lap::fromMap(m)) << c.name;
    } else {
      EXPECT_THROW(Lap::fromMap(m), FormatError) << c.name;
    }
  }
  EXPECT_EQ(Lap::fromMap(Json::parse(R"({"start_time":0,"end_time":1,"duration":1,"calories":250.7})")).caloriesTotal,
            250);
  for (const char* missing : {"start_time", "end_time", "duration"}) {
    Json m = base;
    m.erase(missing);
    EXPECT_THROW(Lap::fromMap(m), FormatError) << missing;
  }
}

TEST(Lap, JsonWritesRealsWithAFractionAndRefusesNaN) {
  Lap lap("a", utcMs(0), utcMs(0), Duration(0));
  lap.paceAverage = 12.0;
  EXPECT_NE(lap.toJson().find("\"pace_average\":12.0"), std::string::npos);
  lap.speedSamples.insert(utcMs(0), std::nan(""));
  EXPECT_THROW(lap.toJson(), FormatError);
}

TEST(Lap, DomainPrefixedFormIsTheSameForAnyIntegration) {
  const Lap lap = sampleLap();
  const Json m = lap.toMapDomainPrefixed("garmin");
  EXPECT_EQ(m.size(), 60u);
  EXPECT_EQ(m["domainType"], "training");
  EXPECT_EQ(m["id"], "lap-1");
  EXPECT_EQ(m["training.id"], "lap-1");
  EXPECT_EQ(m, lap.toMapDomainPrefixed("polar"));
}

}  // namespace
}  // namespace kestrun
