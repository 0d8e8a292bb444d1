// Screenshots of the performance widget's views with realistic data in both themes: the load mode at 4×4
// units and as a compact phone tile, the power curves with the cursor on 20 minutes, the rankings, the
// session page's power-curve section and the framed load chart card.
#include <gtest/gtest.h>

#include <QVBoxLayout>
#include <cmath>

#include "core/kernel/clock.h"
#include "performance_fixtures.h"
#include "support/gallery_shots.h"
#include "support/manual_job_runner.h"
#include "ui/features/home/dashboard_widget/performance/load_projection_metric_tile.h"
#include "ui/features/home/dashboard_widget/performance/pmc_widget_content.h"
#include "ui/features/home/dashboard_widget/performance/power_curve_dashboard_pane.h"
#include "ui/features/training/details/power_curve/session_power_curve_section.h"
#include "ui/kestrun_ui_library/card/kestrun_card.h"
#include "ui/kestrun_ui_library/kestrun_widgets/graph/power_curve/power_curve_chart.h"
#include "ui/kestrun_ui_library/kestrun_widgets/graph/training_load/training_load_chart_card.h"
#include "ui/kit/kit_test_support.h"

namespace kestrun {
namespace {

using namespace kestrun::test;

class PerformanceGallery : public ::testing::TestWithParam<bool> {
 protected:
  bool dark() const { return GetParam(); }
  QString name(const QString& base) const { return base + (dark() ? "_dark" : "_light"); }
  // A window of the size holding `content` inside a tile's card with the given inset.
  QWidget* host(int width, int height, bool card = true) {
    window_ = makeWindow(width, height, dark());
    window_->setAutoFillBackground(true);
    auto* l = new QVBoxLayout(window_.get());
    l->setContentsMargins(12, 12, 12, 12);
    QWidget* inner = new QWidget();
    if (card) l->addWidget(new KestrunCard(inner));
    else l->addWidget(inner);
    auto* il = new QVBoxLayout(inner);
    il->setContentsMargins(0, 0, 0, 0);
    return inner;
  }
  void shoot(const QString& base) {
    window_->show();
    drain();
    window_->grab();
    drain();
    saveGrab(window_.get(), name(base));
  }
  std::unique_ptr<QWidget> window_;
  FakeClock clock_{DateTime::local(2025, 3, 14, 12)};
};

PmcWidgetController::Loader realisticLoad() {
  return [](const DateTime& now) { return PmcLoadResult{computePmcData(realisticEfforts(now), now), {}}; };
}

TEST_P(PerformanceGallery, LoadModeAt4x4Units) {
  ManualJobRunner<PmcLoadResult> jobs;
  QWidget* inner = host(460, 452);
  inner->layout()->addWidget(new PmcWidgetContent(new PmcWidgetController(jobs.runner(), realisticLoad(), &clock_)));
  jobs.completeAll();
  shoot("performance_load_4x4");
}

TEST_P(PerformanceGallery, LoadModeAsACompactPhoneTile) {
  ManualJobRunner<PmcLoadResult> jobs;
  QWidget* inner = host(360, 234);
  auto* content = new PmcWidgetContent(new PmcWidgetController(jobs.runner(), realisticLoad(), &clock_));
  inner->layout()->addWidget(content);
  jobs.completeAll();
  shoot("performance_load_phone");
  EXPECT_TRUE(content->currentLayout().compact);
}

TEST_P(PerformanceGallery, PowerCurvesWithTheCursor) {
  ManualJobRunner<PowerCurveDashboardData> jobs;
  QWidget* inner = host(520, 380);
  auto source = std::make_shared<GalleryPowerSource>();
  PowerCurvePaneSettings settings{"", false, false};
  auto* pane = new PowerCurveDashboardPane(settings, new PowerCurvePaneController(source, settings, jobs.runner(), &clock_));
  inner->layout()->setContentsMargins(12, 12, 12, 12);
  inner->layout()->addWidget(pane);
  jobs.completeAll();
  window_->show();
  drain();
  ASSERT_TRUE(pane->chart() && pane->chart()->plot());
  pane->chart()->plot()->area()->controller().showAtX(std::log10(1200.0));
  shoot("performance_power_curves");
}

TEST_P(PerformanceGallery, PowerRankings) {
  ManualJobRunner<PowerCurveDashboardData> jobs;
  QWidget* inner = host(460, 420);
  auto source = std::make_shared<GalleryPowerSource>();
  PowerCurvePaneSettings settings{"", true, true};
  auto* pane = new PowerCurveDashboardPane(settings, new PowerCurvePaneController(source, settings, jobs.runner(), &clock_));
  inner->layout()->setContentsMargins(12, 12, 12, 12);
  inner->layout()->addWidget(pane);
  jobs.completeAll();
  shoot("performance_rankings");
}

TEST_P(PerformanceGallery, SessionPowerCurveSection) {
  ManualJobRunner<SessionPowerCurveData> jobs;
  QWidget* inner = host(820, 470, false);
  auto* section = new SessionPowerCurveSection("s1", "cycling", 72, nullptr,
                                               new SessionPowerCurveController(std::make_shared<GallerySessionSource>(), jobs.runner()));
  inner->layout()->addWidget(section);
  jobs.completeAll();
  shoot("performance_session_power_curve");
}

TEST_P(PerformanceGallery, LoadChartCardFramed120High) {
  QWidget* inner = host(460, 300, false);
  const auto data = *computePmcData(realisticEfforts(clock_.now()), clock_.now());
  std::vector<TrainingLoadChartPoint> points;
  for (size_t i = 0; i < data.days.size(); ++i)
    points.push_back({data.days[i], data.dailyLoads[i], data.trend7d[i] * 0.9, data.trend28d[i]});
  TrainingLoadChartCardOptions options;
  options.title = "Load projection";
  options.chartHeight = 120;
  auto* card = new TrainingLoadChartCard(points, options);
  inner->layout()->addWidget(card);
  auto* tiles = new QWidget();
  auto* row = new QHBoxLayout(tiles);
  row->setContentsMargins(0, 8, 0, 0);
  const auto palette = PmcPalette::current();
  row->addWidget(new LoadProjectionMetricTile("Fitness", "54", palette.fitness));
  row->addWidget(new LoadProjectionMetricTile("Fatigue", "61", palette.fatigue));
  row->addWidget(new LoadProjectionMetricTile("Form", "-7", palette.fatigue));
  row->addWidget(new LoadProjectionMetricTile("Planned load", "412", palette.load));
  inner->layout()->addWidget(tiles);
  static_cast<QVBoxLayout*>(inner->layout())->addStretch(1);
  shoot("performance_load_chart_card");
}

INSTANTIATE_TEST_SUITE_P(Themes, PerformanceGallery, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "dark" : "light"; });

}  // namespace
}  // namespace kestrun
