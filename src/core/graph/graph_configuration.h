#pragma once
// The complete description of one chart: the series it plots, how rows become x values, the chart-level
// time range and filters, and the display switches. An immutable value: changes make a new record.
// Stored as a JSON map inside saved views; built from a widget specification by the graph widget.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/kernel/json.h"
#include "core/widget_spec/chart_comparison_settings.h"
#include "core/widget_spec/kestrun_filter.h"
#include "core/widget_spec/kestrun_time_range.h"
#include "core/widget_spec/kestrun_variable.h"
#include "core/widget_spec/widget_enums.h"

namespace kestrun {

// The comparison switches (period-over-period, difference keys, correlations, tags, missing points) come
// from ChartComparisonSettings, shared with the chart presentation.
struct GraphConfiguration : ChartComparisonSettings {
  std::string id{};
  BaseGraphType baseGraphType = BaseGraphType::basic;  // legacy: read, compared, never written
  CoordinatesType coordinatesType = CoordinatesType::box;
  std::vector<KestrunVariable> metrics{};
  XAxisType xAxisType = XAxisType::date;
  std::optional<std::string> xAxis{};  // the row field giving the category on a category axis
  std::optional<std::string> stackedColumn{};
  bool startYAxisFromZero = true;
  int64_t position = 0;
  bool showLegend = true;
  GraphLegendStyle legendStyle = GraphLegendStyle::classic;
  bool showYLabels = true;
  bool showXLabels = true;
  std::vector<KestrunFilter> filters{};
  std::optional<KestrunTimeRange> timeRange{};

  // Every key optional (null = missing); legacy "variables" and "datetimerange" stand in for missing
  // "metrics" and "timeRange"; enum names are read tolerantly. Throws TypeError for a present value of the
  // wrong kind ("position" 1.0 included); errors of the series, filter and time-range readers pass through.
  static GraphConfiguration fromMap(const Json& map);
  // The 22 keys in their fixed order; no "baseGraphType".
  Json toMap() const;
  std::string toJson() const;

  // Absent fields keep their value, so a copy can neither clear `xAxis` or `timeRange` nor change the
  // base graph type, coordinates, stacking column, legend style or label switches.
  struct Changes {
    std::optional<std::string> id{};
    std::optional<std::vector<KestrunVariable>> metrics{};
    std::optional<XAxisType> xAxisType{};
    std::optional<std::string> xAxis{};
    std::optional<bool> startYAxisFromZero{};
    std::optional<int64_t> position{};
    std::optional<bool> showLegend{};
    std::optional<std::vector<KestrunFilter>> filters{};
    std::optional<KestrunTimeRange> timeRange{};
    std::optional<bool> periodOverPeriodComparison{};
    std::optional<bool> fillBetweenPeriodOverPeriod{};
    std::optional<std::vector<std::string>> differenceSeriesKeys{};
    std::optional<bool> showCorrelations{};
    std::optional<CorrelationMode> correlationMode{};
    std::optional<std::vector<std::string>> selectedCorrelationMetrics{};
    std::optional<bool> showTags{};
    std::optional<bool> showMissingPoints{};
  };
  GraphConfiguration copyWith(const Changes& changes) const;

  bool operator==(const GraphConfiguration& other) const;
  size_t hash() const;  // agrees with ==
  std::string toString() const;  // "GraphConfiguration(id: a, metrics: 2, position: 0)"
};

}  // namespace kestrun

template <>
struct std::hash<kestrun::GraphConfiguration> {
  size_t operator()(const kestrun::GraphConfiguration& c) const noexcept { return c.hash(); }
};
