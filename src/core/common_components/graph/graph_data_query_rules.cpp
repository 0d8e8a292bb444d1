#include "core/common_components/graph/graph_data_query_rules.h"

#include <charconv>
#include <cmath>
#include <nlohmann/json.hpp>
#include <unordered_map>

#include "core/graph/graph_series_mapping.h"
#include "core/ui_rules/value_formatters.h"
#include "core/widget_spec/chart_presentation.h"
#include "core/widget_spec/widget_data.h"
#include "core/widget_spec/widget_spec_v2.h"

namespace kestrun {
namespace {

// The series made for a metric that no chart series draws.
ChartSeries defaultSeriesForMetric(const QueryMetric& metric, int64_t position) {
  ChartSeries s;
  s.key = metric.key;
  s.graphType = GraphType::line;
  s.color = kDefaultSeriesColor;
  s.yAxisSide = YAxisSide::left;
  s.xAxisSide = XAxisSide::bottom;
  s.position = position;
  s.showAverage = true;
  s.showLinearTrend = false;
  s.showMovingAverage = false;
  s.showLabel = false;
  s.showMin = true;
  s.showMax = true;
  s.valueLabelMode = GraphValueLabelMode::off;
  s.overrideThemeColor = false;
  return s;
}

bool findPath(const std::vector<KestrunVariable>& variables, const std::string& key,
              std::vector<KestrunVariable>& path) {
  for (const auto& v : variables) {
    path.push_back(v);
    if (v.key == key || findPath(v.children, key, path)) return true;
    path.pop_back();
  }
  return false;
}

std::optional<DateTime> rowDate(const Json& raw) {
  if (!raw.is_string()) return std::nullopt;
  return DateTime::tryParse(raw.get_ref<const std::string&>());
}

std::optional<int64_t> recordIndex(const Json& raw) {
  if (raw.is_number()) {
    const double v = raw.get<double>();
    if (!std::isfinite(v)) return std::nullopt;
    return static_cast<int64_t>(std::trunc(v));
  }
  const std::string text = plainText(raw);
  int64_t out = 0;
  const char* begin = text.data();
  const char* end = text.data() + text.size();
  if (begin != end && *begin == '+') ++begin;
  auto [ptr, ec] = std::from_chars(begin, end, out);
  if (ec != std::errc() || ptr != end || begin == end) return std::nullopt;
  return out;
}

const char* inlineXKey(XAxisType axis) {
  switch (axis) {
    case XAxisType::intraDay:
    case XAxisType::minute:
    case XAxisType::hour:
      return "time";
    case XAxisType::date:
      return "date";
    case XAxisType::month:
      return "month";
    case XAxisType::week:
      return "week";
    case XAxisType::category:
      return "category";
    case XAxisType::record:
      return "index";
  }
  return "date";
}

// The prepared row's x (under "date", "category" or "index") copied to the series row's x key.
void copyInlineX(const Json& prepared, Json& row, XAxisType axis) {
  const char* target = inlineXKey(axis);
  const char* source = axis == XAxisType::category ? "category" : axis == XAxisType::record ? "index" : "date";
  if (auto it = prepared.find(source); it != prepared.end()) row[target] = *it;
}

const Json* rowValue(const Json& row, const std::string& key) {
  auto it = row.find(key);
  return it == row.end() ? nullptr : &*it;
}

bool isSessionIdText(const Json& value) { return !value.is_null() && !plainText(value).empty(); }

bool hasTrainingSessionId(const Json& row) {
  if (auto it = row.find("id"); it != row.end() && isSessionIdText(*it)) return true;
  for (auto it = row.begin(); it != row.end(); ++it) {
    const std::string& key = it.key();
    static const std::string suffix = ".training.id";
    if (key.size() >= suffix.size() && key.compare(key.size() - suffix.size(), suffix.size(), suffix) == 0 &&
        isSessionIdText(it.value()))
      return true;
  }
  return false;
}

bool hasTrainingMetric(const Json& row) {
  for (auto it = row.begin(); it != row.end(); ++it) {
    const std::string& key = it.key();
    if (key.rfind("training.", 0) == 0 || key.find(".training.") != std::string::npos) return true;
  }
  return false;
}

}  // namespace

GraphConfiguration defaultGraphConfiguration(std::string id) {
  GraphConfiguration c;
  c.id = std::move(id);
  return c;
}

GraphConfiguration graphConfigurationFromSpec(const KestrunWidgetSpecV2& spec) {
  const auto* chart = spec.presentationAs<ChartPresentation>();
  if (!chart) return defaultGraphConfiguration(spec.id());

  std::vector<std::string> order;
  QueryMetricsByKey byKey;
  auto collect = [&](const QueryMetric& metric) {
    if (byKey.find(metric.key) == byKey.end()) order.push_back(metric.key);
    byKey[metric.key] = metric;
  };
  const auto* query = spec.dataAs<MetricsQueryData>();
  if (query) {
    for (const auto& m : query->metrics) collect(m);
  } else if (const auto* inlineData = spec.dataAs<InlineDatasetData>()) {
    for (const auto& field : inlineData->fields) {
      if (field.key.empty() || field.key == inlineData->xField) continue;
      QueryMetric m;
      m.key = field.key;
      m.metric = field.key;
      m.name = field.name.empty() ? field.key : field.name;
      m.calculationType = CalculationType::average;
      collect(m);
    }
  }

  std::vector<KestrunVariable> metrics;
  for (const auto& s : chart->series) metrics.push_back(kestrunVariableFromChartSeries(byKey, s));
  if (metrics.empty())
    for (size_t i = 0; i < order.size(); ++i)
      metrics.push_back(
          kestrunVariableFromChartSeries(byKey, defaultSeriesForMetric(byKey.at(order[i]), static_cast<int64_t>(i))));

  GraphConfiguration c = defaultGraphConfiguration(spec.id());
  static_cast<ChartComparisonSettings&>(c) = static_cast<const ChartComparisonSettings&>(*chart);
  c.baseGraphType = BaseGraphType::basic;
  c.position = 0;
  c.metrics = std::move(metrics);
  c.coordinatesType = chart->coordinatesType;
  c.xAxisType = chart->xAxisType;
  c.xAxis = chart->xAxis;
  c.stackedColumn = chart->stackedColumn;
  c.startYAxisFromZero = chart->startYAxisFromZero;
  c.showLegend = chart->showLegend;
  c.legendStyle = chart->legendStyle;
  c.showYLabels = chart->showYLabels;
  c.showXLabels = chart->showXLabels;
  if (query) {
    c.filters = query->filters;
    c.timeRange = query->timeRange;
  }
  return c;
}

DateTimeRange expandDateRangeForMetrics(const DateTimeRange& range, const std::vector<KestrunVariable>& variables,
                                        const Clock& clock) {
  DateTimeRange out = range;
  for (const auto& top : variables)
    for (const auto& v : top.flattenTree()) {
      if (!v.timeRange) continue;
      const DateTimeRange own = v.timeRange->toDateTimeRange(false, clock);
      if (own.start.isBefore(out.start)) out.start = own.start;
      if (own.end.isAfter(out.end)) out.end = own.end;
    }
  return out;
}

std::optional<std::vector<KestrunVariable>> kestrunVariablePathByKey(const std::vector<KestrunVariable>& variables,
                                                                     const std::string& key) {
  std::vector<KestrunVariable> path;
  if (!findPath(variables, key, path)) return std::nullopt;
  return path;
}

KestrunTimeRange effectiveTimeRangeForVariable(const std::vector<KestrunVariable>& variables, const std::string& key,
                                               const KestrunTimeRange& graphRange) {
  if (auto path = kestrunVariablePathByKey(variables, key))
    for (auto it = path->rbegin(); it != path->rend(); ++it)
      if (it->timeRange) return *it->timeRange;
  return graphRange;
}

std::vector<KestrunFilter> effectiveFiltersForVariable(const std::vector<KestrunVariable>& variables,
                                                       const std::string& key,
                                                       const std::vector<KestrunFilter>& graphFilters) {
  if (auto path = kestrunVariablePathByKey(variables, key))
    for (auto it = path->rbegin(); it != path->rend(); ++it)
      if (!it->filters.empty()) return it->filters;
  return graphFilters;
}

Json aliasRawDataForVariable(const Json& row, const KestrunVariable& variable) {
  if (variable.key.empty() || variable.metric.empty() || !row.is_object()) return row;
  Json copy = row;
  if (const Json* v = rowValue(row, variable.metric)) copy[kestrunVariableRawValueKey(variable, true)] = *v;
  if (const Json* c = rowValue(row, variable.metric + ".cumulative"))
    copy[kestrunVariableCumulativeRawValueKey(variable, true)] = *c;
  return copy;
}

bool rawDataContainsVariable(const Json& row, const KestrunVariable& variable) {
  if (!row.is_object()) return false;
  for (const auto& leaf : variable.queryVariables()) {
    if (leaf.metric.empty()) continue;
    if (const Json* v = rowValue(row, leaf.metric); v && !v->is_null()) return true;
  }
  return false;
}

KestrunVariable materializeVariableTimeRange(const KestrunVariable& variable, const DateTimeRange& range,
                                             const Clock& clock) {
  KestrunVariable out = variable;
  out.timeRange = KestrunTimeRange::fromDateTimeRange(range);
  for (auto& child : out.children)
    if (child.timeRange) child.timeRange = KestrunTimeRange::fromDateTimeRange(child.timeRange->toDateTimeRange(false, clock));
  return out;
}

InlineDatasetLoadResult loadInlineDatasetSeries(const GraphConfiguration& configuration,
                                                const InlineDatasetData& inlineData) {
  const XAxisType axis = configuration.xAxisType;
  std::vector<Json> prepared;
  std::optional<DateTime> earliest, latest;
  for (const auto& row : inlineData.rows) {
    if (!row.is_object()) continue;
    Json copy = row;
    const Json* raw = rowValue(row, inlineData.xField);
    switch (axis) {
      case XAxisType::intraDay:
      case XAxisType::minute:
      case XAxisType::hour:
      case XAxisType::month:
      case XAxisType::week:
      case XAxisType::date: {
        const auto date = raw ? rowDate(*raw) : std::nullopt;
        if (!date) continue;
        copy["date"] = date->toIso8601String();
        if (axis == XAxisType::date) {
          if (!earliest || date->isBefore(*earliest)) earliest = *date;
          if (!latest || date->isAfter(*latest)) latest = *date;
        }
        break;
      }
      case XAxisType::category:
        if (!raw || raw->is_null()) continue;
        copy["category"] = plainText(*raw);
        break;
      case XAxisType::record: {
        const auto index = raw ? recordIndex(*raw) : std::nullopt;
        if (!index) continue;
        copy["index"] = *index;
        break;
      }
    }
    prepared.push_back(std::move(copy));
  }

  InlineDatasetLoadResult result;
  for (const auto& series : configuration.metrics) {
    if (!series.isComposite() && series.metric.empty()) continue;
    std::vector<Json> rows;
    for (const auto& p : prepared) {
      Json row = Json::object();
      if (!series.isComposite()) {
        const Json* v = rowValue(p, series.key);
        if (!v || !v->is_number()) continue;
        row[series.metric + "." + std::string(toName(series.calculationType))] = *v;
        row[series.metric] = *v;
        row["variable"] = series.metric;
      } else {
        row["variable"] = series.metric;
        bool complete = true;
        for (const auto& child : series.children) {
          const std::string key = kestrunVariableSeriesValueKey(child, true);
          const Json* v = rowValue(p, key);
          if (!v || !v->is_number()) {
            complete = false;
            break;
          }
          row[key] = *v;
        }
        if (!complete) continue;
      }
      copyInlineX(p, row, axis);
      rows.push_back(std::move(row));
    }
    if (rows.empty()) continue;
    KestrunVariableWithData s;
    s.variable = series;
    s.data = rows;
    s.dataPointCount = static_cast<int64_t>(rows.size());
    s.seriesData = std::move(rows);
    result.series.push_back(std::move(s));
  }
  if (axis == XAxisType::date && earliest && latest) result.dateRange = DateTimeRange{*earliest, *latest};
  return result;
}

std::string graphMenuKindText(GraphMenuKind kind) {
  switch (kind) {
    case GraphMenuKind::trainingSession:
      return "GraphMenuKind.trainingSession";
    case GraphMenuKind::dateMenu:
      return "GraphMenuKind.dateMenu";
    case GraphMenuKind::none:
      break;
  }
  return "GraphMenuKind.none";
}

GraphMenuResolution resolveGraphMenuFromData(const std::vector<Json>& rows, XAxisType xAxisType, const Json& xValue) {
  if (xAxisType == XAxisType::record) {
    for (const auto& row : rows)
      if (row.is_object() && hasTrainingSessionId(row) && hasTrainingMetric(row))
        return {GraphMenuKind::trainingSession, row, std::nullopt};
  }
  if (xAxisType == XAxisType::date) {
    std::optional<DateTime> date = rowDate(xValue);
    if (!date && xValue.is_number_integer()) date = DateTime::fromMillisecondsSinceEpoch(xValue.get<int64_t>());
    if (date) return {GraphMenuKind::dateMenu, std::nullopt, *date};
  }
  return {};
}

}  // namespace kestrun
