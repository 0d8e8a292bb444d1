#pragma once
// How much chrome a chart shows for its height: the plot alone, a title, an inline legend or the full
// legend below the plot, and how many legend rows fit.
#include <cstddef>
#include <optional>
#include <vector>

#include "core/common/enum_names.h"

namespace kestrun {

struct KestrunVariable;

enum class ChartChromeDensity { minimal, tight, compact, full };
KESTRUN_ENUM_NAMES(ChartChromeDensity, "minimal", "tight", "compact", "full");

// What the layout shows below (or beside) the chart stack.
enum class ChartLegendPlacement { none, valueOnlyBesideTitle, inlineBelow, richBelow };

inline constexpr double kUnboundedChartHeight = 300;

// The height the chart lays out with: the available height, 300 when unbounded.
double chartLayoutHeight(std::optional<double> availableHeight);

// One row per series, one per child of a composite series that has children.
size_t legendRowCount(const std::vector<KestrunVariable>& series);

// Rows of the full legend that fit a chart of height h (at least 1).
size_t legendRowsForHeight(double height);

ChartChromeDensity chartChromeDensity(bool hasTitle, size_t legendRows, double height);

struct ChartChromeLayout {
  ChartChromeDensity density = ChartChromeDensity::minimal;
  bool showTitle = false;  // the floating title band over the plot
  ChartLegendPlacement legend = ChartLegendPlacement::none;
  size_t richLegendMaxRows = 0;
  double legendGap = 0;  // between the chart stack and a legend below it
};

ChartChromeLayout chartChromeLayout(bool hasTitle, bool showLegend, size_t legendRows, double height);

}  // namespace kestrun
