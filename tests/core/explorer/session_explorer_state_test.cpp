// The Sessions explorer state: the workbench (adding, bulk adding with its question and notices, removing),
// the scripts pass over workbench sessions, tag edits, deletion, layout flags and the chart time spans.
#include <gtest/gtest.h>

#include <set>

#include "core/chart_sync/chart_hover_bus.h"
#include "core/features/explorer/session_explorer_state.h"
#include "core/features/training/model/training_session.h"
#include "core/features/training/sessions/custom_scripts_feed.h"
#include "core/ui_rules/color_utils.h"
#include "explorer_fakes.h"
#include "support/log_capture.h"

namespace kestrun {
namespace {

using Strings = std::vector<std::string>;

BackgroundJobRunner<std::vector<Json>> immediateQueryRunner() {
  return [](std::function<std::vector<Json>()> job) {
    QPromise<std::vector<Json>> p;
    p.start();
    try {
      p.addResult(job());
    } catch (...) {
      p.setException(std::current_exception());
    }
    p.finish();
    return p.future();
  };
}

class ExplorerState : public ::testing::Test {
 protected:
  void SetUp() override {
    for (int i = 0; i < 30; ++i) stored.insert("s" + std::to_string(i));
  }

  std::unique_ptr<SessionExplorerState> make() {
    SessionExplorerDependencies d;
    d.scriptRepository = repository;
    d.scriptEvaluator = evaluator;
    d.scriptsFeed = &feed;
    d.query = {query.fn(), test::fakeCatalogue(), immediateQueryRunner(), clock};
    d.loadWorkbenchSessions = [this](const Strings& ids) {
      ++recordLoads;
      std::vector<TrainingSessionWorkbenchData> out;
      for (const auto& id : ids)
        if (stored.count(id)) out.push_back(record(id));
      return out;
    };
    d.loadSessionSamples = [this](const std::string&, const Strings& variables) {
      ++sampleLoads;
      return samplesFor(variables);
    };
    d.loadMultipleSessionsSamples = [this](const Strings& ids, const Strings& variables) {
      ++sampleLoads;
      SessionSamplesByVariable out;
      for (const auto& id : ids) out.set(id, samplesFor(variables));
      return out;
    };
    d.deleteSession = [this](const std::string& id) {
      if (failDelete) throw std::runtime_error("locked");
      deleted.push_back(id);
    };
    d.removeTag = [this](const std::string& id) {
      if (failRemoveTag) throw std::runtime_error("tag store down");
      removedTags.push_back(id);
    };
    d.runInBackground = test::runNow;
    d.afterNextFrame = [this](std::function<void()> f) { frameCallbacks.push_back(std::move(f)); };
    d.hoverBus = [this] { return &bus; };
    auto state = std::make_unique<SessionExplorerState>(std::move(d));
    QObject::connect(state.get(), &SessionExplorerState::changed, [this] { ++notifications; });
    test::HeldJobs::settleEvents();
    return state;
  }

  static TrainingSessionWorkbenchData record(const std::string& id) {
    TrainingSessionWorkbenchData r;
    r.id = id;
    r.type = "running";
    r.trainingIntegration = "garmin";
    r.startTime = DateTime::local(2024, 6, 1, 8);
    r.endTime = DateTime::local(2024, 6, 1, 9);
    return r;
  }
  static SamplesByVariable samplesFor(const Strings& variables) {
    SamplesByVariable out;
    for (const auto& v : variables) {
      RealSeries s;
      s.insert(DateTime::local(2024, 6, 1, 8), 1.5);
      out.set(v, s);
    }
    return out;
  }
  static Json row(const std::string& id) { return Json{{"training.id", id}, {"tags", Json::array({"race"})}}; }
  void rows(int n) {
    query.rows.clear();
    for (int i = 0; i < n; ++i) query.rows.push_back(row("s" + std::to_string(i)));
  }

  std::set<std::string> stored;
  test::FakeMetricQuery query;
  std::shared_ptr<test::FakeScriptRepository> repository = std::make_shared<test::FakeScriptRepository>();
  std::shared_ptr<test::FakeScriptEvaluator> evaluator = std::make_shared<test::FakeScriptEvaluator>();
  CustomScriptsFeed feed;
  ChartHoverBus bus;
  std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>(DateTime::local(2024, 6, 15, 12));
  std::shared_ptr<test::FakeViewContext> view = std::make_shared<test::FakeViewContext>();
  int recordLoads = 0;
  int sampleLoads = 0;
  int notifications = 0;
  bool failDelete = false;
  bool failRemoveTag = false;
  Strings deleted;
  Strings removedTags;
  std::vector<std::function<void()>> frameCallbacks;
};

TEST_F(ExplorerState, AddingASessionLoadsItsRecordSeriesAndColourOnce) {
  auto state = make();
  notifications = 0;
  ASSERT_TRUE(test::settle(state->addToWorkbenchById("s1")));

  ASSERT_EQ(state->workbenchSessions().size(), 1u);
  const auto& added = state->workbenchSessions()[0];
  ASSERT_TRUE(added.cachedSamples.has_value());
  Strings variables;
  for (const auto& [v, _] : *added.cachedSamples) variables.push_back(v);
  EXPECT_EQ(variables, SessionExplorerState::workbenchVariables());
  ASSERT_EQ(state->workbenchSessionMaps().size(), 1u);
  EXPECT_EQ(state->workbenchSessionMaps()[0], added.toMapDomainPrefixed());  // no scripts: the plain map
  EXPECT_TRUE(state->workbenchSessionMaps()[0].contains("garmin.training.hr_samples"));
  EXPECT_EQ(state->sessionColors().at("s1"), generateSeededColor("s1"));
  EXPECT_EQ(notifications, 1);

  // Already there, or not stored: nothing loads or changes.
  const int loads = recordLoads;
  test::settle(state->addToWorkbenchById("s1"));
  test::settle(state->addMultipleToWorkbench({"s1"}));
  EXPECT_EQ(recordLoads, loads);
  test::settle(state->addToWorkbenchById("unknown"));
  EXPECT_EQ(state->workbenchSessions().size(), 1u);
  EXPECT_EQ(notifications, 1);
}

TEST_F(ExplorerState, RemovingTheLastSessionEmptiesMapsAndColoursWhichStayStable) {
  auto state = make();
  test::settle(state->addMultipleToWorkbench({"s2", "s1", "missing", "s2"}));
  ASSERT_EQ(state->workbenchSessions().size(), 2u);
  EXPECT_EQ(state->workbenchSessions()[0].id, "s2");
  EXPECT_EQ(sampleLoads, 1);  // one call for all ids
  ASSERT_EQ(state->workbenchSessions()[1].cachedSamples->size(), 6u);
  const Argb first = state->sessionColors().at("s1");

  test::settle(state->removeFromWorkbenchById("s2"));
  test::settle(state->removeFromWorkbenchById("s1"));
  EXPECT_TRUE(state->workbenchSessionMaps().empty());
  EXPECT_TRUE(state->sessionColors().empty());

  test::settle(state->addToWorkbenchById("s1"));
  EXPECT_EQ(state->sessionColors().at("s1"), first);
  test::settle(state->clearWorkbench());
  EXPECT_TRUE(state->workbenchSessions().empty());
  EXPECT_TRUE(state->sessionColors().empty());
}

TEST_F(ExplorerState, TwentyTaggedSessionsAreAddedWithoutAQuestion) {
  auto state = make();
  rows(20);
  test::settle(state->addAllSessionsWithTag("race", view));

  EXPECT_TRUE(view->dialogs.empty());
  EXPECT_EQ(state->workbenchSessions().size(), 20u);
  ASSERT_EQ(view->notices.size(), 1u);
  EXPECT_EQ(view->notices[0].first, ExplorerNoticeKind::success);
  EXPECT_EQ(view->notices[0].second, "Added 20 sessions with tag \"race\" to workbench");
  const auto& call = query.calls.back();
  EXPECT_EQ(call.columns, (Strings{"training.id", "tags"}));
  ASSERT_EQ(call.options.filters->size(), 1u);
  EXPECT_EQ(call.options.filters->at(0).metric(), "tags");
  EXPECT_EQ(call.options.filters->at(0).comparison(), QuerableItemFilterComparison::equal);
  EXPECT_EQ(call.options.filters->at(0).values(), std::vector<Json>{Json("race")});
  EXPECT_EQ(call.options.orderBy, "start_time");
  EXPECT_FALSE(call.options.performDateCombining);  // two sessions of one day stay two rows
  EXPECT_EQ(call.range, state->timeRange().toDateTimeRange(false, *clock));
}

TEST_F(ExplorerState, TwentyOneAskFirstAndCancelAddsNone) {
  auto state = make();
  rows(21);
  view->confirm = false;
  test::settle(state->addAllSessionsWithTag("race", view));

  ASSERT_EQ(view->dialogs.size(), 1u);
  const auto& d = view->dialogs[0];
  EXPECT_EQ(d.title, "Confirm Batch Add");
  EXPECT_EQ(d.question, "Add 21 sessions with tag \"race\" to workbench?");
  EXPECT_EQ(d.detail, "This will add 21 sessions to the workbench.");
  EXPECT_EQ(d.cancelLabel, "Cancel");
  EXPECT_EQ(d.confirmLabel, "Add Sessions");
  EXPECT_TRUE(state->workbenchSessions().empty());
  EXPECT_TRUE(view->notices.empty());
  EXPECT_EQ(recordLoads, 0);

  view->confirm = true;
  test::settle(state->addAllSessionsWithTag("race", view));
  EXPECT_EQ(state->workbenchSessions().size(), 21u);
}

TEST_F(ExplorerState, BulkNoticesByTagAndByType) {
  struct Case {
    bool byTag;
    int found;
    std::string locale;
    ExplorerNoticeKind kind;
    std::string text;
  };
  const std::vector<Case> cases = {
      {true, 1, "en", ExplorerNoticeKind::success, "Added 1 session with tag \"race\" to workbench"},
      {true, 0, "en", ExplorerNoticeKind::info,
       "No sessions found: No sessions with tag \"race\" found in selected time range"},
      {false, 2, "en", ExplorerNoticeKind::success, "Added 2 running sessions to workbench"},
      {false, 1, "en", ExplorerNoticeKind::success, "Added 1 running session to workbench"},
      {false, 0, "en", ExplorerNoticeKind::info, "No sessions found: No running sessions found in selected time range"},
      {true, 2, "fi", ExplorerNoticeKind::success, "Lisättiin 2 harjoitusta tunnisteella \"race\" työpöydälle"},
  };
  for (const auto& c : cases) {
    auto state = make();
    view = std::make_shared<test::FakeViewContext>();
    view->locale = c.locale;
    rows(c.found);
    recordLoads = 0;
    test::settle(c.byTag ? state->addAllSessionsWithTag("race", view) : state->addAllSessionsOfType("running", view));
    ASSERT_EQ(view->notices.size(), 1u) << c.text;
    EXPECT_EQ(view->notices[0].first, c.kind);
    EXPECT_EQ(view->notices[0].second, c.text);
    if (c.found == 0) {
      EXPECT_EQ(recordLoads, 0);
    }
  }

  // A failing query logs and shows the error notice; an unmounted view sees nothing.
  testing::LogCapture logs;
  auto state = make();
  query.fail = true;
  view = std::make_shared<test::FakeViewContext>();
  test::settle(state->addAllSessionsOfType("running", view));
  ASSERT_EQ(view->notices.size(), 1u);
  EXPECT_EQ(view->notices[0], std::make_pair(ExplorerNoticeKind::error, std::string("Failed to add sessions of type running")));
  EXPECT_TRUE(logs.contains("Error adding sessions by type"));
  view->mountedFlag = false;
  test::settle(state->addAllSessionsWithTag("race", view));
  EXPECT_EQ(view->notices.size(), 1u);
}

TEST_F(ExplorerState, EachScriptSeesWhatTheOnesBeforeItAdded) {
  repository->scripts = {test::sessionScript("add:first"), test::sessionScript("add:second")};
  auto state = make();
  test::settle(state->addToWorkbenchById("s1"));

  ASSERT_EQ(evaluator->seen.size(), 2u);
  EXPECT_TRUE(evaluator->seen[1].second.contains("first"));
  const Json& map = state->workbenchSessionMaps().at(0);
  EXPECT_TRUE(map.contains("first"));
  EXPECT_TRUE(map.contains("second"));
}

TEST_F(ExplorerState, AFailingScriptAddsNothingAndTheNextStillRuns) {
  for (const char* failing : {"fail", "timeout", "throw"}) {
    testing::LogCapture logs;
    evaluator->seen.clear();
    repository->scripts = {test::sessionScript(failing), test::sessionScript("add:after")};
    auto state = make();
    test::settle(state->addToWorkbenchById("s1"));
    ASSERT_EQ(evaluator->seen.size(), 2u) << failing;
    const Json& map = state->workbenchSessionMaps().at(0);
    EXPECT_TRUE(map.contains("after")) << failing;
    EXPECT_TRUE(logs.contains(std::string("Error evaluating script ") + failing + " for session s1: ")) << failing;
  }
}

TEST_F(ExplorerState, ScriptStreamUpdatesRerunThePass) {
  auto state = make();
  test::settle(state->addToWorkbenchById("s1"));
  EXPECT_FALSE(state->workbenchSessionMaps()[0].contains("late"));

  CustomKestrunScript dateScript = test::sessionScript("add:date_only");
  dateScript.type = CustomScriptType::date;
  feed.publish({test::sessionScript("add:late"), dateScript});
  test::HeldJobs::settleEvents();
  EXPECT_EQ(state->customScripts().size(), 1u);
  EXPECT_TRUE(state->workbenchSessionMaps()[0].contains("late"));

  testing::LogCapture logs;
  feed.publishError("disk gone");
  EXPECT_TRUE(state->customScripts().empty());
  EXPECT_TRUE(logs.contains("Error in custom scripts stream: disk gone"));
}

TEST_F(ExplorerState, UnreadableScriptsLeaveTheExplorerWithoutScripts) {
  testing::LogCapture logs;
  repository->fail = true;
  repository->scripts = {test::sessionScript("add:x")};
  auto state = make();
  EXPECT_TRUE(state->customScripts().empty());
  EXPECT_TRUE(logs.contains("Error loading custom scripts: "));
  test::settle(state->addToWorkbenchById("s1"));
  EXPECT_EQ(state->workbenchSessionMaps()[0], state->workbenchSessions()[0].toMapDomainPrefixed());
}

// Overlapping passes: only the one started last applies its maps.
TEST_F(ExplorerState, TheLastScriptsPassDecidesTheMaps) {
  test::HeldJobs held;
  SessionExplorerDependencies d;
  d.scriptRepository = repository;
  d.scriptEvaluator = evaluator;
  d.query = {query.fn(), test::fakeCatalogue(), immediateQueryRunner(), clock};
  d.loadWorkbenchSessions = [](const Strings& ids) {
    std::vector<TrainingSessionWorkbenchData> out;
    for (const auto& id : ids) out.push_back(record(id));
    return out;
  };
  d.loadSessionSamples = [](const std::string&, const Strings& v) { return samplesFor(v); };
  d.runInBackground = held.runner();
  d.afterNextFrame = [](std::function<void()>) {};
  SessionExplorerState slow(std::move(d));
  held.completeAll();  // the script read
  auto first = slow.addToWorkbenchById("a");
  held.completeNext();  // record
  held.completeNext();  // series; the pass over [a] is now held
  auto second = slow.addToWorkbenchById("b");
  held.completeAt(1);  // record
  held.completeAt(1);  // series; the pass over [a, b] is held too
  ASSERT_EQ(held.pending(), 2u);
  held.completeAt(1);  // the newer pass ends first
  held.completeAt(0);  // the older one ends last and is ignored
  EXPECT_TRUE(first.isFinished());
  EXPECT_TRUE(second.isFinished());
  ASSERT_EQ(slow.workbenchSessionMaps().size(), 2u);
  EXPECT_EQ(slow.workbenchSessionMaps()[1]["id"], "b");
}

TEST_F(ExplorerState, TagRemovalPatchesTheRowAndPassesErrorsOn) {
  query.rows = {Json{{"training.id", "s1"}, {"training.start_time", "2024-06-01T08:00:00.000"},
                     {"tags", Json::array({"race"})},
                     {"_tagObjects", Json::array({Json{{"id", "t1"}, {"customName", "race"}}})}}};
  auto state = make();
  test::settle(state->removeTagFromSession("s1", "t1"));
  EXPECT_EQ(removedTags, Strings{"t1"});
  EXPECT_EQ(state->sessions()[0]["tags"], Json::array());

  testing::LogCapture logs;
  failRemoveTag = true;
  auto failed = state->removeTagFromSession("s1", "t2");
  test::settle(failed);
  EXPECT_ANY_THROW(failed.waitForFinished());
  EXPECT_TRUE(logs.contains("Error removing tag from session"));
}

TEST_F(ExplorerState, DeletingRemovesFromTheWorkbenchAndReloadsTheList) {
  auto state = make();
  test::settle(state->addToWorkbenchById("s1"));
  const size_t queries = query.calls.size();
  ASSERT_TRUE(test::settle(state->deleteSessionById("s1")));
  EXPECT_EQ(deleted, Strings{"s1"});
  EXPECT_TRUE(state->workbenchSessions().empty());
  EXPECT_EQ(query.calls.size(), queries + 1);

  testing::LogCapture logs;
  failDelete = true;
  auto failed = state->deleteSessionById("s2");
  test::settle(failed);
  EXPECT_ANY_THROW(failed.waitForFinished());
  EXPECT_TRUE(logs.contains("Error deleting training session: s2"));
}

TEST_F(ExplorerState, LayoutFlagsNotifyOnlyOnChange) {
  auto state = make();
  notifications = 0;
  state->setShowTags(true);
  EXPECT_EQ(notifications, 0);
  state->setShowTags(false);
  state->toggleGraphCollapsed();
  state->toggleMapCollapsed();
  EXPECT_EQ(notifications, 3);
  EXPECT_FALSE(state->showTags());
  EXPECT_TRUE(state->isGraphCollapsed());
  EXPECT_TRUE(state->isMapCollapsed());
}

TEST_F(ExplorerState, ChartTimesReplaceAnExistingHoverSubscription) {
  auto state = make();
  const DateTime start = DateTime::local(2024, 6, 1, 8);
  const DateTime end = DateTime::local(2024, 6, 1, 9);
  state->setSessionStartTime("unsubscribed", start);
  EXPECT_EQ(state->sessionStartTimes().at("unsubscribed"), start);
  EXPECT_TRUE(bus.subscribers().empty());

  bus.subscribe(ChartSubscription{"chart", ChartAxisType::dateTime, nullptr, std::nullopt, std::nullopt});
  notifications = 0;
  state->setSessionEndTime("chart", end);
  state->setSessionStartTime("chart", start);
  ASSERT_EQ(bus.subscribers().size(), 1u);
  const auto s = bus.subscribers()[0];
  EXPECT_EQ(s.axisType, ChartAxisType::elapsed);
  EXPECT_EQ(s.startTime, start);
  EXPECT_EQ(s.endTime, end);
  EXPECT_EQ(notifications, 0);
}

TEST_F(ExplorerState, PanelSizeGivesTheFirstPanelFourTenths) {
  ResizablePanelController panels;
  setPanelSize(panels);
  EXPECT_TRUE(panels.sizes().empty());
  const std::vector<std::pair<std::vector<double>, std::vector<double>>> cases = {
      {{1.0}, {1.0}},
      {{0.7, 0.3}, {0.4, 0.6}},
      {{0.2, 0.5, 0.3}, {0.4, 0.3, 0.3}},
  };
  for (const auto& [before, after] : cases) {
    panels.setSizes(before);
    setPanelSize(panels);
    ASSERT_EQ(panels.sizes().size(), after.size());
    for (size_t i = 0; i < after.size(); ++i) EXPECT_NEAR(panels.sizes()[i], after[i], 1e-12);
  }

  // The first addition with tab groups resizes after the next frame.
  auto state = make();
  state->tabs().tabGroups().push_back(TabGroup{});
  state->resizableController().setSizes({0.8, 0.2});
  test::settle(state->addToWorkbenchById("s1"));
  ASSERT_EQ(frameCallbacks.size(), 1u);
  frameCallbacks[0]();
  EXPECT_NEAR(state->resizableController().sizes()[0], 0.4, 1e-12);
  test::settle(state->addToWorkbenchById("s2"));
  EXPECT_EQ(frameCallbacks.size(), 1u);
}

TEST_F(ExplorerState, DetailsOpenUnderTheDateAndType) {
  auto state = make();
  TrainingSession session("s1", "running", "garmin", DateTime::local(2024, 6, 1), DateTime::local(2024, 6, 1, 8),
                          DateTime::local(2024, 6, 1, 9), std::chrono::hours(1));
  state->openSessionDetails(session, view);
  EXPECT_EQ(view->openedTitles, Strings{"2024-06-01 - running"});
  view->mountedFlag = false;
  state->openSessionDetails(session, view);
  EXPECT_EQ(view->openedTitles.size(), 1u);
}

}  // namespace
}  // namespace kestrun
