#pragma once
// What the chart logic needs of the screen it draws on, as two small interfaces: the active theme's
// colours (brightness, a metric's colour, the surfaces value labels sit on) and the width of a laid-out
// text. The canvas provides the Qt forms; tests and pure callers use the plain ones here.
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "core/ui_rules/brightness.h"

namespace kestrun {

class KestrunTheme;

class ChartThemeColors {
 public:
  virtual ~ChartThemeColors() = default;
  virtual Brightness brightness() const = 0;
  // The active theme's colour for a metric key; absent without a theme or a colour for it. May throw.
  virtual std::optional<Argb> colorForMetric(std::string_view metric) const = 0;
  virtual Argb surface() const = 0;
  virtual Argb onSurface() const = 0;
};

// Colours of a brightness and an optional user theme; the surfaces are the app theme's defaults unless given.
class StaticChartThemeColors final : public ChartThemeColors {
 public:
  explicit StaticChartThemeColors(Brightness brightness, std::shared_ptr<const KestrunTheme> theme = nullptr);
  StaticChartThemeColors(Brightness brightness, std::shared_ptr<const KestrunTheme> theme, Argb surface,
                         Argb onSurface);
  Brightness brightness() const override { return brightness_; }
  std::optional<Argb> colorForMetric(std::string_view metric) const override;
  Argb surface() const override { return surface_; }
  Argb onSurface() const override { return onSurface_; }

 private:
  Brightness brightness_;
  std::shared_ptr<const KestrunTheme> theme_;
  Argb surface_;
  Argb onSurface_;
};

struct ChartTextStyle {
  std::string family{};  // empty: the app font
  double fontSize = 11;
  int weight = 400;
  bool operator==(const ChartTextStyle&) const = default;
};

// One line of text laid out in a style, scaled by the platform text scale.
class TextMeasurer {
 public:
  virtual ~TextMeasurer() = default;
  virtual double width(std::string_view text, const ChartTextStyle& style, double textScale) const = 0;
};

}  // namespace kestrun
