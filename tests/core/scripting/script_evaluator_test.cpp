#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QThread>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <nlohmann/json.hpp>
#include <QThreadPool>
#include <atomic>
#include <string>
#include <vector>

#include "core/features/scripting/evaluator/script_evaluator.h"
#include "fake_script_tool_host.h"
#include "script_sources.h"
#include "support/log_capture.h"

namespace kestrun::script_evaluator_tests {
namespace {

using Texts = std::vector<std::string>;

CustomKestrunScript makeScript(const std::string& name, const std::string& text,
                               CustomScriptType type = CustomScriptType::session, Texts usedMetrics = {},
                               int timeLimitMilliseconds = 5000) {
  return {"id-" + name, name, type, text, std::move(usedMetrics), timeLimitMilliseconds};
}

bool startsWith(const std::string& text, const std::string& prefix) { return text.rfind(prefix, 0) == 0; }

const char* const kTimeoutAdvice = "Your script took too long to run and was stopped.";

TEST(ScriptEvaluatorSource, GeneratedSourceIsTheFixtureByteForByte) {
  EXPECT_EQ(ScriptEvaluator::prelude().size(), 494u);
  EXPECT_EQ(ScriptEvaluator::prelude(), script::testing::scriptFixture("prelude.dart"));
  const std::string userScript = script::testing::scriptFixture("hr_tss.dart");
  for (bool date : {false, true}) {
    const auto generated = ScriptEvaluator::createScriptWithLoggerAndFunction(userScript, "hr_tss", date);
    EXPECT_EQ(generated.source, script::testing::generatedScriptSource(userScript, "hr_tss", date)) << date;
    EXPECT_EQ(generated.entryFunction, "hr_tss_with_logs");
    EXPECT_TRUE(generated.logger.captured.empty());
  }
}

TEST(ScriptEvaluatorSession, MissingUsedMetricsAreZeroAndOutputsJoinTheInput) {
  ScriptEvaluator evaluator;
  const auto script = makeScript("hr_tss", script::testing::scriptFixture("hr_tss.dart"), CustomScriptType::session,
                                 {"garmin.training.duration"});
  const Json lacking = {{"id", "s1"}, {"garmin.training.hr_average", 150}, {"garmin.training.duration_note", nullptr}};
  const Json complete = {{"id", "s2"}, {"garmin.training.hr_average", 150}, {"garmin.training.duration", 3600}};
  const auto result = evaluator.evaluate(script, {lacking, complete}, std::nullopt);
  ASSERT_TRUE(result.errors.empty()) << result.errors[0];
  ASSERT_EQ(result.result.size(), 2u);
  const Json& first = result.result[0];
  EXPECT_EQ(first.at("id"), "s1");
  EXPECT_TRUE(first.at("garmin.training.duration_note").is_null());
  EXPECT_TRUE(first.at("garmin.training.duration").is_number_float());
  EXPECT_EQ(first.at("garmin.training.duration"), 0.0);
  EXPECT_EQ(first.at("custom.hr_tss"), 0.0);
  EXPECT_EQ(first.at("average_hr"), 150.0);
  // One hour at 150 bpm: intensity 150/155 scaled by 0.92, squared, times 100.
  EXPECT_NEAR(result.result[1].at("custom.hr_tss").get<double>(), 79.2675, 1e-3);
  EXPECT_EQ(result.result[1].at("garmin.training.duration"), 3600);  // present keys are not touched

  const auto single = evaluator.evaluateSingle(script, lacking);
  EXPECT_EQ(single.result, first);
  EXPECT_TRUE(single.errors.empty());
}

TEST(ScriptEvaluatorSession, ABareValueArrivesUnderResultAndLogsKeepTheirOrder) {
  ScriptEvaluator evaluator;
  const auto bare = evaluator.evaluateSingle(makeScript("answer", "answer(session) => 42;"), {{"id", "s1"}});
  EXPECT_EQ(bare.result, Json({{"id", "s1"}, {"result", 42}}));

  const auto logged = evaluator.evaluateSingle(
      makeScript("chatty", "Map<String, dynamic> chatty(s) {\n  logger.log('text');\n"
                           "  logger.logWithLabel('x', null);\n  logger.logAll([1, null]);\n  return {};\n}"),
      Json::object());
  EXPECT_TRUE(logged.errors.empty());
  EXPECT_EQ(logged.logs, (Texts{"text", "x: null", "1", "null"}));

  const auto none = evaluator.evaluate(makeScript("answer", "answer(session) => 42;"), {}, std::vector<Json>{});
  EXPECT_EQ(none.result, Json::array());
  EXPECT_TRUE(none.errors.empty());
  EXPECT_TRUE(none.logs.empty());
}

TEST(ScriptEvaluatorSession, FailedRunsKeepTheEnrichedInputAndExplainTheError) {
  ScriptEvaluator evaluator;
  struct Case {
    const char* name;
    const char* text;
    const char* begins;
  };
  const Case cases[] = {
      {"missing", "other(s) => {};", "Your script has a syntax error that prevented it from running."},
      {"divides", "divides(s) { logger.log('before'); return {'v': 1 ~/ 0}; }", "Your script tried to divide by zero."},
      {"throws", "throws(s) { throw StateError('broken state'); }", "Script error: Bad state: broken state"},
  };
  for (const auto& c : cases) {
    const auto result =
        evaluator.evaluate(makeScript(c.name, c.text, CustomScriptType::session, {"training.distance"}),
                           {{{"id", "s1"}}, {{"id", "s2"}}}, std::nullopt);
    ASSERT_EQ(result.errors.size(), 2u) << c.name;
    EXPECT_TRUE(startsWith(result.errors[0], c.begins)) << result.errors[0];
    EXPECT_EQ(result.result[1], Json({{"id", "s2"}, {"training.distance", 0.0}})) << c.name;
  }
  const auto logged = evaluator.evaluateSingle(makeScript("divides", cases[1].text), Json::object());
  EXPECT_EQ(logged.logs, Texts{"before"});  // lines logged before the failure are kept
  EXPECT_EQ(logged.result, Json::object());

  const auto notAMap = evaluator.evaluateSingle(makeScript("answer", "answer(s) => 1;"), Json::array());
  ASSERT_EQ(notAMap.errors.size(), 1u);
  EXPECT_NE(notAMap.errors[0].find("must be a map"), std::string::npos) << notAMap.errors[0];
}

TEST(ScriptEvaluatorDate, ListItemsThatAreNotMapsAreErrorsOtherValuesTheDateText) {
  ScriptEvaluator evaluator;
  const std::vector<Json> rows = {{{"date", "2024-03-02"}, {"v", 2}}, {{"date", "2024-03-01"}, {"v", 1}}};
  const auto list = evaluator.evaluateScriptWithHistoricalData(
      makeScript("trend", "trend(data) => [{'a': 1}, {'b': data.length}, 3];", CustomScriptType::date), rows);
  EXPECT_EQ(list.result, Json::parse(R"([{"a": 1}, {"b": 2}])"));
  ASSERT_EQ(list.errors.size(), 1u);
  EXPECT_EQ(list.errors[0],
            "Script error: Exception: Date script returned a list with an item of type int, but each item must be a "
            "Map.\n\nTry checking your script for typos, undefined variables, or incorrect function calls.");

  const auto map = evaluator.evaluateScriptWithHistoricalData(
      makeScript("trend", "trend(data) => {'fitness': 60.5, 'n': data.length};", CustomScriptType::date), rows);
  EXPECT_EQ(map.result, Json::parse(R"({"fitness": 60.5, "n": 2})"));
  EXPECT_TRUE(map.errors.empty());

  const auto text = evaluator.evaluateScriptWithHistoricalData(
      makeScript("trend", "trend(data) => 'flat';", CustomScriptType::date), rows);
  EXPECT_EQ(text.result, Json::object());
  ASSERT_EQ(text.errors.size(), 1u);
  EXPECT_TRUE(startsWith(text.errors[0], "Date scripts must return a Map<String, dynamic> or a "
                                         "List<Map<String, dynamic>>.\n\nExample:\n  dynamic trend("));

  const auto wrongType =
      evaluator.evaluateScriptWithHistoricalData(makeScript("trend", "trend(data) => throw 'ran';"), rows);
  EXPECT_EQ(wrongType.result, Json::object());
  EXPECT_EQ(wrongType.errors, Texts{"Script type must be date for historical data evaluation"});
  EXPECT_TRUE(wrongType.logs.empty());
}

TEST(ScriptEvaluatorDate, RowsReachTheScriptSortedByDateWithUsedMetricsFilled) {
  ScriptEvaluator evaluator;
  const std::vector<Json> rows = {
      {{"id", "c"}, {"date", "2024-03-03"}},
      {{"id", "undated"}},
      {{"id", "a"}, {"date", "2024-03-01"}, {"sleep.score", nullptr}},
      {{"id", "b"}, {"training.start_time", "2024-03-02T06:00:00"}},
  };
  const auto result = evaluator.evaluateScriptWithHistoricalData(
      makeScript("order", "order(List data) => {'rows': [for (final r in data) '${r['id']}=${r['sleep.score']}']};",
                 CustomScriptType::date, {"sleep.score"}),
      rows);
  ASSERT_TRUE(result.errors.empty()) << result.errors[0];
  // Dated rows in date order; the undated one compares equal to all, so only its presence is certain.
  Texts dated;
  for (const auto& row : result.result.at("rows"))
    if (row != "undated=0.0") dated.push_back(row);
  EXPECT_EQ(dated, (Texts{"a=null", "b=0.0", "c=0.0"}));
  EXPECT_EQ(result.result.at("rows").size(), 4u);

  const auto sorted = ScriptEvaluator::prepareHistoricalData(
      {{{"date", "2024-03-02"}}, {{"date", "2024-03-01"}, {"x", 1}}}, {"x", "y"},
      {NullHandlingStrategy::nullResult, 0.0});
  EXPECT_EQ(Json(sorted), Json::parse(R"([{"date": "2024-03-01", "x": 1, "y": null},
                                          {"date": "2024-03-02", "x": null, "y": null}])"));
  EXPECT_EQ(enumToString(NullHandlingStrategy::nullResult), "NullHandlingStrategy.nullResult");
}

TEST(ScriptEvaluatorConversion, NonTextMapKeysBecomeTextWithOneWarningAndInputsKeepTheirKinds) {
  testing::LogCapture log;
  ScriptEvaluator evaluator;
  const auto result = evaluator.evaluateScriptWithHistoricalData(
      makeScript("keys", "keys(data) => {1: 'one', 'two': 2};", CustomScriptType::date), {});
  EXPECT_EQ(result.result, Json::parse(R"({"1": "one", "two": 2})"));
  int warnings = 0;
  for (const auto& line : log.lines())
    if (line.find("Map key was not a String (type: int), converted to String: \"1\"") != std::string::npos) ++warnings;
  EXPECT_EQ(warnings, 1);

  // Inside a map: numbers stay apart, nested lists and nulls in lists become null, maps stay maps.
  const auto kinds = evaluator.evaluateSingle(
      makeScript("kinds",
                 "kinds(p) => {'out': [p['i'] is int, p['d'] is double, p['b'], p['list'], p['m']['k'],\n"
                 "  p['big'] is double]};"),
      Json::parse(R"({"i": 3, "d": 3.0, "b": true, "list": [1, "x", null, [2], {"k": 1}], "m": {"k": "v"},
                      "big": 18446744073709551615})"));
  ASSERT_TRUE(kinds.errors.empty()) << kinds.errors[0];
  EXPECT_EQ(kinds.result.at("out").dump(), R"([true,true,true,[1,"x",null,null,{"k":1}],"v",true])");

  const auto cyclic =
      evaluator.evaluateSingle(makeScript("cyclic", "cyclic(p) { final l = []; l.add(l); return {'l': l}; }"),
                               Json::object());
  ASSERT_EQ(cyclic.errors.size(), 1u);
  EXPECT_TRUE(startsWith(cyclic.errors[0], "Script error: The value is nested more than 512 levels"))
      << cyclic.errors[0];
}

TEST(ScriptEvaluatorTimeLimit, ABusyLoopEndsAtItsDeadlineAndTheNextScriptRuns) {
  ScriptEvaluator evaluator;
  const auto script = makeScript("spin", "spin(s) { logger.log('started'); while (true) {} }",
                                 CustomScriptType::session, {"training.distance"}, 200);
  const auto result = evaluator.evaluateSingle(script, {{"id", "s1"}});
  ASSERT_EQ(result.errors.size(), 1u);
  EXPECT_TRUE(startsWith(result.errors[0], kTimeoutAdvice)) << result.errors[0];
  EXPECT_EQ(result.result, Json({{"id", "s1"}, {"training.distance", 0.0}}));
  EXPECT_EQ(result.logs, Texts{"started"});

  const auto date = evaluator.evaluateScriptWithHistoricalData(
      makeScript("spin", "spin(d) { while (true) {} }", CustomScriptType::date, {}, 30), {});
  EXPECT_EQ(date.result, Json::object());
  ASSERT_EQ(date.errors.size(), 1u);
  EXPECT_TRUE(startsWith(date.errors[0], kTimeoutAdvice));

  const auto next = evaluator.evaluateSingle(makeScript("answer", "answer(s) => {'ok': true};"), Json::object());
  EXPECT_EQ(next.result, Json({{"ok", true}}));

  const ScriptTimeoutException timeout(std::chrono::milliseconds(2500));
  EXPECT_EQ(std::string(timeout.what()), "Script execution timed out after 2 seconds.");
  EXPECT_EQ(timeout.toString(), "Script execution timed out after 2 seconds. Please optimize your script.");
}

// The one test that waits for a real limit: two seconds of a loop that never pauses.
TEST(ScriptEvaluatorTimeLimit, TwoSecondLimitStopsAnEndlessLoopAfterAboutTwoSeconds) {
  ScriptEvaluator evaluator;
  const auto started = std::chrono::steady_clock::now();
  const auto result = evaluator.evaluateSingle(
      makeScript("forever", "forever(s) { while (true) {} }", CustomScriptType::session, {}, 2000), Json::object());
  const auto elapsed = std::chrono::steady_clock::now() - started;
  ASSERT_EQ(result.errors.size(), 1u);
  EXPECT_TRUE(startsWith(result.errors[0], kTimeoutAdvice));
  EXPECT_GE(elapsed, std::chrono::milliseconds(2000));
  EXPECT_LT(elapsed, std::chrono::milliseconds(6000));  // stopped by its own deadline, not the backstop
  EXPECT_EQ(evaluator.evaluateSingle(makeScript("answer", "answer(s) => 7;"), Json::object()).result.at("result"), 7);
}

class ScriptEvaluatorTools : public ::testing::Test {
 protected:
  testing::RegisteredToolHost host_;
  ScriptEvaluator evaluator_;
};

TEST_F(ScriptEvaluatorTools, AnUncaughtToolFailureNamesTheTool) {
  host_->failing = {"metric_query"};
  const auto result = evaluator_.evaluateSingle(
      makeScript("weekly", "weekly(s) async {\n  final rows = await metric_query(metrics: ['training.distance'],\n"
                           "      dateRange: {'start': '2024-03-01', 'end': '2024-03-07'});\n  return rows;\n}"),
      Json::object());
  EXPECT_EQ(result.errors,
            Texts{"A data tool (\"metric_query\") failed while your script was running. Try simplifying the tool "
                  "call or check that the requested data exists."});
  ASSERT_EQ(host_->calls().size(), 1u);
  EXPECT_EQ(host_->calls()[0].arguments.dump(),
            R"({"metrics":["training.distance"],"dateRange":{"start":"2024-03-01","end":"2024-03-07"}})");
}

TEST_F(ScriptEvaluatorTools, CallsRunOnTheThreadTheHostWants) {
  QThread hostThread;
  hostThread.start();
  QObject elsewhere;
  elsewhere.moveToThread(&hostThread);
  QObject here;  // the waiting caller's own thread
  struct Case {
    QObject* context;
    QThread* expected;  // none: any pool thread, never the caller's
  };
  const Case cases[] = {{&here, QThread::currentThread()}, {&elsewhere, &hostThread}, {nullptr, nullptr}};
  for (const auto& c : cases) {
    host_->context = c.context;
    const auto result = evaluator_.evaluateSingle(
        makeScript("tagged", "tagged(s) async => {'tags': await list_tags()};"), Json::object());
    ASSERT_TRUE(result.errors.empty()) << result.errors[0];
    EXPECT_EQ(result.result.at("tags"), testing::FakeScriptToolHost::tags());
    const QThread* ran = host_->calls().back().thread;
    if (c.expected)
      EXPECT_EQ(ran, c.expected);
    else
      EXPECT_NE(ran, QThread::currentThread());
  }
  hostThread.quit();
  hostThread.wait();
}

TEST_F(ScriptEvaluatorTools, AToolThatNeverAnswersEndsTheRunAtItsDeadline) {
  std::mutex mutex;
  std::condition_variable released;
  bool release = false;
  host_->beforeAnswer = [&] {
    std::unique_lock lock(mutex);
    released.wait(lock, [&] { return release; });
  };
  const auto result = evaluator_.evaluateSingle(
      makeScript("stuck", "stuck(s) async { logger.log('asking'); return {'t': await list_tags()}; }",
                 CustomScriptType::session, {}, 300),
      Json::object());
  ASSERT_EQ(result.errors.size(), 1u);
  EXPECT_TRUE(startsWith(result.errors[0], kTimeoutAdvice));
  EXPECT_EQ(result.logs, Texts{"asking"});
  {
    std::lock_guard lock(mutex);
    release = true;
  }
  released.notify_all();
  QThreadPool::globalInstance()->waitForDone();
}

TEST_F(ScriptEvaluatorTools, ToolsThatRunScriptsNestDeeperThanThePoolsWithoutWaitingForEachOther) {
  // Each list_tags call runs the same script again, six levels deep: more than the run threads and,
  // on small machines, the tool threads there are.
  const auto script = makeScript("nested", "nested(s) async => {'tags': await list_tags()};");
  std::atomic<int> depth = 0;
  host_->beforeAnswer = [&] {
    if (++depth < 6) evaluator_.evaluateSingle(script, Json::object());
  };
  const auto result = evaluator_.evaluateSingle(script, Json::object());
  ASSERT_TRUE(result.errors.empty()) << result.errors[0];
  EXPECT_EQ(result.result.at("tags"), testing::FakeScriptToolHost::tags());
  EXPECT_EQ(host_->calls().size(), 6u);
}

TEST(ScriptEvaluatorRegistration, TheAppFindsTheEvaluatorAsItsCustomScriptEvaluator) {
  auto& c = ServiceContainer::instance();
  registerScriptEvaluator(c);
  EXPECT_NE(std::dynamic_pointer_cast<ScriptEvaluator>(c.find<CustomScriptEvaluator>()), nullptr);
  c.remove<CustomScriptEvaluator>();
}

}  // namespace
}  // namespace kestrun::script_evaluator_tests
