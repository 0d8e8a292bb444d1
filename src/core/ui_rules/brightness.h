#pragma once
// Light or dark: always the app theme's own switch, never the operating system's appearance.
#include <cstdint>

namespace kestrun {

enum class Brightness { light, dark };

// A 32-bit ARGB colour, 0xAARRGGBB.
using Argb = uint32_t;

constexpr Argb withAlpha(Argb color, double opacity) {
  const double clamped = opacity < 0 ? 0 : (opacity > 1 ? 1 : opacity);
  const auto alpha = static_cast<Argb>(clamped * 255.0 + 0.5);
  return (alpha << 24) | (color & 0x00FFFFFFu);
}

// The colour of everything AI: a light pink in the dark theme, a deep pink in the light one.
constexpr Argb aiAccentColor(Brightness brightness) {
  return brightness == Brightness::dark ? 0xFFFECACAu : 0xFFC2185Bu;
}

}  // namespace kestrun
