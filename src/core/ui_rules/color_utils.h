#pragma once
// Colours chosen by rule: parsing colour texts, seeded colours, domain and channel colours, lightness
// clamping of series colours and goal-progress colours. Pure and synchronous.
#include <optional>
#include <string>
#include <string_view>

#include "core/ui_rules/brightness.h"
#include "core/widget_spec/widget_enums.h"

namespace kestrun {

std::optional<Argb> parseColor(std::string_view text);
std::string colorToHex(Argb color);  // "#rrggbb", alpha dropped

// Jenkins one-at-a-time over UTF-16 code units, low 30 bits, 0 becomes 1 (the hash of a text).
uint32_t textHash(std::u16string_view text);
Argb generateSeededColor(std::string_view utf8Text);

Argb getColorForVariable(std::string_view metricKey, Brightness brightness);
Argb getTrainingVariableColor(std::string_view channel);
Argb adaptSeriesColorToBrightness(Argb color, Brightness brightness);
Argb getProgressColor(std::optional<LimitType> limitType, double progress, Brightness brightness = Brightness::light);

// Standard HSL conversions (hue in degrees, the rest 0..1).
struct Hsl {
  double alpha, hue, saturation, lightness;
};
Hsl toHsl(Argb color);
Argb fromHsl(const Hsl& hsl);

}  // namespace kestrun
