// The lane view with its lanes, sections, tiles and move buttons, bound to the home page through the
// adapters: layouts by width, edit-mode buttons, deletions with and without confirmation, the error tile,
// the moves reaching the controller, and the tile menu.
#include <gtest/gtest.h>

#include "core/dashboards/dashboard_test_support.h"
#include "display_pieces_support.h"
#include "support/fake_widget_use_cases.h"
#include "tile_chrome_support.h"
#include "ui/features/home/dashboard_lanes/kestrun_dashboard_adapters.h"
#include "ui/features/home/dashboard_lanes/lane_dashboard_view.h"
#include "ui/features/home/providers/home_dashboard_scope.h"
#include "ui/kestrun_ui_library/button/kestrun_buttons.h"
#include "ui/kestrun_ui_library/common/empty_dashboard_state.h"
#include "ui/kestrun_ui_library/dashboard_lanes/dashboard_lane_kestrun_widget_wrapper.h"
#include "ui/kestrun_ui_library/dashboard_lanes/dashboard_lane_widget.h"
#include "ui/kestrun_ui_library/dashboard_lanes/dashboard_section_widget.h"
#include "ui/kestrun_ui_library/dashboard_lanes/lane_arrow_buttons.h"

namespace kestrun {
namespace {

using namespace kestrun::test;

KestrunWidgetSpecV2 inLane(const std::string& id, int64_t lane, int64_t section, int64_t z, int64_t width = 4,
                           const std::string& view = "statCard") {
  return widgetAt(id, lane, section, width, 1, view, z);
}

struct LanePage {
  FakeDashboardHost host;
  std::unique_ptr<QWidget> window;
  HomeDashboardScope* scope = nullptr;
  home::LaneDashboardView* view = nullptr;

  LanePage(std::vector<KestrunWidgetSpecV2> widgets, int width, bool editing, int height = 900) {
    host.loading = false;
    host.editing = editing;
    host.dashboard = Dashboard("Lanes", "l1", DashboardLayoutType::lane, std::move(widgets));
    window = makeWindow(width, height);
    auto* page = new QWidget;
    scope = new HomeDashboardScope(&host, {}, page, window.get());
    scope->setGeometry(window->rect());
    view = new home::LaneDashboardView(&host, scope->actions(), {}, page);
    view->setGeometry(0, 0, width, height);
    scope->show();
    drain();
  }
  kestrun::LaneDashboardView* lib() const { return view->library(); }
  template <class T>
  QList<T*> all() const {
    return window->findChildren<T*>();
  }
  // The visible icon button with that tooltip.
  QAbstractButton* button(const QString& tooltip) const {
    for (auto* b : window->findChildren<KestrunIconButton*>())
      if (b->isVisibleTo(window.get()) && b->options().tooltip == tooltip) return b;
    return nullptr;
  }
};

TEST(DashboardLanesViewUi, LayoutsByWidthAndEditButtons) {
  FixtureTileContents contents;
  const std::vector<KestrunWidgetSpecV2> widgets{inLane("a", 0, 0, 0), inLane("b", 1, 0, 0, 4, "chart"),
                                                 inLane("c", 2, 0, 0, 2), inLane("d", 2, 0, 1, 2)};
  LanePage wide(widgets, 1200, true);
  EXPECT_EQ(wide.lib()->layoutKind(), "columns");
  EXPECT_EQ(wide.lib()->columns().size(), 2u);  // 1200 / 496
  EXPECT_TRUE(findButton(wide.window.get(), "+ Add Lane"));
  EXPECT_EQ(wide.all<DashboardLaneWidget>().size(), 3u);
  EXPECT_TRUE(wide.button("Delete lane"));
  EXPECT_TRUE(wide.button("Move left"));
  EXPECT_TRUE(findButton(wide.window.get(), "Add widget manually"));
  EXPECT_FALSE(findButton(wide.window.get(), "Describe new widget"));  // no AI creator given
  click(findButton(wide.window.get(), "+ Add Lane"));
  EXPECT_TRUE(wide.host.called("addEmptyLane:-1"));

  LanePage stacked(widgets, 560, true);
  EXPECT_EQ(stacked.lib()->layoutKind(), "stacked");
  EXPECT_FALSE(findButton(stacked.window.get(), "+ Add Lane"));
  EXPECT_FALSE(stacked.button("Delete lane"));
  EXPECT_TRUE(stacked.button("Delete section"));
  EXPECT_TRUE(findButton(stacked.window.get(), "Add Section"));

  LanePage viewing(widgets, 1200, false);
  EXPECT_FALSE(viewing.button("Delete lane"));
  EXPECT_FALSE(findButton(viewing.window.get(), "Add Section"));
  EXPECT_FALSE(viewing.button("Move up"));
  // Stacked at 470 px (lanes 454 wide) outside edit mode, a half chart is drawn at full width and a half
  // card half wide; at 480 px both stay half.
  for (int width : {470, 480}) {
    LanePage narrow({inLane("ch", 0, 0, 0, 2, "chart"), inLane("sc", 0, 1, 0, 2)}, width, false);
    const int tileWidth = width - 16 - 16;
    for (auto* tile : narrow.all<LaneDashboardWidgetWrapper>()) {
      const bool wide = width == 470 && tile->tile()->specification().id() == "ch";
      EXPECT_EQ(tile->maximumWidth(), wide ? tileWidth : (tileWidth - 8) / 2) << width;
    }
  }
}

TEST(DashboardLanesViewUi, EmptyStatesAndDeletions) {
  FixtureTileContents contents;
  LanePage empty({}, 1200, false);
  EXPECT_EQ(empty.lib()->layoutKind(), "empty");
  EXPECT_TRUE(findButton(empty.window.get(), "+ Add Lane"));
  EXPECT_TRUE(hasText(empty.window.get(), "No lanes yet"));

  // A lane with two sections (one empty) asks first and names 2 sections; Delete removes its widgets.
  LanePage page({inLane("a", 0, 0, 0), inLane("b", 0, 0, 1), inLane("x", 1, 0, 0)}, 1200, true);
  page.host.emptySections = {{0, {3}}};
  emit page.host.emptySectionIndicesChanged();
  drain();
  auto lanes = page.all<DashboardLaneWidget>();
  auto* lane0 = *std::find_if(lanes.begin(), lanes.end(), [](auto* l) { return l->laneIndex() == 0; });
  lane0->showDeleteLaneConfirmation();
  drain();
  EXPECT_TRUE(hasText(page.window.get(),
                            "Are you sure you want to delete this lane? This will also remove all 2 sections and their widgets."));
  click(findButton(page.window.get(), "Delete"));
  EXPECT_TRUE(page.host.called("removeWidget:a"));
  EXPECT_TRUE(page.host.called("removeWidget:b"));
  EXPECT_FALSE(page.host.called("removeWidget:x"));

  // A marker lane without sections goes at once through its marker; so does an empty section.
  LanePage markers({inLane("a", 0, 0, 0)}, 1200, true);
  markers.host.emptyLanes = {4};
  markers.host.emptySections = {{0, {2}}};
  emit markers.host.emptyLaneIndicesChanged();
  drain();
  for (auto* l : markers.all<DashboardLaneWidget>())
    if (l->laneIndex() == 4) l->deleteLane();
  EXPECT_TRUE(markers.host.called("removeEmptyLane:4"));
  for (auto* s : markers.all<DashboardSectionWidgetUI>()) s->showDeleteSectionConfirmation();
  drain();
  EXPECT_TRUE(markers.host.called("removeEmptySection:0,2"));
}

TEST(DashboardLanesViewUi, ErrorTileMovesAndMenu) {
  FixtureTileContents contents;
  // A section widget whose widget is gone shows the error tile, with "Remove" only in edit mode.
  LaneDashboardBuilders builders;
  std::vector<std::string> removed;
  builders.onRemoveWidget = [&](const std::string& id) { removed.push_back(id); };
  for (bool editing : {false, true}) {
    LaneDashboardWidgetWrapper tile({{"", "ghost", LaneWidgetSize::full, 0}, {}, 0, 0, 480, editing, false}, builders);
    EXPECT_TRUE(tile.isErrorTile());
    EXPECT_TRUE(hasText(&tile, "Widget not found: ghost"));
    EXPECT_EQ(findButton(&tile, "Remove") != nullptr, editing);
    if (editing) click(findButton(&tile, "Remove"));
  }
  EXPECT_EQ(removed, std::vector<std::string>{"ghost"});

  // The move buttons reach the controller as modified widgets, a lane first when needed.
  LanePage page({inLane("a", 0, 0, 0), inLane("b", 0, 0, 1)}, 1200, true);
  auto arrows = page.all<LaneArrowButtons>();
  ASSERT_EQ(arrows.size(), 2u);
  click(page.button("Move left"));
  EXPECT_TRUE(page.host.called("addEmptyLane:-1"));
  EXPECT_TRUE(page.host.called("modifyWidget:a") || page.host.called("modifyWidget:b"));

  // The tile menu: seven entries with a copy service, eight in edit mode with toggle-size before remove.
  auto copy = std::make_shared<FakeCopyWidgetUseCase>();
  ScopedRegistration<CopyWidgetWithAdditionsUseCase> registration(copy);
  const auto spec = page.host.currentDashboardWidgets()[0];
  const auto ids = [](const std::vector<DashboardActionButtonMenuItem>& items) {
    std::vector<std::string> out;
    for (const auto& i : items) out.push_back(i.id);
    return out;
  };
  LaneTileMenuActions none;
  EXPECT_EQ(ids(KestrunDashboardAdapters::buildMenuItems(&page.host, page.window.get(), spec, false, 0, 0, none)),
            (std::vector<std::string>{"refresh", "edit", "fullscreen", "export", "copy", "copy-and-describe-changes",
                                      "remove"}));
  std::vector<KestrunWidgetSpecV2> updated;
  none.update = [&](const KestrunWidgetSpecV2& w) { updated.push_back(w); };
  const auto editing = KestrunDashboardAdapters::buildMenuItems(&page.host, page.window.get(), spec, true, 2, 1, none);
  ASSERT_EQ(editing.size(), 8u);
  EXPECT_EQ(editing[6].id, "toggle-size");
  EXPECT_EQ(editing[6].label, "Make half-width");
  editing[6].onTap();
  ASSERT_EQ(updated.size(), 1u);
  EXPECT_EQ(updated[0].layout().width, 2);
  // Copy and describe changes adds the made widget at the tile's own lane and section.
  editing[5].onTap();
  EXPECT_TRUE(page.host.called("showCopyWithAdditionsOverlay:a@2,1"));
  // A widget that is gone: no menu, and its content says so.
  EXPECT_TRUE(KestrunDashboardAdapters::buildMenuItems(&page.host, page.window.get(), inLane("gone", 0, 0, 0), false, 0, 0,
                                                       none)
                  .empty());
  std::unique_ptr<QWidget> content(KestrunDashboardAdapters::createWidgetBuilder(&page.host)(nullptr, inLane("gone", 0, 0, 0)));
  EXPECT_TRUE(hasText(content.get(), "Widget not found: gone"));
  std::unique_ptr<QWidget> icon(KestrunDashboardAdapters::createIconButtonBuilder()(nullptr, 0xE145, {}, "Refresh", 0));
  EXPECT_EQ(static_cast<KestrunIconButton*>(icon.get())->options().size, 16);
}

}  // namespace
}  // namespace kestrun
