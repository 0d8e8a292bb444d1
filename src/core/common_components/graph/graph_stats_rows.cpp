#include "core/common_components/graph/graph_stats_rows.h"

#include <cmath>
#include <nlohmann/json.hpp>

#include "core/graph/plot/chart_data_utils.h"
#include "core/ui_rules/value_formatters.h"

namespace kestrun {

std::vector<std::vector<double>> normalizedChildValues(const KestrunVariableWithData& series) {
  const auto& children = series.variable.children;
  std::vector<std::vector<std::optional<double>>> values(children.size());
  std::vector<double> positions;
  for (size_t r = 0; r < series.seriesData.size(); ++r) positions.push_back(static_cast<double>(r));
  for (size_t c = 0; c < children.size(); ++c) {
    const std::string key = kestrunVariableSeriesValueKey(children[c], true);
    for (const auto& row : series.seriesData) {
      const auto it = row.is_object() ? row.find(key) : row.end();
      values[c].push_back(it != row.end() ? extractChartNumericValue(*it) : std::nullopt);
    }
  }
  const auto shares = normalizeStackedValuesTo100(values, positions);
  std::vector<std::vector<double>> out(children.size());
  for (size_t c = 0; c < children.size(); ++c)
    for (double x : positions) {
      auto it = shares.find(x);
      out[c].push_back(it != shares.end() && c < it->second.size() ? it->second[c] : 0.0);
    }
  return out;
}

std::vector<GraphStatsRow> buildGraphStatsRows(const std::vector<KestrunVariableWithData>& variablesWithData) {
  std::vector<GraphStatsRow> rows;
  for (const auto& s : variablesWithData) {
    const GraphType type = s.variable.type;
    if (!isComposite(type) || s.variable.children.empty()) {
      rows.push_back({s, type, std::nullopt});
      continue;
    }
    const bool percent = type == GraphType::stackedBar100 || type == GraphType::stackedArea100;
    const auto shares = percent ? normalizedChildValues(s) : std::vector<std::vector<double>>{};
    for (size_t c = 0; c < s.variable.children.size(); ++c) {
      KestrunVariableWithData child;
      child.variable = s.variable.children[c];
      child.data = s.data;
      child.seriesData = s.seriesData;
      child.dataPointCount = s.dataPointCount;
      rows.push_back({std::move(child), type, percent ? std::optional(shares[c]) : std::nullopt});
    }
  }
  return rows;
}

std::array<std::string, 3> formattedGraphStats(const GraphStatsRow& row) {
  std::vector<double> numbers;
  if (row.normalizedValues) {
    numbers = *row.normalizedValues;
  } else {
    const bool preferKey = isComposite(row.graphType);
    for (const auto& r : row.series.seriesData)
      if (auto v = extractChartYValue(r, row.series.variable, preferKey); v && std::isfinite(*v)) numbers.push_back(*v);
  }
  if (numbers.empty()) return {"-", "-", "-"};
  double min = numbers.front(), max = numbers.front(), sum = 0;
  for (double v : numbers) {
    min = std::min(min, v);
    max = std::max(max, v);
    sum += v;
  }
  const double avg = sum / static_cast<double>(numbers.size());
  auto text = [&](double v) {
    if (row.normalizedValues) return std::to_string(static_cast<long long>(std::round(v))) + "%";
    return attemptToFormatVariableData(row.series.variable.metric, Json(v));
  };
  return {text(min), text(avg), text(max)};
}

std::string graphStatsRowLabel(const GraphStatsRow& row) {
  return row.series.variable.name.empty() ? row.series.variable.metric : row.series.variable.name;
}

}  // namespace kestrun
