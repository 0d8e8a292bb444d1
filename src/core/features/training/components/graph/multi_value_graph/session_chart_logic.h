#pragma once
// The rules the session sample charts share that need no widget: value and axis texts, y extents of the
// combined and stacked charts, the nearest point under a cursor, the graph's default metric selection and
// height, and the move of a band or line from one value axis onto another.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/graph/plot/models/chart_series_bundle.h"
#include "core/kernel/date_time.h"

namespace kestrun {

struct ChartYRange {
  double min = 0;
  double max = 0;
  bool operator==(const ChartYRange&) const = default;
};

struct GraphDefaultSelection {
  std::vector<std::string> unselected;  // every available metric but hr and speed
  bool speedOnRight = false;            // speed goes to the right axis when available
};

class SessionChartLogic {
 public:
  // "153 bpm", "12.3 km/h", "5:30/km", "250 W", "88 rpm", "1.23 km", "312 m"; another key: one decimal.
  static std::string formatTooltipValue(std::string_view key, double value);
  // A whole value as a whole number (150), else one decimal (12.5).
  static std::string formatYLabel(double value);
  // A value-axis label in thousands (K), millions (M) or billions (B) from a thousand up, with the decimals
  // the label step needs, trailing zeros dropped: 1500 with a step of 500 is "1.5K", 2000 is "2K".
  static std::string compactAxisLabel(double value, double step);
  // "HH:mm:ss" of the instant's own clock.
  static std::string wallClockText(const DateTime& time);
  // The instant at a chart x, with the clock kind of `reference`.
  static DateTime instantAt(double x, const DateTime& reference);
  // Time-axis label: elapsed whole minutes (not wrapped) and two-digit seconds, "75:04"; with the wall
  // clock in parentheses unless compact.
  static std::string elapsedAxisLabel(double x, const DateTime& start, bool compact);
  // Tooltip title: "01:02:03 (07:42:31)".
  static std::string tooltipTitle(double x, const DateTime& start);

  // A combined-chart layer's axis: the points' span with a margin of a tenth of it plus one.
  static ChartYRange layerYRange(double smallest, double largest);
  // A stacked row's axis: pace from its smallest to 20 above its largest; others 5 around, at least 12 wide,
  // never below 0.
  static ChartYRange stackedYExtents(std::string_view key, double smallest, double largest);
  // The point nearest to x (the first of equally near ones); none for no points.
  static std::optional<size_t> nearestPointIndex(const std::vector<PlotPoint>& points, double x);

  static GraphDefaultSelection defaultSelection(const std::vector<std::string>& available);
  // The chart area without a height limit: 400 combined; 200 per visible metric stacked, 200..800.
  static int mainGraphHeight(bool showMultipleGraphs, size_t visibleCount);
  // A value of one axis at the same height on another.
  static double mapBetweenAxes(double value, const ChartYRange& from, const ChartYRange& to);
};

}  // namespace kestrun
