// The chrome of dashboard tiles: hover and long-press states, the actions button and the home page's
// tile menu opened from it.
#include <gtest/gtest.h>

#include <QCursor>
#include <QEnterEvent>

#include "core/kernel/flag_notifier.h"
#include "support/fake_widget_use_cases.h"
#include "tile_chrome_support.h"
#include "ui/features/home/dashboard_grid/dashboard_widget_with_action_buttons.h"
#include "ui/features/home/providers/home_dashboard_scope.h"
#include "ui/kestrun_ui_library/common/components/dashboard/chart_inspect_scope.h"
#include "ui/kestrun_ui_library/context_menu/kit_context_menu.h"
#include "ui/kestrun_ui_library/dashboard_grid/dashboard_widget_with_action_buttons.h"

namespace kestrun {
namespace {

using namespace kestrun::test;

void hover(QWidget* w, bool inside) {
  if (inside) {
    QEnterEvent e(QPointF(5, 5), QPointF(5, 5), w->mapToGlobal(QPointF(5, 5)));
    QApplication::sendEvent(w, &e);
  } else {
    QEvent e(QEvent::Leave);
    QApplication::sendEvent(w, &e);
  }
}

// A chart whose inspect mode the test sets.
class InspectingChart : public QWidget, public ChartInspectScope {
 public:
  bool active = false;
  bool isInspectActive() const override { return active; }
};

struct LibraryTile {
  std::vector<std::vector<DashboardActionButtonMenuItem>> shownMenus;
  std::vector<MenuPosition> anchors;
  std::vector<DashboardActionButtonMenuItem> entries;
  QWidget* content = nullptr;

  kestrun::DashboardWidgetWithActionButtons* make(QWidget* parent, bool mobile, bool editing = false) {
    // A pointer left over the window by an earlier test would hover the new tile as soon as it shows.
    QCursor::setPos(-10000, -10000);
    kestrun::DashboardWidgetWithActionButtons::Options o{
        .specification = realisticWidgets(1)[0],
        .widgetBuilder = [this](QWidget*, const KestrunWidgetSpecV2& s) -> QWidget* {
          if (!content) content = new FixtureTileContent(QString::fromStdString(s.title()));
          return content;
        },
        .iconButtonBuilder = {},
        .contextMenuBuilder =
            [this](QWidget*, std::vector<DashboardActionButtonMenuItem> items, const MenuPosition& anchor) {
              shownMenus.push_back(std::move(items));
              anchors.push_back(anchor);
              return QtFuture::makeReadyFuture();
            },
        .menuItemBuilder = [this](QWidget*, const KestrunWidgetSpecV2&, bool, bool, int, int) { return entries; },
        .extraOverlayBuilder = {},
        .isMobile = mobile,
        .isEditing = editing,
    };
    auto* tile = new kestrun::DashboardWidgetWithActionButtons(std::move(o), parent);
    tile->setGeometry(20, 20, 320, 200);
    tile->show();
    drain();
    return tile;
  }
};

TEST(TileChromeWrapper, OnTheDesktopHoverShowsTheButtonAndEditModeKeepsIt) {
  auto window = makeWindow(1280, 800);
  LibraryTile fixture;
  auto* tile = fixture.make(window.get(), false);
  QWidget* button = tile->actionOverlay();
  EXPECT_FALSE(button->isVisible());
  hover(tile->wrapper(), true);
  EXPECT_TRUE(button->isVisible());
  EXPECT_TRUE(tile->wrapper()->overlayLayer()->mask().contains(button->geometry().center()));
  hover(tile->wrapper(), false);
  EXPECT_FALSE(button->isVisible());
  tile->setEditing(true);
  EXPECT_TRUE(button->isVisible());
  // The actions button sits 8 from the tile's top and right edges.
  const QPoint topRight = button->mapTo(tile, QPoint(button->width(), 0));
  EXPECT_EQ(topRight, QPoint(tile->width() - 8, 8));
}

TEST(TileChromeWrapper, OnAPhoneALongPressShowsTheButtonAndATapHidesIt) {
  auto window = makeWindow(390, 844);
  LibraryTile fixture;
  auto* tile = fixture.make(window.get(), true);
  tile->wrapper()->setLongPressDelayMs(0);
  QWidget* button = tile->actionOverlay();
  hover(tile->wrapper(), true);
  EXPECT_FALSE(button->isVisible());

  QTest::mousePress(fixture.content, Qt::LeftButton, {}, QPoint(40, 60));
  drain();
  EXPECT_TRUE(tile->wrapper()->actionsVisible()->value());
  EXPECT_TRUE(button->isVisible());
  QTest::mouseRelease(fixture.content, Qt::LeftButton, {}, QPoint(40, 60));
  EXPECT_TRUE(button->isVisible());  // releasing a long press is no tap

  tile->wrapper()->setLongPressDelayMs(5000);
  QTest::mouseClick(fixture.content, Qt::LeftButton, {}, QPoint(40, 60));
  drain();
  EXPECT_FALSE(button->isVisible());
}

TEST(TileChromeWrapper, AChartInInspectModeKeepsTheLongPress) {
  auto window = makeWindow(390, 844);
  LibraryTile fixture;
  auto* chart = new InspectingChart;
  chart->setMinimumSize(200, 140);
  chart->active = true;
  fixture.content = chart;
  auto* tile = fixture.make(window.get(), true);
  tile->wrapper()->setLongPressDelayMs(0);
  QTest::mousePress(chart, Qt::LeftButton, {}, QPoint(40, 60));
  drain();
  QTest::mouseRelease(chart, Qt::LeftButton, {}, QPoint(40, 60));
  EXPECT_FALSE(tile->wrapper()->actionsVisible()->value());

  chart->active = false;
  QTest::mousePress(chart, Qt::LeftButton, {}, QPoint(40, 60));
  drain();
  QTest::mouseRelease(chart, Qt::LeftButton, {}, QPoint(40, 60));
  EXPECT_TRUE(tile->wrapper()->actionsVisible()->value());
}

TEST(TileChromeWrapper, TheButtonOpensTheOwnersEntriesAtItsAnchorAndNothingWithoutEntries) {
  auto window = makeWindow(1280, 800);
  LibraryTile fixture;
  auto* tile = fixture.make(window.get(), false, true);
  tile->actionOverlay()->showActionsMenu();
  EXPECT_TRUE(fixture.shownMenus.empty());

  std::vector<std::string> log;
  fixture.entries.resize(1);
  fixture.entries[0].id = "copy-with-changes";
  fixture.entries[0].onTapAt = [&](const MenuPosition& at) { log.push_back(std::to_string(int(at.left))); };
  click(tile->actionOverlay()->actionButton());
  ASSERT_EQ(fixture.shownMenus.size(), 1u);
  const MenuPosition expected = toMenuPosition(leftAlignedKestrunMenuPosition(tile->actionOverlay()->actionButton()));
  EXPECT_EQ(fixture.anchors[0].left, expected.left);
  EXPECT_EQ(fixture.anchors[0].top, expected.top);
  fixture.shownMenus[0][0].onTap();
  EXPECT_EQ(log, std::vector<std::string>{std::to_string(int(expected.left))});
}

TEST(TileChromeWrapper, CardHoverScopeFollowsTheEnclosingTile) {
  auto window = makeWindow(1280, 800);
  LibraryTile fixture;
  auto* tile = fixture.make(window.get(), false);
  EXPECT_FALSE(CardHoverScope::of(fixture.content));
  int changes = 0;
  QObject::connect(CardHoverScope::notifierOf(fixture.content), &FlagNotifier::changed, [&] { ++changes; });
  hover(tile->wrapper(), true);
  EXPECT_TRUE(CardHoverScope::of(fixture.content));
  hover(tile->wrapper(), false);
  EXPECT_EQ(changes, 2);
  EXPECT_FALSE(CardHoverScope::of(window.get()));
  EXPECT_EQ(CardHoverScope::notifierOf(window.get()), nullptr);
}

KitContextMenu* openKitMenu() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* m = qobject_cast<KitContextMenu*>(w); m && m->isVisible()) return m;
  return nullptr;
}

class TileChromeAppTile : public ::testing::Test {
 protected:
  void SetUp() override {
    host.loading = false;
    host.setDashboard(runnerDashboard(3));
  }
  home::DashboardWidgetWithActionButtons* tileIn(QWidget* window, bool withAttach) {
    HomePageOperations ops;
    ops.openWidgetEditor = [this](const KestrunWidgetSpecV2& s, const std::string& name) {
      host.calls.push_back("openWidgetEditor:" + s.id() + ":" + name);
    };
    if (withAttach)
      ops.attachToAiChat = [this](const KestrunWidgetSpecV2& s) { host.calls.push_back("attach:" + s.id()); };
    auto* holder = new QWidget;
    auto* scope = new HomeDashboardScope(&host, ops, holder, window);
    scope->setGeometry(window->rect());
    const auto spec = host.currentDashboardWidgets()[1];
    auto* tile = new home::DashboardWidgetWithActionButtons(
        &host, spec, home::tileCallbacksFrom(scope->actions(), window), false, holder);
    tile->setGeometry(500, 40, 360, 220);
    scope->show();
    drain();
    return tile;
  }
  std::vector<QString> openMenuLabels(home::DashboardWidgetWithActionButtons* tile) {
    tile->actionOverlay()->showActionsMenu();
    drain();
    std::vector<QString> labels;
    if (KitContextMenu* menu = openKitMenu())
      for (const auto& item : menu->items()) labels.push_back(item.label);
    return labels;
  }

  FixtureTileContents contents;
  FakeDashboardHost host{std::make_shared<RecordingOverlayFrames>()};
};

TEST_F(TileChromeAppTile, DesktopMenuWithTheAiEntriesAndCopyAndDescribeChangesAtTheButton) {
  auto useCase = std::make_shared<FakeCopyWidgetUseCase>();
  ScopedRegistration<CopyWidgetWithAdditionsUseCase> registration(useCase);
  auto window = makeWindow(1400, 900);
  auto* tile = tileIn(window.get(), true);
  EXPECT_EQ(openMenuLabels(tile),
            (std::vector<QString>{"Refresh widget", "Edit widget", "Show fullscreen", "Export widget",
                                  "Attach to Kestrun AI chat", "Copy widget", "Copy and describe changes",
                                  "Remove widget"}));
  KitContextMenu* menu = openKitMenu();
  ASSERT_NE(menu, nullptr);
  const MenuPosition anchor = toMenuPosition(leftAlignedKestrunMenuPosition(tile->actionOverlay()->actionButton()));
  menu->items()[6].onTap();
  const auto& spec = tile->specification();
  EXPECT_TRUE(host.called("showCopyWithAdditionsOverlay:" + spec.id() + "@" + std::to_string(spec.layout().x) + "," +
                          std::to_string(spec.layout().y)));
  ASSERT_TRUE(host.lastCopyPosition.has_value());
  EXPECT_EQ(host.lastCopyPosition->left, anchor.left);
  EXPECT_EQ(host.lastCopyPosition->top, anchor.top);
  EXPECT_EQ(host.lastCopyPosition->right, anchor.right);
  ASSERT_TRUE(host.overlayManager().copyWithAdditionsState());
  EXPECT_EQ(host.overlayManager().copyWithAdditionsState()->sourceWidget.id(), spec.id());

  menu->items()[0].onTap();
  menu->items()[3].onTap();
  menu->items()[4].onTap();
  menu->items()[1].onTap();
  EXPECT_TRUE(host.called("reloadWidgetData:" + spec.id()));
  EXPECT_TRUE(host.called("showExportWidgetDialog:" + spec.id()));
  EXPECT_TRUE(host.called("attach:" + spec.id()));
  EXPECT_TRUE(host.called("openWidgetEditor:" + spec.id() + ":Run week"));
  menu->close();
  drain();
}

TEST_F(TileChromeAppTile, WithoutCopyServiceAndAttachCallbackTheAiEntriesAreLeftOut) {
  auto window = makeWindow(1400, 900);
  auto* tile = tileIn(window.get(), false);
  EXPECT_EQ(openMenuLabels(tile), (std::vector<QString>{"Refresh widget", "Edit widget", "Show fullscreen",
                                                        "Export widget", "Copy widget", "Remove widget"}));
  openKitMenu()->close();
  drain();
}

TEST_F(TileChromeAppTile, ThePhoneMenuHasSixEntries) {
  auto useCase = std::make_shared<FakeCopyWidgetUseCase>();
  ScopedRegistration<CopyWidgetWithAdditionsUseCase> registration(useCase);
  auto window = makeWindow(700, 900);  // phone-sized for the app, still a desktop menu for the kit
  auto* tile = tileIn(window.get(), true);
  EXPECT_EQ(openMenuLabels(tile), (std::vector<QString>{"Refresh widget", "Edit widget", "Show fullscreen",
                                                        "Export widget", "Attach to Kestrun AI chat", "Remove widget"}));
  openKitMenu()->close();
  drain();
}

TEST_F(TileChromeAppTile, RemovingAWidgetThatVanishedDoesNothing) {
  auto window = makeWindow(1400, 900);
  auto* tile = tileIn(window.get(), false);
  openMenuLabels(tile);
  KitContextMenu* menu = openKitMenu();
  ASSERT_NE(menu, nullptr);
  const auto remove = menu->items().back().onTap;
  menu->close();
  drain();
  remove();
  EXPECT_TRUE(host.called("removeWidget:" + tile->specification().id()));
  host.calls.clear();
  auto widgets = host.currentDashboardWidgets();
  widgets.erase(widgets.begin() + 1);
  host.setDashboard(host.dashboard->copyWith({.widgets = widgets}));
  remove();
  EXPECT_TRUE(host.calls.empty());
}

}  // namespace
}  // namespace kestrun
