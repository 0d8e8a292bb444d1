#include "core/graph/plot/chart_legend_layout.h"

#include <QLocale>
#include <algorithm>
#include <cmath>

#include "core/graph/plot/series_builders/chart_series_factory.h"
#include <nlohmann/json.hpp>

#include "core/kernel/json.h"
#include "core/ui_rules/value_formatters.h"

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

std::vector<LegendRow> flattenLegendRows(const std::vector<KestrunVariableWithData>& series) {
  std::vector<LegendRow> rows;
  for (const auto& s : series) {
    if (isComposite(s.variable.type) && !s.variable.children.empty()) {
      for (const auto& child : s.variable.children) {
        LegendRow row{child, &s.seriesData, std::nullopt};
        if (s.childMetricStatistics) {
          const auto it = s.childMetricStatistics->find(kestrunVariableSeriesValueKey(child, true));
          if (it != s.childMetricStatistics->end()) row.statistics = it->second;
        }
        rows.push_back(std::move(row));
      }
      continue;
    }
    rows.push_back({s.variable, &s.seriesData, s.statistics});
  }
  return rows;
}

LegendRowStatistics legendRowStatistics(const LegendRow& row) {
  if (row.statistics) return {row.statistics->min, row.statistics->average, row.statistics->max};
  const std::string key = seriesYValueKey(row.variable);
  double sum = 0, lo = 0, hi = 0;
  size_t count = 0;
  if (row.seriesData)
    for (const auto& r : *row.seriesData) {
      if (!r.is_object()) continue;
      const auto it = r.find(key);
      if (it == r.end() || !it->is_number()) continue;
      const double v = it->get<double>();
      if (!std::isfinite(v)) continue;
      lo = count == 0 ? v : std::min(lo, v);
      hi = count == 0 ? v : std::max(hi, v);
      sum += v;
      ++count;
    }
  if (count == 0) return {Number(0.0), Number(0.0), Number(0.0)};
  return {Number(lo), Number(sum / static_cast<double>(count)), Number(hi)};
}

std::string legendValueText(std::string_view metricKey, const std::optional<Number>& value) {
  if (!value) return "N/A";
  const Json json = value->isInteger() ? Json(value->toInt()) : Json(value->toDouble());
  std::string text = attemptToFormatVariableData(metricKey, json, false);
  if (value->isReal() && text == QString::number(value->toDouble(), 'f', 2).toStdString())
    text = formatLegendNumber(value->toDouble());
  return text;
}

std::string legendDisplayName(const KestrunVariable& variable) {
  return variable.name.empty() ? variable.metric : variable.name;
}

}  // namespace kestrun
