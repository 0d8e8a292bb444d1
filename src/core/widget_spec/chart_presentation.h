#pragma once
// The chart view's settings and its series. Every member is carried under the same name into the chart
// configuration; `baseGraphType` is read, kept and compared but never written.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/common/argb_color.h"
#include "core/widget_spec/chart_comparison_settings.h"
#include "core/widget_spec/graph_limit.h"
#include "core/widget_spec/widget_enums.h"
#include "core/widget_spec/widget_presentation.h"

namespace kestrun {

inline constexpr ArgbColor kDefaultSeriesColor = 0xFF2196F3u;

struct ChartSeriesChild {
  std::string key{};
  ArgbColor color = kDefaultSeriesColor;
  int64_t position = 0;
  bool overrideThemeColor = false;

  static ChartSeriesChild fromMap(const Json& map);
  Json toMap() const;  // "key", "color", "position", "overrideThemeColor"
  bool operator==(const ChartSeriesChild&) const = default;
  size_t hash() const;
};

struct ChartSeries {
  std::string key{};  // the `key` of the query metric it draws
  GraphType graphType = GraphType::line;
  ArgbColor color = kDefaultSeriesColor;
  YAxisSide yAxisSide = YAxisSide::left;
  XAxisSide xAxisSide = XAxisSide::bottom;
  int64_t position = 0;
  bool showAverage = false;
  bool showLinearTrend = false;
  bool showMovingAverage = false;
  bool showLabel = false;
  bool showMin = false;
  bool showMax = false;
  GraphValueLabelMode valueLabelMode = GraphValueLabelMode::off;
  bool overrideThemeColor = false;
  std::vector<GraphLimit> limits{};
  std::vector<ChartSeriesChild> children{};

  // An unusable colour gives blue; a missing "valueLabelMode" follows "showLabel"; children are read from
  // "rangeMetrics" when "children" is missing.
  static ChartSeries fromMap(const Json& map);
  Json toMap() const;  // every key, children under "children"
  bool operator==(const ChartSeries&) const = default;
  size_t hash() const;
};

class ChartPresentation final : public WidgetPresentation, public ChartComparisonSettings {
 public:
  BaseGraphType baseGraphType = BaseGraphType::basic;
  CoordinatesType coordinatesType = CoordinatesType::box;
  XAxisType xAxisType = XAxisType::date;
  std::optional<std::string> xAxis{};
  std::optional<std::string> stackedColumn{};
  bool startYAxisFromZero = true;
  bool showLegend = true;
  GraphLegendStyle legendStyle = GraphLegendStyle::classic;
  bool showYLabels = true;
  bool showXLabels = true;
  std::vector<ChartSeries> series{};

  ChartPresentation() = default;
  ChartPresentation(std::vector<ChartSeries> series, XAxisType xAxisType)
      : xAxisType(xAxisType), series(std::move(series)) {}

  WidgetView view() const override { return WidgetView::chart; }
  static std::shared_ptr<const ChartPresentation> fromMap(const Json& map);
  Json toMap() const override;
  size_t hash() const override;
  bool equals(const WidgetPresentation& other) const override;
  bool operator==(const ChartPresentation& other) const { return equals(other); }
};

}  // namespace kestrun
