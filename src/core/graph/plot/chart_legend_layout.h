#pragma once
// The sums behind the two chart legends: which glyph a series gets, the statistic columns and how many
// rows the table shows, how many names fit on the inline line, and the short number form of a statistic.
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/common/enum_names.h"
#include "core/widget_spec/kestrun_variable.h"
#include "core/widget_spec/widget_enums.h"

class QLocale;

namespace kestrun {

enum class LegendGlyph { line, smoothLine, bar, area, point, range };
KESTRUN_ENUM_NAMES(LegendGlyph, "line", "smoothLine", "bar", "area", "point", "range");

LegendGlyph legendGlyphFor(GraphType type);

// "min", "avg", "max" when the width is unbounded or at least 300, else "avg" alone.
std::vector<std::string> legendStatColumns(std::optional<double> availableWidth);
// (width - 24 - 22 - 40) / columns, clamped to 0 .. 68; 68 when unbounded.
double legendStatColumnWidth(std::optional<double> availableWidth, size_t columns);

struct LegendRowsShown {
  size_t seriesRows = 0;
  size_t moreCount = 0;  // the "+N more" row when above 0
};
// Never more than maxRows rows: when the rows do not fit, the last one counts the rest.
LegendRowsShown legendRowsShown(size_t rows, std::optional<size_t> maxRows);
std::string legendMoreText(size_t count);  // "+3 more"

// Leading names of the inline legend that fit: each entry its name + 18 (and 10 before all but the first),
// keeping room for the "+N" of the rest (`countWidth(n)` + 10). All when the width is unbounded.
size_t inlineLegendEntriesThatFit(const std::vector<double>& nameWidths, std::optional<double> availableWidth,
                                  const std::function<double(size_t remaining)>& countWidth);

// 0 decimals from 100, 1 from 10, else 2, grouped, in the locale's pattern ("1,235", "12.3", "0.50").
std::string formatLegendNumber(double value);
std::string formatLegendNumber(double value, const QLocale& locale);

// One legend row: a plain series, or one child of a composite series with children (the parent's rows, its
// statistics from the parent's per-child map).
struct LegendRow {
  KestrunVariable variable;
  const std::vector<Json>* seriesData = nullptr;  // the series' rows; outlives the row
  std::optional<MetricStatistics> statistics{};
};
std::vector<LegendRow> flattenLegendRows(const std::vector<KestrunVariableWithData>& series);

// min, average, max: the statistics as they stand, else computed over the rows' numbers at the value key
// (0 each without one).
struct LegendRowStatistics {
  std::optional<Number> min, average, max;
};
LegendRowStatistics legendRowStatistics(const LegendRow& row);

// "N/A", the metric's formatted value, or the short number where the formatter only wrote two decimals.
std::string legendValueText(std::string_view metricKey, const std::optional<Number>& value);
std::string legendDisplayName(const KestrunVariable& variable);

}  // namespace kestrun
