#include "core/common_components/graph/simple_graph/simple_graph_data.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <nlohmann/json.hpp>

#include "core/common/data_points.h"
#include "core/common/date_helpers.h"
#include "core/ui_rules/value_formatters.h"

namespace kestrun {
namespace {

std::optional<double> numberFromText(std::string text) {
  const auto first = text.find_first_not_of(" \t\n\r\f\v");
  if (first == std::string::npos) return std::nullopt;
  const auto last = text.find_last_not_of(" \t\n\r\f\v");
  text = text.substr(first, last - first + 1);
  const char* begin = text.data();
  const char* end = text.data() + text.size();
  if (*begin == '+') ++begin;
  double value = 0;
  auto [ptr, ec] = std::from_chars(begin, end, value);
  if (ec != std::errc() || ptr != end || begin == end) return std::nullopt;
  return value;
}

}  // namespace

std::string simpleGraphTypeText(SimpleGraphType type) {
  return type == SimpleGraphType::bar ? "SimpleGraphType.bar" : "SimpleGraphType.line";
}

std::string simpleGraphXText(const SimpleGraphX& x) {
  struct Visitor {
    std::string operator()(std::monostate) const { return ""; }
    std::string operator()(const DateTime& d) const { return d.toString(); }
    std::string operator()(const std::string& s) const { return s; }
    std::string operator()(int64_t v) const { return std::to_string(v); }
    std::string operator()(double v) const { return plainText(Json(v)); }
  };
  return std::visit(Visitor{}, x);
}

SimpleGraphXLabelFormatter createDateOnlyFormatter() {
  return [](const SimpleGraphX& x) -> std::string {
    if (std::holds_alternative<std::monostate>(x)) return "";
    if (const auto* d = std::get_if<DateTime>(&x)) return formatMonthDayYear(*d);
    if (const auto* i = std::get_if<int64_t>(&x); i && *i > 1'000'000'000'000) {
      try {
        return formatMonthDayYear(DateTime::fromMillisecondsSinceEpoch(*i));
      } catch (const std::exception&) {
        return std::to_string(*i);
      }
    }
    return simpleGraphXText(x);
  };
}

std::optional<SimpleGraphScale> simpleGraphScale(const std::vector<SimpleGraphDataPoint>& points, SimpleGraphType type) {
  SimpleGraphScale s;
  s.positions = points.size();
  for (size_t i = 0; i < points.size(); ++i)
    if (points[i].y && std::isfinite(*points[i].y)) s.drawn.emplace_back(i, *points[i].y);
  if (s.drawn.empty()) return std::nullopt;
  s.min = s.max = s.drawn.front().second;
  for (const auto& [i, y] : s.drawn) {
    s.min = std::min(s.min, y);
    s.max = std::max(s.max, y);
  }
  s.pad = (s.max - s.min) * 0.1 + 1.0;
  s.barBase = s.min < 0 ? s.min - s.pad : 0.0;
  s.minY = type == SimpleGraphType::bar ? s.barBase - 0.4 * s.pad : s.min - s.pad;
  s.maxY = s.max + s.pad;
  const double n = static_cast<double>(points.size());
  if (type == SimpleGraphType::bar) {
    s.minX = -0.5;
    s.maxX = n - 0.5;
  } else if (points.size() == 1) {
    // A lone point needs some width to stand in.
    s.minX = -0.5;
    s.maxX = 0.5;
  } else {
    s.minX = 0;
    s.maxX = n - 1;
  }
  return s;
}

bool simpleGraphBarLabelShown(int index, int count, int stride) {
  if (index < 0 || index >= count) return false;
  if (stride <= 1 || count <= 1) return true;
  const int last = count - 1;
  if (index == 0 || index == last) return true;
  if (index % stride != 0) return false;
  if (last % stride != 0 && index == (last / stride) * stride) return false;
  return true;
}

std::vector<SimpleGraphDataPoint> simpleGraphPointsFromRows(const std::vector<Json>& rows, const std::string& metric) {
  std::vector<SimpleGraphDataPoint> points;
  for (const auto& row : rows) {
    if (!row.is_object()) continue;
    const auto x = getSuitableDateTimeFromDataPoint(row);
    auto it = row.find(metric);
    if (!x || it == row.end() || it->is_null()) continue;
    std::optional<double> y;
    if (it->is_number())
      y = it->get<double>();
    else if (it->is_string())
      y = numberFromText(it->get<std::string>());
    if (!y) continue;
    points.push_back({*x, *y});
  }
  std::stable_sort(points.begin(), points.end(), [](const auto& a, const auto& b) {
    const auto* da = std::get_if<DateTime>(&a.x);
    const auto* db = std::get_if<DateTime>(&b.x);
    return da && db && da->isBefore(*db);
  });
  return points;
}

}  // namespace kestrun
