// Power-curve chart logic (axis step, duration labels, hover snapping, tooltip), the load chart card's
// geometry, and the session section's load and looks over a fake source.
#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

#include "core/features/training/load/training_load_chart_geometry.h"
#include "core/features/training/model/training_session.h"
#include "core/features/training/power_curve/power_curve_chart_model.h"
#include "core/features/training/power_curve/session_power_curve_controller.h"
#include "support/log_capture.h"
#include "support/manual_job_runner.h"

namespace kestrun {
namespace {

analytics::PowerCurvePoint curvePoint(int seconds, double watts, DateTime start = DateTime::local(2024, 6, 3, 8)) {
  analytics::PowerCurvePoint p;
  p.durationSeconds = seconds;
  p.avgPowerW = watts;
  p.sessionStartAt = start;
  return p;
}

TEST(PowerCurveChartModel, DurationLabelsAndNiceSteps) {
  const std::pair<int, const char*> labels[] = {{5, "5s"}, {59, "59s"}, {60, "1m"}, {90, "1m"}, {1200, "20m"},
                                                {3599, "59m"}, {3600, "1h"}, {7200, "2h"}};
  for (const auto& [seconds, text] : labels) EXPECT_EQ(formatPowerDurationLabel(seconds), text) << seconds;
  const std::pair<double, double> steps[] = {{230, 50}, {0, 1}, {-3, 1}, {4, 1}, {10, 2}, {2.4, 0.5}, {30, 10}, {1000, 200}};
  for (const auto& [range, step] : steps) EXPECT_NEAR(powerCurveNiceStep(range), step, 1e-12) << range;
}

TEST(PowerCurveChartModel, PreparedPlotDropsEmptySeriesAndPlotsWattsPerKg) {
  EXPECT_FALSE(preparePowerCurvePlot({{"A", 0, {}}}, false, 70));
  auto plot = preparePowerCurvePlot({{"Empty", 0, {}}, {"S", 0, {curvePoint(60, 280), curvePoint(5, 700)}}}, true, 70);
  ASSERT_TRUE(plot);
  ASSERT_EQ(plot->series.size(), 1u);
  EXPECT_EQ(plot->series[0].points.front().durationSeconds, 5);  // sorted
  EXPECT_DOUBLE_EQ(plottedPowerValue(280, true, 70), 4.0);
  EXPECT_DOUBLE_EQ(plottedPowerValue(280, true, 0), 280);  // no weight: watts as they are
  const double pad = (10 - 4) * 0.08 + 5;
  EXPECT_DOUBLE_EQ(plot->minY, 4 - pad);
  EXPECT_DOUBLE_EQ(plot->maxY, 10 + pad);
  EXPECT_EQ(powerCurveUnit(true), "W/kg");
}

TEST(PowerCurveChartModel, DurationLabelsFitTheWidth) {
  std::vector<std::string> wide;
  for (const auto& l : powerCurveDurationLabels(1000)) wide.push_back(l.text);
  EXPECT_EQ(wide, (std::vector<std::string>{"5s", "1m", "5m", "1h", "30s", "20m", "15s"}));
  const auto first = powerCurveDurationLabels(1000).front();
  EXPECT_EQ(first.left, 36 - 17);
  EXPECT_EQ(first.align, DurationLabelAlign::center);
  const auto narrow = powerCurveDurationLabels(200);
  EXPECT_LT(narrow.size(), 7u);
  EXPECT_EQ(narrow.front().text, "5s");
  EXPECT_EQ(narrow.back().align == DurationLabelAlign::right || narrow.size() < 4, true);
  EXPECT_TRUE(powerCurveDurationLabels(36).empty());
  EXPECT_TRUE(powerCurveDurationLabels(20).empty());
  // The 1h label at the right edge is right-aligned and kept inside.
  const auto labels = powerCurveDurationLabels(400);
  const auto hour = std::find_if(labels.begin(), labels.end(), [](const auto& l) { return l.seconds == 3600; });
  ASSERT_NE(hour, labels.end());
  EXPECT_EQ(hour->align, DurationLabelAlign::right);
  EXPECT_EQ(hour->left, 400 - 34);
}

TEST(PowerCurveChartModel, HoverSnapsToStoredDurationsAndTheTooltipShowsNearestPoints) {
  EXPECT_EQ(powerCurveAllowedX().size(), 10u);
  EXPECT_DOUBLE_EQ(powerCurveXAtPointer(0, 436), std::log10(5.0));
  EXPECT_DOUBLE_EQ(powerCurveXAtPointer(1000, 436), std::log10(3600.0));
  // Between 20 and 30 minutes: the header reads the nearer one in seconds.
  EXPECT_EQ(nearestPowerCurveDuration(std::log10(1400.0)), 1200);
  EXPECT_EQ(nearestPowerCurveDuration(std::log10(1600.0)), 1800);
  auto plot = preparePowerCurvePlot(
      {{"Session", 0xFF112233u, {curvePoint(60, 350), curvePoint(600, 280, DateTime::local(2024, 6, 3, 8))}}}, true, 70);
  ASSERT_TRUE(plot);
  const auto tip = powerCurveTooltip(*plot, std::log10(1200.0));
  EXPECT_EQ(tip.title, "20m");
  ASSERT_EQ(tip.entries.size(), 1u);
  EXPECT_EQ(tip.entries[0].label, "Session");
  EXPECT_EQ(tip.entries[0].value, "4.00 W/kg · Jun 3, 2024");  // the 600 s point, nearest to 20 minutes
  EXPECT_EQ(tip.cardStyle, ChartTooltipCardStyle::plainText);
  EXPECT_TRUE(powerCurveTooltip(*plot, std::nullopt).isEmpty());
  auto watts = preparePowerCurvePlot({{"S", 0, {curvePoint(60, 350.4)}}}, false, 70);
  EXPECT_EQ(powerCurveTooltip(*watts, std::log10(60.0)).entries[0].value, "350 W · Jun 3, 2024");
}

TEST(TrainingLoadChartGeometry, TicksLabelsAndHover) {
  EXPECT_EQ(trainingLoadTickIndices(28), (std::vector<int>{0, 9, 18, 27}));
  EXPECT_EQ(trainingLoadTickIndices(3), (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(trainingLoadLabelledTicks(28, 200), (std::vector<int>{0, 27}));  // 3 fit, fewer than 4 ticks
  EXPECT_EQ(trainingLoadLabelledTicks(28, 300), (std::vector<int>{0, 9, 18, 27}));
  EXPECT_EQ(trainingLoadLabelledTicks(3, 120), (std::vector<int>{0, 2}));  // two fit, fewer than three ticks
  std::vector<TrainingLoadChartPoint> points(28);
  const TrainingLoadPlotGeometry zero(points, 310, 110);
  EXPECT_DOUBLE_EQ(zero.maxValue(), 1.15);
  EXPECT_DOUBLE_EQ(zero.y(0), zero.baseline());
  EXPECT_EQ(zero.hoveredIndex(-20), 0);
  EXPECT_EQ(zero.hoveredIndex(5000), 27);
  EXPECT_EQ(zero.hoveredIndex(4 + 300.0 * 10 / 27), 10);
  EXPECT_DOUBLE_EQ(zero.barWidth(), std::clamp(300.0 / 27 * 0.65, 2.0, 10.0));
  EXPECT_DOUBLE_EQ(zero.tooltipLeft(0), 0);
  EXPECT_DOUBLE_EQ(zero.tooltipLeft(27), 310 - 168);
  points[5].load = 100;
  const TrainingLoadPlotGeometry g(points, 310, 110);
  EXPECT_DOUBLE_EQ(g.maxValue(), 115);
  EXPECT_NEAR(g.y(115), 6, 1e-9);
  EXPECT_FALSE(TrainingLoadPlotGeometry(std::vector<TrainingLoadChartPoint>(1), 310, 110).drawable());
}

// --- Session section ---

struct FakeSessionSource : SessionPowerCurveSource {
  analytics::PowerCurveSummary stored;
  bool throws = false;
  int upserts = 0;
  std::vector<std::string> sports;
  analytics::PowerCurveSummary getSessionCurve(const std::string&, const std::string& sport) override {
    if (throws) throw std::runtime_error("no such table: power_best_efforts");
    sports.push_back(sport);
    return stored;
  }
  void upsertSessionBestEfforts(const TrainingSession&) override {
    ++upserts;
    stored.points = {curvePoint(5, 900), curvePoint(60, 420)};
  }
  analytics::PowerCurveComparisonResult getComparisonCurves(const std::string&) override { return {}; }
};

TEST(SessionPowerCurve, StoresMissingBestEffortsOnceAndNormalisesTheSport) {
  FakeSessionSource source;
  const DateTime start = DateTime::local(2024, 6, 3, 8);
  const Duration hour = std::chrono::hours(1);
  TrainingSession withPower("s1", "cycling", "kestrun", start.startOfDay(), start, start.add(hour), hour);
  EXPECT_FALSE(withPower.hasPowerSamples());
  auto data = loadSessionPowerCurve(source, "s1", "Road Cycling", &withPower);
  EXPECT_EQ(source.upserts, 0);  // no power samples: nothing to store
  EXPECT_TRUE(data.session.points.empty());
  EXPECT_EQ(source.sports.back(), "cycling");

  // A session saved before best efforts existed gets its rows on the first load, then shows its curve.
  Lap lap("lap", start, start.add(hour), hour);
  lap.powerSamples.insert(start, 250);
  TrainingSubSession segment("segment", start, start.add(hour), hour);
  segment.laps.push_back(lap);
  withPower.sessions.push_back(segment);
  ASSERT_TRUE(withPower.hasPowerSamples());
  data = loadSessionPowerCurve(source, "s1", "cycling", &withPower);
  EXPECT_EQ(source.upserts, 1);
  EXPECT_EQ(data.session.points.size(), 2u);
  loadSessionPowerCurve(source, "s1", "cycling", &withPower);
  EXPECT_EQ(source.upserts, 1);
}

TEST(SessionPowerCurve, AFailedLoadIsLoggedOnceAndShowsTheFailure) {
  testing::LogCapture log;
  auto source = std::make_shared<FakeSessionSource>();
  test::ManualJobRunner<SessionPowerCurveData> jobs;
  SessionPowerCurveController controller(source, jobs.runner());
  source->throws = true;
  controller.setSession("s1", "cycling", nullptr);
  EXPECT_EQ(controller.look(), SessionPowerCurveLook::loading);
  jobs.completeNext();
  EXPECT_EQ(controller.look(), SessionPowerCurveLook::failure);
  size_t errors = 0;
  for (const auto& line : log.lines())
    if (line.find("[E]") != std::string::npos || line.find("no such table") != std::string::npos) ++errors;
  EXPECT_EQ(errors, 1u);
  EXPECT_TRUE(log.contains("no such table: power_best_efforts"));

  // The same inputs do not load again; a new session does, and the unit only redraws.
  controller.setSession("s1", "cycling", nullptr);
  EXPECT_EQ(jobs.pending(), 0u);
  source->throws = false;
  source->stored.points = {curvePoint(60, 280)};
  controller.setSession("s2", "cycling", nullptr);
  jobs.completeNext();
  EXPECT_EQ(controller.look(), SessionPowerCurveLook::content);
  controller.setShowWattsPerKg(true);
  EXPECT_EQ(jobs.pending(), 0u);
  source->stored.points.clear();
  controller.setSession("s3", "cycling", nullptr);
  jobs.completeNext();
  EXPECT_EQ(controller.look(), SessionPowerCurveLook::empty);
}

}  // namespace
}  // namespace kestrun
