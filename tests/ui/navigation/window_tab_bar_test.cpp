#include <QLabel>
#include <QVariantAnimation>

#include "navigation_test_support.h"
#include "ui/kestrun_ui_library/button/kestrun_buttons.h"
#include "ui/navigation/windows/kestrun_explorer_tab.h"
#include "ui/navigation/windows/window_tab_bar_widget.h"

using namespace kestrun;
using namespace kestrun::test;

namespace {

class WindowTabBar : public MainWindowFixture {
 protected:
  WindowTabBarWidget* addBar() {
    auto* column = new QVBoxLayout(scaffold_);
    column->setContentsMargins(0, 44, 0, 0);
    column->setSpacing(0);
    auto* bar = new WindowTabBarWidget;
    column->addWidget(bar);
    page_ = new QWidget;
    column->addWidget(page_, 1);
    drain();
    return bar;
  }
  QWidget* page_ = nullptr;
};

}  // namespace

TEST_F(WindowTabBar, TakesNoSpaceWithoutWindowsAnd28PixelsWithThem) {
  showMainWindow(1200);
  auto* bar = addBar();
  EXPECT_FALSE(bar->isVisible());
  EXPECT_EQ(page_->y(), 44);
  controller_->openInDetailView(editor(), "Ride");
  drain();
  EXPECT_TRUE(bar->isVisible());
  EXPECT_EQ(bar->height(), 28);
  EXPECT_EQ(page_->y(), 44 + 28);
  controller_->closeTopDetailView();
  drain();
  EXPECT_FALSE(bar->isVisible());
}

TEST_F(WindowTabBar, NeverShowsBelow850) {
  showMainWindow(1200);
  auto* bar = addBar();
  controller_->openInDetailView(editor(), "Ride");
  drain();
  ASSERT_TRUE(bar->isVisible());
  navigator_->resize(849, 900);
  drain();
  EXPECT_FALSE(bar->isVisible());
  EXPECT_EQ(controller_->windowCount(), 1);
  navigator_->resize(850, 900);
  drain();
  EXPECT_TRUE(bar->isVisible());
}

TEST_F(WindowTabBar, TabsShowNumberedTitlesAndTheirState) {
  showMainWindow(1400);
  auto* bar = addBar();
  controller_->openInDetailView(editor(), "Ride");
  controller_->openInDetailView(editor(), "Ride");
  controller_->openInDetailView(editor(), "Sleep");
  drain();
  auto tabs = bar->tabButtons();
  ASSERT_EQ(tabs.size(), 3);
  EXPECT_EQ(tabs[0]->text(), "Ride");
  EXPECT_EQ(tabs[1]->text(), "Ride 2");
  // Hiding the top window: its tab reads "Hidden", the window below becomes the top tab.
  controller_->hideDetailViewWindowById("window_2");
  drain();
  tabs = bar->tabButtons();
  EXPECT_EQ(tabs[2]->toolTip(), "Hidden");
  EXPECT_EQ(tabs[1]->look(), WindowTabLook::top);
  EXPECT_EQ(tabs[1]->toolTip(), "Visible (active)");
  EXPECT_EQ(tabs[0]->toolTip(), "Visible");
  const KitTheme& k = kitTheme();
  EXPECT_EQ(tabs[1]->textColor(), argb(k.foreground));
  EXPECT_EQ(tabs[1]->textWeight(), 500);
  EXPECT_EQ(tabs[0]->textColor(), withOpacity(argb(k.foreground), 0.8));
  EXPECT_EQ(tabs[2]->textColor(), argb(k.mutedForeground));
  // Hiding the last visible ones leaves the last hidden tab marked, in the brighter hidden colour.
  controller_->hideDetailViewWindowById("window_1");
  controller_->hideDetailViewWindowById("window_0");
  drain();
  tabs = bar->tabButtons();
  EXPECT_EQ(tabs[0]->look(), WindowTabLook::hiddenMarked);
  EXPECT_EQ(tabs[0]->textColor(), withOpacity(argb(k.foreground), 0.8));
  EXPECT_EQ(tabs[1]->look(), WindowTabLook::hidden);
  // A tap shows a hidden window again and re-tiles, without moving it to the top.
  QTest::mouseClick(tabs[0], Qt::LeftButton);
  drain();
  EXPECT_EQ(ids().front(), "window_0");
  EXPECT_TRUE(controller_->windows().front().isVisible);
  EXPECT_EQ(bar->tabButtons()[0]->look(), WindowTabLook::top);  // the only visible one
}

TEST_F(WindowTabBar, TabsAreBetween100And220Wide) {
  showMainWindow(1400);
  auto* bar = addBar();
  const QString longTitle = "Long run along the river with the club, then back over the hills";
  controller_->openInDetailView(editor(), "5K");
  controller_->openInDetailView(editor(), longTitle);
  drain();
  const auto tabs = bar->tabButtons();
  EXPECT_EQ(tabs[0]->width(), 100);
  EXPECT_EQ(tabs[1]->width(), 220);
  EXPECT_EQ(tabs[1]->height(), 27);  // the bar less its bottom border
}

TEST(ExplorerTab, BuildsFromTheRecordAndTintsWithItsColour) {
  ThemeManager::instance().install();
  setReduceMotionOverride(true);
  struct Night {
    QString date;
  };
  int closes = 0;
  std::vector<bool> hovers;
  KestrunExplorerTab<Night> tab(
      Night{"2024-03-01"}, [&] { ++closes; }, [](const Night&) { return new QLabel("z"); },
      [](const Night& n) { return "Sleep " + n.date; }, QColor(0xFF3366CC), [&](bool h) { hovers.push_back(h); });
  tab.resize(tab.sizeHint());  // not shown: a shown chip could start under the pointer
  EXPECT_EQ(tab.label(), "Sleep 2024-03-01");
  EXPECT_EQ(tab.item().date, "2024-03-01");
  EXPECT_EQ(tab.currentColor().rgba(), withOpacity(QColor(0xFF3366CC), 0.3).rgba());
  QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
  QApplication::sendEvent(&tab, &enter);
  EXPECT_EQ(tab.currentColor().rgba(), withOpacity(QColor(0xFF3366CC), 0.7).rgba());
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(&tab, &leave);
  EXPECT_EQ(hovers, (std::vector<bool>{true, false}));
  EXPECT_EQ(tab.closeButton()->options().size, 12);
  QTest::mouseClick(tab.closeButton(), Qt::LeftButton);
  EXPECT_EQ(closes, 1);
  setReduceMotionOverride(std::nullopt);
}

TEST(ExplorerTab, ColourRuleAndItsAnimation) {
  ThemeManager::instance().install();
  const QColor record(0xFF22AA55);
  EXPECT_EQ(explorerTabColor(std::nullopt, false), QColor(Qt::transparent));
  EXPECT_EQ(explorerTabColor(std::nullopt, true), withOpacity(argb(appTheme().scheme.primaryContainer), 0.7));
  EXPECT_EQ(explorerTabColor(record, false), withOpacity(record, 0.3));
  EXPECT_EQ(explorerTabColor(record, true), withOpacity(record, 0.7));

  setReduceMotionOverride(false);
  KestrunExplorerTabBase tab(nullptr, "x", [] {}, record, {}, nullptr);
  QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
  QApplication::sendEvent(&tab, &enter);
  auto* tint = tab.findChild<QVariantAnimation*>();
  ASSERT_NE(tint, nullptr);
  EXPECT_EQ(tint->duration(), 100);
  EXPECT_EQ(tint->state(), QAbstractAnimation::Running);
  EXPECT_EQ(tab.currentColor().rgba(), withOpacity(record, 0.3).rgba());  // still where it started
  tint->setCurrentTime(100);
  EXPECT_EQ(tab.currentColor().rgba(), withOpacity(record, 0.7).rgba());
  setReduceMotionOverride(std::nullopt);
}
