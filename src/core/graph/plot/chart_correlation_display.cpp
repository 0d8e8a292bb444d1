#include "core/graph/plot/chart_correlation_display.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace kestrun {

namespace {

ArgbColor blend(ArgbColor from, ArgbColor to, double t) {
  auto channel = [&](int shift) {
    const double a = (from >> shift) & 0xFF, b = (to >> shift) & 0xFF;
    return static_cast<uint32_t>(std::lround(a + (b - a) * t)) << shift;
  };
  return channel(24) | channel(16) | channel(8) | channel(0);
}

}  // namespace

ArgbColor correlationColor(bool isDark, double r) {
  if (std::isnan(r)) return isDark ? ArgbColor{0x26808080u} : ArgbColor{0x33808080u};
  const double t = std::clamp(std::abs(r), 0.0, 1.0);
  const ArgbColor base = isDark ? ArgbColor{0xFF2A2A2Eu} : ArgbColor{0xFFFFFFFFu};
  const ArgbColor end = r >= 0 ? (isDark ? ArgbColor{0xFFD94A4Au} : ArgbColor{0xFFD55B5Bu})
                               : (isDark ? ArgbColor{0xFF4A90D9u} : ArgbColor{0xFF5B9BD5u});
  return blend(base, end, t);
}

std::string correlationCoefficientText(double r) {
  if (std::isnan(r)) return "\u2013";
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.2f", std::abs(r));
  return (r < 0 ? std::string("\u2212") : std::string()) + buffer;
}

std::string defaultCorrelationFocus(const CorrelationDisplayData& data) {
  if (!data.allVariableNames.empty()) return data.allVariableNames.front();
  if (!data.selectedMetrics.empty()) return data.selectedMetrics.front();
  return {};
}

std::string correlationFocusAfterUpdate(const std::string& focus, const CorrelationDisplayData& data) {
  const auto& names = data.allVariableNames;
  if (!focus.empty() && std::find(names.begin(), names.end(), focus) != names.end()) return focus;
  return defaultCorrelationFocus(data);
}

double correlationCardWidth(double windowWidth) {
  if (windowWidth >= 1200) return 178;
  return correlationCardIsCompact(windowWidth) ? 140 : 160;
}

double floatingTitleOpacity(bool cursorShown, bool cardHovered, bool isDark) {
  if (cursorShown) return 0.15;
  if (cardHovered) return 1.0;
  return isDark ? 0.92 : 0.5;
}

}  // namespace kestrun
