#include <gtest/gtest.h>

#include <QGraphicsOpacityEffect>
#include <QVariantAnimation>

#include "core/kernel/errors.h"
#include "core/ui_rules/overlay_geometry.h"
#include "kit_test_support.h"
#include "ui/kestrun_ui_library/context_menu/kit_context_menu.h"
#include "ui/kestrun_ui_library/dialog/modal_overlay.h"
#include "ui/kestrun_ui_library/utils/device_class.h"

using namespace kestrun;
using namespace kestrun::test;

namespace {
KitContextMenu* openMenu() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* m = qobject_cast<KitContextMenu*>(w); m && m->isVisible() && !qobject_cast<KitContextMenu*>(m->parentWidget()))
      return m;
  return nullptr;
}
}  // namespace

TEST(ContextMenu, DesktopNeedsAPositionAndRunsLeavesNotParents) {
  auto window = makeWindow(1000);
  EXPECT_THROW(showKestrunContextMenu(window.get(), {}), ArgumentError);
  std::vector<std::string> log;
  std::vector<KestrunMenuItem> items = {
      {0xE1F9, "Edit", [&] { log.push_back("edit"); }},
      {0xE09E, "Disabled", [&] { log.push_back("disabled"); }, {}, {}, false},
      {0xE17F, "More", [&] { log.push_back("parent"); }, {{0xE13D, "Child", [&] { log.push_back("child"); }}}},
  };
  auto done = showKestrunContextMenu(window.get(), items, false, KestrunMobileMenuPresentation::actionSheet,
                                     KestrunMenuPosition{10, 20, 0, 0});
  KitContextMenu* menu = openMenu();
  ASSERT_NE(menu, nullptr);
  click(menu->rowAt(1));
  EXPECT_TRUE(log.empty());
  EXPECT_FALSE(done.isFinished());
  click(menu->rowAt(2));  // a parent opens its submenu
  EXPECT_TRUE(log.empty());
  ASSERT_NE(menu->openSubmenu(), nullptr);
  click(menu->openSubmenu()->rowAt(0));
  EXPECT_EQ(log, std::vector<std::string>{"child"});
  drain();
  EXPECT_TRUE(done.isFinished());
}

TEST(ContextMenu, ShowMenuClosesOnOutsideClickAndCanOpenAgain) {
  auto window = makeWindow(1000);
  auto first = showMenu(window.get(), {{0xE1F9, "One", [] {}}}, {100, 100, 0, 0});
  KitContextMenu* menu = openMenu();
  ASSERT_NE(menu, nullptr);
  EXPECT_GE(menu->width(), 128);
  EXPECT_EQ(menu->pos(), window->mapToGlobal(QPoint(100, 100)));
  menu->close();  // what an outside click on a popup does
  drain();
  EXPECT_TRUE(first.isFinished());
  auto second = showMenu(window.get(), {{0xE1F9, "Two", [] {}}}, {0, 0, 0, 0});
  ASSERT_NE(openMenu(), nullptr);
  openMenu()->close();
  drain();
  EXPECT_TRUE(second.isFinished());
}

TEST(ContextMenu, AMenuOpenedNearTheWindowsEdgesStaysInsideIt) {
  auto window = makeWindow(1000, 600);
  showMenu(window.get(), {{0xE1F9, "A long entry label", [] {}}, {0xE09E, "Two", [] {}}}, {990, 590, 0, 0});
  KitContextMenu* menu = openMenu();
  ASSERT_NE(menu, nullptr);
  const QRect inWindow(window->mapFromGlobal(menu->pos()), menu->size());
  EXPECT_EQ(inWindow.right() + 1, 1000 - 8);
  EXPECT_EQ(inWindow.bottom() + 1, 600 - 8);
  menu->close();
  drain();
}

TEST(ContextMenu, ActionSheetFlattensOneLevelAndDropsDisabled) {
  auto phone = makeWindow(390);
  std::vector<std::string> log;
  KestrunMenuItem nested{0, "Nested parent", [&] { log.push_back("nested"); }, {{0, "Deep", [] {}}}};
  std::vector<KestrunMenuItem> items = {
      {0, "Leaf", [&] { log.push_back("leaf"); }},
      {0, "Hidden parent", {}, {{0, "Hidden child", [] {}}}, {}, false},
      {0, "Parent", {}, {{0, "Sub on", [] {}}, {0, "Sub off", [] {}, {}, {}, false}, nested}},
  };
  showKestrunContextMenu(phone.get(), items, false, KestrunMobileMenuPresentation::actionSheet);
  QWidget* sheet = phone->findChild<QWidget*>("actionSheet");
  ASSERT_NE(sheet, nullptr);
  QStringList labels;
  for (auto* b : sheet->findChildren<QAbstractButton*>()) labels << b->text();
  EXPECT_EQ(labels, QStringList({"Leaf", "Sub on", "Nested parent", "Cancel"}));
  click(findButton(sheet, "Nested parent"));  // a nested parent is an ordinary entry here
  EXPECT_EQ(log, std::vector<std::string>{"nested"});
  EXPECT_TRUE(ModalOverlay::openOverlays(phone.get()).isEmpty());
}

TEST(ContextMenu, SheetMenuAnimatesTilesAndAnchoredNeedsAPosition) {
  auto phone = makeWindow(390);
  EXPECT_THROW(showKestrunContextMenu(phone.get(), {}, false, KestrunMobileMenuPresentation::anchored), ArgumentError);
  std::vector<KestrunMenuItem> items;
  for (int i = 0; i < 25; ++i) items.push_back({0xE1F9, QString("Entry %1").arg(i), [] {}});
  setReduceMotionOverride(false);
  showKestrunContextMenu(phone.get(), items);
  auto* run = phone->findChild<QVariantAnimation*>("sheetMenuRun");
  ASSERT_NE(run, nullptr);
  run->setCurrentTime(399);
  QWidget* sheet = phone->findChild<QWidget*>("sheetMenu");
  int hidden = 0;
  for (auto* w : sheet->findChildren<QWidget*>())
    if (auto* e = qobject_cast<QGraphicsOpacityEffect*>(w->graphicsEffect()); e && w->property("tileIndex").isValid())
      if (e->opacity() == 0.0) {
        ++hidden;
        EXPECT_GE(w->property("tileIndex").toInt(), 20);
      }
  EXPECT_EQ(hidden, 5);
  EXPECT_EQ(sheetMenuTileValue(20, 1.0), 1.0);
  EXPECT_EQ(sheetMenuTileValue(0, 0.3), 1.0);
  setReduceMotionOverride(std::nullopt);
}

TEST(ContextMenu, PositionsFromTheButton) {
  auto window = makeWindow(1000, 600);
  auto* button = new QWidget(window.get());
  button->setGeometry(960, 10, 40, 30);
  const auto anchored = anchoredKestrunMenuPosition(button);
  EXPECT_EQ(anchored.left, 752);
  EXPECT_EQ(anchored.top, 40);
  const auto left = leftAlignedKestrunMenuPosition(button);
  EXPECT_EQ(left.left, 960);
  EXPECT_EQ(left.right, 0);
  EXPECT_EQ(left.bottom, 560);
}
