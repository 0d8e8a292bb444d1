#include "core/graph/plot/chart_legend_layout.h"

#include <QLocale>
#include <algorithm>
#include <cmath>

namespace kestrun {

LegendGlyph legendGlyphFor(GraphType type) {
  switch (type) {
    case GraphType::line: return LegendGlyph::line;
    case GraphType::smoothLine: return LegendGlyph::smoothLine;
    case GraphType::bar:
    case GraphType::stackedBar:
    case GraphType::stackedBar100: return LegendGlyph::bar;
    case GraphType::area:
    case GraphType::stackedArea:
    case GraphType::stackedArea100: return LegendGlyph::area;
    case GraphType::point: return LegendGlyph::point;
    case GraphType::range: return LegendGlyph::range;
  }
  return LegendGlyph::line;
}

std::vector<std::string> legendStatColumns(std::optional<double> availableWidth) {
  if (!availableWidth || !std::isfinite(*availableWidth) || *availableWidth >= 300) return {"min", "avg", "max"};
  return {"avg"};
}

double legendStatColumnWidth(std::optional<double> availableWidth, size_t columns) {
  if (!availableWidth || !std::isfinite(*availableWidth) || columns == 0) return 68;
  return std::clamp((*availableWidth - 24 - 22 - 40) / static_cast<double>(columns), 0.0, 68.0);
}

LegendRowsShown legendRowsShown(size_t rows, std::optional<size_t> maxRows) {
  if (!maxRows || *maxRows >= rows) return {rows, 0};
  const size_t shown = *maxRows > 0 ? *maxRows - 1 : 0;
  return {shown, rows - shown};
}

std::string legendMoreText(size_t count) { return "+" + std::to_string(count) + " more"; }

size_t inlineLegendEntriesThatFit(const std::vector<double>& nameWidths, std::optional<double> availableWidth,
                                  const std::function<double(size_t remaining)>& countWidth) {
  const size_t n = nameWidths.size();
  if (!availableWidth || !std::isfinite(*availableWidth)) return n;
  double running = 0;
  for (size_t j = 0; j < n; ++j) {
    running += (j > 0 ? 10 : 0) + nameWidths[j] + 18;
    const size_t remaining = n - j - 1;
    const double reserve = remaining > 0 ? countWidth(remaining) + 10 : 0;
    if (running + reserve > *availableWidth) return j;
  }
  return n;
}

std::string formatLegendNumber(double value) { return formatLegendNumber(value, QLocale()); }

std::string formatLegendNumber(double value, const QLocale& locale) {
  const double a = std::abs(value);
  const int decimals = a >= 100 ? 0 : a >= 10 ? 1 : 2;  // NaN compares false: 2
  QLocale grouped = locale;
  grouped.setNumberOptions(grouped.numberOptions() & ~QLocale::OmitGroupSeparator);
  return grouped.toString(value, 'f', decimals).toStdString();
}

}  // namespace kestrun
