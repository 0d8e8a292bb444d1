#include "ui/kestrun_ui_library/theme/app_theme.h"

#include "ui/kestrun_ui_library/theme/theme_manager.h"

namespace kestrun {

QFont TextStyle::font() const {
  QFont f(family);
  f.setPixelSize(qMax(1, qRound(size)));
  if (size != static_cast<int>(size)) f.setPointSizeF(size * 0.75);  // fractional sizes keep their fraction
  f.setWeight(static_cast<QFont::Weight>(weight));
  if (letterSpacing != 0) f.setLetterSpacing(QFont::AbsoluteSpacing, letterSpacing);
  return f;
}

namespace {

TextTheme textTheme(bool dark) {
  const Argb strong = dark ? 0xFFFFFFFF : 0xFF000000;
  const Argb soft = dark ? 0xFFFFFFFF : 0xDD000000;
  TextTheme t;
  t.titleLarge = {19, 500, 1.3, 0, strong};
  t.titleMedium = {15, 500, 1.4, 0, soft};
  t.titleSmall = {13, 500, 1.4, 0, soft};
  t.bodyLarge = {16, 400, 1.5, 0, soft};
  t.bodyMedium = {13, 400, 1.5, 0, soft};
  t.bodySmall = {11, 400, 1.6, 0, soft};
  t.labelLarge = {12, 500, 0, 0, strong};
  t.labelMedium = {12, 400, 0, 0, soft};
  t.labelSmall = {9, 400, 0, 0.5, soft};
  t.displaySmall = {36, 400, 1.22, 0, soft};
  return t;
}

}  // namespace

AppTheme kestrunThemeLight() {
  AppTheme t;
  t.brightness = Brightness::light;
  // Generated tonal-spot roles (seed 0xFF4A69A6) replaced by the fixed values where the theme sets them.
  t.scheme = {Brightness::light,
              0xFF000000, 0xFFFFFFFF, 0xFFD8E2FF, 0xFF2B4678,
              0xFF18181B, 0xFFFFFFFF, 0xFFD1D9E6, 0xFF111827,
              0xFFC7D4F0, 0xFFFFFFFF,
              0xFFC62828, 0xFFFFFFFF,
              0xFFFFFFFF, 0xFF000000, 0xFFE1E2EC, 0xFF52525B,
              0xFFFFFFFF, 0xFFF3F3FA, 0xFFEEEDF4, 0xFFE8E7EF, 0xFFE2E2E9,
              0xFF75777F, 0xFFC4C6D0, 0xFF2F3036, 0xFFADC6FF, 0xFF000000};
  t.text = textTheme(false);
  t.scaffoldBackground = 0xFFFFFFFF;
  t.hoverColor = 0x1A000000;
  t.focusColor = 0x1F000000;
  t.cardColor = 0xFFF3F3FA;  // generated (surface container low)
  t.dialogBackground = 0xFFFFFFFF;
  t.dialogBorder = 0x00000000;
  t.popupMenuColor = 0xFFEEEDF4;  // generated (surface container)
  t.popupMenuBorder = 0xFFD4D4D8;
  t.tooltipBackground = 0xFFEEEEEE;
  t.tooltipText = 0xDD000000;
  t.selectionColor = 0x33000000;
  t.cursorColor = 0x8A000000;
  t.dividerColor = 0xFFC4C6D0;
  t.iconColor = 0xFF000000;
  return t;
}

AppTheme kestrunThemeDark() {
  AppTheme t;
  t.brightness = Brightness::dark;
  t.scheme = {Brightness::dark,
              0xFFFFFFFF, 0xFF0B0F19, 0xFF2A2A2A, 0xFFFFFFFF,
              0xFF27272A, 0xFFFAFAFA, 0xFF27272A, 0xFFFAFAFA,
              0xFFF5F5F5, 0xFF24304D,
              0xFFF87171, 0xFF0B0F19,
              0xFF09090B, 0xFFDEE3E5, 0xFF3F484A, 0xFFA1A1AA,
              0xFF09090B, 0xFF111113, 0xFF18181B, 0xFF222226, 0xFF2C2C30,
              0xFF899294, 0xFF3F484A, 0xFFDEE3E5, 0xFF006874, 0xFF000000};
  t.text = textTheme(true);
  t.scaffoldBackground = 0xFF09090B;
  t.hoverColor = 0x669E9E9E;
  t.focusColor = 0x1FFFFFFF;
  t.cardColor = 0xFF191919;
  t.dialogBackground = 0xFF09090B;
  t.dialogBorder = 0xFF000000;
  t.popupMenuColor = 0xFF09090B;
  t.popupMenuBorder = 0xB3FFFFFF;
  t.tooltipBackground = 0xFF424242;
  t.tooltipText = 0xFFFFFFFF;
  t.selectionColor = 0x993B4D6B;
  t.cursorColor = 0xB3FFFFFF;
  t.dividerColor = 0xFF3F484A;
  t.iconColor = 0xFFFFFFFF;
  return t;
}

KitTheme kitThemeLight() {
  return {Brightness::light, 0xFFFFFFFF, 0xFF09090B, 0xFFFFFFFF, 0xFF09090B, 0xFFFFFFFF, 0xFF09090B, 0xFF18181B,
          0xFFFAFAFA, 0xFFF4F4F5, 0xFF18181B, 0xFFF4F4F5, 0xFF71717A, 0xFFF4F4F5, 0xFF18181B, 0xFFEF4444,
          0xFFFAFAFA, 0xFFE4E4E7, 0xFFE4E4E7, 0xFF18181B, 0xFFB4D7FF, 8};
}

KitTheme kitThemeDark() {
  return {Brightness::dark, 0xFF09090B, 0xFFFAFAFA, 0xFF09090B, 0xFFFAFAFA, 0xFF09090B, 0xFFFAFAFA, 0xFFFAFAFA,
          0xFF18181B, 0xFF27272A, 0xFFFAFAFA, 0xFF27272A, 0xFFA1A1AA, 0xFF27272A, 0xFFFAFAFA, 0xFFEF4444,
          0xFFFAFAFA, 0xFF27272A, 0xFF27272A, 0xFFD4D4D8, 0xFF355172, 8};
}

QColor getRed(const QWidget*) { return argb(ThemeManager::instance().isDark() ? 0xFFF87171 : 0xFFC62828); }
QColor getGreen(const QWidget*) { return argb(ThemeManager::instance().isDark() ? 0xFF4ADE80 : 0xFF15803D); }
QColor getIosGroupedBackgroundColor(const QWidget*) { return argb(ThemeManager::instance().appTheme().scaffoldBackground); }

}  // namespace kestrun
