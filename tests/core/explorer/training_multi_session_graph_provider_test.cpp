// The multi-session graph's series: availability and default selection, start times, standard and script
// series, averages, change detection and generations of which only the newest applies.
#include <gtest/gtest.h>

#include "core/features/training/components/graph/multi_session_graph/training_multi_session_graph_provider.h"
#include "core/features/training/sessions/custom_scripts_feed.h"
#include "explorer_fakes.h"
#include "support/log_capture.h"

namespace kestrun {
namespace {

using Strings = std::vector<std::string>;
using Series = std::map<std::string, std::vector<double>>;

Json session(const std::optional<std::string>& id, const Series& series, const DateTime& start,
             const std::string& type = "running", bool withStartKey = true) {
  Json m = Json::object();
  if (id) m["id"] = *id;
  m["training.integration"] = "garmin";
  m["garmin.training.type"] = type;
  if (withStartKey) m["garmin.training.start_time"] = start.millisecondsSinceEpoch();
  for (const auto& [variable, values] : series) {
    Json list = Json::array();
    for (size_t i = 0; i < values.size(); ++i)
      list.push_back(Json{{"time", std::to_string(start.millisecondsSinceEpoch() + static_cast<int64_t>(i) * 1000)},
                          {"value", values[i]}});
    m["garmin.training." + variable + "_samples"] = std::move(list);
  }
  return m;
}

std::vector<double> constant(size_t n, double v) { return std::vector<double>(n, v); }

class MultiSessionProvider : public ::testing::Test {
 protected:
  std::unique_ptr<TrainingMultiSessionGraphProvider> make(
      std::function<QFuture<void>(std::function<void()>)> runner = test::runNow) {
    TrainingMultiSessionGraphDependencies d;
    d.scriptRepository = repository;
    d.scriptEvaluator = evaluator;
    d.scriptsFeed = &feed;
    d.runInBackground = std::move(runner);
    d.afterNextFrame = [this](std::function<void()> f) { frames.push_back(std::move(f)); };
    auto p = std::make_unique<TrainingMultiSessionGraphProvider>(std::move(d));
    QObject::connect(p.get(), &TrainingMultiSessionGraphProvider::changed, [this] { ++notifications; });
    return p;
  }
  void runFrames() {
    auto pending = std::move(frames);
    frames.clear();
    for (auto& f : pending) f();
  }
  static Strings names(const std::vector<TrainingMultiSessionPlotSeries>& series) {
    Strings out;
    for (const auto& s : series) out.push_back(s.name);
    return out;
  }

  DateTime start = DateTime::local(2024, 6, 1, 8);
  std::shared_ptr<test::FakeScriptRepository> repository = std::make_shared<test::FakeScriptRepository>();
  std::shared_ptr<test::FakeScriptEvaluator> evaluator = std::make_shared<test::FakeScriptEvaluator>();
  CustomScriptsFeed feed;
  std::vector<std::function<void()>> frames;
  int notifications = 0;
};

TEST_F(MultiSessionProvider, OnlyTheSessionWithHeartRateGetsASeries) {
  auto p = make();
  p->initialize({session("a", {{"hr", {120, 121, 122}}}, start),
                 session("b", {}, start.addDays(1), "cycling", /*withStartKey=*/false)},
                std::map<std::string, Argb>{{"a", 0xFF112233}});
  test::HeldJobs::settleEvents();

  EXPECT_EQ(p->availableStandardVariables(), Strings{"hr"});
  EXPECT_EQ(p->selectedVariables(), Strings{"hr"});
  EXPECT_EQ(p->availableChipVariables(), Strings{"hr"});
  EXPECT_EQ(p->variableAxisSides().at("hr"), TrainingGraphYAxisSide::left);
  ASSERT_EQ(p->chartSeries().size(), 1u);
  const auto& s = p->chartSeries()[0];
  EXPECT_EQ(s.name, "Running 1 - Hr");
  EXPECT_EQ(s.color, 0xFF112233u);
  EXPECT_EQ(s.lineWidth, 2);
  ASSERT_EQ(s.points.size(), 3u);
  EXPECT_EQ(s.points[2].x, 2);
  EXPECT_EQ(s.points[2].y, 122);
  EXPECT_EQ(s.points[2].originalTimestamp, start.add(std::chrono::seconds(2)));
  EXPECT_TRUE(p->earliestTimestamps().count("a"));
  EXPECT_FALSE(p->earliestTimestamps().count("b"));
  EXPECT_EQ(p->resolvedSessionColors().at(1), 0xFF4CAF50u);  // the fallback palette by position
  EXPECT_FALSE(p->isLoading());
}

TEST_F(MultiSessionProvider, AveragesCoverOnlySecondsSharedByTwoSessions) {
  auto p = make();
  p->initialize({session("a", {{"hr", constant(10, 100)}, {"speed", {2.5}}}, start),
                 session("b", {{"hr", constant(15, 200)}}, start.addDays(3))},
                std::nullopt);
  p->toggleShowAverages();
  test::HeldJobs::settleEvents();

  ASSERT_EQ(names(p->chartSeries()), (Strings{"Running 1 - Hr", "Running 2 - Hr", "Hr avg"}));
  const auto& avg = p->chartSeries()[2];
  EXPECT_TRUE(avg.isAverage);
  EXPECT_EQ(avg.lineWidth, 2.5);
  EXPECT_EQ(avg.color, 0xFFB91C1Cu);
  ASSERT_EQ(avg.points.size(), 10u);
  EXPECT_EQ(avg.points.front().x, 0);
  EXPECT_EQ(avg.points.back().x, 9);
  EXPECT_EQ(avg.points[4].y, 150);
  EXPECT_FALSE(avg.points[4].originalTimestamp.has_value());

  // Speed in km/h.
  p->toggleVariable("hr");
  p->toggleVariable("speed");
  test::HeldJobs::settleEvents();
  ASSERT_EQ(p->chartSeries().size(), 1u);  // one session has speed: no average
  EXPECT_DOUBLE_EQ(p->chartSeries()[0].points[0].y, 9.0);
}

TEST_F(MultiSessionProvider, ASingleSessionHasNoAverageAndPerVariableLayoutListsEverySelection) {
  auto p = make();
  p->initialize({session("a", {{"hr", constant(5, 100)}, {"power", constant(5, 200)}}, start)}, std::nullopt);
  p->toggleShowAverages();
  p->toggleVariable("power");
  p->toggleVariable("cadence");
  p->toggleMultipleGraphs();
  test::HeldJobs::settleEvents();

  EXPECT_TRUE(p->chartSeries().empty());
  const auto& byVariable = p->plotSeriesByVariable();
  ASSERT_EQ(byVariable.size(), 3u);
  EXPECT_EQ(byVariable[0].first, "hr");
  EXPECT_EQ(byVariable[1].second.size(), 1u);
  EXPECT_EQ(byVariable[2].first, "cadence");
  EXPECT_TRUE(byVariable[2].second.empty());
}

TEST_F(MultiSessionProvider, TimeOfDayAlignsClockTimesOnTheReferenceDay) {
  auto p = make();
  const DateTime lateEvening = DateTime::local(2024, 6, 3, 23, 59, 59);
  p->initialize({session("a", {{"hr", {100}}}, DateTime::local(2024, 6, 1, 7, 30)),
                 session("b", {{"hr", {110}}}, DateTime::local(2024, 6, 2, 7, 30)),
                 session("c", {{"hr", {120, 121}}}, lateEvening)},
                std::nullopt);
  p->setXAxisMode(TrainingGraphXAxisDisplayMode::timeOfDay);
  test::HeldJobs::settleEvents();

  ASSERT_EQ(p->chartSeries().size(), 3u);
  const double sevenThirty = static_cast<double>(DateTime::local(2024, 1, 1, 7, 30).millisecondsSinceEpoch());
  EXPECT_EQ(p->chartSeries()[0].points[0].x, sevenThirty);
  EXPECT_EQ(p->chartSeries()[1].points[0].x, sevenThirty);
  // After midnight the samples fall at the start of the reference day.
  const auto& c = p->chartSeries()[2].points;
  ASSERT_EQ(c.size(), 2u);
  EXPECT_EQ(c[0].x, static_cast<double>(DateTime::local(2024, 1, 1).millisecondsSinceEpoch()));
  EXPECT_EQ(c[1].x, static_cast<double>(DateTime::local(2024, 1, 1, 23, 59, 59).millisecondsSinceEpoch()));
}

// Two operations in quick succession: only the second generation's series are shown.
TEST_F(MultiSessionProvider, AGenerationThatCannotStartEndsTheLoadingFace) {
  auto p = make([](std::function<void()>) -> QFuture<void> { throw std::runtime_error("pool stopped"); });
  p->initialize({session("a", {{"hr", {120, 121, 122}}}, start)}, {});
  test::HeldJobs::settleEvents();
  EXPECT_FALSE(p->isLoading());
  EXPECT_TRUE(p->chartSeries().empty());
}

TEST_F(MultiSessionProvider, OnlyTheNewestGenerationApplies) {
  test::HeldJobs held;
  auto p = make(held.runner());
  p->initialize({session("a", {{"hr", constant(3, 100)}, {"power", constant(3, 200)}}, start)}, std::nullopt);
  held.completeAll();
  runFrames();
  ASSERT_EQ(names(p->chartSeries()), Strings{"Running 1 - Hr"});

  p->toggleVariable("power");
  p->toggleVariable("hr");
  ASSERT_EQ(held.pending(), 2u);
  held.completeAt(1);
  held.completeAt(0);  // the older result arrives last and is dropped
  EXPECT_EQ(names(p->chartSeries()), Strings{"Running 1 - Power"});

  // Disposing while a generation runs: nothing follows.
  p->toggleVariable("hr");
  p->dispose();
  notifications = 0;
  held.completeAll();
  runFrames();
  EXPECT_EQ(notifications, 0);
  EXPECT_EQ(names(p->chartSeries()), Strings{"Running 1 - Power"});
}

TEST_F(MultiSessionProvider, OnlyChangedIdsColoursOrSampleCountsStartAGeneration) {
  auto p = make();
  const std::vector<Json> sessions = {session("a", {{"hr", constant(3, 100)}}, start),
                                      session("b", {{"hr", constant(4, 100)}}, start)};
  const std::map<std::string, Argb> colors = {{"a", 1}, {"b", 2}};
  p->initialize(sessions, colors);
  test::HeldJobs::settleEvents();
  const uint64_t base = p->generation();

  p->initialize(sessions, colors);
  EXPECT_EQ(p->generation(), base);

  auto sameLengths = sessions;
  sameLengths[0]["garmin.training.hr_samples"][0]["value"] = 180;  // values alone go unnoticed
  p->initialize(sameLengths, colors);
  EXPECT_EQ(p->generation(), base);

  p->initialize({sessions[1], sessions[0]}, colors);
  EXPECT_EQ(p->generation(), base + 1);
  p->initialize({sessions[1], sessions[0]}, std::map<std::string, Argb>{{"a", 1}, {"b", 3}});
  EXPECT_EQ(p->generation(), base + 2);
  auto longer = sessions;
  longer[0]["garmin.training.hr_samples"].push_back(Json{{"time", "1"}, {"value", 1}});
  p->initialize(longer, std::map<std::string, Argb>{{"a", 1}, {"b", 3}});
  EXPECT_EQ(p->generation(), base + 3);

  EXPECT_TRUE(multiSessionIdListsEqual({"a", "b", "b"}, {"b", "a", "a"}));
  EXPECT_FALSE(multiSessionIdListsEqual({"a"}, {"a", "a"}));
  EXPECT_EQ(multiSessionDataFingerprint({session("x", {{"hr", {1, 2}}}, start)}), "x:garmin.training.hr_samples=2;|");
}

TEST_F(MultiSessionProvider, AnEmptiedSelectionIsFilledAgainAtTheNextDataChange) {
  auto p = make();
  const auto a = session("a", {{"speed", constant(3, 3)}, {"pace", constant(3, 300)}}, start);
  p->initialize({a}, std::nullopt);
  test::HeldJobs::settleEvents();
  EXPECT_EQ(p->selectedVariables(), Strings{"speed"});
  p->toggleVariable("speed");
  test::HeldJobs::settleEvents();
  EXPECT_TRUE(p->selectedVariables().empty());
  EXPECT_TRUE(p->chartSeries().empty());
  p->initialize({a, session("b", {{"hr", {1}}}, start)}, std::nullopt);
  EXPECT_EQ(p->selectedVariables(), Strings{"hr"});
}

TEST_F(MultiSessionProvider, SessionsWithoutIntegrationOrIdAreHandledQuietly) {
  testing::LogCapture logs;
  auto p = make();
  Json noIntegration = session("n", {{"hr", {100}}}, start);
  noIntegration.erase("training.integration");
  p->initialize({session(std::nullopt, {{"hr", {100}}}, start), noIntegration}, std::nullopt);
  test::HeldJobs::settleEvents();

  EXPECT_TRUE(p->earliestTimestamps().count("unknown_session_0"));
  EXPECT_FALSE(p->earliestTimestamps().count("n"));
  EXPECT_EQ(names(p->chartSeries()), Strings{"Running 1 - Hr"});
  EXPECT_TRUE(logs.contains("Warning: Could not determine integration from sessionMap"));
  EXPECT_TRUE(logs.contains("Skipping standard variable hr for session n due to missing integration."));
}

TEST_F(MultiSessionProvider, ScriptSeriesComeFromTheScriptsOutput) {
  testing::LogCapture logs;
  repository->scripts = {test::sessionScript("effort")};
  evaluator->series = [this](const Json&) {
    const int64_t t0 = start.millisecondsSinceEpoch();
    return Json::array({Json{{"time", t0 + 2000}, {"value", 7}}, Json{{"time", std::to_string(t0)}, {"value", 5}},
                        Json{{"time", true}, {"value", 1}}, Json{{"value", 1}}, Json("not a map"),
                        Json{{"time", "soon"}, {"value", 1}}});
  };
  auto p = make();
  p->initialize({session("a", {{"hr", constant(3, 100)}}, start), session("b", {{"hr", constant(3, 120)}}, start)},
                std::nullopt);
  test::HeldJobs::settleEvents();
  ASSERT_EQ(p->sessionScripts().size(), 1u);
  p->toggleShowAverages();
  p->toggleVariable("hr");
  p->toggleVariable("effort");
  test::HeldJobs::settleEvents();

  EXPECT_EQ(p->availableChipVariables(), (Strings{"effort", "hr"}));
  ASSERT_EQ(names(p->chartSeries()), (Strings{"Running 1 - Effort (Custom)", "Running 2 - Effort (Custom)"}));
  const auto& points = p->chartSeries()[0].points;
  ASSERT_EQ(points.size(), 2u);
  EXPECT_EQ(points[0].x, 0);
  EXPECT_EQ(points[0].y, 5);
  EXPECT_EQ(points[1].x, 2);
  EXPECT_EQ(points[1].y, 7);  // not converted like speed
  EXPECT_TRUE(logs.contains("output item has unhandled time type: bool"));
  EXPECT_TRUE(logs.contains("output item has null time or value"));
  EXPECT_TRUE(logs.contains("output item is not a Map"));
  EXPECT_TRUE(logs.contains("Error parsing timestamp from custom script 'effort' for session 'a': soon"));

  // A script deleted from the store leaves its selection without series.
  feed.publish({});
  test::HeldJobs::settleEvents();
  EXPECT_TRUE(p->chartSeries().empty());
  EXPECT_EQ(p->availableChipVariables(), Strings{"hr"});
}

}  // namespace
}  // namespace kestrun
