// Screenshots of the three dashboard views in both themes with the ready-made cycling dashboard (ten
// widgets): the grid at 1,320 px normally and mid-drag in edit mode, three lanes at 1,200 px in edit
// mode and stacked at 560 px, the phone list normally and in edit mode, and the empty states.
#include <gtest/gtest.h>

#include <QTest>

#include "core/features/dashboard/templates/premade_dashboards.h"
#include "core/l10n/app_localizations.h"
#include "support/gallery_shots.h"
#include "tile_chrome_support.h"
#include "ui/features/home/dashboard_grid/dashboard_grid.h"
#include "ui/features/home/dashboard_lanes/lane_dashboard_view.h"
#include "ui/features/home/mobile/mobile_dashboard_list.h"
#include "ui/features/home/providers/home_dashboard_scope.h"
#include "ui/kestrun_ui_library/dashboard_grid/dashboard_grid_canvas.h"
#include "ui/kestrun_ui_library/utils/device_class.h"

namespace kestrun {
namespace {

using namespace kestrun::test;

std::vector<KestrunWidgetSpecV2> cyclingDashboard() {
  return getPremadeDashboards(lookupAppLocalizations("en"), "garmin", "oura")[1].widgets;
}

// The same widgets in three lanes: stat cards and progress bars half wide, the rest full.
std::vector<KestrunWidgetSpecV2> inThreeLanes(const std::vector<KestrunWidgetSpecV2>& widgets) {
  std::vector<KestrunWidgetSpecV2> out;
  int z[3][2] = {};
  for (size_t i = 0; i < widgets.size(); ++i) {
    const int lane = static_cast<int>(i % 3), section = i / 3 >= 2 ? 1 : 0;
    const bool half = widgets[i].view() == WidgetView::statCard || widgets[i].view() == WidgetView::progressBar;
    out.push_back(widgets[i].copyWithLayout({.x = lane, .y = section, .z = z[lane][section]++, .width = half ? 2 : 4}));
  }
  return out;
}

struct ViewPage {
  FakeDashboardHost host;
  std::unique_ptr<QWidget> window;
  HomeDashboardScope* scope = nullptr;
  QWidget* page = nullptr;

  ViewPage(std::vector<KestrunWidgetSpecV2> widgets, DashboardLayoutType type, int width, int height, bool dark,
           bool editing) {
    host.loading = false;
    host.editing = editing;
    host.dashboard = Dashboard("Cycling", "c1", type, std::move(widgets));
    window = makeWindow(width, height, dark);
    window->setAutoFillBackground(true);
    page = new QWidget;
    scope = new HomeDashboardScope(&host, {}, page, window.get());
    scope->setGeometry(window->rect());
  }
  template <class View>
  View* show(View* view) {
    view->setParent(page);
    view->setGeometry(window->rect());
    scope->show();
    drain();
    return view;
  }
};

const char* themeName(bool dark) { return dark ? "dark" : "light"; }

TEST(DashboardGridGallery, GridNormallyAndMidDragAndEmpty) {
  setReduceMotionOverride(true);
  FixtureTileContents contents;
  for (bool dark : {false, true}) {
    ViewPage normal(cyclingDashboard(), DashboardLayoutType::grid, 1320, 1000, dark, false);
    auto* grid = normal.show(new DashboardGrid(&normal.host, {}, nullptr));
    EXPECT_EQ(grid->columnCount(), 12);
    saveGrab(normal.window.get(), QString("dashboard_grid_%1").arg(themeName(dark)));

    ViewPage editing(cyclingDashboard(), DashboardLayoutType::grid, 1320, 1000, dark, true);
    auto* editGrid = editing.show(new DashboardGrid(&editing.host, {}, nullptr));
    DashboardGridCanvas* canvas = editGrid->canvas();
    const auto first = editing.host.currentDashboardWidgets()[0].id();
    QWidget* tile = canvas->tile(first);
    const QPoint from = tile->mapTo(editing.window.get(), tile->rect().center());
    QWidget* target = editing.window->childAt(from);
    const auto at = [&](QPoint p) { return target->mapFrom(editing.window.get(), p); };
    const QPoint by(static_cast<int>(2 * (canvas->slotWidth() + 8)), 60);
    QTest::mousePress(target, Qt::LeftButton, {}, at(from));
    for (int step = 1; step <= 4; ++step) QTest::mouseMove(target, at(from + by * step / 4));
    drain();
    ASSERT_TRUE(canvas->landingSlots());
    saveGrab(editing.window.get(), QString("dashboard_grid_dragging_%1").arg(themeName(dark)));
    QTest::mouseRelease(target, Qt::LeftButton, {}, at(from + by));
    drain();

    ViewPage empty({}, DashboardLayoutType::grid, 1000, 600, dark, false);
    empty.show(new DashboardGrid(&empty.host, {}, nullptr));
    saveGrab(empty.window.get(), QString("dashboard_grid_empty_%1").arg(themeName(dark)));
  }
  setReduceMotionOverride(std::nullopt);
  EXPECT_TRUE(QFile::exists(galleryDir() + "/dashboard_grid_dragging_dark.png"));
}

TEST(DashboardLanesGallery, ThreeLanesInEditModeStackedAndEmpty) {
  setReduceMotionOverride(true);
  FixtureTileContents contents;
  for (bool dark : {false, true}) {
    ViewPage lanes(inThreeLanes(cyclingDashboard()), DashboardLayoutType::lane, 1200, 1500, dark, true);
    auto* view = lanes.show(new home::LaneDashboardView(&lanes.host, lanes.scope->actions(), {}, nullptr));
    EXPECT_EQ(view->library()->layoutKind(), "columns");
    saveGrab(lanes.window.get(), QString("dashboard_lanes_edit_%1").arg(themeName(dark)));

    ViewPage stacked(inThreeLanes(cyclingDashboard()), DashboardLayoutType::lane, 560, 1400, dark, false);
    auto* stackedView = stacked.show(new home::LaneDashboardView(&stacked.host, stacked.scope->actions(), {}, nullptr));
    EXPECT_EQ(stackedView->library()->layoutKind(), "stacked");
    saveGrab(stacked.window.get(), QString("dashboard_lanes_stacked_%1").arg(themeName(dark)));

    ViewPage empty({}, DashboardLayoutType::lane, 1000, 600, dark, false);
    empty.show(new home::LaneDashboardView(&empty.host, empty.scope->actions(), {}, nullptr));
    saveGrab(empty.window.get(), QString("dashboard_lanes_empty_%1").arg(themeName(dark)));
  }
  setReduceMotionOverride(std::nullopt);
  EXPECT_TRUE(QFile::exists(galleryDir() + "/dashboard_lanes_edit_dark.png"));
}

TEST(MobileDashboardGallery, PhoneListNormallyAndInEditMode) {
  setReduceMotionOverride(true);
  FixtureTileContents contents;
  for (bool dark : {false, true})
    for (bool editing : {false, true}) {
      ViewPage phone(cyclingDashboard(), DashboardLayoutType::grid, 390, 1600, dark, editing);
      phone.show(new MobileDashboardList(&phone.host, phone.scope->actions(), {}, nullptr));
      saveGrab(phone.window.get(), QString("dashboard_phone_%1_%2").arg(editing ? "edit" : "list", themeName(dark)));
    }
  setReduceMotionOverride(std::nullopt);
  EXPECT_TRUE(QFile::exists(galleryDir() + "/dashboard_phone_edit_dark.png"));
}

}  // namespace
}  // namespace kestrun
