#include "core/graph/plot/axis/chart_axis_label_adapter.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <numbers>
#include <regex>
#include <set>

#include "core/common/text.h"
#include "core/graph/graph_axis_labels.h"
#include "core/graph/plot/axis/chart_axis_scale.h"
#include "core/ui_rules/value_formatters.h"

namespace kestrun {
namespace {

using Adapter = ChartAxisLabelAdapter;

bool usableInterval(double interval) { return std::isfinite(interval) && interval > 0; }

// How far an edge value lies from the label grid inside the range; absent for values that are no edge.
std::optional<double> edgeDistance(double v, const AxisTitlePosition& p) {
  const double i = p.interval;
  if (v == p.min) return std::ceil(v / i) * i - v;
  if (v == p.max) return v - std::floor(v / i) * i;
  return std::nullopt;
}

bool isEdge(double v, const AxisTitlePosition& p) { return v == p.min || v == p.max; }

// A real number as a text's whole content (surrounding blanks allowed), as a value formatter may answer.
bool parsesAsReal(const std::string& text) {
  const std::string t = trimmed(text);
  if (t.empty()) return false;
  if (t == "NaN" || t == "Infinity" || t == "-Infinity") return true;
  char* end = nullptr;
  std::strtod(t.c_str(), &end);
  return end == t.c_str() + t.size() && t.find_first_of("xXpP") == std::string::npos &&
         t.find("inf") == std::string::npos && t.find("nan") == std::string::npos;
}

// The first ".0" at the end of a number (followed by a blank or the end) removed: "5.0 km" → "5 km".
std::string withoutFirstPointZero(std::string text) {
  for (size_t i = 0; i + 1 < text.size(); ++i)
    if (text[i] == '.' && text[i + 1] == '0' && (i + 2 == text.size() || std::isspace(static_cast<unsigned char>(text[i + 2])))) {
      text.erase(i, 2);
      break;
    }
  return text;
}

size_t codePointCount(std::string_view s) {
  size_t n = 0;
  for (unsigned char c : s)
    if ((c & 0xC0) != 0x80) ++n;
  return n;
}

// The secondary value shown at primary height y.
double secondaryValueAt(double y, const ChartAxisConfig& axis) {
  const double s0 = axis.secondaryMinY.value_or(0), s1 = axis.secondaryMaxY.value_or(1);
  const double span = axis.maxY - axis.minY;
  return span <= 0 ? s0 : s0 + (y - axis.minY) / span * (s1 - s0);
}

bool yLabelDropped(double y, const AxisTitlePosition& p) {
  return Adapter::crowdsNeighbourTick(y, p) || Adapter::offGridEdgeLabel(y, p) || Adapter::thinnedForHeight(y, p) ||
         Adapter::edgeLabelCrowdsPixels(y, 18, p);
}

}  // namespace

bool ChartAxisLabelAdapter::crowdsNeighbourTick(double v, const AxisTitlePosition& p) {
  if (!usableInterval(p.interval)) return false;
  const auto d = edgeDistance(v, p);
  return d && *d > 1e-6 * p.interval && *d < 0.6 * p.interval;
}

bool ChartAxisLabelAdapter::edgeLabelCrowdsPixels(double v, double labelWidth, const AxisTitlePosition& p) {
  if (!usableInterval(p.interval) || p.max - p.min <= 0) return false;
  const auto d = edgeDistance(v, p);
  return d && *d > 1e-6 * p.interval && *d / (p.max - p.min) * p.axisLength < 1.6 * labelWidth;
}

bool ChartAxisLabelAdapter::offGridEdgeLabel(double y, const AxisTitlePosition& p) {
  if (!usableInterval(p.interval) || !isEdge(y, p)) return false;
  return std::fabs(y / p.interval - std::round(y / p.interval)) > 1e-6;
}

bool ChartAxisLabelAdapter::thinnedForHeight(double y, const AxisTitlePosition& p) {
  if (!usableInterval(p.interval) || p.max - p.min <= 0) return false;
  const double pixels = p.axisLength * p.interval / (p.max - p.min);
  if (!std::isfinite(pixels) || pixels <= 0) return false;
  if (isEdge(y, p) && pixels < 28.8) return true;
  if (pixels >= 18) return false;
  const auto k = static_cast<int64_t>(std::ceil(18 / pixels));
  return static_cast<int64_t>(std::llround(y / p.interval)) % k != 0;
}

bool ChartAxisLabelAdapter::indexThinned(int i, int n, int stride) {
  if (stride <= 1 || n <= 1 || i <= 0 || i >= n - 1) return false;
  const int last = n - 1;
  const int r = last % stride;
  if (r != 0 && i == last - r) return true;  // the stride position just before the last would crowd it
  return i % stride != 0;
}

int ChartAxisLabelAdapter::bottomLabelMaxCount(std::optional<double> availableWidth, double labelWidth) {
  const double width = availableWidth.value_or(360);
  const double usable = std::max(width - 48, 1.0);
  return static_cast<int>(std::clamp(std::floor(usable / labelWidth), 2.0, 7.0));
}

int ChartAxisLabelAdapter::bottomLabelStride(int itemCount, int maxLabels) {
  if (itemCount <= 1) return 1;
  return std::clamp((itemCount + maxLabels - 1) / maxLabels, 1, itemCount);
}

std::optional<double> ChartAxisLabelAdapter::bottomLabelInterval(double labelWidth, double availableWidth, double maxX,
                                                                 double minX, double yAxisGutter) {
  if (maxX - minX <= 0 || !std::isfinite(availableWidth) || availableWidth <= 0) return std::nullopt;
  const double count = std::clamp(std::floor(std::max(availableWidth - yAxisGutter, 1.0) / labelWidth), 2.0, 7.0);
  return (maxX - minX) / std::max(count - 1, 1.0);
}

bool ChartAxisLabelAdapter::rangeWithinOneYear(const ChartAxisConfig& axis, const std::vector<double>& reindexed) {
  const double first = reindexed.empty() ? axis.minX : reindexed.front();
  const double last = reindexed.empty() ? axis.maxX : reindexed.back();
  if (!std::isfinite(first) || !std::isfinite(last) || first == 0 || std::fabs(first) < 1e11) return false;
  return DateTime::fromMillisecondsSinceEpoch(std::llround(first)).year() ==
         DateTime::fromMillisecondsSinceEpoch(std::llround(last)).year();
}

double ChartAxisLabelAdapter::approxBottomLabelWidth(const ChartAxisConfig& axis, XAxisType t, bool withinOneYear) {
  switch (t) {
    case XAxisType::intraDay:
    case XAxisType::minute:
    case XAxisType::hour: return 44;
    case XAxisType::date: return withinOneYear ? 60 : 92;
    case XAxisType::month:
    case XAxisType::week: return 72;
    case XAxisType::record: return 20;
    case XAxisType::category: {
      if (axis.categoryLabels.empty()) return 48;
      size_t longest = 0;
      for (const auto& [_, label] : axis.categoryLabels) longest = std::max(longest, codePointCount(label));
      return std::clamp(7.0 * static_cast<double>(longest), 24.0, 72.0);
    }
  }
  return 48;
}

BottomAxisLayout ChartAxisLabelAdapter::bottomAxisLayout(std::optional<double> availableWidth,
                                                         const ChartAxisConfig& axis,
                                                         const std::vector<double>& reindexed, XAxisType t) {
  BottomAxisLayout layout;
  if (!reindexed.empty()) layout.itemCount = static_cast<int>(reindexed.size());
  else if (t == XAxisType::category) layout.itemCount = static_cast<int>(axis.categoryLabels.size());
  else if (t == XAxisType::record)
    layout.itemCount = std::max(static_cast<int>(std::ceil(axis.maxX - axis.minX)) + 1, 1);
  const double labelWidth = approxBottomLabelWidth(axis, t, rangeWithinOneYear(axis, reindexed));
  layout.maxLabels = bottomLabelMaxCount(availableWidth, labelWidth);
  layout.stride = bottomLabelStride(layout.itemCount, layout.maxLabels);
  const bool slantable = t == XAxisType::category || t == XAxisType::date || t == XAxisType::hour ||
                         t == XAxisType::minute || t == XAxisType::intraDay;
  layout.slanted = layout.stride > 1 && slantable && labelWidth > 60;
  layout.reservedSize = layout.slanted ? 64 : 34;
  return layout;
}

double ChartAxisLabelAdapter::niceTimeInterval(double raw) {
  static constexpr double kSteps[] = {1,    5,    10,   15,   30,    60,    120,   300,  600,
                                      900,  1800, 3600, 7200, 10800, 21600, 43200, 86400};
  for (double s : kSteps)
    if (s >= raw) return s;
  return std::ceil(raw / 86400) * 86400;
}

bool ChartAxisLabelAdapter::isSecondsDuration(std::optional<std::string_view> metric) {
  if (!metric || metric->empty()) return false;
  static const std::regex hour("^0?1(:00){1,2}$|^1h( 0m)?$|^60m$");
  static const std::regex hourAndHalf("^0?1:30(:00)?$|^1h 30m$|^90m$");
  return std::regex_match(formatY(metric, 3600), hour) && std::regex_match(formatY(metric, 5400), hourAndHalf);
}

std::optional<double> ChartAxisLabelAdapter::yAxisLabelInterval(std::optional<double> maxY, std::optional<double> minY,
                                                                std::optional<std::string_view> metric) {
  if (!maxY || !minY) return std::nullopt;
  const double span = *maxY - *minY;
  if (!std::isfinite(span) || !(span > 0)) return std::nullopt;
  return isSecondsDuration(metric) ? niceTimeInterval(span / 4) : niceInterval(span / 4);
}

std::string ChartAxisLabelAdapter::formatY(std::optional<std::string_view> metric, double value) {
  if (value == 0) return "0";
  if (metric && !metric->empty()) {
    std::string text = attemptToFormatVariableData(*metric, Json(value));
    if (!parsesAsReal(text)) return withoutFirstPointZero(std::move(text));
  }
  if (!std::isfinite(value) || value != std::trunc(value)) return fixedDecimals(value, 1);
  const double magnitude = std::fabs(value);
  if (magnitude >= 1'000'000) return fixedDecimals(value / 1'000'000, 1) + "M";
  if (magnitude >= 10'000) return fixedDecimals(value / 1'000, 1) + "k";
  return std::to_string(static_cast<int64_t>(value));
}

double ChartAxisLabelAdapter::reservedYAxisSize(std::optional<std::string_view> metric) {
  if (!metric || metric->empty()) return 50;
  const std::string lower = asciiLower(*metric);
  for (const char* word : {"duration", "time", "distance", "length", "speed", "pace", "velocity"})
    if (lower.find(word) != std::string::npos) return 64;
  return 50;
}

double ChartAxisLabelAdapter::measuredYAxisSize(const std::optional<std::string>& metric, const ChartAxisConfig& axis,
                                                const ChartTextStyle& style, const TextMeasurer& measurer,
                                                double textScale, bool secondary) {
  const std::optional<std::string_view> metricView = metric ? std::optional<std::string_view>(*metric) : std::nullopt;
  const auto interval = yAxisLabelInterval(axis.maxY, axis.minY, secondary ? std::nullopt : metricView);
  if (!std::isfinite(axis.minY) || !std::isfinite(axis.maxY) || !interval) return reservedYAxisSize(metricView);
  std::set<double> candidates{axis.minY, axis.maxY};
  for (auto k = static_cast<int64_t>(std::ceil(axis.minY / *interval));
       k <= static_cast<int64_t>(std::floor(axis.maxY / *interval)) && candidates.size() < 64; ++k)
    candidates.insert(static_cast<double>(k) * *interval);
  double widest = 0;
  for (double v : candidates) {
    const double shown = secondary ? secondaryValueAt(v, axis) : v;
    widest = std::max(widest, measurer.width(formatY(metricView, shown), style, textScale));
  }
  return std::clamp(std::ceil(widest + 4 + 2), 16.0, 120.0);
}

ChartAxisTitles ChartAxisLabelAdapter::buildTitles(const TitleInputs& in) {
  const ChartAxisConfig axis = in.axis;
  const BottomAxisLayout layout = bottomAxisLayout(in.availableWidth, axis, in.reindexedXValues, in.xAxisType);
  const bool withinYear = rangeWithinOneYear(axis, in.reindexedXValues);
  const double labelWidth = approxBottomLabelWidth(axis, in.xAxisType, withinYear);
  const std::optional<std::string_view> primary =
      in.primaryMetric ? std::optional<std::string_view>(*in.primaryMetric) : std::nullopt;

  ChartAxisTitles titles;

  // Left: the primary y axis.
  titles.left.show = in.showYLabels;
  titles.left.reservedSize = measuredYAxisSize(in.primaryMetric, axis, in.labelStyle, in.measurer, in.textScale);
  titles.left.interval = yAxisLabelInterval(axis.maxY, axis.minY, primary);
  titles.left.minIncluded = titles.left.maxIncluded = true;
  const bool bottomShown = in.showXLabels;
  titles.left.label = [metric = in.primaryMetric, bottomShown](double y, const AxisTitlePosition& p)
      -> std::optional<ChartAxisLabel> {
    if (yLabelDropped(y, p)) return std::nullopt;
    return ChartAxisLabel{formatY(metric, y), 0, !(y == p.min && bottomShown), 0};
  };

  // Right: the secondary y axis, valued on the primary grid.
  titles.right.show = in.showYLabels && axis.hasSecondaryAxis;
  titles.right.reservedSize =
      measuredYAxisSize(in.secondaryMetric, axis, in.labelStyle, in.measurer, in.textScale, true);
  titles.right.minIncluded = titles.right.maxIncluded = true;
  titles.right.label = [axis, metric = in.secondaryMetric, bottomShown](double y, const AxisTitlePosition& p)
      -> std::optional<ChartAxisLabel> {
    if (!axis.hasSecondaryAxis || yLabelDropped(y, p)) return std::nullopt;
    return ChartAxisLabel{formatY(metric, secondaryValueAt(y, axis)), 0, !(y == p.min && bottomShown), 0};
  };

  // Bottom.
  titles.bottom.show = in.showXLabels;
  titles.bottom.reservedSize = layout.reservedSize;
  const bool discrete = !in.reindexedXValues.empty() || in.xAxisType == XAxisType::record ||
                        in.xAxisType == XAxisType::category;
  if (discrete) {
    titles.bottom.interval = layout.stride;
  } else {
    const double span = axis.maxX - axis.minX;
    if (span > 0) {
      const double minimum = span / std::max(layout.maxLabels - 1, 1);
      double meanGap = 0;
      if (axis.xTicks.size() >= 2)
        meanGap = (axis.xTicks.back() - axis.xTicks.front()) / static_cast<double>(axis.xTicks.size() - 1);
      titles.bottom.interval = meanGap > 0 ? std::max(meanGap, minimum) : std::max(span / 5, minimum);
    }
  }
  titles.bottom.label = [axis, layout, labelWidth, withinYear, reindexed = in.reindexedXValues,
                         dateFormat = in.dateFormat, t = in.xAxisType](double x, const AxisTitlePosition& p)
      -> std::optional<ChartAxisLabel> {
    auto text = [&](const Json& value) { return formatGraphXAxisValue(value, t, dateFormat, "", withinYear); };
    auto wrap = [&](std::string label) {
      return layout.slanted ? ChartAxisLabel{std::move(label), -std::numbers::pi / 4, false, 20}
                            : ChartAxisLabel{std::move(label), 0, true, 0};
    };
    const auto i = static_cast<int64_t>(std::llround(x));
    if (t == XAxisType::category) {
      if (i < 0 || i >= layout.itemCount || indexThinned(static_cast<int>(i), layout.itemCount, layout.stride))
        return std::nullopt;
      auto it = axis.categoryLabels.find(i);
      return wrap(it == axis.categoryLabels.end() ? std::string() : it->second);
    }
    if (!reindexed.empty()) {
      const auto n = static_cast<int>(reindexed.size());
      if (i < 0 || i >= n || indexThinned(static_cast<int>(i), n, layout.stride)) return std::nullopt;
      return wrap(text(Json(static_cast<int64_t>(std::llround(reindexed[static_cast<size_t>(i)])))));
    }
    if (t == XAxisType::record) {
      if (i < 0 || i >= layout.itemCount || indexThinned(static_cast<int>(i), layout.itemCount, layout.stride))
        return std::nullopt;
      return wrap(text(Json(i)));
    }
    if (crowdsNeighbourTick(x, p) || edgeLabelCrowdsPixels(x, labelWidth, p)) return std::nullopt;
    return wrap(text(Json(static_cast<int64_t>(std::llround(x)))));
  };
  return titles;
}

}  // namespace kestrun
