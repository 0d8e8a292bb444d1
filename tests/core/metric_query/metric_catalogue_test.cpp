// The constant catalogue against the table it was written from: counts, integration sets, kinds, the stored
// map form and the unit and roll-up rules.
#include <gtest/gtest.h>

#include <map>
#include <nlohmann/json.hpp>
#include <set>

#include "core/kernel/errors.h"
#include "core/metric_catalogue/canonical_metrics.h"
#include "core/metric_catalogue/metric_units.h"

namespace kestrun {
namespace {

std::string joinedIntegrations(const KestrunQuerableMetric& m) {
  std::string out;
  for (const auto& i : m.supportedIntegrations) out += (out.empty() ? "" : " ") + i;
  return out;
}

std::set<std::string> keysOfKind(MetricKind kind) {
  std::set<std::string> out;
  for (const auto& m : canonicalMetrics())
    if (m.kind == kind) out.insert(m.variable);
  return out;
}

TEST(MetricCatalogue, HoldsEveryEntryInDomainOrder) {
  const auto& metrics = canonicalMetrics();
  ASSERT_EQ(metrics.size(), 315u);
  EXPECT_EQ(metrics.front().variable, "training.distance");
  EXPECT_EQ(metrics.back().variable, "wellness.readiness_confidence");
  // Domains come in one block each, in this order, with these sizes.
  std::vector<std::pair<std::string, int>> blocks;
  for (const auto& m : metrics) {
    const std::string domain = m.variable.substr(0, m.variable.find('.'));
    if (blocks.empty() || blocks.back().first != domain) blocks.emplace_back(domain, 0);
    ++blocks.back().second;
  }
  const std::vector<std::pair<std::string, int>> expected = {{"training", 98}, {"sleep", 102}, {"activity", 59},
                                                             {"stress", 25},   {"sensing", 19}, {"body", 6},
                                                             {"wellness", 6}};
  EXPECT_EQ(blocks, expected);
  for (const auto& m : metrics) {
    SCOPED_TRACE(m.variable);
    EXPECT_EQ(findCanonicalMetric(m.variable), &m);
    EXPECT_FALSE(m.description.empty());
    EXPECT_TRUE(m.childMetrics.empty());
    EXPECT_EQ(m.unit, MetricUnit::none);
    EXPECT_EQ(m.isIntraDay, m.kind == MetricKind::sample);
  }
  EXPECT_EQ(findCanonicalMetric("training.tags"), nullptr);

  const auto keys = kAllQueryableVariables();
  ASSERT_EQ(keys.size(), 322u);
  EXPECT_EQ(keys[314], "wellness.readiness_confidence");
  EXPECT_EQ(std::vector<std::string>(keys.begin() + 315, keys.end()),
            (std::vector<std::string>{"training.tags", "sleep.tags", "stress.tags", "sensing.tags", "activity.tags",
                                      "body.tags", "tags"}));
  EXPECT_EQ(tagsQuerableMetric().kind, MetricKind::dimension);
  EXPECT_TRUE(tagsQuerableMetric().supportedIntegrations.empty());
}

TEST(MetricCatalogue, IntegrationSetsAreUsedAsOften) {
  const std::map<std::string, int> expected = {
      {"garmin polar intervals apple_health", 31}, {"garmin polar intervals", 26}, {"apple_health", 15},
      {"garmin intervals", 2}, {"garmin", 48}, {"polar", 62}, {"polar garmin apple_health", 1}, {"polar garmin", 1},
      {"garmin apple_health", 5}, {"kestrun", 9}, {"kestrun intervals", 5}, {"garmin oura polar apple_health", 30},
      {"garmin oura apple_health", 1}, {"oura polar apple_health", 1}, {"polar apple_health", 3},
      {"garmin oura polar", 4}, {"oura apple_health", 2}, {"oura", 49}, {"oura polar", 11}, {"garmin oura", 2},
      {"intervals", 3}, {"oura polar intervals apple_health", 1}, {"oura intervals", 1}, {"intervals polar", 1},
      {"intervals apple_health", 1}};
  std::map<std::string, int> counted;
  for (const auto& m : canonicalMetrics()) ++counted[joinedIntegrations(m)];
  EXPECT_EQ(counted, expected);
  EXPECT_EQ(joinedIntegrations(*findCanonicalMetric("training.hr_samples")), "polar garmin apple_health");
  EXPECT_EQ(joinedIntegrations(*findCanonicalMetric("sensing.hrv")), "intervals polar");
}

TEST(MetricCatalogue, KindsAndTheAppsOwnValues) {
  const std::set<std::string> dimensions = {
      "training.type", "training.id", "training.integration", "training.kestrun_split_type", "training.primary_benefit",
      "training.polar_cardio_load_interpretation", "training.polar_muscle_load_interpretation",
      "training.polar_perceived_load_interpretation", "training.polar_rpe", "training.device_manufacturer",
      "training.device_type", "sleep.type", "sleep.integration", "sleep.provider_key", "sleep.provider_label",
      "sleep.weekday", "sleep.weekday_number", "sleep.calendar_date", "sleep.overall_sleep_score_qualifier",
      "sleep.garmin_sleep_score_duration", "sleep.garmin_sleep_score_stress", "sleep.garmin_sleep_score_awake_count",
      "sleep.garmin_sleep_score_rem_percentage", "sleep.garmin_sleep_score_restlessness",
      "sleep.garmin_sleep_score_light_percentage", "sleep.garmin_sleep_score_deep_percentage", "sleep.validation",
      "sleep.continuity_class", "activity.stress_qualifier", "activity.activity_type", "stress.training_load_status",
      "stress.intervals_mood", "sensing.spo2_class"};
  const std::set<std::string> samples = {
      "training.hr_samples", "training.position_samples", "training.speed_samples", "training.pace_samples",
      "training.rr_samples", "training.cadence_samples", "training.power_samples", "training.stance_time_samples",
      "training.stance_time_balance_samples", "training.vertical_oscillation_samples", "training.stride_length_samples",
      "training.left_right_balance_samples", "training.torque_effectiveness_samples",
      "training.pedal_smoothness_samples", "training.distance_samples", "training.altitude_samples",
      "sleep.hr_samples", "sleep.hrv_samples", "sleep.breathing_samples", "sleep.spo2_samples", "sleep.hypnogram",
      "sleep.sleep_phase", "sleep.movement", "activity.hr_samples", "activity.class5min", "activity.met_samples",
      "activity.step_samples", "activity.zone_samples", "stress.very_low_level", "stress.low_level",
      "stress.medium_level", "stress.high_level", "stress.very_high_level", "stress.stress_level_samples",
      "stress.body_battery_samples", "sensing.recording_time_delta_milliseconds"};
  EXPECT_EQ(dimensions.size(), 33u);
  EXPECT_EQ(samples.size(), 36u);
  EXPECT_EQ(keysOfKind(MetricKind::dimension), dimensions);
  EXPECT_EQ(keysOfKind(MetricKind::sample), samples);
  EXPECT_EQ(keysOfKind(MetricKind::composite), std::set<std::string>{"training.kestrun_hr_zone_accumulation"});

  int produced = 0;
  for (const auto& m : canonicalMetrics()) {
    const bool appOwn = m.variable.starts_with("training.kestrun_") || m.variable.starts_with("wellness.");
    EXPECT_EQ(m.producedByKestrun, appOwn) << m.variable;
    produced += m.producedByKestrun;
  }
  EXPECT_EQ(produced, 23);
  EXPECT_EQ(findCanonicalMetric("training.start_time_utc_offset")->description,
            "UTC offset in seconds at the start of the training session");
  EXPECT_EQ(findCanonicalMetric("training.pace_zone_2")->description,
            "Pace zone 2. This is the duration of time in the second pace zone. You can set your custom pace zone "
            "limits in the settings page.");
}

TEST(MetricCatalogue, StoredMapForm) {
  const KestrunQuerableMetric plain = *findCanonicalMetric("training.distance");
  const Json map = plain.toMap();
  std::vector<std::string> keys;
  for (const auto& [k, v] : map.items()) keys.push_back(k);
  EXPECT_EQ(keys, (std::vector<std::string>{"variable", "description", "isIntraDay", "isCategorizable", "kind",
                                            "supportedIntegrations", "producedByKestrun"}));
  EXPECT_EQ(map["isCategorizable"], false);
  EXPECT_EQ(map["kind"], "measure");
  EXPECT_EQ(KestrunQuerableMetric::fromMap(map), plain);
  EXPECT_EQ(KestrunQuerableMetric::fromMap(Json::parse(plain.toJson())), plain);

  KestrunQuerableMetric full = plain;
  full.kind = MetricKind::composite;
  full.childMetrics = {"training.hr_zone_1", "training.hr_zone_2"};
  full.unit = MetricUnit::meters;
  const Json fullMap = full.toMap();
  EXPECT_EQ(fullMap["childMetrics"], Json({"training.hr_zone_1", "training.hr_zone_2"}));
  EXPECT_EQ(fullMap["unit"], "meters");
  EXPECT_EQ(KestrunQuerableMetric::fromMap(fullMap), full);

  struct ReadCase {
    const char* map;
    MetricKind kind;
  };
  const ReadCase cases[] = {
      {R"({"variable":"a.b","description":"","isIntraDay":false,"isCategorizable":true})", MetricKind::dimension},
      {R"({"variable":"a.b","description":"","isIntraDay":false,"isCategorizable":false})", MetricKind::measure},
      {R"({"variable":"a.b","description":"","isIntraDay":false})", MetricKind::measure},
      {R"({"variable":"a.b","description":"","isIntraDay":true,"kind":"sample"})", MetricKind::sample},
      // A kind that names nothing is a measure, whatever the older flag says.
      {R"({"variable":"a.b","description":"","isIntraDay":false,"kind":"gauge","isCategorizable":true})", MetricKind::measure},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.map);
    const auto m = KestrunQuerableMetric::fromMap(Json::parse(c.map));
    EXPECT_EQ(m.kind, c.kind);
    EXPECT_TRUE(m.supportedIntegrations.empty());
    EXPECT_FALSE(m.producedByKestrun);
    EXPECT_EQ(m.unit, MetricUnit::none);
  }
  EXPECT_EQ(KestrunQuerableMetric::fromMap(Json::parse(
                R"({"variable":"a.b","description":"","isIntraDay":false,"unit":"furlongs"})")).unit,
            MetricUnit::none);
  for (const char* broken : {R"({"description":"","isIntraDay":false})", R"({"variable":"a.b","isIntraDay":false})",
                             R"({"variable":"a.b","description":""})", R"({"variable":1,"description":"","isIntraDay":false})",
                             R"({"variable":"a.b","description":"","isIntraDay":"no"})"})
    EXPECT_THROW(KestrunQuerableMetric::fromMap(Json::parse(broken)), TypeError) << broken;
}

TEST(MetricCatalogue, EqualityAndReadableForm) {
  const KestrunQuerableMetric a = *findCanonicalMetric("training.hr_samples");
  KestrunQuerableMetric reordered = a;
  std::reverse(reordered.supportedIntegrations.begin(), reordered.supportedIntegrations.end());
  EXPECT_EQ(a, reordered);  // integrations compare as sets
  KestrunQuerableMetric fewer = a;
  fewer.supportedIntegrations.pop_back();
  EXPECT_NE(a, fewer);
  KestrunQuerableMetric children = a, swapped = a;
  children.childMetrics = {"x", "y"};
  swapped.childMetrics = {"y", "x"};
  EXPECT_NE(children, swapped);  // children compare in order
  KestrunQuerableMetric unit = a;
  unit.unit = MetricUnit::seconds;
  EXPECT_NE(a, unit);

  EXPECT_EQ(children.toString(),
            "KestrunQuerableData(variable: training.hr_samples, description: Heart rate samples during the session, "
            "isIntraDay: true, kind: MetricKind.sample, supportedIntegrations: {polar, garmin, apple_health}, "
            "producedByKestrun: false, unit: MetricUnit.none)");
}

TEST(MetricCatalogue, UnitsAndRollups) {
  struct UnitCase {
    const char* variable;
    MetricKind kind;
    MetricUnit unit;
  };
  const UnitCase cases[] = {
      {"training.start_time_utc_offset", MetricKind::measure, MetricUnit::seconds},  // from the table
      {"training.type", MetricKind::dimension, MetricUnit::none},
      {"training.kestrun_hr_zone_accumulation", MetricKind::composite, MetricUnit::none},
      {"sleep.start_time_from_midnight_minutes", MetricKind::measure, MetricUnit::minutes},
      {"sleep.end_time_from_midnight_seconds", MetricKind::measure, MetricUnit::seconds},
      {"activity.distance_in_meters", MetricKind::measure, MetricUnit::meters},
      {"training.hr_zone_3", MetricKind::measure, MetricUnit::none},
      {"sleep.sleep_score", MetricKind::measure, MetricUnit::score},
      {"training.hr_average", MetricKind::measure, MetricUnit::beatsPerMinute},
      {"Training.HR_MIN", MetricKind::sample, MetricUnit::beatsPerMinute},
      {"custom.resting_heart_rate", MetricKind::measure, MetricUnit::beatsPerMinute},
      {"garmin.training.hr_average", MetricKind::measure, MetricUnit::none},
      {"sleep.deep_sleep_duration", MetricKind::measure, MetricUnit::seconds},
      {"training.calories", MetricKind::measure, MetricUnit::kcal},
      {"activity.steps", MetricKind::measure, MetricUnit::count},
      {"training.power_average", MetricKind::measure, MetricUnit::none},
  };
  for (const auto& c : cases) EXPECT_EQ(metricUnitFor(c.variable, c.kind), c.unit) << c.variable;
  EXPECT_EQ(inferMetricUnit("training.start_time_utc_offset", MetricKind::measure), MetricUnit::none);

  EXPECT_TRUE(validRollupTypes(*findCanonicalMetric("training.kestrun_hr_zone_accumulation")).empty());
  EXPECT_EQ(validRollupTypes(*findCanonicalMetric("training.type")), std::vector<RollupType>{RollupType::count});
  EXPECT_EQ(validRollupTypes(*findCanonicalMetric("training.distance")),
            (std::vector<RollupType>{RollupType::avg, RollupType::min, RollupType::max, RollupType::sum, RollupType::count}));
  EXPECT_EQ(validRollupTypes(*findCanonicalMetric("sleep.hypnogram")),
            (std::vector<RollupType>{RollupType::avg, RollupType::min, RollupType::max}));

  const std::pair<MetricUnit, const char*> symbols[] = {
      {MetricUnit::seconds, "s"}, {MetricUnit::minutes, "min"}, {MetricUnit::meters, "m"}, {MetricUnit::kilometers, "km"},
      {MetricUnit::beatsPerMinute, "bpm"}, {MetricUnit::kcal, "kcal"}, {MetricUnit::kilograms, "kg"},
      {MetricUnit::percent, "%"}, {MetricUnit::watts, "W"}, {MetricUnit::score, ""}, {MetricUnit::count, ""},
      {MetricUnit::none, ""}};
  for (const auto& [unit, symbol] : symbols) EXPECT_EQ(metricUnitSymbol(unit), symbol) << toString(unit);
  EXPECT_EQ(toString(MetricKind::measure), "MetricKind.measure");
}

}  // namespace
}  // namespace kestrun
