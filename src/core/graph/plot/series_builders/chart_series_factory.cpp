#include "core/graph/plot/series_builders/chart_series_factory.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "core/graph/plot/chart_overlays.h"
#include "core/kernel/errors.h"
#include "core/ui_rules/color_utils.h"

namespace kestrun {
namespace {

ChartSeriesMeta metaOf(const KestrunVariable& v) {
  return {seriesDisplayName(v), v.yAxisSide == YAxisSide::right, v.key};
}

// A child drawn in a composite series: its name, else its metric (with the calculation on a range band).
ChartSeriesMeta childMetaOf(const KestrunVariable& parent, const KestrunVariable& child, bool withCalculation) {
  std::string name = child.name;
  if (name.empty()) name = withCalculation ? seriesYValueKey(child) : child.metric;
  return {std::move(name), parent.yAxisSide == YAxisSide::right, child.key};
}

ChartSeriesBundle lineBundle(ChartLineSeries line, ChartSeriesMeta meta) {
  line.markXOrder();
  ChartSeriesBundle b;
  b.lines.push_back(std::move(line));
  b.meta.push_back(std::move(meta));
  return b;
}

std::vector<ChartSeriesBundle> one(ChartSeriesBundle bundle) {
  std::vector<ChartSeriesBundle> out;
  out.push_back(std::move(bundle));  // a braced list would copy every point
  return out;
}

int64_t roundedX(double x) { return std::isfinite(x) ? static_cast<int64_t>(std::llround(x)) : 0; }

}  // namespace

Argb resolveSeriesColor(const KestrunVariable& variable, const ChartThemeColors& colors) {
  try {
    if (variable.overrideThemeColor) return adaptSeriesColorToBrightness(variable.color, colors.brightness());
    if (auto themed = colors.colorForMetric(variable.metric)) return *themed;
    return adaptSeriesColorToBrightness(variable.color, colors.brightness());
  } catch (...) {
    return kChartStandardBlue;
  }
}

std::string seriesYValueKey(const KestrunVariable& variable) { return kestrunVariableSeriesValueKey(variable); }

std::vector<const KestrunVariable*> childrenByPosition(const KestrunVariable& variable) {
  std::vector<const KestrunVariable*> children;
  for (const auto& c : variable.children) children.push_back(&c);
  std::stable_sort(children.begin(), children.end(), [](const auto* a, const auto* b) { return a->position < b->position; });
  return children;
}

std::string seriesDisplayName(const KestrunVariable& variable) {
  return variable.name.empty() ? seriesYValueKey(variable) : variable.name;
}

std::vector<ChartSeriesBundle> ChartSeriesFactory::createBundles(const ChartSeriesInput& input, bool showDots) {
  switch (input.variable.type) {
    case GraphType::stackedBar:
    case GraphType::stackedBar100:
    case GraphType::stackedArea:
    case GraphType::stackedArea100: return one(buildStacked(input));
    default: return one(createBundle(input, showDots));
  }
}

ChartSeriesBundle ChartSeriesFactory::createBundle(const ChartSeriesInput& input, bool showDots) {
  switch (input.variable.type) {
    case GraphType::line: return buildLine(input, false, showDots);
    case GraphType::smoothLine: return buildLine(input, true, showDots);
    case GraphType::bar: return buildBars(input);
    case GraphType::area: return buildArea(input, showDots);
    case GraphType::point: return buildScatter(input);
    case GraphType::range: return buildRange(input);
    default: throw ArgumentError("Stacked series must be built with createBundles().");
  }
}

ChartSeriesBundle ChartSeriesFactory::buildLine(const ChartSeriesInput& input, bool smooth, bool showDots) {
  ChartLineSeries line;
  line.color = resolveSeriesColor(input.variable, input.colors);
  line.points = buildPlotPoints(input.rows, input.plotted, seriesYValueKey(input.variable));
  line.dots = chartValueLabelDotData(line.color, input.colors, showDots, line.points, input.variable);
  line.curved = smooth;
  line.curveSmoothness = smooth ? 0.2 : 0.35;
  line.preventCurveOverShooting = smooth;
  line.width = 2;
  return lineBundle(std::move(line), metaOf(input.variable));
}

ChartSeriesBundle ChartSeriesFactory::buildArea(const ChartSeriesInput& input, bool showDots) {
  ChartLineSeries line;
  line.color = resolveSeriesColor(input.variable, input.colors);
  line.points = buildPlotPoints(input.rows, input.plotted, seriesYValueKey(input.variable));
  line.dots = chartValueLabelDotData(line.color, input.colors, showDots, line.points, input.variable);
  line.width = 1.5;
  line.areaBelowColor = withAlpha(line.color, 0.35);
  return lineBundle(std::move(line), metaOf(input.variable));
}

ChartSeriesBundle ChartSeriesFactory::buildScatter(const ChartSeriesInput& input) {
  ChartLineSeries line;
  line.points = buildPlotPoints(input.rows, input.plotted, seriesYValueKey(input.variable));
  line.color = kChartTransparent;
  line.width = 0;
  line.dots.show = true;
  line.dots.plain = {4, resolveSeriesColor(input.variable, input.colors)};
  return lineBundle(std::move(line), metaOf(input.variable));
}

ChartSeriesBundle ChartSeriesFactory::buildBars(const ChartSeriesInput& input) {
  const Argb color = resolveSeriesColor(input.variable, input.colors);
  const std::string key = seriesYValueKey(input.variable);
  const bool dateLike = isDateLikeChartAxis(input.xAxisType);
  ChartSeriesBundle b;
  b.kind = ChartBundleKind::bar;
  int64_t ordinal = 0;
  const bool valuesRead = input.plotted.valueKey == key;
  for (size_t i = 0; i < input.rows.size(); ++i) {
    const Json& row = input.rows[i];
    std::optional<double> value;
    if (valuesRead) {
      if (!std::isnan(input.plotted.ys[i])) value = input.plotted.ys[i];
    } else if (row.is_object()) {
      if (auto it = row.find(key); it != row.end()) value = extractChartNumericValue(*it);
    }
    if (!value) continue;
    BarRod rod{0, *value, resolveChartPointColor(row, input.variable, color), 12, {}};
    b.barGroups.push_back({dateLike ? roundedX(input.plotted.xs[i]) : ordinal, {std::move(rod)}, 2, {}});
    ++ordinal;
  }
  b.meta.push_back(metaOf(input.variable));
  return b;
}

ChartSeriesBundle ChartSeriesFactory::buildRange(const ChartSeriesInput& input) {
  const KestrunVariable& v = input.variable;
  if (v.children.size() != 2) return ChartSeriesBundle::empty();
  const auto children = childrenByPosition(v);
  const KestrunVariable& high = *children.back();
  const KestrunVariable& low = *children.front();
  const Argb color = resolveSeriesColor(v, input.colors);
  ChartSeriesBundle b;
  for (const KestrunVariable* child : {&high, &low}) {
    ChartLineSeries line;
    line.points = buildPlotPoints(input.rows, input.plotted, kestrunVariableSeriesValueKey(*child, true));
    line.color = withAlpha(color, 0.5);
    line.width = 1;
    line.markXOrder();
    b.lines.push_back(std::move(line));
    b.meta.push_back(childMetaOf(v, *child, true));
  }
  b.betweenBars.push_back({0, 1, withAlpha(color, 0.25), std::nullopt});
  return b;
}

ChartSeriesBundle ChartSeriesFactory::buildStacked(const ChartSeriesInput& input) {
  const KestrunVariable& v = input.variable;
  if (v.children.empty()) return ChartSeriesBundle::empty();
  const auto children = childrenByPosition(v);
  const std::vector<double>& xs = input.plotted.xs;
  const size_t n = input.rows.size();

  std::vector<std::vector<std::optional<double>>> values;
  values.reserve(children.size());
  for (const auto* child : children) {
    std::vector<std::optional<double>> column;
    column.reserve(n);
    for (const auto& row : input.rows) column.push_back(extractChartYValue(row, *child, true));
    values.push_back(std::move(column));
  }
  if (v.type == GraphType::stackedBar100 || v.type == GraphType::stackedArea100) {
    const auto shares = normalizeStackedValuesTo100(values, xs);
    for (size_t k = 0; k < values.size(); ++k)
      for (size_t i = 0; i < n; ++i) {
        auto it = shares.find(xs[i]);
        values[k][i] = it != shares.end() && k < it->second.size() ? std::optional(it->second[k]) : std::nullopt;
      }
  }
  const Brightness brightness = input.colors.brightness();
  ChartSeriesBundle b;
  for (const auto* child : children) b.meta.push_back(childMetaOf(v, *child, false));

  if (v.type == GraphType::stackedBar || v.type == GraphType::stackedBar100) {
    b.kind = ChartBundleKind::bar;
    const bool dateLike = isDateLikeChartAxis(input.xAxisType);
    for (size_t i = 0; i < n; ++i) {
      BarRod rod{0, 0, kChartTransparent, 10, {}};
      double sum = 0;
      for (size_t k = 0; k < children.size(); ++k) {
        const double value = values[k][i].value_or(0);
        rod.stackItems.push_back({sum, sum + value, adaptSeriesColorToBrightness(children[k]->color, brightness)});
        sum += value;
      }
      rod.toY = sum;
      b.barGroups.push_back({dateLike ? roundedX(xs[i]) : static_cast<int64_t>(i), {std::move(rod)}, 2, {}});
    }
    return b;
  }

  std::vector<double> totals(n, 0.0);
  for (size_t k = 0; k < children.size(); ++k) {
    const Argb color = adaptSeriesColorToBrightness(children[k]->color, brightness);
    ChartLineSeries line;
    line.color = color;
    line.width = 1.5;
    line.points.reserve(n);
    for (size_t i = 0; i < n; ++i) {
      totals[i] += values[k][i].value_or(0);
      line.points.push_back({xs[i], totals[i]});
    }
    line.markXOrder();
    if (k == 0) line.areaBelowColor = withAlpha(color, 0.5);
    else b.betweenBars.push_back({static_cast<int>(k - 1), static_cast<int>(k), withAlpha(color, 0.5), std::nullopt});
    b.lines.push_back(std::move(line));
  }
  return b;
}

}  // namespace kestrun
