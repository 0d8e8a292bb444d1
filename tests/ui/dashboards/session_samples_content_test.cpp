// The session-samples tile: choosing the sessions, turning samples into chart points, and the layout by height.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTemporaryDir>

#include "core/data/database/kestrun_database.h"
#include "core/features/home/dashboard_widget/session_samples.h"
#include "core/kernel/clock.h"
#include "support/log_capture.h"
#include "ui/features/home/dashboard_widget/training_session_samples_widget_content.h"
#include "widget_tile_fakes.h"

namespace kestrun {
namespace {

using namespace kestrun::test;

const DateTime kStart = DateTime::local(2025, 3, 10, 7, 0, 0);

RawSamples series(int count, double value, int offsetSeconds = 0) {
  RawSamples s;
  for (int i = 0; i < count; ++i) s.emplace_back(kStart.add(std::chrono::seconds(i + offsetSeconds)), value + i);
  return s;
}

TEST(SessionSamplesContent, PointsAreDisplayValuesReducedTo240BucketMeans) {
  const auto spots241 = samplesToSpots(series(241, 100), kStart, "hr", TrainingSessionSamplesXAxisMode::timeFromStart);
  ASSERT_EQ(spots241.size(), 240u);
  // step = 241 / 240: bucket 0 holds index 0 alone, the last bucket indices 239 and 240.
  EXPECT_EQ(spots241.front(), (SamplesPoint{0, 100}));
  EXPECT_EQ(spots241.back(), (SamplesPoint{239.5, 339.5}));
  EXPECT_EQ(samplesToSpots(series(240, 100), kStart, "hr", TrainingSessionSamplesXAxisMode::timeFromStart).size(), 240u);

  struct Case {
    const char* variable;
    double raw;
    std::optional<double> shown;
  };
  const Case cases[] = {{"speed", 10, 36},           {"pace", 1300, std::nullopt}, {"pace", 1200, 1200},
                        {"hr", 0, std::nullopt},     {"power", 0, 0},              {"cadence", -1, std::nullopt},
                        {"altitude", -12, -12},      {"hr", std::nan(""), std::nullopt}};
  for (const auto& c : cases) EXPECT_EQ(samplesDisplayValue(c.variable, c.raw), c.shown) << c.variable << " " << c.raw;

  // Samples before the recorded start are dropped from a time-from-start axis, not from a time-of-day one.
  EXPECT_EQ(samplesToSpots(series(10, 120, -5), kStart, "hr", TrainingSessionSamplesXAxisMode::timeFromStart).size(), 5u);
  const auto ofDay = samplesToSpots(series(10, 120, -5), kStart, "hr", TrainingSessionSamplesXAxisMode::timeOfDay);
  ASSERT_EQ(ofDay.size(), 10u);
  EXPECT_EQ(ofDay.front().x, 7 * 3600 - 5);
}

TEST(SessionSamplesContent, LayoutByHeight) {
  struct Case {
    double height;
    size_t variables;
    bool multiple;
    SamplesLayout expected;
  };
  const Case cases[] = {
      {145, 2, true, {false, true, false}},  // chips and one chart, no legend
      {200, 2, true, {false, true, true}},   // two charts need 220
      {230, 2, true, {true, false, true}},   // two charts and the legend, no chips
      {230, 1, true, {false, false, true}},  // one variable: no chips
      {130, 3, false, {false, false, false}},
  };
  for (const auto& c : cases) {
    const auto l = samplesLayoutFor(c.height, c.variables, c.multiple);
    EXPECT_EQ(l.multipleCharts, c.expected.multipleCharts) << c.height;
    EXPECT_EQ(l.chips, c.expected.chips) << c.height;
    EXPECT_EQ(l.legend, c.expected.legend) << c.height;
  }
}

TEST(SessionSamplesContent, StepsAndTexts) {
  EXPECT_EQ(samplesNiceStep(4, 0), 1);
  EXPECT_EQ(samplesNiceStep(4, 90), 20);
  EXPECT_EQ(samplesNiceStep(5, 7), 1);
  EXPECT_EQ(samplesTimeStep(4, 3600), 900);
  EXPECT_EQ(samplesTimeStep(2, 40000), 21600);
  EXPECT_EQ(samplesFormatClock(3725), "1:02");
  EXPECT_EQ(samplesFormatValue("pace", 299.7), "5:00 /km");
  EXPECT_EQ(samplesFormatValue("speed", 36), "36.0 km/h");
  EXPECT_EQ(samplesFormatValue("hr", 142.4), "142 bpm");
  EXPECT_EQ(samplesFormatAxisValue("pace", 330), "5:30");
  EXPECT_EQ(samplesVariableLabel("hr", true), "Syke");
  EXPECT_EQ(samplesYRange("power", {0, 10}), std::make_pair(0.0, 11.0));
  EXPECT_EQ(samplesYRange("hr", {100, 150}), std::make_pair(96.0, 154.0));
}

// Sessions by id or by range, and their samples, from memory.
struct MemorySource {
  std::vector<SessionSamplesSource::SessionRow> rows;
  std::vector<std::string> askedIds;
  std::optional<std::pair<DateTime, DateTime>> askedRange;
  bool throws = false;
  SessionSamplesSource source() {
    SessionSamplesSource s;
    s.sessionsByIds = [this](const std::vector<std::string>& ids) {
      askedIds = ids;
      std::vector<SessionSamplesSource::SessionRow> out;
      for (const auto& r : rows)
        if (std::find(ids.begin(), ids.end(), r.id) != ids.end()) out.push_back(r);
      return out;
    };
    s.latestSessions = [this](const DateTime& from, const DateTime& to, int limit) {
      askedRange = {from, to};
      auto out = rows;
      std::sort(out.begin(), out.end(), [](auto& a, auto& b) { return a.start > b.start; });
      if (out.size() > size_t(limit)) out.resize(limit);
      return out;
    };
    s.samples = [this](const std::vector<std::string>& ids, const std::vector<std::string>&) {
      if (throws) throw std::runtime_error("sample store is closed");
      std::map<std::string, std::map<std::string, RawSamples>> out;
      for (const auto& id : ids) out[id]["hr"] = series(60, 130);
      return out;
    };
    return s;
  }
};

TEST(SessionSamplesContent, ChoosesPickedSessionsOrTheThreeLatestOldestFirst) {
  FakeClock clock(DateTime::local(2025, 3, 20, 12));
  MemorySource memory;
  for (int i = 0; i < 10; ++i) memory.rows.push_back({"s" + std::to_string(i), kStart.addDays(-i)});
  memory.rows.push_back({"undated", std::nullopt});
  const auto source = memory.source();

  Json ids = Json::array();
  for (int i = 0; i < 10; ++i) ids.push_back("s" + std::to_string(i));
  ids.push_back("undated");
  const auto picked = loadSessionSamples(
      tileSpec("w", "trainingSessionSamples", "S", Json::object(), {{"type", "entitySelection"}, {"source", "trainingSessions"}, {"entityIds", ids}}),
      &source, clock);
  ASSERT_EQ(picked.series.size(), 10u) << "all ten picked sessions; the undated one dropped";
  EXPECT_EQ(picked.series.front().sessionStart, kStart.addDays(-9)) << "oldest first";

  const auto latest = loadSessionSamples(tileSpec("w", "trainingSessionSamples"), &source, clock);
  ASSERT_EQ(latest.series.size(), 3u);
  EXPECT_EQ(latest.series.front().sessionStart, kStart.addDays(-2));
  EXPECT_EQ(latest.series.back().sessionStart, kStart);
  EXPECT_FALSE(latest.failed);

  testing::LogCapture log;
  memory.throws = true;
  const auto failed = loadSessionSamples(tileSpec("w", "trainingSessionSamples"), &source, clock);
  EXPECT_TRUE(failed.failed);
  EXPECT_TRUE(failed.series.empty());
  EXPECT_TRUE(log.contains("Loading session samples failed"));
  EXPECT_TRUE(loadSessionSamples(tileSpec("w", "trainingSessionSamples"), nullptr, clock).failed) << "no store";
}

TEST(SessionSamplesContent, PickedIdsAreBoundInChunksBelowTheParameterLimit) {
  QTemporaryDir dir;
  KestrunDatabase database(dir.path().toStdString());
  std::vector<std::string> ids;
  database.transaction([&] {
    for (int i = 0; i < 2500; ++i) {
      ids.push_back("session-" + std::to_string(i) + "'); DROP TABLE training_sessions; --");
      database.execute("INSERT INTO training_sessions (id, type, integration, device_id, start_time) VALUES (?, ?, ?, ?, ?)",
                       {ids.back(), std::string("running"), std::string("garmin"), int64_t(kPlaceholderDeviceId),
                        sql::toSql(kStart.addDays(-i))});
    }
  });
  const auto source = SessionSamplesSource::fromDatabase(database);
  const auto rows = source.sessionsByIds(ids);
  EXPECT_EQ(rows.size(), 2500u);
  EXPECT_EQ(source.latestSessions(kStart.addDays(-5), kStart.addDays(1), 3).size(), 3u);
}

RawSamples series_(int session, double value) { return series(600 + 120 * session, value + session * 5); }

// The load's continuation runs on this thread's event loop: turn it until the shown load has finished.
void waitLoaded(const TrainingSessionSamplesWidgetContent& content) {
  for (int i = 0; i < 20000 && !content.loaded().isFinished(); ++i) QApplication::processEvents(QEventLoop::AllEvents, 5);
  QApplication::processEvents();
}

SessionSamplesLoadResult twoVariables() {
  SessionSamplesLoadResult r;
  for (int s = 0; s < 3; ++s) {
    SessionSamplesSeries series{kStart.addDays(-s), {}};
    series.spotsByVariable.emplace_back("hr", samplesToSpots(series_(s, 140), kStart.addDays(-s), "hr",
                                                             TrainingSessionSamplesXAxisMode::timeFromStart));
    series.spotsByVariable.emplace_back("power", samplesToSpots(series_(s, 220), kStart.addDays(-s), "power",
                                                                TrainingSessionSamplesXAxisMode::timeFromStart));
    r.series.push_back(series);
  }
  return r;
}

TEST(SessionSamplesContent, TileShowsChipsChartsAndLegendByHeight) {
  CleanTileServices clean;
  const auto spec = tileSpec("w", "trainingSessionSamples", "Samples",
                             {{"sampleVariables", {"hr", "power", "cadence"}}, {"showMultipleGraphs", true}});
  struct Case {
    int height;
    int charts;
    bool chips, legend;
  };
  const Case cases[] = {{145, 1, true, false}, {200, 1, true, true}, {230, 2, false, true}};
  for (const auto& c : cases) {
    TrainingSessionSamplesWidgetContent content(spec, {}, [](const KestrunWidgetSpecV2&) { return twoVariables(); });
    content.resize(400, c.height);
    content.show();
    waitLoaded(content);
    ASSERT_EQ(content.face(), TrainingSessionSamplesWidgetContent::Face::charts);
    EXPECT_EQ(content.availableVariables(), (std::vector<std::string>{"hr", "power"})) << "cadence has no points";
    EXPECT_EQ(content.chartCount(), c.charts) << c.height;
    EXPECT_EQ(content.hasChips(), c.chips) << c.height;
    EXPECT_EQ(content.hasLegend(), c.legend) << c.height;
  }
}

TEST(SessionSamplesContent, ChosenVariableSurvivesReloadsAndFailuresShowTheirMessage) {
  CleanTileServices clean;
  int loads = 0;
  bool fail = false;
  const auto spec = tileSpec("w", "trainingSessionSamples", "Samples", {{"sampleVariables", {"hr", "power"}}});
  TrainingSessionSamplesWidgetContent content(spec, {}, [&](const KestrunWidgetSpecV2&) {
    ++loads;
    return fail ? SessionSamplesLoadResult{{}, true} : twoVariables();
  });
  content.resize(400, 260);
  content.show();
  waitLoaded(content);
  content.selectVariable("power");
  EXPECT_EQ(content.shownVariable(), "power");
  content.setSpec(tileSpec("w", "trainingSessionSamples", "Renamed", {{"sampleVariables", {"hr", "power"}}}));
  EXPECT_EQ(loads, 1) << "a new title alone does not reload";
  content.setSpec(tileSpec("w", "trainingSessionSamples", "Samples", {{"sampleVariables", {"hr", "power"}}, {"showAverages", true}}));
  waitLoaded(content);
  EXPECT_EQ(loads, 2);
  EXPECT_EQ(content.shownVariable(), "power") << "the chosen variable is kept";
  fail = true;
  content.setSpec(spec);
  waitLoaded(content);
  EXPECT_EQ(content.face(), TrainingSessionSamplesWidgetContent::Face::failed);
}

}  // namespace
}  // namespace kestrun
