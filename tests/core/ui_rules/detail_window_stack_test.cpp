#include <gtest/gtest.h>

#include "core/navigation/detail_window_stack.h"
#include "core/navigation/window_geometry.h"
#include "support/geometry_printers.h"

using namespace kestrun;

namespace {

const QSizeF kScreen(1400, 900);
const std::optional<QSizeF> kContext = kScreen;
const QRectF kWorkspace = windowWorkspace(kScreen);

std::vector<QString> ids(const DetailWindowStack& stack) {
  std::vector<QString> out;
  for (const auto& w : stack.windows()) out.push_back(w.id);
  return out;
}

std::vector<QString> titles(const DetailWindowStack& stack) {
  std::vector<QString> out;
  for (int i = 0; i < stack.size(); ++i) out.push_back(stack.uniqueTitle(i));
  return out;
}

}  // namespace

TEST(WindowManagerState, NumbersAreNeverReusedAndEachOpenGoesOnTopMarked) {
  DetailWindowStack stack;
  EXPECT_EQ(stack.open("A", false, kScreen, kContext), "window_0");
  ASSERT_TRUE(stack.closeTop());
  EXPECT_EQ(stack.open("B", false, kScreen, kContext), "window_1");
  EXPECT_EQ(stack.open("C", false, kScreen, kContext), "window_2");
  EXPECT_EQ(ids(stack), (std::vector<QString>{"window_1", "window_2"}));
  EXPECT_EQ(stack.activeTabId(), "window_2");
  EXPECT_TRUE(stack.isWindowActive(1));
  EXPECT_FALSE(stack.isWindowActive(0));
  EXPECT_FALSE(stack.isWindowActive(2));
  EXPECT_FALSE(stack.isWindowActive(-1));
}

TEST(WindowManagerState, OneWindowIsCentredAndFullHeightContentTakesTheWorkspaceHeight) {
  DetailWindowStack stack;
  stack.open("Ride", false, kScreen, kContext);
  const QRectF one = stack.windows()[0].position;
  EXPECT_EQ(one, defaultWindowRect(kWorkspace, false));
  EXPECT_DOUBLE_EQ(one.width(), 0.72 * kWorkspace.width());
  EXPECT_DOUBLE_EQ(one.height(), 0.88 * kWorkspace.height());
  EXPECT_TRUE(stack.windows()[0].animate);

  DetailWindowStack chat;
  chat.open("Kestrun AI", true, kScreen, kContext);
  EXPECT_EQ(chat.windows()[0].position, QRectF(kWorkspace.left() + 0.14 * kWorkspace.width(), 34,
                                               0.72 * kWorkspace.width(), kWorkspace.height()));
}

TEST(WindowManagerState, OpeningRetilesTheVisibleWindows) {
  DetailWindowStack stack;
  for (int i = 0; i < 3; ++i) stack.open("T", false, kScreen, kContext);
  // 1347 wide: three columns.
  const double column = (kWorkspace.width() - 16) / 3;
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(stack.windows()[static_cast<size_t>(i)].position,
              QRectF(4 + i * (column + 8), 34, column, kWorkspace.height()));
  // A fourth makes all four cascade from the default rectangle.
  stack.open("T", false, kScreen, kContext);
  for (int i = 0; i < 4; ++i)
    EXPECT_EQ(stack.windows()[static_cast<size_t>(i)].position, cascadeWindowRect(kWorkspace, false, i));
}

TEST(WindowManagerState, WithoutANavigationContextWindowsKeepTheirOpeningRectangles) {
  DetailWindowStack stack;
  const QSizeF fallback = kFallbackScreenSize;
  const QRectF ws = windowWorkspace(fallback);
  for (int i = 0; i < 4; ++i) stack.open("T", false, fallback, std::nullopt);
  // Default for the first three, then the cascade step of the number of visible windows.
  EXPECT_EQ(stack.windows()[0].position, defaultWindowRect(ws, false));
  EXPECT_EQ(stack.windows()[2].position, defaultWindowRect(ws, false));
  EXPECT_EQ(stack.windows()[3].position, cascadeWindowRect(ws, false, 3));
  // Hiding and restoring do not re-tile either.
  ASSERT_TRUE(stack.hide(3, std::nullopt));
  ASSERT_TRUE(stack.restore("window_3", std::nullopt));
  EXPECT_EQ(stack.windows()[1].position, defaultWindowRect(ws, false));
  EXPECT_EQ(stack.windows()[3].position, cascadeWindowRect(ws, false, 3));
}

TEST(WindowManagerState, TitlesFollowOpeningOrderThroughFocusAndHiding) {
  DetailWindowStack stack;
  stack.open("T", false, kScreen, kContext);
  stack.open("Other", false, kScreen, kContext);
  stack.open("T", false, kScreen, kContext);
  stack.open("T", false, kScreen, kContext);
  EXPECT_EQ(titles(stack), (std::vector<QString>{"T", "Other", "T 2", "T 3"}));
  ASSERT_TRUE(stack.focus("window_0"));  // the first T is now on top
  ASSERT_TRUE(stack.hide(1, kContext));  // "Other" hidden
  ASSERT_TRUE(stack.hide(stack.indexOf("window_2"), kContext));
  EXPECT_EQ(ids(stack), (std::vector<QString>{"window_1", "window_2", "window_3", "window_0"}));
  EXPECT_EQ(titles(stack), (std::vector<QString>{"Other", "T 2", "T 3", "T"}));
  EXPECT_EQ(stack.uniqueTitle(-1), "Detail View");
  EXPECT_EQ(stack.uniqueTitle(stack.size()), "Detail View");
}

TEST(WindowManagerState, TabsAreInOpeningOrderWithTheirTypeAndTop) {
  DetailWindowStack stack;
  for (const char* t : {"A", "B", "C"}) stack.open(t, false, kScreen, kContext);
  stack.focus("window_0");
  stack.hide(stack.indexOf("window_0"), kContext);  // the top window hides: C becomes top
  const auto tabs = stack.tabs();
  ASSERT_EQ(tabs.size(), 3u);
  EXPECT_EQ(tabs[0].id, "window_0");
  EXPECT_EQ(tabs[0].type, WindowTabType::hidden);
  EXPECT_FALSE(tabs[0].isTop);
  EXPECT_EQ(tabs[1].type, WindowTabType::active);
  EXPECT_FALSE(tabs[1].isTop);
  EXPECT_TRUE(tabs[2].isTop);
  EXPECT_EQ(stack.activeTabId(), "window_2");
  EXPECT_EQ(windowTabLook(tabs[0], stack.activeTabId()), WindowTabLook::hidden);
  EXPECT_EQ(windowTabLook(tabs[1], stack.activeTabId()), WindowTabLook::visible);
  EXPECT_EQ(windowTabLook(tabs[2], stack.activeTabId()), WindowTabLook::top);
}

TEST(WindowManagerState, TabLooksAndTooltips) {
  struct Case {
    WindowTabType type;
    bool isTop;
    bool marked;
    WindowTabLook look;
    const char* tooltip;
  };
  const Case cases[] = {
      {WindowTabType::active, true, true, WindowTabLook::top, "Visible (active)"},
      {WindowTabType::active, true, false, WindowTabLook::top, "Visible (active)"},
      {WindowTabType::active, false, true, WindowTabLook::visible, "Visible"},
      {WindowTabType::hidden, false, true, WindowTabLook::hiddenMarked, "Hidden"},
      {WindowTabType::hidden, false, false, WindowTabLook::hidden, "Hidden"},
  };
  for (const auto& c : cases) {
    const WindowTabInfo tab{"window_4", "T", c.type, c.isTop};
    const auto look = windowTabLook(tab, c.marked ? std::optional<QString>("window_4") : std::nullopt);
    EXPECT_EQ(look, c.look);
    EXPECT_STREQ(windowTabTooltip(look), c.tooltip);
  }
}

TEST(WindowManagerState, HidingAndRestoring) {
  DetailWindowStack stack;
  stack.open("A", false, kScreen, kContext);
  stack.open("B", false, kScreen, kContext);
  const QRectF columnOfB = stack.windows()[1].position;
  // Hiding the top window marks the window below and re-tiles the one left: it takes its default place.
  ASSERT_TRUE(stack.hide(1, kContext));
  EXPECT_FALSE(stack.windows()[1].isVisible);
  EXPECT_EQ(stack.windows()[1].position, columnOfB);  // a hidden window keeps its rectangle
  EXPECT_EQ(stack.windows()[0].position, defaultWindowRect(kWorkspace, false));
  EXPECT_EQ(stack.activeTabId(), "window_0");
  // Hiding the only visible window leaves its own tab marked and re-tiles nothing.
  stack.updatePosition(0, QRectF(10, 40, 300, 300), false);
  ASSERT_TRUE(stack.hide(0, kContext));
  EXPECT_EQ(stack.activeTabId(), "window_0");
  EXPECT_EQ(stack.windows()[0].position, QRectF(10, 40, 300, 300));
  EXPECT_EQ(stack.topVisibleIndex(), -1);
  EXPECT_FALSE(stack.isWindowActive(0));
  // Restoring A keeps its place in the stacking order: B (restored later, above it) is drawn on top.
  ASSERT_TRUE(stack.restore("window_1", kContext));
  ASSERT_TRUE(stack.restore("window_0", kContext));
  EXPECT_EQ(ids(stack), (std::vector<QString>{"window_0", "window_1"}));
  EXPECT_EQ(stack.activeTabId(), "window_0");  // its tab is marked
  EXPECT_TRUE(stack.isWindowActive(1));        // but B stays the active window
  EXPECT_EQ(stack.windows()[0].position.width(), (kWorkspace.width() - 8) / 2);  // re-tiled in columns
}

TEST(WindowManagerState, RestoreTabShowsHiddenOrFocusesVisible) {
  DetailWindowStack stack;
  for (const char* t : {"A", "B", "C"}) stack.open(t, false, kScreen, kContext);
  stack.hide(0, kContext);
  ASSERT_TRUE(stack.restoreTab("window_0", kContext));
  EXPECT_TRUE(stack.windows()[0].isVisible);
  EXPECT_EQ(ids(stack).front(), "window_0");  // not moved to the top
  EXPECT_EQ(stack.activeTabId(), "window_0");
  ASSERT_TRUE(stack.restoreTab("window_1", kContext));
  EXPECT_EQ(ids(stack).back(), "window_1");  // a visible one is brought to the top
  EXPECT_EQ(stack.activeTabId(), "window_1");
  EXPECT_FALSE(stack.restoreTab("window_9", kContext));
  EXPECT_FALSE(stack.setActiveTab("window_9"));
  EXPECT_EQ(stack.activeTabId(), "window_1");
}

TEST(WindowManagerState, RemovingAndClosingTheTop) {
  DetailWindowStack stack;
  for (const char* t : {"A", "B", "C"}) stack.open(t, false, kScreen, kContext);
  const auto before = stack.windows();
  // Removing keeps the others' rectangles and the marked tab.
  EXPECT_EQ(stack.remove(0), "window_0");
  EXPECT_EQ(stack.windows()[0].position, before[1].position);
  EXPECT_EQ(stack.activeTabId(), "window_2");
  // The last window closes even when it is hidden, not the visible one below it.
  stack.hide(1, kContext);
  EXPECT_EQ(stack.closeTop(), "window_2");
  EXPECT_EQ(ids(stack), (std::vector<QString>{"window_1"}));
  EXPECT_EQ(stack.closeTop(), "window_1");
  EXPECT_EQ(stack.closeTop(), std::nullopt);
}

TEST(WindowManagerState, UnknownIdsAndIndexesDoNothing) {
  DetailWindowStack stack;
  stack.open("A", false, kScreen, kContext);
  const auto before = stack.windows();
  EXPECT_FALSE(stack.focus("window_7"));
  EXPECT_FALSE(stack.hide(1, kContext));
  EXPECT_FALSE(stack.hide(-1, kContext));
  EXPECT_FALSE(stack.restore("nope", kContext));
  EXPECT_EQ(stack.remove(3), std::nullopt);
  EXPECT_FALSE(stack.updatePosition(1, QRectF(0, 0, 1, 1), true));
  EXPECT_EQ(stack.windows(), before);
  // A position update replaces only the rectangle and the animation flag.
  ASSERT_TRUE(stack.updatePosition(0, QRectF(1, 2, 300, 400), false));
  EXPECT_EQ(stack.windows()[0].position, QRectF(1, 2, 300, 400));
  EXPECT_FALSE(stack.windows()[0].animate);
  EXPECT_EQ(stack.windows()[0].title, "A");
}
