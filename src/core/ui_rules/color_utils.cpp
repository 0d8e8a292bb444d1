#include "core/ui_rules/color_utils.h"

#include <QString>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace kestrun {
namespace {

std::string_view trim(std::string_view s) {
  const auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; };
  while (!s.empty() && isSpace(s.front())) s.remove_prefix(1);
  while (!s.empty() && isSpace(s.back())) s.remove_suffix(1);
  return s;
}

std::optional<Argb> parseHex(std::string_view digits) {
  if (digits.empty()) return std::nullopt;
  uint64_t value = 0;
  for (char c : digits) {
    int d;
    if (c >= '0' && c <= '9') d = c - '0';
    else if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
    else return std::nullopt;
    value = value * 16 + static_cast<uint64_t>(d);
  }
  return static_cast<Argb>(value);
}

std::optional<Argb> hexOfLength(std::string_view digits) {
  if (digits.size() == 6) {
    auto v = parseHex(digits);
    if (!v) return std::nullopt;
    return 0xFF000000u | *v;
  }
  if (digits.size() == 8) return parseHex(digits);
  return std::nullopt;
}

int roundHalfAway(double v) { return static_cast<int>(std::round(v)); }

}  // namespace

std::optional<Argb> parseColor(std::string_view text) {
  if (text.empty()) return std::nullopt;
  const std::string_view t = trim(text);
  if (!t.empty() && t.front() == '#') return hexOfLength(t.substr(1));
  if (t.size() >= 2 && t[0] == '0' && (t[1] == 'x' || t[1] == 'X')) return hexOfLength(t.substr(2));
  if (t.size() == 6 || t.size() == 8) return hexOfLength(t);
  // Any other length: a decimal integer with an optional sign, its low 32 bits.
  if (t.empty()) return std::nullopt;
  size_t i = 0;
  bool negative = false;
  if (t[0] == '+' || t[0] == '-') {
    negative = t[0] == '-';
    i = 1;
  }
  if (i >= t.size()) return std::nullopt;
  uint64_t value = 0;
  for (; i < t.size(); ++i) {
    if (t[i] < '0' || t[i] > '9') return std::nullopt;
    value = value * 10 + static_cast<uint64_t>(t[i] - '0');  // wraps: only the low 32 bits matter
  }
  if (negative) value = ~value + 1;
  return static_cast<Argb>(value & 0xFFFFFFFFu);
}

std::string colorToHex(Argb color) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "#%02x%02x%02x", (color >> 16) & 0xFF, (color >> 8) & 0xFF, color & 0xFF);
  return buf;
}

uint32_t textHash(std::u16string_view text) {
  uint32_t h = 0;
  for (char16_t c : text) {
    h += c;
    h += h << 10;
    h ^= h >> 6;
  }
  h += h << 3;
  h ^= h >> 11;
  h += h << 15;
  h &= 0x3FFFFFFFu;
  return h == 0 ? 1 : h;
}

Argb generateSeededColor(std::string_view utf8Text) {
  const QString q = QString::fromUtf8(utf8Text.data(), static_cast<qsizetype>(utf8Text.size()));
  const uint32_t h = textHash(std::u16string_view(reinterpret_cast<const char16_t*>(q.utf16()), q.size()));
  Hsl hsl{1.0, static_cast<double>(h % 360), 0.70 + (h % 20) / 100.0, 0.50 + (h % 15) / 100.0};
  return fromHsl(hsl);
}

Hsl toHsl(Argb color) {
  const double a = ((color >> 24) & 0xFF) / 255.0;
  const double r = ((color >> 16) & 0xFF) / 255.0;
  const double g = ((color >> 8) & 0xFF) / 255.0;
  const double b = (color & 0xFF) / 255.0;
  const double maxC = std::max({r, g, b});
  const double minC = std::min({r, g, b});
  const double delta = maxC - minC;
  double hue = 0;
  if (delta != 0) {
    if (maxC == r) hue = 60.0 * std::fmod((g - b) / delta, 6.0);
    else if (maxC == g) hue = 60.0 * ((b - r) / delta + 2.0);
    else hue = 60.0 * ((r - g) / delta + 4.0);
    if (hue < 0) hue += 360.0;
  }
  const double lightness = (maxC + minC) / 2.0;
  const double saturation = lightness == 1.0 ? 0.0 : std::clamp(delta / (1.0 - std::fabs(2.0 * lightness - 1.0)), 0.0, 1.0);
  return {a, hue, std::isfinite(saturation) ? saturation : 0.0, lightness};
}

Argb fromHsl(const Hsl& hsl) {
  const double chroma = (1.0 - std::fabs(2.0 * hsl.lightness - 1.0)) * hsl.saturation;
  const double h = hsl.hue;
  const double x = chroma * (1.0 - std::fabs(std::fmod(h / 60.0, 2.0) - 1.0));
  const double m = hsl.lightness - chroma / 2.0;
  double r, g, b;
  if (h < 60) r = chroma, g = x, b = 0;
  else if (h < 120) r = x, g = chroma, b = 0;
  else if (h < 180) r = 0, g = chroma, b = x;
  else if (h < 240) r = 0, g = x, b = chroma;
  else if (h < 300) r = x, g = 0, b = chroma;
  else r = chroma, g = 0, b = x;
  const auto channel = [](double v) { return static_cast<Argb>(std::clamp(roundHalfAway(v * 255.0), 0, 255)); };
  const auto alpha = static_cast<Argb>(std::clamp(roundHalfAway(hsl.alpha * 255.0), 0, 255));
  return (alpha << 24) | (channel(r + m) << 16) | (channel(g + m) << 8) | channel(b + m);
}

Argb getColorForVariable(std::string_view metricKey, Brightness brightness) {
  struct Row {
    std::string_view needle;
    Argb light, dark;
  };
  static constexpr Row rows[] = {
      {"sleep", 0xFF0E7490, 0xFF67E8F9},    {"training", 0xFFB91C1C, 0xFFFCA5A5},
      {"activity", 0xFF854D0E, 0xFFFDE047}, {"stress", 0xFF166534, 0xFF86EFAC},
      {"sensing", 0xFF6B21A8, 0xFFD8B4FE},  {"continuous_hr", 0xFF9A3412, 0xFFFDBA74},
  };
  const std::string domain = getDomainTypeStringFromMetric(metricKey);
  for (const Row& row : rows)
    if (domain.find(row.needle) != std::string_view::npos) return brightness == Brightness::dark ? row.dark : row.light;
  return brightness == Brightness::dark ? 0xFFFFFFFF : 0xFF000000;
}

Argb getTrainingVariableColor(std::string_view channel) {
  struct Row {
    std::string_view name;
    Argb color;
  };
  static constexpr Row rows[] = {{"hr", 0xFFB91C1C},      {"speed", 0xFF1D4ED8},    {"pace", 0xFF6D28D9},
                                 {"power", 0xFFBE185D},   {"cadence", 0xFF0369A1},  {"distance", 0xFF7E22CE},
                                 {"altitude", 0xFF334155}};
  for (const Row& row : rows)
    if (row.name == channel) return row.color;
  return 0xFF52525B;
}

Argb adaptSeriesColorToBrightness(Argb color, Brightness brightness) {
  Hsl hsl = toHsl(color);
  const double low = brightness == Brightness::dark ? 0.45 : 0.25;
  const double high = brightness == Brightness::dark ? 0.75 : 0.60;
  if (hsl.lightness >= low && hsl.lightness <= high) return color;
  hsl.lightness = hsl.lightness < low ? low : high;
  return fromHsl(hsl);
}

Argb getProgressColor(std::optional<LimitType> limitType, double progress, Brightness brightness) {
  const bool dark = brightness == Brightness::dark;
  if (limitType == LimitType::lessThan) {
    if (progress >= 1.0) return dark ? 0xFFF87171 : 0xFFDC2626;
    if (progress >= 0.75) return dark ? 0xFFFB923C : 0xFFC2410C;
    if (progress >= 0.5) return dark ? 0xFFFACC15 : 0xFFB45309;
    return dark ? 0xFF4ADE80 : 0xFF15803D;
  }
  if (progress >= 1.0) return dark ? 0xFF4ADE80 : 0xFF15803D;
  if (progress >= 0.75) return dark ? 0xFF86EFAC : 0xFF16A34A;
  if (progress >= 0.5) return dark ? 0xFFFACC15 : 0xFFB45309;
  if (progress >= 0.25) return dark ? 0xFFFB923C : 0xFFC2410C;
  return dark ? 0xFFF87171 : 0xFFDC2626;
}

}  // namespace kestrun
