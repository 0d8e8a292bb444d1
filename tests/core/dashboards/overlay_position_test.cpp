// Where the "Copy and describe changes" panel goes beside its widget.
#include <gtest/gtest.h>

#include "core/features/home/managers/copy_with_additions_overlay.h"

namespace kestrun {
namespace {

TEST(AiPanelsOverlayPosition, BesideTheWidgetAndInsideTheScreen) {
  struct Case {
    const char* name;
    MenuPosition widget;  // distances from left, top, right, bottom
    double width, height;
    OverlayPosition expected;
  };
  const Case cases[] = {
      {"room right", {100, 200, 1000, 300}, 1400, 900, {420.0, 200.0, std::nullopt}},
      {"exactly 420 right", {500, 200, 420, 300}, 1400, 900, {1000.0, 200.0, std::nullopt}},
      {"room left only", {500, 200, 419, 300}, 1400, 900, {std::nullopt, 200.0, 920.0}},
      {"no room either side", {300, 200, 300, 300}, 1400, 900, {std::nullopt, 200.0, 20.0}},
      {"low on the screen", {100, 700, 1000, 50}, 1400, 800, {420.0, 430.0, std::nullopt}},
      {"tiny screen: the top edge wins", {100, 700, 1000, 50}, 1400, 300, {420.0, 20.0, std::nullopt}},
      {"above the screen", {100, -40, 1000, 300}, 1400, 900, {420.0, 20.0, std::nullopt}},
  };
  for (const Case& c : cases) EXPECT_EQ(calculateOverlayPosition(c.widget, c.width, c.height), c.expected) << c.name;
}

TEST(AiPanelsOverlayPosition, CopyPanelPlacementFallsBackToTheTopRightCorner) {
  EXPECT_EQ(copyPanelPlacement(std::nullopt, 1400, 900), (OverlayPosition{std::nullopt, 20.0, 20.0}));
  // A left offset leaves the right side free.
  EXPECT_EQ(copyPanelPlacement(MenuPosition{100, 200, 1000, 300}, 1400, 900),
            (OverlayPosition{420.0, 200.0, std::nullopt}));
  EXPECT_EQ(copyPanelPlacement(MenuPosition{500, 200, 419, 300}, 1400, 900),
            (OverlayPosition{std::nullopt, 200.0, 920.0}));
}

}  // namespace
}  // namespace kestrun
