#include "core/graph/graph_series_mapping.h"

#include <unordered_set>

namespace kestrun {
namespace {

const QueryMetric* queryMetricOf(const QueryMetricsByKey& byKey, const std::string& key) {
  auto it = byKey.find(key);
  return it == byKey.end() ? nullptr : &it->second;
}

// The query half of a variable: taken from its query metric, or the defaults of a series without one.
void applyQueryMetric(KestrunVariable& v, const QueryMetric* q) {
  v.metric = q ? q->metric : std::string();
  v.name = q ? q->name : std::string();
  v.calculationType = q ? q->calculationType : CalculationType::sum;
  v.filters = q ? q->filters : std::vector<KestrunFilter>{};
  v.timeRange = q ? q->timeRange : std::nullopt;
  v.stackedColumn.clear();
}

// Leaf series in query order, the first of each key only.
template <class F>
void forEachQueriedVariable(const std::vector<KestrunVariable>& variables, F f) {
  std::unordered_set<std::string> seen;
  auto visit = [&](const KestrunVariable& v) {
    if (seen.insert(v.key).second) f(v);
  };
  for (const auto& v : variables)
    for (const auto& queried : v.queryVariables()) visit(queried);
}

}  // namespace

KestrunVariable kestrunVariableFromChartSeries(const QueryMetricsByKey& queryMetricsByKey, const ChartSeries& series) {
  KestrunVariable v;
  v.key = series.key;
  applyQueryMetric(v, queryMetricOf(queryMetricsByKey, series.key));
  v.color = series.color;
  v.type = series.graphType;
  v.position = series.position;
  v.limits = series.limits;
  v.showAverage = series.showAverage;
  v.showLinearTrend = series.showLinearTrend;
  v.showMovingAverage = series.showMovingAverage;
  v.showLabel = series.showLabel;
  v.showMin = series.showMin;
  v.showMax = series.showMax;
  v.valueLabelMode = series.valueLabelMode == GraphValueLabelMode::off && series.showLabel ? GraphValueLabelMode::all
                                                                                            : series.valueLabelMode;
  v.yAxisSide = series.yAxisSide;
  v.xAxisSide = series.xAxisSide;
  v.children.reserve(series.children.size());
  for (const auto& child : series.children)
    v.children.push_back(kestrunChildVariableFromPresentation(child, queryMetricsByKey));
  v.overrideThemeColor = series.overrideThemeColor;
  return v;
}

KestrunVariable kestrunChildVariableFromPresentation(const ChartSeriesChild& child,
                                                     const QueryMetricsByKey& queryMetricsByKey) {
  KestrunVariable v;
  v.key = child.key;
  applyQueryMetric(v, queryMetricOf(queryMetricsByKey, child.key));
  v.color = child.color;
  v.type = GraphType::line;
  v.position = child.position;
  v.showAverage = true;
  v.showLinearTrend = false;
  v.showMovingAverage = false;
  v.showLabel = false;
  v.showMin = true;
  v.showMax = true;
  v.valueLabelMode = GraphValueLabelMode::off;
  v.yAxisSide = YAxisSide::left;
  v.xAxisSide = XAxisSide::bottom;
  v.overrideThemeColor = child.overrideThemeColor;
  return v;
}

std::vector<KestrunVariable> queryVariablesFromKestrunVariables(const std::vector<KestrunVariable>& variables) {
  std::vector<KestrunVariable> out;
  forEachQueriedVariable(variables, [&](const KestrunVariable& v) { out.push_back(v); });
  return out;
}

std::vector<QueryMetric> queryMetricsFromKestrunVariables(const std::vector<KestrunVariable>& variables) {
  std::vector<QueryMetric> out;
  forEachQueriedVariable(variables, [&](const KestrunVariable& v) {
    out.push_back(QueryMetric{v.key, v.metric, v.name.empty() ? v.metric : v.name, v.calculationType, v.filters,
                              v.timeRange});
  });
  return out;
}

std::vector<ChartSeries> chartSeriesFromKestrunVariables(const std::vector<KestrunVariable>& variables) {
  std::vector<ChartSeries> out;
  out.reserve(variables.size());
  for (const auto& v : variables) {
    ChartSeries s;
    s.key = v.key;
    s.graphType = v.type;
    s.color = v.color;
    s.yAxisSide = v.yAxisSide;
    s.xAxisSide = v.xAxisSide;
    s.position = v.position;
    s.showAverage = v.showAverage;
    s.showLinearTrend = v.showLinearTrend;
    s.showMovingAverage = v.showMovingAverage;
    s.showLabel = v.showLabel;
    s.showMin = v.showMin;
    s.showMax = v.showMax;
    s.valueLabelMode = v.valueLabelMode;
    s.overrideThemeColor = v.overrideThemeColor;
    s.limits = v.limits;
    s.children.reserve(v.children.size());
    for (const auto& c : v.children) s.children.push_back(ChartSeriesChild{c.key, c.color, c.position, c.overrideThemeColor});
    out.push_back(std::move(s));
  }
  return out;
}

}  // namespace kestrun
