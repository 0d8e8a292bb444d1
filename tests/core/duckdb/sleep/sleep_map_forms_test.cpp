// The three map forms of a Sleep record: plain, domain-prefixed (and back), and query rows (sleepFromMap).
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "../../database/vendor_rows.h"
#include "core/features/sleep/domain/mappers/sleep_from_map.h"
#include "core/features/sleep/domain/mappers/vendor_sleep_mappers.h"
#include "core/kernel/clock.h"
#include "core/kernel/errors.h"
#include "support/temp_env.h"

namespace kestrun::testing {
namespace {

DateTime mapNight(int day, int hour, int minute = 0) { return DateTime::local(2024, 3, day, hour, minute); }

// A Garmin night with every kind of value: series, stages, qualifiers, a device.
Sleep fullNight() {
  auto row = garminSleep("g-1", "2024-03-07", mapNight(6, 23, 0));
  row.sleepScore = 81;
  row.hrvMin = 30;
  row.stressMax = 60;
  row.sleepScoreStress = "GOOD";
  SleepSamplesData stored;
  stored.hrSamples = {{mapNight(7, 1), 51}, {mapNight(7, 2), 53}};
  stored.hrvSamples = {{mapNight(7, 1), 45}};
  stored.breathingSamples = {{mapNight(7, 1), 14.5}};
  stored.sleepPhaseSamples = {{mapNight(6, 23), SleepPhase::light}, {mapNight(7, 2, 15), SleepPhase::awake}};
  stored.spo2Samples = {{mapNight(7, 3), 96}};
  stored.stressSamples = {{mapNight(7, 3), 12}};
  Sleep s = sleepFromGarmin(row, stored);
  Device d;
  d.id = 7;
  s.device = d;
  s.deviceId = "7";
  return s;
}

class SleepMapForms : public ::testing::Test {
 protected:
  test::ScopedTimeZone zone_{"Europe/Helsinki"};
};

TEST_F(SleepMapForms, PlainMapHasItsFiftySevenKeysInOrder) {
  const Json m = fullNight().toMap();
  ASSERT_EQ(m.size(), 57u);
  EXPECT_EQ(m.begin().key(), "data");
  EXPECT_EQ(std::prev(m.end()).key(), "end_time_from_midnight_hours");
  EXPECT_EQ(m["start_time"], mapNight(6, 23, 0).millisecondsSinceEpoch());
  EXPECT_EQ(m["device_id"], 7);
  EXPECT_EQ(m["stress_avg"], nullptr);
  EXPECT_TRUE(m["hr_average"].is_number_integer());
  EXPECT_TRUE(m["breathing_average"].is_number_float());
  // A stage at 02:15 local time is written under its local text, without a Z, as its position.
  EXPECT_EQ(m["hypnogram"]["2024-03-07T02:15:00.000"], 3);
  EXPECT_EQ(Json::parse(fullNight().toJson()), m);
}

TEST_F(SleepMapForms, PrefixedMapRoundTrip) {
  const Sleep night = fullNight();
  const Json m = night.toMapDomainPrefixed();
  EXPECT_EQ(m.begin().key(), "domainType");
  EXPECT_EQ(m["domainType"], "sleep");
  EXPECT_EQ(std::prev(m.end()).key(), "sleep.calendar_date");
  EXPECT_EQ(m["sleep.calendar_date"], "2024-03-07");
  EXPECT_EQ(m["sleep.garmin_sleep_score_stress"], "GOOD");
  EXPECT_FALSE(m.contains("sleep.integration_data"));

  const Sleep back = Sleep::fromDomainPrefixedMap(m);
  EXPECT_EQ(back, night);  // every field but integrationData, which this night does not have
  EXPECT_EQ(back.hash(), night.hash());
}

TEST_F(SleepMapForms, IntegrationDataIsSpreadAndMayReplaceAFixedKey) {
  Sleep night = fullNight();
  night.integrationData = Json::parse(R"({"calendar": "x", "duration": 1})");
  const Json m = night.toMapDomainPrefixed();
  EXPECT_EQ(m["sleep.duration"], 1);
  auto it = m.find("sleep.calendar");
  ASSERT_NE(it, m.end());
  EXPECT_EQ(std::next(it).key(), "sleep.calendar_date");
  EXPECT_FALSE(Sleep::fromDomainPrefixedMap(m).integrationData);
}

TEST_F(SleepMapForms, PrefixedReaderDefaultsAndRefusals) {
  setClock(std::make_shared<FakeClock>(mapNight(9, 12)));
  Json m = fullNight().toMapDomainPrefixed();
  m["sleep.device_id"] = nullptr;
  m.erase("sleep.date");
  m.erase("sleep.hr_max");
  m["sleep.hr_samples"]["yesterday"] = 70;  // no date-time: dropped
  const Sleep s = Sleep::fromDomainPrefixedMap(m);
  EXPECT_FALSE(s.device || s.deviceId);
  EXPECT_EQ(s.date, mapNight(9, 12));
  EXPECT_FALSE(s.hrMax);
  EXPECT_EQ(s.hrSamples.size(), 2u);
  setClock(nullptr);

  struct Case {
    const char* key;
    Json value;
  };
  for (const Case& c : {Case{"sleep.hypnogram", Json::parse(R"({"2024-03-07T01:00:00.000": 4})")},
                        Case{"sleep.hr_samples", Json::parse(R"({"2024-03-07T01:00:00.000": "fast"})")},
                        Case{"sleep.device_id", "seven"}, Case{"sleep.start_time_from_midnight_minutes", nullptr},
                        Case{"sleep.duration", "long"}}) {
    Json bad = fullNight().toMapDomainPrefixed();
    bad[c.key] = c.value;
    EXPECT_THROW(Sleep::fromDomainPrefixedMap(bad), TypeError) << c.key;
  }
  Json badDate = fullNight().toMapDomainPrefixed();
  badDate["sleep.start_time"] = "not a time";
  EXPECT_THROW(Sleep::fromDomainPrefixedMap(badDate), FormatError);
}

TEST_F(SleepMapForms, IntegrationDetection) {
  struct Case {
    const char* row;
    const char* integration;
  };
  for (const Case& c : {
           Case{R"({"apple_health.sleep.integration": "apple_health", "polar.sleep.id": "x"})", "apple_health"},
           Case{R"({"apple_health.sleep.integration": "", "polar.sleep.id": "x"})", "polar"},
           Case{R"({"garmin.sleep.id": "g", "oura.sleep.id": "o"})", "oura"},
           Case{R"({"sleep.id": "x", "integration": "apple_health"})", "apple_health"},
           Case{R"({"sleep.id": "x"})", "unknown"},
       })
    EXPECT_EQ(detectSleepIntegration(Json::parse(c.row)), c.integration) << c.row;
  EXPECT_THROW(detectSleepIntegration(Json::parse(R"({"integration": 3})")), TypeError);
}

TEST_F(SleepMapForms, QueryRowsReadThePrefixOfTheirSourceAndParseItsStages) {
  const Json oura = Json::parse(R"({"oura.sleep.start_time": "2024-03-06T23:00:00.000",
      "oura.sleep.end_time": "2024-03-07T07:00:00.000", "oura.sleep.sleep_phase": "4421",
      "oura.sleep.duration": 25200.9, "oura.sleep.id": "o-1"})");
  Sleep s = sleepFromMap(oura);
  EXPECT_EQ(s.integration, "oura");
  EXPECT_EQ(s.duration, 25200);
  EXPECT_EQ(s.id, "o-1");
  EXPECT_EQ(s.hypnogram.size(), 4u);
  EXPECT_EQ(s.hrMax, 0);
  EXPECT_EQ(s.startTimeFromMidnightMinutes, 0);

  // Polar clock times are dated by the night's end: the evening before and the morning of the end's day.
  const Json polar = Json::parse(R"({"sleep.start_time": "2024-03-06T22:30:00.000",
      "sleep.end_time": "2024-03-07T06:45:00.000", "sleep.sleep_phase": "{\"23:30\": 1, \"01:15\": 3}",
      "integration": "polar"})");
  s = sleepFromMap(polar);
  EXPECT_EQ(s.hypnogram, (std::map<DateTime, SleepPhase>{{mapNight(6, 23, 30), SleepPhase::light},
                                                         {mapNight(7, 1, 15), SleepPhase::rem}}));
  Json polarMap = polar;
  polarMap["sleep.sleep_phase"] = Json::object();
  EXPECT_TRUE(sleepFromMap(polarMap).hypnogram.empty());

  // A Garmin row from the metric rows: every key of the prefixed form, plus the bare integration.
  Json garmin = fullNight().toMapDomainPrefixed();
  garmin["integration"] = "garmin";
  s = sleepFromMap(garmin);
  EXPECT_EQ(s.startTime, mapNight(6, 23, 0));
  EXPECT_EQ(s.hrSamples, fullNight().hrSamples);
  EXPECT_EQ(s.deviceId, "7");
  EXPECT_FALSE(s.device);
  EXPECT_TRUE(s.hypnogram.empty());  // Garmin rows carry no raw stage text

  for (const char* bad : {R"({"sleep.hr_samples": {"soon": 60}, "integration": "oura"})",
                          R"({"sleep.hr_samples": {"2024-03-07T01:00:00.000": 60.5}, "integration": "oura"})",
                          R"({"sleep.hr_max": "60", "integration": "oura"})"})
    EXPECT_THROW(sleepFromMap(Json::parse(bad)), TypeError) << bad;
}

}  // namespace
}  // namespace kestrun::testing
