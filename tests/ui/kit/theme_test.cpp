#include <gtest/gtest.h>

#include "kit_test_support.h"
#include "ui/kestrun_ui_library/button/kestrun_buttons.h"
#include "ui/kestrun_ui_library/input/kestrun_text_fields.h"
#include "ui/kestrun_ui_library/kestrun_icon/kestrun_icons.h"
#include "ui/kestrun_ui_library/theme/app_theme.h"
#include "ui/kestrun_ui_library/utils/device_class.h"

using namespace kestrun;
using namespace kestrun::test;

TEST(AppThemes, FixedRolesAndComponentColours) {
  const AppTheme dark = kestrunThemeDark();
  EXPECT_EQ(dark.scaffoldBackground, 0xFF09090Bu);
  EXPECT_EQ(dark.scheme.surface, 0xFF09090Bu);
  EXPECT_EQ(dark.scheme.surfaceContainerLowest, 0xFF09090Bu);
  EXPECT_EQ(dark.popupMenuColor, 0xFF09090Bu);
  EXPECT_EQ(dark.cardColor, 0xFF191919u);
  EXPECT_EQ(dark.scheme.primary, 0xFFFFFFFFu);
  EXPECT_EQ(dark.scheme.error, 0xFFF87171u);
  EXPECT_EQ(dark.hoverColor, 0x669E9E9Eu);
  const AppTheme light = kestrunThemeLight();
  EXPECT_EQ(light.scheme.primary, 0xFF000000u);
  EXPECT_EQ(light.scheme.secondaryContainer, 0xFFD1D9E6u);
  EXPECT_EQ(light.scheme.onSurfaceVariant, 0xFF52525Bu);
  EXPECT_EQ(light.hoverColor, 0x1A000000u);
  EXPECT_EQ(light.text.titleLarge.size, 19);
  EXPECT_EQ(light.text.labelSmall.letterSpacing, 0.5);
  EXPECT_EQ(kitThemeLight().primary, 0xFF18181Bu);
  EXPECT_EQ(kitThemeDark().selection, 0xFF355172u);
  EXPECT_EQ(kitThemeDark().radius, 8);

  ThemeManager::instance().setDarkMode(true);
  EXPECT_EQ(getRed(), QColor::fromRgba(0xFFF87171));
  EXPECT_EQ(getGreen(), QColor::fromRgba(0xFF4ADE80));
  EXPECT_EQ(getIosGroupedBackgroundColor(), QColor::fromRgba(0xFF09090B));
  ThemeManager::instance().setDarkMode(false);
  EXPECT_EQ(getRed(), QColor::fromRgba(0xFFC62828));
  EXPECT_EQ(getGreen(), QColor::fromRgba(0xFF15803D));
}

TEST(DeviceClass, ResizingAcross600SwitchesEveryControlAtOnce) {
  auto window = makeWindow(1000);
  auto* button = new KestrunButton("Save", [] {}, window.get());
  auto* field = new KestrunDenseTextField("Name", {}, window.get());
  KestrunIconButton::Options framed;
  framed.borderless = false;
  auto* icon = new KestrunIconButton(glyph::close, [] {}, framed, window.get());
  button->show();
  field->show();
  icon->show();
  drain();
  EXPECT_EQ(button->height(), 30);
  EXPECT_EQ(field->height(), 36);
  EXPECT_EQ(icon->width(), 26);
  window->resize(599, 800);
  drain();
  EXPECT_TRUE(isMobileSize(button));
  EXPECT_EQ(button->height(), 44);
  EXPECT_EQ(field->height(), 46);
  EXPECT_EQ(icon->width(), 44);
  window->resize(600, 800);
  drain();
  EXPECT_EQ(button->height(), 30);
}

TEST(Buttons, TooltipsEnabledFlagsAndPresses) {
  auto window = makeWindow(1000);
  int presses = 0;
  auto* off = new KestrunButton("Off", [&] { ++presses; }, window.get());
  off->setButtonTooltip("Hint");
  off->setEnabledFlag(false);
  EXPECT_TRUE(off->toolTip().isEmpty());
  EXPECT_TRUE(off->looksDisabled());
  off->show();
  click(off);
  EXPECT_EQ(presses, 0);
  auto* noCallback = new KestrunButton("No callback", {}, window.get());
  noCallback->setButtonTooltip("Hint");
  EXPECT_EQ(noCallback->toolTip(), "Hint");  // disabled only for lack of a callback keeps its tooltip
  EXPECT_TRUE(noCallback->looksDisabled());
  auto* outlined = new KestrunOutlinedButton("Outlined", {}, window.get());
  EXPECT_FALSE(outlined->looksDisabled());
  KestrunIconButton::Options o;
  o.tooltip = "Close";
  o.enabled = false;
  o.color = QColor(Qt::red);
  KestrunIconButton disabledIcon(glyph::close, [&] { ++presses; }, o);
  EXPECT_TRUE(disabledIcon.effectiveTooltip().isEmpty());
  EXPECT_EQ(disabledIcon.accessibleName(), "Close");
  EXPECT_EQ(disabledIcon.iconColor(), withOpacity(argb(appTheme().scheme.onSurface), 0.5));
  auto phone = makeWindow(390);
  KestrunButton mobileTooltip("Tip", [] {}, phone.get());
  mobileTooltip.setButtonTooltip("Hint");
  EXPECT_TRUE(mobileTooltip.toolTip().isEmpty());
}
