#include "core/common_components/graph/limits/graph_limit_rules.h"

#include <charconv>
#include <cmath>

namespace kestrun {
namespace {

template <class Change>
std::optional<std::vector<GraphLimit>> changeById(const std::vector<GraphLimit>& limits, const std::string& id,
                                                  Change change) {
  std::vector<GraphLimit> out = limits;
  for (auto& limit : out)
    if (limit.id == id) {
      change(limit);
      return out;
    }
  return std::nullopt;
}

}  // namespace

std::string formatLimitValue(double value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  std::string text(buffer, result.ptr);
  if (text.find_first_of(".e") == std::string::npos) text += ".0";
  return text;
}

std::optional<double> parseLimitValue(const std::string& text) {
  const auto b = text.find_first_not_of(" \t");
  if (b == std::string::npos) return std::nullopt;
  const auto e = text.find_last_not_of(" \t");
  const std::string t = text.substr(b, e - b + 1);
  const char* first = t.data();
  if (*first == '+') ++first;
  double value = 0;
  const auto [ptr, ec] = std::from_chars(first, t.data() + t.size(), value);
  if (ec != std::errc() || ptr != t.data() + t.size() || !std::isfinite(value)) return std::nullopt;
  return value;
}

std::vector<GraphLimit> appendLimit(const std::vector<GraphLimit>& limits, std::string id, double value, ArgbColor color,
                                    LimitType type) {
  std::vector<GraphLimit> out = limits;
  out.push_back(GraphLimit{std::move(id), value, color, type});
  return out;
}

std::vector<GraphLimit> removeLimitAt(const std::vector<GraphLimit>& limits, size_t index) {
  std::vector<GraphLimit> out = limits;
  if (index < out.size()) out.erase(out.begin() + static_cast<std::ptrdiff_t>(index));
  return out;
}

std::optional<std::vector<GraphLimit>> withLimitValue(const std::vector<GraphLimit>& limits, const std::string& id,
                                                      double value) {
  return changeById(limits, id, [value](GraphLimit& l) { l.value = value; });
}

std::optional<std::vector<GraphLimit>> withLimitType(const std::vector<GraphLimit>& limits, const std::string& id,
                                                     LimitType type) {
  return changeById(limits, id, [type](GraphLimit& l) { l.type = type; });
}

std::optional<std::vector<GraphLimit>> withLimitColor(const std::vector<GraphLimit>& limits, const std::string& id,
                                                      ArgbColor color) {
  return changeById(limits, id, [color](GraphLimit& l) { l.color = color; });
}

std::optional<std::vector<GraphLimit>> withLimitColorSaved(const std::vector<GraphLimit>& limits, const std::string& id,
                                                           ArgbColor color) {
  std::vector<GraphLimit> out;
  std::optional<GraphLimit> saved;
  for (const auto& limit : limits) {
    if (limit.id == id && !saved) {
      saved = limit;
      saved->color = color;
    } else if (limit.id != id) {
      out.push_back(limit);
    }
  }
  if (!saved) return std::nullopt;
  out.push_back(*saved);
  return out;
}

}  // namespace kestrun
