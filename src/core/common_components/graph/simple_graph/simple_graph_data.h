#pragma once
// A small chart of one series without the configurable chart's machinery: fixed points (x a date-time or a
// text, y a number or none) drawn as a line or as bars, their y range, which bottom labels a bar chart
// keeps, the date-only x labels most callers use, and the points of a metric query's rows.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "core/kernel/date_time.h"
#include "core/kernel/json.h"

namespace kestrun {

enum class SimpleGraphType { line, bar };
std::string simpleGraphTypeText(SimpleGraphType type);  // "SimpleGraphType.line"

// None, a date-time, a text, or a number (an integer above 10^12 reads as epoch milliseconds).
using SimpleGraphX = std::variant<std::monostate, DateTime, std::string, int64_t, double>;

struct SimpleGraphDataPoint {
  SimpleGraphX x{};
  std::optional<double> y{};
  bool operator==(const SimpleGraphDataPoint&) const = default;
};

struct SimpleGraphData {
  std::vector<SimpleGraphDataPoint> points{};
  std::string xField{};
  std::string yField{};  // seeds the colour, labels the tooltip, selects the value formatting
  bool operator==(const SimpleGraphData&) const = default;
};

using SimpleGraphXLabelFormatter = std::function<std::string(const SimpleGraphX&)>;

// "" for none, "MMM dd yyyy" for a date-time and for epoch milliseconds above 10^12, else the text form.
SimpleGraphXLabelFormatter createDateOnlyFormatter();
std::string simpleGraphXText(const SimpleGraphX& x);

// Where the points go: every point keeps its position i among all points, a point without y leaves its
// slot empty.
struct SimpleGraphScale {
  std::vector<std::pair<size_t, double>> drawn{};  // (position, y) of the points with a value
  size_t positions = 0;  // all points
  double min = 0, max = 0, pad = 0;
  double barBase = 0;
  double minY = 0, maxY = 0;
  // The x span of the plot and of the cursor: 0 … n − 1 for a line, −0.5 … n − 0.5 for bars.
  double minX = 0, maxX = 0;
};
// None when no point has a value.
std::optional<SimpleGraphScale> simpleGraphScale(const std::vector<SimpleGraphDataPoint>& points, SimpleGraphType type);

// Of n bars labelled every stride-th, whether position i is labelled: the first and last always, and the last
// multiple of the stride before the end left blank when the end is no multiple (the two would collide).
bool simpleGraphBarLabelShown(int index, int count, int stride);

// The points of metric query rows: x the row's date-time, y its value under `metric` (a number, or a text
// that reads as one once trimmed); other rows are skipped. Sorted by x.
std::vector<SimpleGraphDataPoint> simpleGraphPointsFromRows(const std::vector<Json>& rows, const std::string& metric);

}  // namespace kestrun
