// The performance widget's views with fake stores and explicit completion: the mode switch, the load
// mode's looks and tiles, the power pane's failure, empty and ranking looks, the session power-curve
// section, the editor and the load chart card's hover.
#include <gtest/gtest.h>

#include <QMouseEvent>
#include <QVBoxLayout>
#include <nlohmann/json.hpp>

#include "core/kernel/clock.h"
#include "core/ui_rules/value_formatters.h"
#include "core/widget_spec/data_presentations.h"
#include "performance_fixtures.h"
#include "support/log_capture.h"
#include "support/manual_job_runner.h"
#include "ui/features/home/dashboard_widget/performance/load_projection_metric_tile.h"
#include "ui/features/home/dashboard_widget/performance/performance_widget_content.h"
#include "ui/features/home/dashboard_widget/performance/performance_widget_editor.h"
#include "ui/features/home/dashboard_widget/performance/pmc_widget_content.h"
#include "ui/features/home/dashboard_widget/performance/power_curve_dashboard_pane.h"
#include "ui/features/training/details/power_curve/session_power_curve_section.h"
#include "ui/kestrun_ui_library/choice/kestrun_segmented_control.h"
#include "ui/kestrun_ui_library/dropdown/kestrun_dropdown_button.h"
#include "ui/kestrun_ui_library/kestrun_icon/kestrun_icon_svg.h"
#include "ui/kestrun_ui_library/kestrun_widgets/graph/plot/plot_canvas.h"
#include "ui/kestrun_ui_library/kestrun_widgets/graph/plot/plot_chart_stack.h"
#include "ui/kestrun_ui_library/kestrun_widgets/graph/power_curve/power_curve_chart.h"
#include "ui/kestrun_ui_library/kestrun_widgets/graph/training_load/training_load_chart_card.h"
#include "ui/kit/kit_test_support.h"

namespace kestrun {
namespace {

using namespace kestrun::test;

KestrunWidgetSpecV2 specWith(const std::string& presentation) {
  Json m = Json::parse(R"({"version":2,"id":"w-pmc","title":"Form","kind":"visualization",
    "layout":{"x":0,"y":0,"z":0,"width":4,"height":4,"hideHeader":false},"data":{"type":"staticContent"},
    "timeRange":{"start":null,"end":null,"type":"pastRolling365Days"},"filters":[]})");
  m["presentation"] = Json::parse(presentation);
  return KestrunWidgetSpecV2::fromMap(m);
}

const char* kNotePresentation = R"({"view":"note"})";

// A PMC content in a window of a size, with its load held until `jobs` completes it.
struct PmcFixture {
  PmcFixture(int width, int height, PmcWidgetController::Loader loader)
      : window(makeWindow(width, height)), clock(DateTime::local(2025, 3, 14, 12)) {
    auto* controller = new PmcWidgetController(jobs.runner(), std::move(loader), &clock);
    content = new PmcWidgetContent(controller, window.get());
    auto* l = new QVBoxLayout(window.get());
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(content);
    drain();
  }
  std::unique_ptr<QWidget> window;
  FakeClock clock;
  ManualJobRunner<PmcLoadResult> jobs;
  PmcWidgetContent* content = nullptr;
};

TEST(PerformanceWidget, ModeFollowsThePresentation) {
  auto window = makeWindow(480, 400);
  // Another kind of presentation reads as the defaults: the load mode.
  PerformanceWidgetContent other(specWith(kNotePresentation), false, window.get());
  EXPECT_TRUE(other.loadMode());
  EXPECT_FALSE(other.powerMode());
  EXPECT_EQ(performancePresentationOf(specWith(kNotePresentation)).mode, PerformanceWidgetMode::load);
  PerformanceWidgetContent power(specWith(R"({"view":"performanceManagement","mode":"power","sport":"running"})"), false,
                                 window.get());
  ASSERT_TRUE(power.powerMode());
  EXPECT_EQ(power.powerMode()->controller().settings().sport, "running");
  power.setSpecification(specWith(R"({"view":"performanceManagement","mode":"load"})"));
  EXPECT_TRUE(power.loadMode());
  EXPECT_FALSE(power.powerMode());
}

TEST(PmcWidget, LoadingThenFiguresOfToday) {
  PmcFixture f(480, 440, [](const DateTime& now) { return PmcLoadResult{computePmcData(realisticEfforts(now), now), {}}; });
  EXPECT_TRUE(f.content->showsLoading());
  EXPECT_FALSE(f.content->findChildren<KestrunIconSvgAnimated*>().empty());
  f.jobs.completeNext();
  drain();
  ASSERT_EQ(f.content->statTiles().size(), 3u);
  const auto data = *f.content->controller().data();
  EXPECT_EQ(f.content->statTiles()[0]->value().toStdString(), fixedDecimals(data.ctl, 0));
  EXPECT_TRUE(f.content->statTiles()[2]->value().startsWith(data.tsb >= 0 ? "+" : "-"));
  EXPECT_TRUE(f.content->statTiles()[2]->badge());
  EXPECT_TRUE(f.content->projectionText().startsWith("In 7 d: "));
  EXPECT_TRUE(f.content->projectionText().contains("  ·  In 14 d: "));
  EXPECT_FALSE(f.content->peakText().isEmpty());
  ASSERT_TRUE(f.content->chart());
  EXPECT_EQ(f.content->chart()->points().size(), 28u);
  EXPECT_EQ(f.content->chart()->points().back().date, DateTime::local(2025, 3, 14));
  EXPECT_FALSE(f.content->currentLayout().compact);
}

TEST(PmcWidget, NarrowTilesShowShortLabelsAndTheBadgeBelow) {
  PmcFixture f(400, 200, [](const DateTime& now) { return PmcLoadResult{computePmcData(realisticEfforts(now), now), {}}; });
  f.jobs.completeNext();
  drain();
  EXPECT_TRUE(f.content->currentLayout().compact);
  ASSERT_EQ(f.content->statTiles().size(), 3u);
  for (auto* tile : f.content->statTiles()) EXPECT_TRUE(tile->isNarrow());
  EXPECT_EQ(f.content->statTiles()[0]->shownLabel(), "Fitness");
  EXPECT_EQ(f.content->statTiles()[2]->shownLabel(), "Form");
}

TEST(PmcWidget, NoDataAndFailureTexts) {
  PmcFixture empty(400, 300, [](const DateTime&) { return PmcLoadResult{}; });
  empty.jobs.completeNext();
  EXPECT_EQ(empty.content->messageText(), "No training load data yet");
  PmcFixture failed(400, 300, [](const DateTime&) { return PmcLoadResult{std::nullopt, kPmcDatabaseNotInitialized}; });
  failed.jobs.completeNext();
  EXPECT_EQ(failed.content->messageText(), "Couldn't load training load data");
  EXPECT_FALSE(failed.content->showsLoading());
}

// --- Power pane ---

struct PaneFixture {
  explicit PaneFixture(PowerCurvePaneSettings settings, std::shared_ptr<GalleryPowerSource> s = std::make_shared<GalleryPowerSource>())
      : window(makeWindow(480, 400)), source(std::move(s)), clock(DateTime::local(2025, 3, 14, 12)) {
    auto* controller = new PowerCurvePaneController(source, settings, jobs.runner(), &clock);
    pane = new PowerCurveDashboardPane(settings, controller, window.get());
    pane->resize(480, 400);
    pane->show();
  }
  std::unique_ptr<QWidget> window;
  std::shared_ptr<GalleryPowerSource> source;
  FakeClock clock;
  ManualJobRunner<PowerCurveDashboardData> jobs;
  PowerCurveDashboardPane* pane = nullptr;
};

TEST(PowerCurvePaneView, AThrowingStoreShowsTheFailureTextNotTheAnimation) {
  testing::LogCapture log;
  auto source = std::make_shared<GalleryPowerSource>();
  source->throws = true;
  PaneFixture f({}, source);
  EXPECT_TRUE(f.pane->showsLoading());
  f.jobs.completeNext();
  drain();
  EXPECT_FALSE(f.pane->showsLoading());
  EXPECT_EQ(f.pane->messageText(), "Couldn't load power data");
  EXPECT_TRUE(f.pane->findChildren<KestrunIconSvgAnimated*>().empty());
  EXPECT_TRUE(log.contains("database disk image is malformed"));
}

TEST(PowerCurvePaneView, EmptyStoresAndRankings) {
  auto source = std::make_shared<GalleryPowerSource>();
  source->empty = true;
  PaneFixture none({"", false, true}, source);
  none.jobs.completeNext();
  drain();
  EXPECT_EQ(none.pane->messageText(), "No power data yet");
  EXPECT_TRUE(none.pane->durationDropdown());  // the toolbar stays above the text

  PaneFixture ranked({"", true, true});
  ranked.jobs.completeNext();
  drain();
  ASSERT_TRUE(ranked.pane->rankings());
  EXPECT_EQ(ranked.pane->durationDropdown()->shownText(), "5m");
  EXPECT_EQ(ranked.pane->rangeDropdown()->shownText(), "All time");
  const auto row = ranked.pane->rankings()->rowTexts(0);
  EXPECT_EQ(row[0], "#1");
  EXPECT_EQ(row[2], "4.69 W/kg");  // 338 W / 72 kg
  EXPECT_EQ(powerRankingValueText(300, true, 0), "300.00 W/kg");
  EXPECT_EQ(powerRankingValueText(300.4, false, 70), "300 W");

  PaneFixture curves({"", false, false});
  curves.jobs.completeNext();
  drain();
  ASSERT_TRUE(curves.pane->chart());
  ASSERT_TRUE(curves.pane->chart()->plot());
  EXPECT_EQ(curves.pane->chart()->plot()->area()->plot().series.front().label, "Last 90 days");
}

// --- Session section ---

TEST(SessionPowerCurveSectionView, AThrowingStoreShowsItsTextAndLogsOneError) {
  testing::LogCapture log;
  auto window = makeWindow(800, 600);
  auto source = std::make_shared<GallerySessionSource>();
  source->throws = true;
  ManualJobRunner<SessionPowerCurveData> jobs;
  auto* controller = new SessionPowerCurveController(source, jobs.runner());
  SessionPowerCurveSection section("s1", "cycling", 70, nullptr, controller, window.get());
  EXPECT_TRUE(section.showsSpinner());
  jobs.completeNext();
  drain();
  EXPECT_FALSE(section.showsSpinner());
  EXPECT_EQ(section.errorText(), "Couldn't load the power curve");
  int errors = 0;
  for (const auto& line : log.lines()) errors += line.find("[E]") != std::string::npos ? 1 : 0;
  EXPECT_EQ(errors, 1);
}

TEST(SessionPowerCurveSectionView, WattsPerKgPlotsByTheWeight) {
  auto window = makeWindow(800, 600);
  auto source = std::make_shared<GallerySessionSource>();
  ManualJobRunner<SessionPowerCurveData> jobs;
  auto* controller = new SessionPowerCurveController(source, jobs.runner());
  SessionPowerCurveSection section("s1", "cycling", 70, nullptr, controller, window.get());
  jobs.completeNext();
  drain();
  ASSERT_TRUE(section.chart());
  EXPECT_EQ(section.pillTexts().size(), 3);
  controller->setShowWattsPerKg(true);
  drain();
  EXPECT_EQ(jobs.pending(), 0u);
  ASSERT_TRUE(section.chart() && section.chart()->plot());
  const auto& plot = section.chart()->plot()->area()->plot();
  EXPECT_TRUE(plot.wattsPerKg);
  EXPECT_DOUBLE_EQ(plottedPowerValue(280, plot.wattsPerKg, plot.weightKg), 4.0);
  const auto& spec = section.chart()->plot()->area()->stack()->canvas()->spec();
  ASSERT_FALSE(spec.layers.empty());
  const auto& session = spec.layers[0].lineList()[0];
  EXPECT_NEAR(session.points[0].y, std::round(985 * 0.92) / 70, 1e-9);
  EXPECT_EQ(sessionPowerPillValue(std::nullopt, "W"), "-");
}

// --- Editor ---

TEST(PerformanceEditor, ChoicesProduceWholeSpecifications) {
  auto window = makeWindow(600, 500);
  std::vector<KestrunWidgetSpecV2> changes;
  PerformanceWidgetEditor editor(specWith(kNotePresentation), [&](const KestrunWidgetSpecV2& s) { changes.push_back(s); },
                                 window.get());
  EXPECT_EQ(editor.presentation().mode, PerformanceWidgetMode::load);
  EXPECT_FALSE(editor.viewControl());
  editor.chooseMode(PerformanceWidgetMode::load);  // the selected segment: nothing happens
  EXPECT_TRUE(changes.empty());
  editor.chooseMode(PerformanceWidgetMode::power);
  ASSERT_EQ(changes.size(), 1u);
  const auto* p = changes.back().presentationAs<PerformanceManagementPresentation>();
  ASSERT_TRUE(p);
  EXPECT_EQ(p->mode, PerformanceWidgetMode::power);
  EXPECT_EQ(changes.back().id(), "w-pmc");
  EXPECT_TRUE(editor.viewControl());
  EXPECT_EQ(editor.sportDropdown()->shownText(), "Auto");
}

TEST(PerformanceEditor, AStoredSportOutsideTheListShowsAutoAndStays) {
  auto window = makeWindow(600, 500);
  std::vector<KestrunWidgetSpecV2> changes;
  PerformanceWidgetEditor editor(specWith(R"({"view":"performanceManagement","mode":"power","sport":"swimming"})"),
                                 [&](const KestrunWidgetSpecV2& s) { changes.push_back(s); }, window.get());
  EXPECT_EQ(editor.sportDropdown()->shownText(), "Auto");
  editor.chooseWattsPerKg(true);
  ASSERT_EQ(changes.size(), 1u);
  const auto json = changes.back().presentation().toMap();
  EXPECT_EQ(json["sport"], "swimming");
  EXPECT_EQ(json["useWattsPerKg"], true);
  EXPECT_EQ(json["view"], "performanceManagement");
  EXPECT_EQ(performanceSportLabel("rowing"), "Rowing");
  EXPECT_EQ(performanceSportLabel("swimming"), "Swimming");
  editor.chooseMode(PerformanceWidgetMode::load);
  EXPECT_FALSE(editor.unitControl());
  EXPECT_TRUE(editor.presentation().useWattsPerKg);  // kept while hidden
}

// --- Load chart card ---

std::vector<TrainingLoadChartPoint> chartPoints(int n) {
  std::vector<TrainingLoadChartPoint> points;
  for (int i = 0; i < n; ++i)
    points.push_back({DateTime::local(2025, 2, 15).addDays(i), 40.0 + (i * 37) % 60, 50.0 + i * 0.3, 48.0 + i * 0.1});
  return points;
}

TEST(TrainingLoadChartCardView, HoverSelectsTheNearestDayAndRepaintsOnlyTheMarks) {
  auto window = makeWindow(420, 300);
  TrainingLoadChartCardOptions options;
  options.title = "Training load";
  options.chartHeight = 120;
  auto* card = new TrainingLoadChartCard(chartPoints(28), options, window.get());
  card->resize(300, card->sizeHint().height());
  card->show();
  card->grab();
  const int paints = card->plotPaints();
  const QRectF plot = card->plotRect();
  auto move = [&](double x) {
    QMouseEvent e(QEvent::MouseMove, QPointF(x, plot.center().y()), card->mapToGlobal(QPointF(x, plot.center().y())),
                  Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(card, &e);
  };
  move(plot.left() + 1);
  EXPECT_EQ(card->hoveredIndex(), 0);
  move(plot.right() - 1);
  EXPECT_EQ(card->hoveredIndex(), 27);
  card->grab();
  EXPECT_EQ(card->plotPaints(), paints);  // the hover marks only
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(card, &leave);
  EXPECT_FALSE(card->hoveredIndex());
  EXPECT_EQ(card->dateLabels().size(), 4);
  card->setPoints(chartPoints(28));
  card->grab();
  EXPECT_EQ(card->plotPaints(), paints + 1);  // a new list repaints the plot
}

TEST(TrainingLoadChartCardView, CompactHidesTheLegendAndColoursDefault) {
  auto window = makeWindow(420, 300);
  TrainingLoadChartCardOptions options;
  options.chartHeight = 88;
  TrainingLoadChartCard full(chartPoints(10), options, window.get());
  options.compact = true;
  TrainingLoadChartCard compact(chartPoints(10), options, window.get());
  EXPECT_LT(compact.sizeHint().height(), full.sizeHint().height());
  EXPECT_NE(full.loadColor(), full.longTermColor());
  LoadProjectionMetricTile tile("CTL", "54", QColor(0xFF2F746C));
  EXPECT_NE(tile.tileColor(), QColor(0xFF2F746C));
}

}  // namespace
}  // namespace kestrun
