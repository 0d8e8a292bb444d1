// The grid dashboard view driven by mouse events: drags and resizes in edit mode reach the controller as
// widget updates (once per changed tile), nothing outside edit mode, remembered places survive narrowing,
// and only tiles near the visible area are built.
#include <gtest/gtest.h>

#include <QScrollBar>
#include <QTest>

#include "core/dashboards/dashboard_test_support.h"
#include "tile_chrome_support.h"
#include "ui/features/home/dashboard_grid/dashboard_grid.h"
#include "ui/kestrun_ui_library/common/empty_dashboard_state.h"
#include "ui/kestrun_ui_library/dashboard_grid/dashboard_grid_canvas.h"

namespace kestrun {
namespace {

using namespace kestrun::test;

struct GridPage {
  FakeDashboardHost host;
  std::unique_ptr<QWidget> window;
  DashboardGrid* grid = nullptr;
  int addWidgetCalls = 0;

  GridPage(std::vector<KestrunWidgetSpecV2> widgets, int width, bool editing, int height = 700) {
    host.loading = false;
    host.editing = editing;
    host.dashboard = Dashboard("Grid", "g1", DashboardLayoutType::grid, std::move(widgets));
    window = makeWindow(width, height);
    DashboardGrid::Options o;
    o.onAddWidget = [this] { ++addWidgetCalls; };
    grid = new DashboardGrid(&host, o, window.get());
    grid->setGeometry(window->rect());
    grid->show();
    drain();
  }
  DashboardGridCanvas* canvas() const { return grid->canvas(); }
  // The centre of a tile in window coordinates.
  QPoint centreOf(const std::string& id) const {
    QWidget* t = canvas()->tile(id);
    return t->mapTo(window.get(), t->rect().center());
  }
  void drag(QPoint from, QPoint by) {
    QWidget* target = window->childAt(from);
    QTest::mousePress(target, Qt::LeftButton, {}, target->mapFrom(window.get(), from));
    for (int step = 1; step <= 4; ++step)
      QTest::mouseMove(target, target->mapFrom(window.get(), from + by * step / 4));
    QTest::mouseRelease(target, Qt::LeftButton, {}, target->mapFrom(window.get(), from + by));
    drain();
  }
  std::vector<std::string> updates() const {
    std::vector<std::string> out;
    for (const auto& c : host.calls)
      if (c.rfind("updateWidget:", 0) == 0) out.push_back(c);
    return out;
  }
};

std::vector<KestrunWidgetSpecV2> threeTiles() {
  return {widgetAt("a", 0, 0, 4, 2, "statCard"), widgetAt("b", 4, 0, 4, 2, "statCard"),
          widgetAt("c", 0, 2, 4, 2, "statCard")};
}

TEST(DashboardGridView, DragByTwoSlotsUpdatesTheTileAndEachTileItPushedOnlyInEditMode) {
  FixtureTileContents contents;
  GridPage page(threeTiles(), 1320, true);
  EXPECT_EQ(page.grid->columnCount(), 12);
  const double pitch = page.canvas()->slotWidth() + 8;
  page.drag(page.centreOf("a"), QPoint(static_cast<int>(2 * pitch), 0));
  EXPECT_EQ(page.updates(), (std::vector<std::string>{"updateWidget:a:a", "updateWidget:b:b"}));
  EXPECT_EQ(page.canvas()->engine().item("a")->rect, (GridRect{2, 0, 4, 2}));
  EXPECT_EQ(page.canvas()->engine().item("b")->rect, (GridRect{4, 2, 4, 2}));

  // Grabbing the bottom-right corner resizes both ways.
  GridPage resizing(threeTiles(), 1320, true);
  QWidget* c = resizing.canvas()->tile("c");
  const QPoint corner = c->mapTo(resizing.window.get(), QPoint(c->width() - 5, c->height() - 5));
  const int rowPitch = resizing.canvas()->pixelRect({0, 1, 1, 1}).top() - resizing.canvas()->pixelRect({0, 0, 1, 1}).top();
  resizing.drag(corner, QPoint(static_cast<int>(pitch), rowPitch));
  EXPECT_EQ(resizing.canvas()->engine().item("c")->rect, (GridRect{0, 2, 5, 3}));
  EXPECT_EQ(resizing.updates(), (std::vector<std::string>{"updateWidget:c:c"}));

  GridPage viewing(threeTiles(), 1320, false);
  viewing.drag(viewing.centreOf("a"), QPoint(static_cast<int>(2 * pitch), 0));
  EXPECT_TRUE(viewing.updates().empty());
  EXPECT_EQ(viewing.canvas()->engine().item("a")->rect, (GridRect{0, 0, 4, 2}));
}

TEST(DashboardGridView, NarrowingKeepsRememberedPlacesClampedAndTheHysteresis) {
  FixtureTileContents contents;
  GridPage page(threeTiles(), 1320, true);
  const double pitch = page.canvas()->slotWidth() + 8;
  page.drag(page.centreOf("b"), QPoint(static_cast<int>(4 * pitch), 0));
  ASSERT_EQ(page.canvas()->engine().item("b")->rect, (GridRect{8, 0, 4, 2}));
  page.grid->resize(1305, 700);  // within 20 px: same columns, same component items
  drain();
  EXPECT_EQ(page.grid->columnCount(), 12);
  page.grid->resize(900, 700);
  drain();
  EXPECT_EQ(page.grid->columnCount(), 8);
  EXPECT_EQ(page.canvas()->engine().item("b")->rect, (GridRect{4, 0, 4, 2}));  // remembered, clamped
  EXPECT_EQ(page.canvas()->engine().item("a")->rect, (GridRect{0, 0, 4, 2}));
}

TEST(DashboardGridView, SpinnerEmptyStateAndTilesBuiltNearTheVisibleArea) {
  FixtureTileContents contents;
  GridPage loading({}, 1000, false);
  loading.host.loading = true;
  emit loading.host.isLoadingDashboardsChanged(true);
  EXPECT_EQ(loading.grid->shownState(), "spinner");
  loading.host.loading = false;
  emit loading.host.isLoadingDashboardsChanged(false);
  EXPECT_EQ(loading.grid->shownState(), "empty");
  auto* empty = loading.grid->findChild<EmptyDashboardState*>();
  ASSERT_TRUE(empty && empty->button());
  click(empty->button());
  EXPECT_EQ(loading.addWidgetCalls, 1);
  EXPECT_TRUE(findButton(empty, "Add widget"));

  std::vector<KestrunWidgetSpecV2> tall;
  for (int i = 0; i < 60; ++i) tall.push_back(widgetAt("t" + std::to_string(i), 0, i * 2, 12, 2, "statCard"));
  GridPage many(tall, 1000, false, 600);
  const auto built = many.canvas()->builtTileIds().size();
  EXPECT_GT(built, 3u);
  EXPECT_LT(built, 15u);  // 75 px slots: rows within 500 px of a 600 px view
  many.canvas()->verticalScrollBar()->setValue(many.canvas()->verticalScrollBar()->maximum());
  drain();
  EXPECT_TRUE(many.canvas()->tile("t59"));
  EXPECT_FALSE(many.canvas()->tile("t0"));
}

}  // namespace
}  // namespace kestrun
