// Screenshots of the tile chrome, its menus, the two AI panels and the dashboard dialogs, in both themes.
#include <gtest/gtest.h>

#include <QEnterEvent>
#include <QPainter>

#include "support/fake_widget_use_cases.h"
#include "support/gallery_shots.h"
#include "tile_chrome_support.h"
#include "ui/features/agent/widgets/input/agent_chat_input_widget.h"
#include "ui/features/dashboard/screens/dialogs/dashboard_delete_dialog.h"
#include "ui/features/dashboard/screens/dialogs/dashboard_rename_dialog.h"
#include "ui/features/home/dashboard_grid/dashboard_widget_with_action_buttons.h"
#include "ui/features/home/providers/home_dashboard_scope.h"
#include "ui/features/home/widget_add/copy_with_additions_chat_interface.h"
#include "ui/features/home/widget_add/generate_widget_chat_interface.h"
#include "ui/kestrun_ui_library/context_menu/kit_context_menu.h"
#include "ui/kestrun_ui_library/utils/device_class.h"
#include "ui/shared/ai_sweep_border/ai_sweep_border_burst.h"

namespace kestrun {
namespace {

using namespace kestrun::test;

// The window with the popups above it (menus are windows of their own).
void saveWithPopups(QWidget* window, const QString& name) {
  QImage image(window->size(), QImage::Format_ARGB32);
  image.fill(argb(appTheme().scaffoldBackground));
  QPainter p(&image);
  p.drawPixmap(0, 0, window->grab());
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* menu = qobject_cast<KitContextMenu*>(w); menu && menu->isVisible())
      p.drawPixmap(window->mapFromGlobal(menu->pos()), menu->grab());
  p.end();
  ASSERT_TRUE(image.save(galleryDir() + "/" + name + ".png")) << name.toStdString();
}

void closePopups(QWidget* window) {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* menu = qobject_cast<KitContextMenu*>(w); menu && menu->isVisible()) menu->close();
  for (auto* o : ModalOverlay::openOverlays(window)) o->finish(std::nullopt);
  drain();
}

// A dashboard page: a 2 x 2 grid of the home page's tiles inside the dashboard scope.
struct DashboardPage {
  FakeDashboardHost host{std::make_shared<RecordingOverlayFrames>()};
  std::unique_ptr<QWidget> window;
  std::vector<home::DashboardWidgetWithActionButtons*> tiles;
  HomeDashboardScope* scope = nullptr;

  DashboardPage(int width, int height, bool dark) {
    host.loading = false;
    host.setDashboard(runnerDashboard(4));
    window = makeWindow(width, height, dark);
    window->setAutoFillBackground(true);
    HomePageOperations ops;
    ops.attachToAiChat = [](const KestrunWidgetSpecV2&) {};
    auto* page = new QWidget;
    scope = new HomeDashboardScope(&host, ops, page, window.get());
    scope->setGeometry(window->rect());
    const bool phone = width < 850;
    const int columns = phone ? 1 : 2, gap = 12, margin = 16;
    const int tileWidth = (width - 2 * margin - (columns - 1) * gap) / columns;
    const int tileHeight = phone ? 230 : (height - 2 * margin - gap) / 2;
    const auto widgets = host.currentDashboardWidgets();
    for (size_t i = 0; i < widgets.size(); ++i) {
      auto* tile = new home::DashboardWidgetWithActionButtons(
          &host, widgets[i], home::tileCallbacksFrom(scope->actions(), window.get()), false, page);
      const int col = static_cast<int>(i) % columns, row = static_cast<int>(i) / columns;
      tile->setGeometry(margin + col * (tileWidth + gap), margin + row * (tileHeight + gap), tileWidth, tileHeight);
      tiles.push_back(tile);
    }
    scope->show();
    drain();
  }
  void hover(QWidget* tile) {
    auto* w = static_cast<home::DashboardWidgetWithActionButtons*>(tile)->wrapper();
    QEnterEvent e(QPointF(5, 5), QPointF(5, 5), w->mapToGlobal(QPointF(5, 5)));
    QApplication::sendEvent(w, &e);
    drain();
  }
};

const char* themeName(bool dark) { return dark ? "dark" : "light"; }

TEST(TileChromeGallery, HoveredTileAndTheDesktopAndPhoneMenus) {
  setReduceMotionOverride(true);
  FixtureTileContents contents;
  auto copy = std::make_shared<FakeCopyWidgetUseCase>();
  ScopedRegistration<CopyWidgetWithAdditionsUseCase> registration(copy);
  for (bool dark : {false, true}) {
    DashboardPage desktop(1280, 800, dark);
    desktop.hover(desktop.tiles[1]);
    ASSERT_TRUE(desktop.tiles[1]->actionOverlay()->isVisible());
    saveGrab(desktop.window.get(), QString("tile_hovered_%1").arg(themeName(dark)));
    desktop.tiles[1]->actionOverlay()->showActionsMenu();
    drain();
    saveWithPopups(desktop.window.get(), QString("tile_menu_desktop_%1").arg(themeName(dark)));
    closePopups(desktop.window.get());

    DashboardPage phone(390, 844, dark);
    phone.tiles[0]->setEditing(true);
    phone.tiles[0]->actionOverlay()->showActionsMenu();
    drain();
    ASSERT_FALSE(ModalOverlay::openOverlays(phone.window.get()).isEmpty());
    saveGrab(phone.window.get(), QString("tile_menu_phone_%1").arg(themeName(dark)));
    closePopups(phone.window.get());
  }
  setReduceMotionOverride(std::nullopt);
  EXPECT_TRUE(QFile::exists(galleryDir() + "/tile_menu_phone_dark.png"));
}

TEST(AiPanelsGallery, CreatePanelWithTwoAttachmentsAndCopyPanelWhileLoading) {
  setReduceMotionOverride(true);
  FixtureTileContents contents;
  auto copy = std::make_shared<FakeCopyWidgetUseCase>();
  ScopedRegistration<CopyWidgetWithAdditionsUseCase> registration(copy);
  for (bool dark : {false, true}) {
    {
      DashboardPage page(1400, 900, dark);
      GenerateWidgetChatInterfaceOptions o;
      o.chat.availableWidgets = page.host.currentDashboardWidgets();
      auto* creator = new GenerateWidgetChatInterface(o);
      creator->controller()->attachWidget(o.chat.availableWidgets[0]);
      creator->controller()->attachWidget(o.chat.availableWidgets[2]);
      creator->input()->setDraftText("Weekly running distance with the 4-week average");
      page.host.overlayManager().showAiWidgetCreatorOverlay(page.window.get(), creator);
      drain();
      ASSERT_EQ(creator->input()->attachmentChips().size(), 2u);
      saveGrab(page.window.get(), QString("ai_create_panel_%1").arg(themeName(dark)));
      page.host.overlayManager().dispose();
    }
    {
      DashboardPage page(1400, 900, dark);
      auto* tile = page.tiles[0];
      const MenuPosition anchor = toMenuPosition(leftAlignedKestrunMenuPosition(tile));
      page.scope->actions().onCopyWithChangesAt(tile->specification(), anchor);
      drain();
      auto* chat = qobject_cast<CopyWithAdditionsChatInterface*>(page.host.lastCopyChat.data());
      ASSERT_NE(chat, nullptr);
      chat->input()->setDraftText("Same chart, but for cycling");
      chat->input()->sendMessage();
      drain();
      ASSERT_TRUE(chat->controller()->isLoading());
      ASSERT_TRUE(chat->sweepBorder()->isStrokeVisible());
      saveGrab(page.window.get(), QString("ai_copy_panel_loading_%1").arg(themeName(dark)));
      copy->fail("cancelled by the gallery");
      page.host.overlayManager().dispose();
    }
  }
  setReduceMotionOverride(std::nullopt);
  EXPECT_TRUE(QFile::exists(galleryDir() + "/ai_copy_panel_loading_dark.png"));
}

TEST(DashboardScopeGallery, RenameAndDeleteDialogs) {
  setReduceMotionOverride(true);
  FixtureTileContents contents;
  for (bool dark : {false, true}) {
    DashboardPage page(1280, 800, dark);
    DashboardRenameDialog::show(page.window.get(), "Run week", [](const std::string&) {});
    drain();
    saveGrab(page.window.get(), QString("dashboard_rename_dialog_%1").arg(themeName(dark)));
    closePopups(page.window.get());
    DashboardDeleteDialog::show(page.window.get(), [] {});
    drain();
    saveGrab(page.window.get(), QString("dashboard_delete_dialog_%1").arg(themeName(dark)));
    closePopups(page.window.get());
  }
  setReduceMotionOverride(std::nullopt);
  EXPECT_TRUE(QFile::exists(galleryDir() + "/dashboard_delete_dialog_dark.png"));
}

}  // namespace
}  // namespace kestrun
