#include "core/widget_spec/kestrun_color.h"

#include <array>
#include <charconv>
#include <cmath>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <utility>

#include "core/common/text.h"

namespace kestrun {
namespace {

constexpr std::array<std::pair<std::string_view, ArgbColor>, 15> kNamedColors{{
    {"transparent", 0x00000000u},
    {"black", 0xFF000000u},
    {"white", 0xFFFFFFFFu},
    {"red", 0xFFF44336u},
    {"green", 0xFF4CAF50u},
    {"blue", 0xFF2196F3u},
    {"yellow", 0xFFFFEB3Bu},
    {"orange", 0xFFFF9800u},
    {"purple", 0xFF9C27B0u},
    {"pink", 0xFFE91E63u},
    {"teal", 0xFF009688u},
    {"cyan", 0xFF00BCD4u},
    {"indigo", 0xFF3F51B5u},
    {"grey", 0xFF9E9E9Eu},
    {"gray", 0xFF9E9E9Eu},
}};

std::optional<uint64_t> parseDigits(std::string_view s, int base) {
  if (s.empty()) return std::nullopt;
  uint64_t v = 0;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v, base);
  if (ec != std::errc() || p != s.data() + s.size()) return std::nullopt;
  return v;
}

std::optional<ArgbColor> inRange(std::optional<uint64_t> v) {
  if (!v || *v > 0xFFFFFFFFull) return std::nullopt;
  return static_cast<ArgbColor>(*v);
}

// A decimal literal with an optional sign, or hex digits after a leading 0x.
std::optional<ArgbColor> parseIntegerLiteral(std::string_view s) {
  if (s.size() > 2 && s[0] == '0' && s[1] == 'x') return inRange(parseDigits(s.substr(2), 16));
  bool negative = false;
  if (!s.empty() && (s[0] == '+' || s[0] == '-')) {
    negative = s[0] == '-';
    s.remove_prefix(1);
  }
  auto v = parseDigits(s, 10);
  if (!v) return std::nullopt;
  if (negative) return *v == 0 ? std::optional<ArgbColor>(0) : std::nullopt;
  return inRange(v);
}

std::optional<ArgbColor> parseColorText(const std::string& raw) {
  const std::string text = asciiLower(trimmed(raw));
  if (text.empty()) return std::nullopt;
  for (const auto& [name, color] : kNamedColors)
    if (text == name) return color;
  std::string hex = text;
  if (!hex.empty() && hex[0] == '#') hex.erase(0, 1);
  if (hex.size() >= 2 && hex[0] == '0' && hex[1] == 'x') hex.erase(0, 2);
  if (hex.size() == 3 || hex.size() == 4) {
    std::string doubled;
    for (char c : hex) doubled += std::string(2, c);
    hex = doubled;
  }
  if (hex.size() == 6) hex = "ff" + hex;
  if (hex.size() == 8)
    if (auto v = parseDigits(hex, 16)) return static_cast<ArgbColor>(*v);
  return parseIntegerLiteral(text);
}

}  // namespace

std::optional<ArgbColor> tryParseKestrunColor(const Json& value) {
  if (value.is_number_integer()) {
    if (value.is_number_unsigned()) return inRange(value.get<uint64_t>());
    const int64_t v = value.get<int64_t>();
    if (v < 0) return std::nullopt;
    return inRange(static_cast<uint64_t>(v));
  }
  if (value.is_number_float()) {
    const double d = value.get<double>();
    if (!std::isfinite(d) || d != std::floor(d) || d < 0 || d > 4294967295.0) return std::nullopt;
    return static_cast<ArgbColor>(d);
  }
  if (value.is_string()) return parseColorText(value.get_ref<const std::string&>());
  return std::nullopt;
}

}  // namespace kestrun
