#include "core/graph/plot/chart_chrome_density.h"

#include <algorithm>
#include <cmath>

#include "core/widget_spec/kestrun_variable.h"

namespace kestrun {

namespace {
constexpr double kLegendRowHeight = 24;
constexpr double kLegendPadding = 12;
constexpr double kLegendHeader = 18;
}  // namespace

double chartLayoutHeight(std::optional<double> availableHeight) {
  return availableHeight && std::isfinite(*availableHeight) ? *availableHeight : kUnboundedChartHeight;
}

size_t legendRowCount(const std::vector<KestrunVariable>& series) {
  size_t rows = 0;
  for (const auto& s : series) rows += s.isComposite() && !s.children.empty() ? s.children.size() : 1;
  return rows;
}

size_t legendRowsForHeight(double height) {
  const double room = std::clamp(0.5 * height, 72.0, 400.0) - kLegendPadding - kLegendHeader;
  return std::max<size_t>(1, static_cast<size_t>(std::max(0.0, std::floor(room / kLegendRowHeight))));
}

ChartChromeDensity chartChromeDensity(bool hasTitle, size_t legendRows, double height) {
  if (height < 110) return ChartChromeDensity::minimal;
  if (height < 170) return ChartChromeDensity::tight;
  if (hasTitle && legendRows == 1) return ChartChromeDensity::compact;
  const size_t shown = std::min(legendRows, legendRowsForHeight(height));
  if (shown <= 1 && legendRows >= 2) return ChartChromeDensity::compact;
  const double legendHeight = static_cast<double>(shown) * kLegendRowHeight + 30;
  return height - 8 - legendHeight >= std::max(0.6 * height, 180.0) ? ChartChromeDensity::full
                                                                      : ChartChromeDensity::compact;
}

ChartChromeLayout chartChromeLayout(bool hasTitle, bool showLegend, size_t legendRows, double height) {
  ChartChromeLayout out;
  out.density = chartChromeDensity(hasTitle, legendRows, height);
  out.showTitle = hasTitle && out.density != ChartChromeDensity::minimal;
  if (out.density == ChartChromeDensity::minimal || !showLegend) return out;
  switch (out.density) {
    case ChartChromeDensity::tight:
    case ChartChromeDensity::compact:
      if (hasTitle && legendRows == 1) {
        out.legend = ChartLegendPlacement::valueOnlyBesideTitle;
      } else if (out.density == ChartChromeDensity::compact) {
        out.legend = ChartLegendPlacement::inlineBelow;
        out.legendGap = 4;
      }
      break;
    case ChartChromeDensity::full:
      out.legend = ChartLegendPlacement::richBelow;
      out.legendGap = 8;
      out.richLegendMaxRows = legendRowsForHeight(height);
      break;
    case ChartChromeDensity::minimal:
      break;
  }
  return out;
}

}  // namespace kestrun
