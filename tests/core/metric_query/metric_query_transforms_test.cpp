#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "../../support/log_capture.h"
#include "../../support/temp_env.h"
#include "core/kernel/errors.h"
#include "core/metric_query/compute_with_fallback.h"
#include "core/metric_query/metric_query_post_process.h"
#include "core/metric_query/metric_query_transforms.h"
#include "metric_query_support.h"

namespace kestrun {
namespace {

using testing::localAt;

Json row(Json date, std::initializer_list<std::pair<const char*, Json>> values) {
  Json r = Json::object();
  r["date"] = std::move(date);
  for (const auto& [k, v] : values) r[k] = v;
  return r;
}

struct RollupCase {
  const char* name;
  std::vector<Json> rows;
  RollupType type;
  RollupTimeframe timeframe;
  std::vector<Json> expected;
};

TEST(MetricQueryRollup, BucketsAndAggregates) {
  test::ScopedTimeZone zone("Europe/Helsinki");
  const Json monday = localAt(2023, 2, 27);
  const RollupCase cases[] = {
      {"a single row keeps its date and values",
       {row(localAt(2023, 3, 1, 9), {{"training.distance", 5000}})},
       RollupType::avg,
       RollupTimeframe::week,
       {row(localAt(2023, 3, 1, 9), {{"training.distance", 5000}})}},
      {"a single row counts 1, its date unmoved",
       {row(localAt(2023, 3, 1, 9), {{"domainType", "training"}, {"training.distance", 5000}, {"training.type", "run"}})},
       RollupType::count,
       RollupTimeframe::week,
       {row(localAt(2023, 3, 1, 9), {{"domainType", "training"}, {"training.distance", 1}, {"training.type", 1}})}},
      {"Sunday night and Monday morning are two weeks",
       {row(localAt(2023, 3, 5, 23), {{"v", 1}}), row(localAt(2023, 3, 6, 1), {{"v", 2}})},
       RollupType::sum,
       RollupTimeframe::week,
       {row(monday, {{"v", 1}}), row(localAt(2023, 3, 6), {{"v", 2}})}},
      {"Monday and Sunday of one week are one bucket at Monday midnight",
       {row(localAt(2023, 3, 5, 20), {{"v", 1}}), row(localAt(2023, 2, 27, 7), {{"v", 2}})},
       RollupType::sum,
       RollupTimeframe::week,
       {row(monday, {{"v", 3}})}},
      {"a Wednesday rolls back into February's Monday",
       {row(localAt(2023, 3, 1, 12), {{"v", 4}}), row(localAt(2023, 3, 2, 12), {{"v", 6}})},
       RollupType::avg,
       RollupTimeframe::week,
       {row(monday, {{"v", 5.0}})}},
      {"count gives the row count under text keys too",
       {row(localAt(2023, 3, 1, 1), {{"domainType", "sleep"}, {"v", 1}, {"t", "a"}}),
        row(localAt(2023, 3, 1, 2), {{"v", 1}, {"t", "b"}}), row(localAt(2023, 3, 1, 3), {{"v", 1}})},
       RollupType::count,
       RollupTimeframe::day,
       {row(localAt(2023, 3, 1), {{"domainType", "sleep"}, {"v", 3}, {"t", 3}})}},
      {"avg skips texts; all texts keep the first row's",
       {row(localAt(2023, 3, 1, 1), {{"v", 1}, {"t", "first"}}), row(localAt(2023, 3, 1, 2), {{"v", 2}, {"t", "x"}}),
        row(localAt(2023, 3, 1, 3), {{"v", "text"}})},
       RollupType::avg,
       RollupTimeframe::day,
       {row(localAt(2023, 3, 1), {{"v", 1.5}, {"t", "first"}})}},
      {"sums of integers stay integers, extremes keep their kind",
       {row(localAt(2023, 3, 1, 1), {{"s", 2}, {"lo", 3}}), row(localAt(2023, 3, 1, 2), {{"s", 5}, {"lo", 1.5}})},
       RollupType::sum,
       RollupTimeframe::day,
       {row(localAt(2023, 3, 1), {{"s", 7}, {"lo", 4.5}})}},
      {"min keeps the smallest number",
       {row(localAt(2023, 3, 1, 1), {{"lo", 3}}), row(localAt(2023, 3, 1, 2), {{"lo", 1.5}})},
       RollupType::min,
       RollupTimeframe::day,
       {row(localAt(2023, 3, 1), {{"lo", 1.5}})}},
      {"10:07:59 is in the five-minute bucket of 10:05",
       {row(localAt(2023, 3, 1, 10, 7, 59), {{"v", 1}}), row(localAt(2023, 3, 1, 10, 5, 0), {{"v", 2}})},
       RollupType::max,
       RollupTimeframe::fiveMin,
       {row(localAt(2023, 3, 1, 10, 5), {{"v", 2}})}},
      {"10:07:59 is in the five-second bucket of 10:07:55",
       {row(localAt(2023, 3, 1, 10, 7, 59), {{"v", 1}}), row(localAt(2023, 3, 1, 10, 7, 55), {{"v", 2}})},
       RollupType::max,
       RollupTimeframe::fiveSecond,
       {row(localAt(2023, 3, 1, 10, 7, 55), {{"v", 2}})}},
      {"buckets keep their first appearance, the day of a clock change has one",
       {row(localAt(2024, 3, 31, 12), {{"v", 1}}), row(localAt(2024, 3, 30, 12), {{"v", 1}}),
        row(localAt(2024, 3, 31, 1), {{"v", 1}})},
       RollupType::sum,
       RollupTimeframe::day,
       {row(localAt(2024, 3, 31), {{"v", 2}}), row(localAt(2024, 3, 30), {{"v", 1}})}},
      {"month and year start at their first day",
       {row(localAt(2023, 3, 15), {{"v", 1}}), row(localAt(2023, 12, 31, 23), {{"v", 1}})},
       RollupType::sum,
       RollupTimeframe::year,
       {row(localAt(2023, 1, 1), {{"v", 2}})}},
      {"record passes rows through",
       {row(localAt(2023, 3, 1, 1), {{"v", 1}}), row(localAt(2023, 3, 1, 2), {{"v", 2}})},
       RollupType::sum,
       RollupTimeframe::record,
       {row(localAt(2023, 3, 1, 1), {{"v", 1}}), row(localAt(2023, 3, 1, 2), {{"v", 2}})}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Json(applyRollup(c.rows, c.type, c.timeframe)), Json(c.expected));
  }
}

TEST(MetricQueryRollup, RowsWithoutADateAreSkippedAndBadDatesFail) {
  testing::LogCapture logs;
  Json undated = Json::object();
  undated["training.distance"] = 4;
  const auto rows = applyRollup({undated, row(localAt(2023, 3, 1, 9), {{"v", 1}}), row(localAt(2023, 3, 1, 10), {{"v", 2}})},
                                RollupType::sum, RollupTimeframe::month);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0]["v"], 3);
  EXPECT_TRUE(logs.contains("Skipping data point without date: [training.distance]"));

  EXPECT_THROW(applyRollup({row("yesterday", {{"v", 1}}), row(localAt(2023, 3, 1), {{"v", 1}})}, RollupType::sum,
                           RollupTimeframe::day),
               FormatError);
}

TEST(MetricQueryExpandSamples, SampleListsBecomeRowsBeforeTheirRow) {
  Json sample = Json::object();
  sample["timestamp"] = "2023-03-01T10:00:00.000";
  Json three = Json::array({sample, sample, sample});
  Json summary = Json::object();
  summary["activity.steps"] = 100;
  summary["activity.hr_samples"] = three;
  summary["activity.met_samples"] = three;
  summary["activity.step_samples"] = nullptr;
  summary["activity.zone_samples"] = 3;

  const auto rows = expandSampleResponse({summary});
  ASSERT_EQ(rows.size(), 7u);
  for (size_t i = 0; i < 6; ++i) {
    EXPECT_EQ(rows[i]["domainType"], "activity");
    EXPECT_EQ(rows[i]["timestamp"], "2023-03-01T10:00:00.000");
  }
  EXPECT_EQ(rows[6], Json::parse(R"({"activity.steps":100})"));
}

TEST(MetricQueryPostProcess, DateCombiningMergesADayAndDropsUndatedRows) {
  test::ScopedTimeZone zone("Europe/Helsinki");
  Json undated = Json::parse(R"({"training.distance": 1})");
  const std::vector<Json> rows = {row(localAt(2023, 3, 1, 7), {{"training.distance", 5}}),
                                  row(localAt(2023, 3, 2, 7), {{"sleep.sleep_score", 80}}), undated,
                                  row(localAt(2023, 3, 1, 18), {{"training.distance", 7}, {"training.type", "run"}})};

  const auto combined = metricQueryPostProcessStageC({rows, std::nullopt, std::nullopt, true, std::nullopt, std::nullopt});
  // The later row of a shared day wins; "date" is that day's midnight and comes last in a new day row.
  EXPECT_EQ(Json(combined), Json::parse(R"([
    {"training.distance": 7, "date": "2023-03-01T00:00:00.000", "training.type": "run"},
    {"sleep.sleep_score": 80, "date": "2023-03-02T00:00:00.000"}])"));

  const auto kept = metricQueryPostProcessStageC({rows, std::nullopt, std::nullopt, false, std::nullopt, std::nullopt});
  EXPECT_EQ(kept.size(), 4u);

  const auto ordered = metricQueryPostProcessStageC(
      {rows, std::string("training.distance"), OrderType::ascending, false, std::nullopt, std::nullopt});
  EXPECT_EQ(ordered[0]["training.distance"], 1);
  EXPECT_EQ(ordered[2]["training.distance"], 7);
  EXPECT_FALSE(ordered[3].contains("training.distance"));
}

TEST(MetricQueryPostProcess, StageAExpandsOnlyForSampleMetricsThenFilters) {
  Json withSamples = Json::parse(R"({"activity.steps": 10, "activity.hr_samples": [{"hr": 60}, {"hr": 70}]})");
  EXPECT_EQ(metricQueryPostProcessStageA({true, {withSamples}, {"activity.steps"}, std::nullopt}).size(), 1u);
  EXPECT_EQ(metricQueryPostProcessStageA({false, {withSamples}, {"activity.hr_samples"}, std::nullopt}).size(), 1u);
  EXPECT_EQ(metricQueryPostProcessStageA({true, {withSamples}, {"activity.hr_samples"}, std::nullopt}).size(), 3u);
  const KestrunFilter over65("hr", QuerableItemFilterComparison::moreThan, {65});
  const auto filtered =
      metricQueryPostProcessStageA({true, {withSamples}, {"activity.hr_samples"}, std::vector<KestrunFilter>{over65}});
  ASSERT_EQ(filtered.size(), 1u);
  EXPECT_EQ(filtered[0]["hr"], 70);
}

TEST(MetricQueryPostProcess, OffloadDecision) {
  const std::vector<std::string> plain = {"training.distance"};
  const std::vector<std::string> samples = {"activity.hr_samples"};
  EXPECT_FALSE(shouldOffloadMetricQueryPostProcess(true, 2000, plain));
  EXPECT_TRUE(shouldOffloadMetricQueryPostProcess(false, 2001, plain));
  EXPECT_TRUE(shouldOffloadMetricQueryPostProcess(true, 1, samples));
  EXPECT_FALSE(shouldOffloadMetricQueryPostProcess(true, 0, samples));
  EXPECT_FALSE(shouldOffloadMetricQueryPostProcess(false, 1, samples));
}

TEST(MetricQueryPostProcess, ComputeWithFallbackRunsInPlaceWhenTheWorkerFails) {
  using Pool = testing::FakeTaskPool;
  auto twice = [](std::vector<int> v) {
    for (auto& x : v) x *= 2;
    return v;
  };
  const std::vector<int> input = {1, 2};
  {
    Pool pool;
    EXPECT_EQ(computeWithFallback(&pool, "label", input, twice, false), (std::vector<int>{2, 4}));
    EXPECT_EQ(computeWithFallback(nullptr, "label", input, twice, true), (std::vector<int>{2, 4}));
    EXPECT_EQ(pool.offered, 0);
    EXPECT_EQ(computeWithFallback(&pool, "label", input, twice, true), (std::vector<int>{2, 4}));
    EXPECT_EQ(pool.offered, 1);
  }
  for (auto mode : {Pool::Mode::refuse, Pool::Mode::drop}) {
    testing::LogCapture logs;
    Pool pool(mode);
    EXPECT_EQ(computeWithFallback(&pool, "kestrunMetricQuery stage A", input, twice, true), (std::vector<int>{2, 4}));
    EXPECT_TRUE(logs.contains("Isolate offload failed for kestrunMetricQuery stage A, falling back to sync path"));
  }
  // A function that fails on the worker fails again in place, and that error reaches the caller.
  testing::LogCapture logs;
  Pool pool;
  int runs = 0;
  auto failing = [&](std::vector<int>) -> std::vector<int> {
    ++runs;
    throw FormatError("bad date");
  };
  EXPECT_THROW(computeWithFallback(&pool, "kestrunMetricQuery stage C", input, failing, true), FormatError);
  EXPECT_EQ(runs, 2);
  EXPECT_TRUE(logs.contains("Isolate offload failed for kestrunMetricQuery stage C"));
}

}  // namespace
}  // namespace kestrun
