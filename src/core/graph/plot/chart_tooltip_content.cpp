#include "core/graph/plot/chart_tooltip_content.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "core/graph/graph_axis_labels.h"
#include "core/graph/graph_tag_lookup.h"
#include "core/graph/plot/series_builders/chart_series_factory.h"
#include "core/ui_rules/color_utils.h"
#include "core/ui_rules/value_formatters.h"

namespace kestrun {
namespace {

constexpr double kSameX = 0.001;

// The first row (in row order) whose plotted x lies within 0.001 of the target.
std::optional<size_t> firstRowAt(const PlottedRows& plotted, double target) {
  const auto& xs = plotted.xs;
  if (plotted.ascending) {
    // Rows before the partition point all lie at least 0.001 below the target.
    auto it = std::partition_point(xs.begin(), xs.end(), [&](double x) { return x - target <= -kSameX; });
    if (it != xs.end() && std::fabs(*it - target) < kSameX) return static_cast<size_t>(it - xs.begin());
    return std::nullopt;
  }
  for (size_t i = 0; i < xs.size(); ++i)
    if (std::fabs(xs[i] - target) < kSameX) return i;
  return std::nullopt;
}

std::optional<double> childValue(const Json& row, const KestrunVariable& child) {
  if (!row.is_object()) return std::nullopt;
  auto it = row.find(kestrunVariableSeriesValueKey(child, true));
  return it == row.end() ? std::nullopt : extractChartNumericValue(*it);
}

std::string formatted(const std::string& metric, double value) {
  return attemptToFormatVariableData(metric, Json(value));
}

std::string labelOf(const KestrunVariable& v) { return v.name.empty() ? v.metric : v.name; }

}  // namespace

char32_t chartTooltipIcon(GraphType type) {
  switch (type) {
    case GraphType::line:
    case GraphType::smoothLine: return kChartGlyphLine;
    case GraphType::bar: return kChartGlyphBar;
    case GraphType::point: return kChartGlyphPoint;
    case GraphType::stackedBar:
    case GraphType::stackedBar100: return kChartGlyphStackedBar;
    case GraphType::area:
    case GraphType::range:
    case GraphType::stackedArea:
    case GraphType::stackedArea100: return kChartGlyphArea;
  }
  return kChartGlyphLine;
}

std::optional<std::pair<size_t, size_t>> resolveDifferencePairIndices(
    const std::vector<ChartDifferenceCandidate>& entries, const std::vector<std::string>& keys) {
  if (entries.size() < 2) return std::nullopt;
  size_t first = 0, second = 1;
  if (keys.size() == 2) {
    auto indexOf = [&](const std::string& key) -> std::optional<size_t> {
      for (size_t i = 0; i < entries.size(); ++i)
        if (entries[i].key == key) return i;
      return std::nullopt;
    };
    const auto a = indexOf(keys[0]), b = indexOf(keys[1]);
    if (!a || !b) return std::nullopt;
    first = *a;
    second = *b;
  }
  if (first == second || entries[first].secondaryAxis != entries[second].secondaryAxis) return std::nullopt;
  return std::pair{first, second};
}

std::optional<ChartTooltipFooter> buildDifferenceFooter(const std::vector<ChartComparisonPoint>& points) {
  if (points.size() != 2) return std::nullopt;
  const auto& a = points[0];
  const auto& b = points[1];
  const double d = a.y - b.y;
  ChartTooltipFooter footer{formatted(a.metric, std::fabs(d)), d > 0 ? a.color : b.color, std::nullopt};
  if (d > 0) footer.icon = kChartGlyphHigher;
  if (d < 0) footer.icon = kChartGlyphLower;
  return footer;
}

std::optional<ChartTooltipData> buildChartTooltip(const ChartTooltipInputs& in, std::optional<double> highlightX) {
  if (!highlightX) return std::nullopt;
  double target = *highlightX;
  if (in.barsReindexed && !in.reindexedXValues.empty()) {
    const auto last = static_cast<double>(in.reindexedXValues.size() - 1);
    target = in.reindexedXValues[static_cast<size_t>(std::clamp(std::round(*highlightX), 0.0, last))];
  }
  const GraphConfiguration& config = in.configuration;
  const Brightness brightness = in.colors.brightness();

  ChartTooltipData data;
  std::optional<Json> xValue;
  bool xValueTaken = false;
  std::vector<ChartComparisonPoint> comparison;
  for (size_t s = 0; s < in.processedSeries.size() && s < in.plotted.size(); ++s) {
    const auto& series = in.processedSeries[s];
    const auto row = firstRowAt(in.plotted[s], target);
    if (!row) continue;
    const Json& r = series.seriesData[*row];
    if (!xValueTaken) {
      xValue = xValueFromDataPoint(r, config.xAxisType, config.xAxis);
      xValueTaken = true;
    }
    const KestrunVariable& v = series.variable;
    const char32_t icon = chartTooltipIcon(v.type);
    if (v.type == GraphType::range && v.children.size() == 2) {
      const auto children = childrenByPosition(v);
      const auto low = childValue(r, *children.front()), high = childValue(r, *children.back());
      if (!low && !high) continue;
      data.entries.push_back({labelOf(v), low ? formatted(v.metric, *low) : "-", resolveSeriesColor(v, in.colors), icon,
                              high ? std::optional(formatted(v.metric, *high)) : std::nullopt});
      continue;
    }
    if (v.isComposite() && v.type != GraphType::range && !v.children.empty()) {
      // Stacked children show their own values, even on a 100 % stack, in the colours they are drawn in.
      for (const auto* child : childrenByPosition(v))
        if (const auto value = childValue(r, *child))
          data.entries.push_back({labelOf(*child), formatted(child->metric, *value),
                                  adaptSeriesColorToBrightness(child->color, brightness), icon, std::nullopt});
      continue;
    }
    const auto value = extractChartYValue(r, v);
    if (!value) continue;
    const Argb color = resolveSeriesColor(v, in.colors);
    comparison.push_back({color, v.key, v.metric, v.yAxisSide == YAxisSide::right, *value});
    data.entries.push_back({labelOf(v), formatted(v.metric, *value), color, icon, std::nullopt});
  }
  if (data.entries.empty()) return std::nullopt;

  if (xValue) data.title = formatGraphXAxisValue(*xValue, config.xAxisType, in.dateFormat, plainText(*xValue));
  if (config.showTags && xValue)
    for (const auto& [name, color] : getTagsForXValue(in.unprocessedSeries, *xValue, config.xAxisType, config.xAxis))
      data.tags.push_back({name, color});
  if (config.fillBetweenPeriodOverPeriod) {
    std::vector<ChartDifferenceCandidate> candidates;
    for (const auto& p : comparison) candidates.push_back({p.key, p.secondary});
    if (const auto pair = resolveDifferencePairIndices(candidates, config.differenceSeriesKeys))
      data.footer = buildDifferenceFooter({comparison[pair->first], comparison[pair->second]});
  }
  return data;
}

}  // namespace kestrun
