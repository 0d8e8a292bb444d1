#include "core/features/training/components/graph/utils/graph_utils.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <nlohmann/json.hpp>

#include "core/ui_rules/value_formatters.h"

namespace kestrun {
namespace {

// A decimal number as typed: optional sign, digits with at most one point, at least one digit; an
// optional exponent. Surrounding blanks are ignored.
std::optional<double> parseTypedDecimal(std::string_view text) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
  if (text.empty()) return std::nullopt;
  std::string_view body = text;
  if (body.front() == '+') body.remove_prefix(1);
  double value = 0;
  const auto [end, ec] = std::from_chars(body.data(), body.data() + body.size(), value);
  if (ec != std::errc() || end != body.data() + body.size() || !std::isfinite(value)) return std::nullopt;
  return value;
}

// Bounds written with at least one fractional digit: 0.0, 300.0, -500.0, 10000.0.
std::string boundText(double v) { return plainText(Json(v)); }

}  // namespace

std::string GraphUtils::formatVariableName(std::string_view key) {
  if (key == "hr") return "Heart Rate";
  if (key == "power") return "Power";
  if (key == "pace") return "Pace";
  if (key == "speed") return "Speed";
  if (key == "cadence") return "Cadence";
  if (key == "altitude") return "Altitude";
  if (key == "distance") return "Distance";
  if (key.empty()) return {};
  std::string out(key);
  out[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(out[0])));
  return out;
}

std::optional<ThresholdValueRange> GraphUtils::getValueRange(std::string_view key) {
  if (key == "hr") return ThresholdValueRange{0, 300};
  if (key == "power") return ThresholdValueRange{0, 5000};
  if (key == "cadence") return ThresholdValueRange{0, 250};
  if (key == "speed") return ThresholdValueRange{0, 360};
  if (key == "pace") return ThresholdValueRange{0, 1200};
  if (key == "altitude") return ThresholdValueRange{-500, 10000};
  return std::nullopt;
}

std::optional<std::string> GraphUtils::validateThresholdValue(std::string_view text, std::string_view key) {
  if (text.empty()) return std::string("Please enter a value");
  const auto value = parseTypedDecimal(text);
  if (!value) return std::string("Please enter a valid number");
  if (const auto range = getValueRange(key)) {
    if (*value < range->min || *value > range->max)
      return "Value must be between " + boundText(range->min) + " and " + boundText(range->max);
    return std::nullopt;
  }
  if (*value < 0) return std::string("Value cannot be negative");
  return std::nullopt;
}

}  // namespace kestrun
