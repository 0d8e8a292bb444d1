// Screenshots of the session graph tools for a person to look at, both themes, on a 40-minute run with
// power: the statistics card over a filled graph, the menu bar with "Zones" open, the overflow menu, the
// threshold dialog showing both errors, the panel with three lines and the samples graph window.
#include <QDir>
#include <QLabel>
#include <QPainter>

#include "core/features/training/components/graph/utils/samples_graph_notifier.h"
#include "session_graph_tools_support.h"
#include "support/gallery_shots.h"
#include "ui/features/training/components/graph/selection/range_statistics_view.h"
#include "ui/features/training/components/graph/selection/training_selection_stats_card.h"
#include "ui/kestrun_ui_library/context_menu/kit_context_menu.h"

namespace kestrun::session_graph_test {
namespace {

class GraphToolsGallery : public GraphToolsFixture, public ::testing::WithParamInterface<bool> {
 protected:
  void SetUp() override {
    ThemeManager::instance().setDarkMode(GetParam());
    GraphToolsFixture::SetUp();
    QDir().mkpath(test::galleryDir() + "/session_graph_tools");
  }
  void TearDown() override {
    for (auto* m : QApplication::topLevelWidgets())
      if (auto* menu = qobject_cast<KitContextMenu*>(m)) menu->close();
    GraphToolsFixture::TearDown();
  }
  QString shot(const QString& name) const {
    return "session_graph_tools/" + name + (GetParam() ? "_dark" : "_light");
  }
  void lines() {
    settings.addThresholdLine({"1718000000000", "LT HR", 165, 0xFFEF4444u, "hr", false, LineStyle::dashed});
    settings.addThresholdLine({"1718000000001", "FTP", 250, 0xFF3B82F6u, "power", false, LineStyle::solid});
    settings.addThresholdLine({"1718000000002", "Goal Pace", 330, 0xFF22C55Eu, "pace", false, LineStyle::dotted});
  }
  // The window with every open floating menu painted where it stands.
  void saveWithMenus(const QString& name) {
    drain();
    QPixmap base = window->grab();
    QPainter p(&base);
    for (auto* w : QApplication::allWidgets())
      if (auto* menu = qobject_cast<KitContextMenu*>(w); menu && menu->isVisible())
        p.drawPixmap(window->mapFromGlobal(menu->mapToGlobal(QPoint(0, 0))), menu->grab());
    p.end();
    QLabel composed;
    composed.setPixmap(base);
    composed.resize(base.size() / base.devicePixelRatio());
    test::saveGrab(&composed, shot(name));
  }
};

TEST_P(GraphToolsGallery, StatisticsCardOverAFilledGraph) {
  settings.toggleHRZones(true);
  lines();
  selection.startSelection(session.startTime.add(std::chrono::minutes(12)));
  selection.updateSelection(session.startTime.add(std::chrono::minutes(24)));
  selection.endSelection();
  drain();
  ASSERT_TRUE(graph->findChild<TrainingSelectionStatsCard*>()->isVisible());
  QTest::qWait(200);  // the charts' 150 ms change animation
  test::saveGrab(window.get(), shot("statistics_card"));
}

TEST_P(GraphToolsGallery, MenuBarWithZonesOpen) {
  auto* toolbar = graph->findChild<TrainingGraphToolbar*>();
  ASSERT_TRUE(toolbar && toolbar->showsMenuBar());
  settings.toggleHRZones(true);
  drain();
  toolbar->openMenu(1);
  saveWithMenus("menu_bar_zones");
}

TEST_P(GraphToolsGallery, OverflowMenu) {
  lines();
  window->resize(720, 700);
  drain();
  auto* toolbar = graph->findChild<TrainingGraphToolbar*>();
  ASSERT_TRUE(toolbar && toolbar->moreButton());
  toolbar->openOverflowMenu();
  drain();
  for (auto* w : QApplication::allWidgets())
    if (auto* menu = qobject_cast<KitContextMenu*>(w); menu && menu->isVisible() && !menu->openSubmenu()) {
      menu->openSubmenuFor(2, menu->mapToGlobal(QPoint(menu->width() - 4, 80)));  // Thresholds
      break;
    }
  saveWithMenus("overflow_menu");
}

TEST_P(GraphToolsGallery, ThresholdDialogWithBothErrors) {
  TrainingGraphMenus::showAddThresholdDialog(*graph, settings);
  drain();
  ASSERT_TRUE(openDialog());
  click(overlayButton("Add"));
  ASSERT_FALSE(openDialog()->labelField()->errorText().isEmpty());
  test::saveGrab(window.get(), shot("threshold_dialog_errors"));
}

TEST_P(GraphToolsGallery, PanelWithThreeLines) {
  lines();
  showThresholdLinesPanel(settings.availableMetrics(), graph, settings);
  drain();
  ASSERT_TRUE(overlay());
  QTest::qWait(350);  // the sheet slides in
  test::saveGrab(window.get(), shot("threshold_panel"));
}

TEST_P(GraphToolsGallery, SamplesGraphWindow) {
  const DateTime start = session.startTime.add(std::chrono::minutes(8));
  const DateTime end = session.startTime.add(std::chrono::minutes(20));
  SamplesGraphWrapper wrapper(RangeStatistics::rowsBetween(graph->rows(), start, end), std::nullopt,
                              "Snapshot - 06:38:00 to 06:50:00", start, end);
  wrapper.resize(900, 640);
  wrapper.graph()->notifier().setVariableAxisSide("speed", YAxisSide::right);
  wrapper.graph()->notifier().toggleVariable("distance");
  wrapper.graph()->notifier().toggleVariable("cadence");
  wrapper.graph()->notifier().toggleVariable("altitude");
  wrapper.show();
  drain();
  QTest::qWait(200);
  test::saveGrab(&wrapper, shot("samples_graph_window"));
}

INSTANTIATE_TEST_SUITE_P(Themes, GraphToolsGallery, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? std::string("Dark") : std::string("Light"); });

}  // namespace
}  // namespace kestrun::session_graph_test

namespace kestrun::session_graph_test {
namespace {

class VariableSheetGallery : public GraphToolsFixture, public ::testing::WithParamInterface<bool> {
 protected:
  void SetUp() override {
    ThemeManager::instance().setDarkMode(GetParam());
    GraphToolsFixture::SetUp();
    QDir().mkpath(test::galleryDir() + "/session_graph_tools");
  }
};

TEST_P(VariableSheetGallery, SheetAtSevenHundredPixels) {
  closeOverlays();
  window.reset();
  PhoneGraph phone(session, settings, selection);
  window = std::move(phone.window);
  graph = phone.graph;
  settings.toggleVariable("power");
  drain();
  click(graph->findChild<QWidget*>("graphVariableSheetButton"));
  ASSERT_TRUE(overlay());
  QTest::qWait(400);  // the sheet slides in, the axis rows open
  test::saveGrab(window.get(), QString("session_graph_tools/variable_sheet_") + (GetParam() ? "dark" : "light"));
}

INSTANTIATE_TEST_SUITE_P(Themes, VariableSheetGallery, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? std::string("Dark") : std::string("Light"); });

}  // namespace
}  // namespace kestrun::session_graph_test
