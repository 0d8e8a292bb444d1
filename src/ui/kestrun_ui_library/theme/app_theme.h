#pragma once
// The app themes (light and dark) and the component-kit themes, as values. Material roles the fixed
// table does not set keep the tonal-spot values generated once from the seeds (0xFF4A69A6 light,
// 0xFFF5F5F5 dark) and kept here as constants.
#include <QColor>
#include <QFont>
#include <QString>

#include "core/ui_rules/brightness.h"

class QWidget;

namespace kestrun {

inline QColor argb(Argb c) { return QColor::fromRgba(c); }
inline QColor withOpacity(const QColor& c, double opacity) {
  QColor o = c;
  o.setAlphaF(static_cast<float>(opacity));
  return o;
}

struct ColorScheme {
  Brightness brightness;
  Argb primary, onPrimary, primaryContainer, onPrimaryContainer;
  Argb secondary, onSecondary, secondaryContainer, onSecondaryContainer;
  Argb tertiary, onTertiary;
  Argb error, onError;
  Argb surface, onSurface, surfaceVariant, onSurfaceVariant;
  Argb surfaceContainerLowest, surfaceContainerLow, surfaceContainer, surfaceContainerHigh, surfaceContainerHighest;
  Argb outline, outlineVariant, inverseSurface, inversePrimary, shadow;
};

struct TextStyle {
  double size;
  int weight;             // 100..900
  double lineHeight = 0;  // factor of the size; 0 = the font's own
  double letterSpacing = 0;
  Argb color;
  QString family = QStringLiteral("Inter");
  QFont font() const;
  TextStyle withSize(double s) const { auto t = *this; t.size = s; return t; }
  TextStyle withWeight(int w) const { auto t = *this; t.weight = w; return t; }
  TextStyle withColor(Argb c) const { auto t = *this; t.color = c; return t; }
};

struct TextTheme {
  TextStyle titleLarge, titleMedium, titleSmall, bodyLarge, bodyMedium, bodySmall, labelLarge, labelMedium, labelSmall,
      displaySmall;
};

struct AppTheme {
  Brightness brightness;
  ColorScheme scheme;
  TextTheme text;
  Argb scaffoldBackground;
  Argb hoverColor;
  Argb focusColor;
  Argb cardColor;
  Argb dialogBackground, dialogBorder;
  Argb popupMenuColor, popupMenuBorder;
  Argb tooltipBackground, tooltipText;
  Argb selectionColor, cursorColor;
  Argb dividerColor;
  double iconSize = 16;
  Argb iconColor;
  bool isDark() const { return brightness == Brightness::dark; }
};

// The component kit's zinc scheme, in the kit's role order.
struct KitTheme {
  Brightness brightness;
  Argb background, foreground, card, cardForeground, popover, popoverForeground, primary, primaryForeground,
      secondary, secondaryForeground, muted, mutedForeground, accent, accentForeground, destructive,
      destructiveForeground, border, input, ring, selection;
  double radius = 8;
};

AppTheme kestrunThemeLight();
AppTheme kestrunThemeDark();
KitTheme kitThemeLight();
KitTheme kitThemeDark();

// Colours of the app theme in force for a view.
QColor getRed(const QWidget* context = nullptr);
QColor getGreen(const QWidget* context = nullptr);
QColor getIosGroupedBackgroundColor(const QWidget* context = nullptr);

}  // namespace kestrun
