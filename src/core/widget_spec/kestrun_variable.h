#pragma once
// One plotted series of a chart: the metric, how it is aggregated and drawn, its overlays, limits, own
// filters and time range, and for a composite series the child series it is made of.
#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/kernel/json.h"
#include "core/widget_spec/graph_limit.h"
#include "core/widget_spec/kestrun_filter.h"
#include "core/widget_spec/kestrun_time_range.h"
#include "core/widget_spec/metric_statistics.h"
#include "core/widget_spec/widget_enums.h"

namespace kestrun {

struct KestrunVariable {
  // Defaults are those of a series made in code; fromMap applies the stored form's own defaults.
  std::string key{};
  std::string metric{};
  std::string name{};
  ArgbColor color = kOpaqueBlack;
  GraphType type = GraphType::line;
  CalculationType calculationType = CalculationType::sum;
  std::string stackedColumn{};
  int64_t position = 0;
  std::vector<GraphLimit> limits{};
  bool showAverage = true;
  bool showLinearTrend = false;
  bool showMovingAverage = false;
  bool showLabel = false;
  bool showMin = true;
  bool showMax = true;
  GraphValueLabelMode valueLabelMode = GraphValueLabelMode::off;
  YAxisSide yAxisSide = YAxisSide::left;
  XAxisSide xAxisSide = XAxisSide::bottom;
  std::vector<KestrunVariable> children{};
  std::vector<KestrunFilter> filters{};
  std::optional<KestrunTimeRange> timeRange{};
  bool overrideThemeColor = false;

  // Reads "variable" for a missing "metric" and "rangeMetrics" for missing "children".
  // Throws TypeError for values of the wrong kind; nested limits, filters and time ranges throw as they do.
  static KestrunVariable fromMap(const Json& map);
  Json toMap() const;  // every key, always
  std::string toJson() const;

  struct Changes {
    std::optional<CalculationType> calculationType{};
    std::optional<std::vector<KestrunVariable>> children{};
    std::optional<ArgbColor> color{};
    std::optional<std::vector<KestrunFilter>> filters{};
    std::optional<std::string> key{};
    std::optional<std::vector<GraphLimit>> limits{};
    std::optional<std::string> metric{};
    std::optional<std::string> name{};
    std::optional<int64_t> position{};
    std::optional<bool> showAverage{};
    std::optional<bool> showLinearTrend{};
    std::optional<bool> showMovingAverage{};
    std::optional<KestrunTimeRange> timeRange{};
    std::optional<GraphType> type{};
    std::optional<GraphValueLabelMode> valueLabelMode{};
    std::optional<XAxisSide> xAxisSide{};
    std::optional<YAxisSide> yAxisSide{};
  };
  KestrunVariable copyWith(const Changes& changes) const;

  bool isComposite() const { return kestrun::isComposite(type); }
  // The series to query: the children of a composite series, else the series itself.
  std::vector<KestrunVariable> queryVariables() const;
  // The series followed by all its descendants, depth first.
  std::vector<KestrunVariable> flattenTree() const;

  // Equality and hash cover the whole tree, so equal series always hash alike.
  bool operator==(const KestrunVariable& other) const;
  size_t hash() const;
  std::string toString() const;
};

// A deep copy with fresh keys for duplicating a series; children get their list index as position.
KestrunVariable cloneKestrunVariableWithFreshKeys(const KestrunVariable& variable,
                                                  const std::function<std::string()>& freshKey,
                                                  std::optional<int64_t> position = std::nullopt,
                                                  std::optional<ArgbColor> color = std::nullopt);

// Row keys of a series' values: "training.distance.sum", "training.distance", "training.distance.cumulative"
// (or the series key itself when preferKey is true and the key is not empty).
std::string kestrunVariableSeriesValueKey(const KestrunVariable& variable, bool preferKey = false);
std::string kestrunVariableRawValueKey(const KestrunVariable& variable, bool preferKey = false);
std::string kestrunVariableCumulativeRawValueKey(const KestrunVariable& variable, bool preferKey = false);

// A series with the rows loaded for it and their statistics (written only).
struct KestrunVariableWithData {
  KestrunVariable variable;
  std::vector<Json> data;
  std::vector<Json> seriesData;
  std::optional<MetricStatistics> statistics{};
  std::optional<std::map<std::string, MetricStatistics>> childMetricStatistics{};
  int64_t dataPointCount = 0;

  Json toMap() const;
  std::string toJson() const;
  // Rows are equal when they hold the same keys with equal values, in any key order.
  bool operator==(const KestrunVariableWithData& other) const;
  size_t hash() const;
  std::string toString() const;
};

}  // namespace kestrun

template <>
struct std::hash<kestrun::KestrunVariable> {
  size_t operator()(const kestrun::KestrunVariable& v) const noexcept { return v.hash(); }
};
