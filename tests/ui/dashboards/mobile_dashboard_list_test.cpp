// The phone-sized list: spinner and empty state, size controls only where the view can change height,
// presets written as small-screen heights, the reorder gesture in edit mode only, and the app bar buttons.
#include <gtest/gtest.h>

#include <QTest>

#include "core/dashboards/dashboard_test_support.h"
#include "tile_chrome_support.h"
#include "ui/features/home/mobile/mobile_dashboard_list.h"
#include "ui/features/home/providers/home_dashboard_scope.h"
#include "ui/kestrun_ui_library/button/kestrun_buttons.h"
#include "ui/kestrun_ui_library/choice/kestrun_segmented_control.h"

namespace kestrun {
namespace {

using namespace kestrun::test;

// Keeps the widgets handed to updateWidget.
class RecordingListHost : public FakeDashboardHost {
 public:
  std::vector<KestrunWidgetSpecV2> updated;
  void updateWidget(const KestrunWidgetSpecV2& s, const std::string& id) override {
    updated.push_back(s);
    FakeDashboardHost::updateWidget(s, id);
  }
};

struct ListPage {
  RecordingListHost host;
  std::unique_ptr<QWidget> window;
  HomeDashboardScope* scope = nullptr;
  MobileDashboardList* list = nullptr;

  ListPage(std::vector<KestrunWidgetSpecV2> widgets, bool editing, DashboardLayoutType type = DashboardLayoutType::grid) {
    host.loading = false;
    host.editing = editing;
    host.dashboard = Dashboard("Phone", "p1", type, std::move(widgets));
    window = makeWindow(390, 844);
    auto* page = new QWidget;
    scope = new HomeDashboardScope(&host, {}, page, window.get());
    scope->setGeometry(window->rect());
    list = new MobileDashboardList(&host, scope->actions(), {}, page);
    list->setGeometry(window->rect());
    scope->show();
    drain();
  }
  MobileDashboardListItem* item(const std::string& id) const {
    for (auto* i : list->items())
      if (i->widgetId() == id) return i;
    return nullptr;
  }
};

std::vector<KestrunWidgetSpecV2> chartCardTable() {
  return {widgetAt("chart", 0, 0, 4, 2, "chart"), widgetAt("card", 4, 0, 2, 1, "statCard"),
          widgetAt("table", 0, 2, 4, 3, "table")};
}

TEST(MobileDashboardListUi, SizeControlsPresetsAndTheDoneButton) {
  FixtureTileContents contents;
  ListPage page(chartCardTable(), true);
  ASSERT_EQ(page.list->items().size(), 3u);
  EXPECT_FALSE(page.item("card")->resizeHandle());  // a stat card cannot change height
  ASSERT_TRUE(page.item("table")->resizeHandle());
  EXPECT_TRUE(page.item("card")->reorderHandle());
  EXPECT_EQ(page.item("table")->frame()->height(), 280);  // table at Normal

  auto* handle = page.item("table")->resizeHandle();
  handle->setPreset(MobileResizePreset::normal);  // already selected: nothing
  EXPECT_TRUE(page.host.updated.empty());
  auto* control = handle->control();
  QTest::mouseClick(control, Qt::LeftButton, {}, control->segmentRect(2).center().toPoint());
  drain();
  ASSERT_EQ(page.host.updated.size(), 1u);
  EXPECT_EQ(page.host.updated[0].layout().smallScreenHeight, 6);

  EXPECT_EQ(static_cast<KestrunButton*>(MobileHomeDashboardEditActions::buildDoneButton(page.window.get(), &page.host))->label(),
            "Done");
  page.host.unsaved = true;  // what the controller's updateWidget does in edit mode
  std::unique_ptr<QWidget> done(MobileHomeDashboardEditActions::buildDoneButton(page.window.get(), &page.host));
  EXPECT_EQ(static_cast<KestrunButton*>(done.get())->label(), "Save now");
  EXPECT_EQ(done->objectName(), "mobile_dashboard_edit_done");
  click(done.get());
  EXPECT_TRUE(page.host.called("toggleDashboardEditing"));
  std::unique_ptr<QWidget> add(MobileHomeDashboardEditActions::buildAddWidgetButton(page.window.get(), &page.host));
  ASSERT_TRUE(add);
  click(add.get());
  EXPECT_TRUE(page.host.called("openAddWidgetDialog"));

  ListPage lanes(chartCardTable(), true, DashboardLayoutType::lane);
  EXPECT_FALSE(MobileHomeDashboardEditActions::buildAddWidgetButton(lanes.window.get(), &lanes.host));
  ListPage viewing(chartCardTable(), false);
  EXPECT_FALSE(MobileHomeDashboardEditActions::buildDoneButton(viewing.window.get(), &viewing.host));
  EXPECT_FALSE(viewing.item("table")->resizeHandle());
  EXPECT_FALSE(viewing.item("table")->reorderHandle());
}

TEST(MobileDashboardListUi, ReorderGestureOnlyInEditModeAndEmptyState) {
  FixtureTileContents contents;
  ListPage page(chartCardTable(), true);
  QWidget* grip = page.item("chart")->reorderHandle();
  const int below = page.list->items().back()->geometry().bottom() - page.item("chart")->geometry().top();
  // Window coordinates: the grip moves with its item.
  const QPoint from = grip->mapTo(page.window.get(), grip->rect().center());
  const auto at = [&](QPoint p) { return grip->mapFrom(page.window.get(), p); };
  QTest::mousePress(grip, Qt::LeftButton, {}, at(from));
  for (int step = 1; step <= 4; ++step) QTest::mouseMove(grip, at(from + QPoint(0, below * step / 4)));
  QTest::mouseRelease(grip, Qt::LeftButton, {}, at(from + QPoint(0, below)));
  drain();
  EXPECT_TRUE(page.host.called("reorder:0>3"));

  ListPage empty({}, false);
  EXPECT_EQ(empty.list->shownState(), "empty");
  click(findButton(empty.window.get(), "Add widget"));
  EXPECT_TRUE(empty.host.called("setEditing:true"));
  empty.host.loading = true;
  emit empty.host.isLoadingDashboardsChanged(true);
  EXPECT_EQ(empty.list->shownState(), "spinner");
}

}  // namespace
}  // namespace kestrun
