#pragma once
// What the general chart's tooltip card shows at the cursor: the x as its title, one entry per series with a
// value there, the tags of that x and, when two series are compared, their difference.
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/graph/graph_configuration.h"
#include "core/graph/plot/chart_data_utils.h"
#include "core/graph/plot/models/chart_context.h"
#include "core/graph/plot/models/chart_tooltip_data.h"
#include "core/widget_spec/kestrun_variable.h"

namespace kestrun {

// The icon of an entry by its series' graph type.
char32_t chartTooltipIcon(GraphType type);

// A simple series with a value at the cursor, as the difference footer compares them.
struct ChartComparisonPoint {
  Argb color = 0;
  std::string key;
  std::string metric;
  bool secondary = false;
  double y = 0;
};

struct ChartDifferenceCandidate {
  std::string key;
  bool secondaryAxis = false;
};

// The two entries to compare: the ones `differenceSeriesKeys` names when it names exactly two, else the
// first two; none with fewer than two entries, a key not found, the same entry twice, or different axes.
std::optional<std::pair<size_t, size_t>> resolveDifferencePairIndices(
    const std::vector<ChartDifferenceCandidate>& entries, const std::vector<std::string>& differenceSeriesKeys);
// |a − b| in a's metric, in the colour of the higher series (b's on a tie), with a higher or lower glyph.
std::optional<ChartTooltipFooter> buildDifferenceFooter(const std::vector<ChartComparisonPoint>& points);

struct ChartTooltipInputs {
  const GraphConfiguration& configuration;
  const std::vector<KestrunVariableWithData>& processedSeries;
  const std::vector<PlottedRows>& plotted;  // one per processed series: each row's x, read at the build
  const std::vector<KestrunVariableWithData>& unprocessedSeries;  // their raw rows carry the tags
  std::optional<std::string> dateFormat{};
  const std::vector<double>& reindexedXValues;
  bool barsReindexed = false;
  const ChartThemeColors& colors;
};

// The card at the cursor x (after re-indexing, the real x of the slot under it); none without a value there.
// Entry colours are the colours the series are drawn in.
std::optional<ChartTooltipData> buildChartTooltip(const ChartTooltipInputs& inputs, std::optional<double> highlightX);

}  // namespace kestrun
