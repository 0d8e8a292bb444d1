// The phone-sized list: its order, reordering, size presets and tile frames.
#include <gtest/gtest.h>

#include "core/features/home/mobile/mobile_list_order.h"
#include "core/features/home/mobile/mobile_widget_frame.h"
#include "dashboard_test_support.h"

namespace kestrun {
namespace {

using test::widgetAt;

KestrunWidgetSpecV2 withSmallScreenHeight(const KestrunWidgetSpecV2& w, std::optional<int64_t> h) {
  return h ? w.copyWithLayout({.smallScreenHeight = *h}) : w;
}

TEST(MobileDashboardList, OrderAndReorder) {
  const std::vector<KestrunWidgetSpecV2> three{widgetAt("a", 0, 0, 4, 2, "chart"), widgetAt("b", 4, 0, 2, 1, "statCard"),
                                               widgetAt("c", 0, 2, 4, 3, "table")};
  const auto ids = [](const std::vector<KestrunWidgetSpecV2>& ws) {
    std::string out;
    for (const auto& w : ws) out += w.id();
    return out;
  };
  EXPECT_EQ(ids(mobileListOrderedWidgets(three)), "abc");

  // The first of three to index 3: last, numbered 0, 1, 2, in dashboard order otherwise unchanged.
  const auto moved = reorderMobileListWidgets(three, 0, 3);
  EXPECT_EQ(ids(moved), "abc");
  EXPECT_EQ(ids(mobileListOrderedWidgets(moved)), "bca");
  const std::pair<const char*, int64_t> ys[] = {{"b", 0}, {"c", 1}, {"a", 2}};
  for (const auto& [id, y] : ys) {
    const auto& l = mobileListOrderedWidgets(moved)[static_cast<size_t>(y)].layout();
    EXPECT_EQ(mobileListOrderedWidgets(moved)[static_cast<size_t>(y)].id(), id);
    EXPECT_EQ(l.smallScreenY, y);
    EXPECT_EQ(l.smallScreenX, 0);
    EXPECT_EQ(l.smallScreenWidth, 2);
    EXPECT_TRUE(l.smallScreenHeight.has_value());
  }
  EXPECT_EQ(ids(mobileListOrderedWidgets(reorderMobileListWidgets(three, 2, 0))), "cab");
  // Outside the list: unchanged.
  for (const auto& [from, to] : {std::pair{-1, 0}, {3, 0}, {0, 4}}) EXPECT_EQ(reorderMobileListWidgets(three, from, to), three);
}

TEST(MobileDashboardList, PresetsAndFrames) {
  const std::pair<std::optional<int64_t>, MobileResizePreset> presets[] = {
      {std::nullopt, MobileResizePreset::normal}, {1, MobileResizePreset::compact}, {2, MobileResizePreset::compact},
      {3, MobileResizePreset::normal},            {4, MobileResizePreset::normal},  {5, MobileResizePreset::tall},
      {9, MobileResizePreset::tall}};
  for (const auto& [h, preset] : presets) EXPECT_EQ(mobilePresetFromHeight(h), preset) << h.value_or(-1);
  for (auto p : {MobileResizePreset::compact, MobileResizePreset::normal, MobileResizePreset::tall})
    EXPECT_EQ(mobilePresetFromHeight(smallScreenHeightOf(p)), p);  // every written value reads back
  EXPECT_EQ(smallScreenHeightOf(MobileResizePreset::tall), 6);

  EXPECT_FALSE(mobileFrameSupportsResize(WidgetView::statCard));
  EXPECT_TRUE(mobileFrameSupportsResize(WidgetView::table));

  const auto chartWithLegend = KestrunWidgetSpecV2::fromMap(
      Json{{"id", "c"}, {"title", "c"}, {"presentation", {{"view", "chart"}, {"showLegend", true}}}});
  const auto chartWithout = KestrunWidgetSpecV2::fromMap(
      Json{{"id", "d"}, {"title", "d"}, {"presentation", {{"view", "chart"}, {"showLegend", false}}}});
  struct Case {
    KestrunWidgetSpecV2 widget;
    std::optional<int64_t> height;
    double min, max;
  };
  const Case cases[] = {
      {chartWithLegend, std::nullopt, 400, 400},  {chartWithLegend, 2, 320, 320},  {chartWithLegend, 6, 520, 520},
      {chartWithout, 4, 300, 300},                {chartWithout, 2, 220, 220},     {widgetAt("m", 0, 0, 1, 1, "sessionMap"), 6, 380, 380},
      {widgetAt("t", 0, 0, 1, 1, "table"), 2, 220, 220}, {widgetAt("n", 0, 0, 1, 1, "note"), 6, 160, 360},
      {widgetAt("s", 0, 0, 1, 1, "statCard"), 6, 96, 180},
  };
  for (const auto& c : cases) {
    const auto size = mobileFrameSize(withSmallScreenHeight(c.widget, c.height), 400);
    EXPECT_DOUBLE_EQ(size.minHeight, c.min) << c.widget.toString();
    EXPECT_DOUBLE_EQ(size.maxHeight, c.max) << c.widget.toString();
  }
}

}  // namespace
}  // namespace kestrun
