#pragma once
// The session graph tests' world: a hover bus in the container, a realistic run or ride with a page
// controller whose athlete settings and optimal zone come from the test, and pointer helpers that hover a
// chart at a sample time.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QTest>

#include "core/chart_sync/chart_hover_bus.h"
#include "core/features/training/components/graph/multi_value_graph/multi_value_graph_data.h"
#include "core/features/training/notifiers/graph_settings_notifier.h"
#include "core/features/training/notifiers/session_selection_notifier.h"
#include "core/features/training/providers/training_charts_sync_service.h"
#include "core/graph/plot/chart_hover_controller.h"
#include "core/kernel/service_container.h"
#include "support/realistic_sessions.h"
#include "ui/features/training/details/training_session_details_controller.h"
#include "ui/kestrun_ui_library/kestrun_widgets/graph/plot/plot_canvas.h"
#include "ui/kestrun_ui_library/theme/theme_manager.h"

namespace kestrun::session_graph_test {

using namespace kestrun::testing;

inline AthleteSettings runnerProfile(bool miles = false) {
  AthleteSettings a = AthleteSettings::defaultSettings();
  a.speedUnit = miles ? SpeedUnit::miles : SpeedUnit::meters;
  a.paceZones = AthleteSettings::getDefaultPaceZones(a.speedUnit);
  a.powerZones = AthleteSettings::getDefaultPowerZones();
  a.powerZones.resize(5);
  a.ftp = 260;
  return a;
}

// A controller whose loads answer at once with the given profile and an optimal zone of 140–150 bpm.
inline std::shared_ptr<TrainingSessionDetailsController> readyController(const TrainingSession& s,
                                                                         AthleteSettings profile = runnerProfile()) {
  TrainingSessionDetailsController::Loaders loaders;
  loaders.athleteSettings = [profile] { return profile; };
  loaders.optimalZone = [](const std::string&) { return std::optional<analytics::OptimalZoneResult>({140, 150, 24, 0.8}); };
  auto c = std::make_shared<TrainingSessionDetailsController>(s, loaders);
  c->onInit();
  EXPECT_TRUE(QTest::qWaitFor([&] { return c->athleteSettings() && c->optimalZone(); }, 10000));
  return c;
}

// The pixel of a chart x on a canvas (first layer's scale), at the plot's vertical middle.
inline QPoint pixelAt(PlotCanvas* canvas, double x) {
  const double px = canvas->renderer().xToPixel(0, x);
  return QPoint(static_cast<int>(std::lround(px)), static_cast<int>(canvas->plotRect().center().y()));
}

// A canvas shows its newest plot from the first frame of its 150 ms change animation on.
inline void waitForPlot(PlotCanvas* canvas) {
  ASSERT_TRUE(QTest::qWaitFor(
      [canvas] {
        const auto& shown = canvas->renderer().spec();
        const auto& target = canvas->spec();
        return shown.bands.size() == target.bands.size() && shown.extraLines.size() == target.extraLines.size() &&
               shown.layers.size() == target.layers.size();
      },
      5000));
}

inline void hover(PlotCanvas* canvas, QPoint at) {
  QMouseEvent move(QEvent::MouseMove, QPointF(at), canvas->mapToGlobal(QPointF(at)), Qt::NoButton, Qt::NoButton,
                   Qt::NoModifier);
  QApplication::sendEvent(canvas, &move);
}

inline void leave(QWidget* chart, PlotCanvas* canvas) {
  QEvent canvasLeave(QEvent::Leave);
  QApplication::sendEvent(canvas, &canvasLeave);
  QEvent chartLeave(QEvent::Leave);
  QApplication::sendEvent(chart, &chartLeave);
}

class BusFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    ThemeManager::instance().install();
    ServiceContainer::instance().remove<ChartHoverBus>();
    bus_ = ServiceContainer::instance().put(std::make_shared<ChartHoverBus>());
  }
  void TearDown() override {
    ThemeManager::instance().setDarkMode(false);
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ServiceContainer::instance().remove<ChartHoverBus>();
  }
  static void turn() {
    for (int i = 0; i < 3; ++i) QApplication::processEvents();
  }
  std::shared_ptr<ChartHoverBus> bus_;
};

}  // namespace kestrun::session_graph_test
