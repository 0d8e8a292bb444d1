// Custom metrics computed day by day: day rows, dependency order, expression, session-script and date-script
// metrics, and the test runs of the script editor.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <nlohmann/json.hpp>

#include <QTemporaryDir>

#include "core/data/database/kestrun_database.h"
#include "core/features/custom_metrics/custom_metric_query_support.h"
#include "core/features/custom_metrics/data/sqlite_custom_metric_repository.h"
#include "core/features/custom_metrics/temporal_custom_metric_evaluator.h"
#include "core/kernel/service_container.h"
#include "core/metric_query/metric_query_services.h"
#include "metric_query_fakes.h"
#include "support/log_capture.h"
#include "support/temp_env.h"

namespace kestrun {
namespace {

using testing::customMetric;
using testing::FakeCustomMetrics;
using testing::FakeCustomScripts;

std::string day(int year, int month, int d) { return DateTime::local(year, month, d).toIso8601String(); }

// Runs no script: session items get `sessionOutput(item)` merged in, date scripts answer `dateResult`.
class FakeScriptEvaluator : public CustomScriptEvaluator {
 public:
  std::function<Json(const Json&)> sessionOutput = [](const Json&) { return Json::object(); };
  std::function<CustomScriptEvaluateResult(const std::vector<Json>&)> dateResult = [](const std::vector<Json>&) {
    return CustomScriptEvaluateResult{Json::array(), {}, {}};
  };
  int sessionRuns = 0;
  std::vector<std::vector<Json>> histories;

  CustomScriptEvaluateResult evaluateSingle(const CustomKestrunScript&, const Json& flatMap) override {
    Json out = flatMap;
    out.update(sessionOutput(flatMap));
    return {out, {}, {}};
  }
  CustomScriptEvaluateResult evaluate(const CustomKestrunScript&, const std::vector<Json>& items,
                                      const std::optional<std::vector<Json>>&) override {
    ++sessionRuns;
    CustomScriptEvaluateResult result{Json::array(), {}, {}};
    for (const auto& item : items) {
      Json out = item;
      out.update(sessionOutput(item));
      result.result.push_back(out);
    }
    return result;
  }
  CustomScriptEvaluateResult evaluateScriptWithHistoricalData(const CustomKestrunScript&,
                                                              const std::vector<Json>& data) override {
    histories.push_back(data);
    return dateResult(data);
  }
};

CustomKestrunScript script(const std::string& id, ScriptType type, std::vector<std::string> used,
                           std::vector<std::string> outputs) {
  CustomKestrunScript s{id, id, type, "", std::move(used)};
  for (const auto& o : outputs) {
    KestrunQuerableMetric metric;
    metric.variable = o;
    s.resultQuerableVariables.push_back(metric);
  }
  return s;
}

class TemporalCustomMetric : public ::testing::Test {
 protected:
  TemporalCustomMetricEvaluator evaluator() {
    TemporalCustomMetricServices s;
    s.customMetricRepository = metrics_;
    s.customScriptRepository = scripts_;
    s.scriptEvaluator = runner_;
    s.metricQuery = [this](const std::vector<std::string>& variables, const DateTimeRange& range,
                           const MetricQueryOptions&) {
      queries_.push_back({variables, range});
      return history_;
    };
    return TemporalCustomMetricEvaluator(std::move(s));
  }
  void addMetric(CustomMetric m) { metrics_->metrics.push_back(std::move(m)); }
  static std::vector<std::string> dates(const std::vector<Json>& rows) {
    std::vector<std::string> out;
    for (const auto& r : rows) out.push_back(r.value("date", std::string()));
    return out;
  }

  std::shared_ptr<FakeCustomMetrics> metrics_ = std::make_shared<FakeCustomMetrics>();
  std::shared_ptr<FakeCustomScripts> scripts_ = std::make_shared<FakeCustomScripts>();
  std::shared_ptr<FakeScriptEvaluator> runner_ = std::make_shared<FakeScriptEvaluator>();
  std::vector<Json> history_;
  std::vector<std::pair<std::vector<std::string>, DateTimeRange>> queries_;
};

TEST_F(TemporalCustomMetric, SevenEmptyDaysGiveSevenDatedRowsWithExpressionsOverZeros) {
  testing::LogCapture log;
  addMetric(customMetric("custom.x", CustomMetricType::calculation, "training.distance + 2"));
  addMetric(customMetric("custom.y", CustomMetricType::calculation, "1 / training.distance"));
  const auto rows = evaluator().evaluateTemporalMetricsForDateRange(
      {"custom.x", "custom.y"}, {DateTime::local(2026, 5, 4), DateTime::local(2026, 5, 11)}, {});
  ASSERT_EQ(rows.size(), 7u);
  EXPECT_EQ(rows.front()["date"], day(2026, 5, 4));
  EXPECT_EQ(rows.back()["date"], day(2026, 5, 10));
  for (const auto& row : rows) {
    EXPECT_EQ(row["custom.x"], 2.0);
    EXPECT_TRUE(std::isinf(row["custom.y"].get<double>()));  // kept in the row; JSON text shows it as null
  }
  EXPECT_TRUE(log.contains("Variable training.distance NOT FOUND in context, defaulting to 0.0"));
  // An end equal to the start gives no day.
  EXPECT_TRUE(evaluator()
                  .evaluateTemporalMetricsForDateRange({"custom.x"}, {DateTime::local(2026, 5, 4), DateTime::local(2026, 5, 4)}, {})
                  .empty());
}

TEST_F(TemporalCustomMetric, DataPointsMergeByDayAndComeFirst) {
  addMetric(customMetric("custom.x", CustomMetricType::calculation, "training.distance * 2"));
  const std::vector<Json> points{
      {{"date", "2026-05-05T08:00:00.000"}, {"training.distance", 1.0}, {"training.duration", 60}},
      {{"date", "2026-05-05T18:00:00.000"}, {"training.distance", 3.0}},
      {{"date", "2026-04-01T10:00:00.000"}, {"training.distance", 9.0}},  // outside the range
      {{"note", "no date"}},
  };
  const auto rows = evaluator().evaluateTemporalMetricsForDateRange(
      {"custom.x"}, {DateTime::local(2026, 5, 4), DateTime::local(2026, 5, 7)}, points);
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[0]["training.distance"], 3.0);  // the later point wins
  EXPECT_EQ(rows[0]["training.duration"], 60);
  EXPECT_EQ(rows[0]["custom.x"], 6.0);
  EXPECT_FALSE(rows[1].contains("custom.x"));  // a day outside the range is not evaluated
  EXPECT_EQ((std::vector<std::string>{rows[2]["date"], rows[3]["date"]}),
            (std::vector<std::string>{day(2026, 5, 4), day(2026, 5, 6)}));
}

TEST_F(TemporalCustomMetric, ADaylightSavingWeekHasOneRowPerDate) {
  test::ScopedTimeZone zone("Europe/Helsinki");  // clocks go forward on 29 March 2026
  addMetric(customMetric("custom.x", CustomMetricType::calculation, "1"));
  for (const auto& [start, end] : std::vector<std::pair<DateTime, DateTime>>{
           {DateTime::local(2026, 3, 26), DateTime::local(2026, 4, 2)},
           {DateTime::local(2026, 10, 22), DateTime::local(2026, 10, 29)}}) {  // and back on 25 October
    const auto rows = evaluator().evaluateTemporalMetricsForDateRange({"custom.x"}, {start, end}, {});
    std::vector<std::string> expected;
    for (int i = 0; i < 7; ++i) expected.push_back(start.addDays(i).toIso8601String());
    EXPECT_EQ(dates(rows), expected);
    for (const auto& row : rows) EXPECT_EQ(row["custom.x"], 1.0);
  }
}

TEST_F(TemporalCustomMetric, FiltersSkipTheDaysTheyReject) {
  auto m = customMetric("custom.x", CustomMetricType::calculation, "training.distance");
  m.filters.push_back(KestrunFilter("training.sport", QuerableItemFilterComparison::equal, {"running"}));
  addMetric(m);
  const std::vector<Json> points{{{"date", "2026-05-04T08:00:00.000"}, {"training.sport", "running"}, {"training.distance", 5}},
                                 {{"date", "2026-05-05T08:00:00.000"}, {"training.sport", "cycling"}, {"training.distance", 7}}};
  const auto rows = evaluator().evaluateTemporalMetricsForDateRange(
      {"custom.x"}, {DateTime::local(2026, 5, 4), DateTime::local(2026, 5, 6)}, points);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0]["custom.x"], 5.0);
  EXPECT_FALSE(rows[1].contains("custom.x"));
}

TEST_F(TemporalCustomMetric, ExpressionsComeAfterTheCustomMetricsTheyUse) {
  // Stored in name order, so "a" comes first although it needs "z".
  addMetric(customMetric("custom.a", CustomMetricType::calculation, "custom.z * 2"));
  addMetric(customMetric("custom.z", CustomMetricType::calculation, "training.distance / 1000"));
  const auto rows = evaluator().evaluateTemporalMetricsForDateRange(
      {"custom.a", "custom.z"}, {DateTime::local(2026, 5, 4), DateTime::local(2026, 5, 5)},
      {{{"date", "2026-05-04T08:00:00.000"}, {"training.distance", 5000}}});
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0]["custom.z"], 5.0);
  EXPECT_EQ(rows[0]["custom.a"], 10.0);
}

TEST_F(TemporalCustomMetric, ScriptDependenciesComeFirstAndCyclesAreRefused) {
  scripts_->scripts = {script("sa", ScriptType::session, {"custom.b", "training.distance"}, {"a"}),
                       script("sb", ScriptType::session, {"training.duration"}, {"b"})};
  addMetric(customMetric("custom.a", CustomMetricType::script, "custom.a", "sa"));
  addMetric(customMetric("custom.b", CustomMetricType::script, "custom.b", "sb"));
  const auto all = metrics_->metrics;
  const auto order = evaluator()._resolveDependencyOrder({all[0]}, all, scripts_->scripts);
  EXPECT_EQ(order, (std::vector<std::string>{"custom.b", "custom.a"}));

  scripts_->scripts[0].usedMetrics = {"custom.a"};
  try {
    evaluator().evaluateTemporalMetricsForDateRange({"custom.a"}, {DateTime::local(2026, 5, 4), DateTime::local(2026, 5, 5)}, {});
    ADD_FAILURE();
  } catch (const ScriptValidationException& e) {
    EXPECT_STREQ(e.what(), "Validation failed");
    EXPECT_EQ(e.errors, std::vector<std::string>{"Circular dependency detected involving metric: custom.a"});
  }
  // Through an expression as well.
  metrics_->metrics = {customMetric("custom.p", CustomMetricType::calculation, "custom.q + 1"),
                       customMetric("custom.q", CustomMetricType::calculation, "custom.p * 2")};
  EXPECT_THROW(evaluator().evaluateTemporalMetricsForDateRange({"custom.p"}, {DateTime::local(2026, 5, 4), DateTime::local(2026, 5, 5)}, {}),
               ScriptValidationException);
}

TEST_F(TemporalCustomMetric, SessionScriptResultsFillTheirDaysAndTheMetricsName) {
  scripts_->scripts = {script("trend", ScriptType::session, {}, {"trend"})};
  addMetric(customMetric("custom.trend", CustomMetricType::script, "custom.trend", "trend"));
  runner_->sessionOutput = [](const Json& item) {
    return Json{{"trend", item.value("training.distance", 0.0) + 1}};
  };
  const auto rows = evaluator().evaluateTemporalMetricsForDateRange(
      {"custom.trend"}, {DateTime::local(2026, 5, 4), DateTime::local(2026, 5, 6)},
      {{{"date", "2026-05-04T08:00:00.000"}, {"training.distance", 4.0}}});
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0]["trend"], 5.0);
  EXPECT_EQ(rows[0]["custom.trend"], 5.0);
  EXPECT_EQ(rows[1]["custom.trend"], 1.0);
  EXPECT_EQ(runner_->sessionRuns, 1);  // one batch over all rows
}

TEST_F(TemporalCustomMetric, ADateScriptThatOnlyADependencyNeedsGetsItsHistory) {
  scripts_->scripts = {script("load", ScriptType::date, {"training.distance"}, {"load"})};
  addMetric(customMetric("custom.load", CustomMetricType::script, "custom.load", "load"));
  addMetric(customMetric("custom.double_load", CustomMetricType::calculation, "custom.load * 2"));
  history_ = {{{"date", "2026-02-01T00:00:00.000"}, {"training.distance", 1}}};
  runner_->dateResult = [](const std::vector<Json>& data) {
    return CustomScriptEvaluateResult{
        Json::array({{{"date", "2026-05-04T00:00:00.000"}, {"load", static_cast<double>(data.size())}}}), {}, {}};
  };
  const auto rows = evaluator().evaluateTemporalMetricsForDateRange(
      {"custom.double_load"}, {DateTime::local(2026, 5, 4), DateTime::local(2026, 5, 5)}, {});
  ASSERT_EQ(runner_->histories.size(), 1u);
  EXPECT_FALSE(runner_->histories[0].empty());
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0]["custom.double_load"], 2.0 * static_cast<double>(runner_->histories[0].size()));
}

TEST_F(TemporalCustomMetric, DayScriptListsFillEachDayAndSingleMapsWriteNothing) {
  scripts_->scripts = {script("load", ScriptType::date, {"training.distance"}, {"load", "other"})};
  addMetric(customMetric("custom.load", CustomMetricType::script, "custom.load", "load"));
  history_ = {{{"date", "2026-02-01T00:00:00.000"}, {"training.distance", 1}}};
  runner_->dateResult = [](const std::vector<Json>&) {
    return CustomScriptEvaluateResult{Json::array({{{"date", "2026-05-04T00:00:00.000"}, {"load", 10}, {"other", 1}},
                                                   {{"date", "2026-05-05T00:00:00.000"}, {"load", 20}},
                                                   {{"date", "2026-01-01T00:00:00.000"}, {"load", 30}}}),
                                      {},
                                      {}};
  };
  const DateTimeRange range{DateTime::local(2026, 5, 4), DateTime::local(2026, 5, 6)};
  const auto rows = evaluator().evaluateTemporalMetricsForDateRange({"custom.load"}, range, {});
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0]["load"], 10);
  EXPECT_EQ(rows[0]["other"], 1);
  EXPECT_EQ(rows[0]["custom.load"], 10);
  EXPECT_EQ(rows[1]["custom.load"], 20);
  // The history runs from 90 days before the range to a day after its end, fetched once.
  ASSERT_EQ(queries_.size(), 1u);
  EXPECT_EQ(queries_[0].second, (DateTimeRange{range.start.addDays(-90), range.end.addDays(1)}));
  EXPECT_EQ(runner_->histories.at(0), history_);

  runner_->dateResult = [](const std::vector<Json>&) {
    return CustomScriptEvaluateResult{Json{{"load", 5}}, {}, {}};
  };
  for (const auto& row : evaluator().evaluateTemporalMetricsForDateRange({"custom.load"}, range, {}))
    EXPECT_FALSE(row.contains("custom.load"));
}

TEST_F(TemporalCustomMetric, HistoryOfScriptsUsingCustomMetricsIsLonger) {
  EXPECT_EQ(TemporalCustomMetricEvaluator::requiredHistoryDays(script("s", ScriptType::date, {"training.distance"}, {})), 90);
  EXPECT_EQ(TemporalCustomMetricEvaluator::requiredHistoryDays(script("s", ScriptType::date, {"Custom.x"}, {})), 180);
}

TEST_F(TemporalCustomMetric, TestRunsOfScripts) {
  // A session script is not run over a date range.
  const auto refused = evaluator().evaluateScriptForDateRange(script("s", ScriptType::session, {}, {}),
                                                              {DateTime::local(2026, 5, 4), DateTime::local(2026, 5, 6)});
  EXPECT_EQ(refused.result, Json::array());
  EXPECT_EQ(refused.errors, std::vector<std::string>{"Script is not a date-type script"});

  // A date script gets one row per day of the range after its history.
  history_ = {{{"date", "2026-05-01T09:00:00.000"}, {"training.distance", 1}}};
  const auto run = evaluator().evaluateScriptForDateRange(script("d", ScriptType::date, {"training.distance"}, {}),
                                                          {DateTime::local(2026, 5, 4), DateTime::local(2026, 5, 6)});
  EXPECT_TRUE(run.errors.empty());
  EXPECT_EQ(dates(runner_->histories.back()), (std::vector<std::string>{"2026-05-01T09:00:00.000", day(2026, 5, 4), day(2026, 5, 5)}));

  // A session script over one parameter without a date runs once, without any query.
  std::vector<Json> parameters{{{"training.distance", 3.0}}};
  runner_->sessionOutput = [](const Json&) { return Json{{"x", 1}}; };
  const auto single = evaluator().evaluateScriptReturningMapOnParameters(
      script("s", ScriptType::session, {"training.distance"}, {"x"}), parameters);
  EXPECT_EQ(single.result, Json::array({{{"training.distance", 3.0}, {"x", 1}}}));
  EXPECT_EQ(runner_->sessionRuns, 1);
  EXPECT_EQ(queries_.size(), 1u);  // only the history query above
}

TEST_F(TemporalCustomMetric, SessionScriptTestRunsGetTheirUsedMetricsWrittenIn) {
  history_ = {{{"date", "2026-05-04T00:00:00.000"}, {"training.distance", 12.0}}};
  std::vector<Json> parameters{{{"date", "2026-05-04T10:00:00.000"}}, {{"date", "2026-05-05T10:00:00.000"}}};
  evaluator().evaluateScriptReturningMapOnParameters(script("s", ScriptType::session, {"training.distance"}, {}),
                                                     parameters);
  EXPECT_EQ(parameters[0]["training.distance"], 12.0);
  EXPECT_FALSE(parameters[1].contains("training.distance"));
  ASSERT_EQ(queries_.size(), 1u);  // one batched query
  EXPECT_EQ(queries_[0].second, (DateTimeRange{DateTime::local(2026, 5, 4), DateTime::local(2026, 5, 6)}));
}

TEST_F(TemporalCustomMetric, OneDateGivesScriptMetricValuesAndNullsForOtherKinds) {
  scripts_->scripts = {script("s", ScriptType::session, {}, {"hr_tss"})};
  addMetric(customMetric("custom.hr_tss", CustomMetricType::script, "custom.hr_tss", "s"));
  addMetric(customMetric("custom.x", CustomMetricType::calculation, "1"));
  runner_->sessionOutput = [](const Json& p) { return Json{{"hr_tss", p.contains("targetDate") ? 42 : 0}}; };
  const auto values = evaluator().evaluateCustomMetricsForDate({"custom.hr_tss", "custom.x"}, DateTime::local(2026, 5, 4));
  EXPECT_EQ(values.values, (Json{{"hr_tss", 42}, {"custom.hr_tss", 42}, {"custom.x", nullptr}}));

  testing::LogCapture log;
  EXPECT_TRUE(evaluator().evaluateCustomMetricsForDate({"custom.none"}, DateTime::local(2026, 5, 4)).values.empty());
  EXPECT_TRUE(log.contains("Metric not found: custom.none"));
}

// The metric query on a relational store, with the custom-metric entry the app registers at start-up.
TEST(TemporalCustomMetricQuery, AnExpressionMetricOverThirtyDaysEqualsTheStoresOwnArithmetic) {
  test::ScopedTimeZone zone("Europe/Helsinki");
  QTemporaryDir dir;
  auto database = std::make_shared<KestrunDatabase>(dir.path().toStdString());
  database->execute(
      "INSERT INTO devices (id, serial_number, manufacturer, product, device_type) VALUES (1, '1', 'garmin', 'fr965', 'watch')");
  const DateTime start = DateTime::local(2024, 5, 1);
  for (int i = 0; i < 30; ++i) {
    const DateTime begin = start.addDays(i).add(std::chrono::hours(7 + i % 12));
    database->execute(
        "INSERT INTO training_sessions (id, type, integration, start_time, end_time, duration_seconds, total_distance, "
        "device_id) VALUES (?, 'running', 'garmin', ?, ?, ?, ?, 1)",
        {sql::toSql("run-" + std::to_string(i)), sql::toSql(begin), sql::toSql(begin.add(std::chrono::minutes(40))),
         sql::toSql(static_cast<int64_t>(1800 + 30 * i)), sql::toSql(4000.0 + 250 * i)});
  }
  ServiceContainer container;
  registerMetricQueryServices(container, database);
  auto metrics = container.put<AbstractCustomMetricRepository>(
      std::make_shared<SqliteCustomMetricRepository>(database, dir.path().toStdString()));
  metrics->saveCustomMetric(customMetric("custom.pace_ratio", CustomMetricType::calculation,
                                         "training.duration / (training.distance / 1000)"));
  container.put<CustomMetricQuerySupport>(std::make_shared<TemporalCustomMetricQuerySupport>(database));

  MetricQueryOptions options;
  options.orderBy = "date";
  options.orderDirection = OrderType::ascending;
  const auto rows = kestrunMetricQueryWith(MetricQueryServices::fromContainer(container), {"custom.pace_ratio"},
                                           {start, start.addDays(30)}, options);
  std::vector<std::pair<std::string, double>> engine;
  for (const auto& row : rows)
    engine.emplace_back(row["date"].get<std::string>().substr(0, 10), row.value("custom.pace_ratio", -1.0));
  std::vector<std::pair<std::string, double>> store;
  for (const auto& row : database->select(
           "SELECT date(start_time,'unixepoch','localtime') AS day, "
           "duration_seconds / (total_distance / 1000.0) AS ratio FROM training_sessions ORDER BY 1"))
    store.emplace_back(*row.readText("day"), *row.readReal("ratio"));
  ASSERT_EQ(engine.size(), 30u);
  for (size_t i = 0; i < engine.size(); ++i) {
    EXPECT_EQ(engine[i].first, store[i].first);
    EXPECT_NEAR(engine[i].second, store[i].second, 1e-9) << engine[i].first;
  }
  container.deleteAll();
  database->close();
}

}  // namespace
}  // namespace kestrun
