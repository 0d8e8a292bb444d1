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

}  // namespace kestrun
