// The sleep, daily-activity and stress records: defaults, provider keys and labels, calendar dates, map
// forms, and what equality and the hash take part in.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "core/features/activity/domain/models/daily_activity.h"
#include "core/features/sleep/domain/models/sleep_model.h"
#include "core/features/stress/stress_model.h"

namespace kestrun {
namespace {

Sleep night(std::string integration = "polar") {
  Sleep s;
  s.integration = std::move(integration);
  s.id = "2024-03-02";
  s.type = "sleep";
  s.date = DateTime::local(2024, 3, 2);
  s.startTime = DateTime::local(2024, 3, 1, 23);
  s.endTime = DateTime::local(2024, 3, 2, 7);
  s.duration = 27000;
  return s;
}

TEST(SleepRecord, DefaultsOfTheOptionalFields) {
  const Sleep s = night();
  EXPECT_TRUE(s.spo2Samples.empty() && s.stressSamples.empty());
  EXPECT_EQ(s.unrecognizedSleepDuration, 0);
  EXPECT_EQ(s.startTimeFromMidnightHours, 0);
  EXPECT_EQ(s.endTimeFromMidnightHours, 0);
  EXPECT_FALSE(s.breathingMax || s.breathingMin || s.readinessScore || s.latency || s.deviceId || s.device ||
               s.stressAvg || s.totalTimeInBed || s.sleepScoreDuration || s.providerKeyOverride);
  EXPECT_TRUE(s.data.is_null());
  EXPECT_FALSE(s.integrationData);
}

TEST(SleepRecord, ProviderKeysAndLabels) {
  struct Case {
    std::string integration;
    std::optional<std::string> sourceId, sourceName;
    std::string key, label;
  };
  const std::vector<Case> cases = {
      {"polar", {}, {}, "integration:polar", "Polar"},
      {"apple_health", {}, {}, "apple_health:unknown", "Apple Health / Unknown Source"},
      {"apple_health", "  ", "Kai's Watch", "apple_health:Kai_s_Watch", "Apple Health / Kai's Watch"},
      {"apple_health", "A1:B2", "Phone", "apple_health:A1_B2", "Apple Health / Phone"},
      {"apple_health", " dev-1 ", " ", "apple_health:dev-1", "Apple Health / dev-1"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(buildSleepProviderKey(c.integration, c.sourceId, c.sourceName), c.key);
    EXPECT_EQ(buildSleepProviderLabel(c.integration, c.sourceId, c.sourceName), c.label);
  }
  Sleep s = night("apple_health");
  EXPECT_EQ(s.providerKey(), "apple_health:unknown");
  EXPECT_EQ(s.providerLabel(), "Apple Health / Unknown Source");
  s.providerKeyOverride = "apple_health:watch";
  s.providerLabelOverride = "Apple Health / Watch";
  EXPECT_EQ(s.providerKey(), "apple_health:watch");
  EXPECT_EQ(s.providerLabel(), "Apple Health / Watch");

  const std::vector<std::pair<std::string, std::string>> segments = {
      {"__x__", "x"}, {"-x-", "-x-"}, {"   ", "unknown"}, {"!?!", ""}, {"a  b..c", "a_b_c"}};
  for (const auto& [in, out] : segments) EXPECT_EQ(normalizeProviderKeySegment(in), out) << in;
  const std::vector<std::pair<std::string, std::string>> labels = {
      {"", "Unknown"}, {"some__key", "Some  Key"}, {"kestrun", "Kestrun"}, {"my_watch", "My Watch"}, {"oura", "Oura"}};
  for (const auto& [in, out] : labels) EXPECT_EQ(defaultSleepProviderLabel(in), out) << in;
}

TEST(SleepRecord, CalendarDateOfTheValueAsItReads) {
  EXPECT_EQ(sleepCalendarDateString(DateTime::local(2024, 3, 5, 23, 30)), "2024-03-05");
  EXPECT_EQ(sleepCalendarDateString(DateTime::utc(987, 1, 2)), "0987-01-02");
}

TEST(SleepRecord, EqualityHashAndTextForm) {
  Sleep a = night();
  a.hypnogram = {{DateTime::local(2024, 3, 1, 23), SleepPhase::light},
                 {DateTime::local(2024, 3, 2, 1), SleepPhase::deep}};
  a.hrSamples = {{DateTime::local(2024, 3, 1, 23), 55}};
  a.data = Json{{"date", "2024-03-02"}};
  Sleep b = night();
  b.hypnogram = {{DateTime::local(2024, 3, 1, 23), SleepPhase::light},
                 {DateTime::local(2024, 3, 2, 1), SleepPhase::deep}};
  b.hrSamples = {{DateTime::local(2024, 3, 1, 23), 55}};
  b.data = Json{{"date", "2024-03-02"}};
  EXPECT_EQ(a, b);
  EXPECT_EQ(a.hash(), b.hash());
  b.hypnogram.begin()->second = SleepPhase::rem;
  EXPECT_NE(a, b);

  const std::string text = night().toString();
  EXPECT_EQ(text.rfind("Sleep(data: null, integration: polar, id: 2024-03-02, type: sleep, date: ", 0), 0u) << text;
  EXPECT_NE(text.find("hrAvg: 0, hrMax: null"), std::string::npos) << text;
  EXPECT_NE(a.toString().find("hypnogram: {2024-03-01 23:00:00.000: SleepPhase.light, "), std::string::npos);
}

DailyActivity day() {
  DailyActivity a;
  a.date = DateTime::fromMillisecondsSinceEpoch(1709244000000);
  a.integration = "polar";
  a.steps = 9000;
  a.averageMetMinutes = 1.5;
  a.activityClasses = {{a.date, 1}};
  return a;
}

TEST(DailyActivityRecord, MapFormsHoldEveryKeyInOrder) {
  const DailyActivity a = day();
  const Json plain = a.toMap();
  std::vector<std::string> keys;
  for (const auto& [key, value] : plain.items()) keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<std::string>{"date",
                                            "integration",
                                            "steps",
                                            "steps_target",
                                            "calories_active",
                                            "calories_total",
                                            "calories_target",
                                            "sedentary_met_minutes",
                                            "resting_time",
                                            "non_wear_time",
                                            "medium_activity_time",
                                            "medium_activity_met_minutes",
                                            "high_activity_met_minutes",
                                            "high_activity_time",
                                            "low_activity_time",
                                            "low_activity_met_minutes",
                                            "inactivity_alerts",
                                            "equivalent_walking_distance_meters",
                                            "target_meters",
                                            "sedentary_time",
                                            "average_met_minutes",
                                            "score",
                                            "activity_classes",
                                            "step_samples",
                                            "met_samples",
                                            "hr_samples",
                                            "hr_average",
                                            "hr_max",
                                            "hr_min",
                                            "active_time_minutes",
                                            "device_id"}));
  EXPECT_EQ(plain["date"], 1709244000000);
  for (const char* key : {"hr_average", "hr_max", "hr_min", "device_id"}) EXPECT_TRUE(plain[key].is_null()) << key;
  const Json prefixed = a.toMapDomainPrefixed();
  EXPECT_EQ(prefixed.size(), 32u);
  EXPECT_EQ(prefixed.begin().key(), "domainType");
  EXPECT_EQ(prefixed["domainType"], "activity");
  EXPECT_EQ(prefixed["activity.date"], 1709244000000);
  for (const char* key :
       {"activity.daily_hr_average", "activity.daily_hr_max", "activity.daily_hr_min", "activity.device_id"})
    EXPECT_TRUE(prefixed.contains(key) && prefixed[key].is_null()) << key;
  EXPECT_EQ(Json::parse(a.toJson()), plain);
}

TEST(DailyActivityRecord, EqualityLeavesOutActiveTimeHeartRateAndSamples) {
  const DailyActivity a = day();
  DailyActivity b = day();
  b.activeTimeMinutes = 99;
  b.averageHeartRate = 60;
  b.stepSamples = {{{a.date, 10}}};
  b.hrSamples = {{a.date, "activity.hr_samples", 61}};
  EXPECT_EQ(a, b);
  EXPECT_EQ(a.hash(), b.hash());
  b.activityClasses[a.date] = 2;
  EXPECT_NE(a, b);
  DailyActivity c = day();
  c.averageMetMinutes = 1.6;
  EXPECT_NE(a, c);
  EXPECT_NE(a.toString().find(", integration: polar, steps: 9000, "), std::string::npos) << a.toString();
}

TEST(StressRecord, IntegrationTakesNoPartAndDatesAreMilliseconds) {
  StressModel a;
  a.id = "s1";
  a.date = DateTime::utc(1970, 1, 1);
  a.integration = "polar";
  a.cardioLoad = 55.5;
  StressModel b = a;
  b.integration = "oura";
  EXPECT_EQ(a, b);
  EXPECT_EQ(a.hash(), b.hash());
  b.cardioLoadStatus = "PRODUCTIVE";
  EXPECT_NE(a, b);
  const Json prefixed = a.toMapDomainPrefixed();
  EXPECT_EQ(prefixed.size(), 19u);
  EXPECT_EQ(prefixed["stress.date"], 0);
  EXPECT_EQ(prefixed["stress.training_load_cardio"], 55.5);
  EXPECT_TRUE(prefixed["stress.device_id"].is_null());
  EXPECT_EQ(a.toMap().size(), 18u);
  EXPECT_EQ(a.toString().rfind("StressModel(id: s1, date: 1970-01-01 00:00:00.000Z, stressHigh: 0.0", 0), 0u)
      << a.toString();
}

}  // namespace
}  // namespace kestrun
