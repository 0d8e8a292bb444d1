#pragma once
// The rows of the series statistics table that stands under a chart in place of its legend on small
// screens: one row per plotted series (one per child of a composite series), each with the minimum, average
// and maximum of the loaded values as texts; children of 100 % stacks as their share of each row's total.
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "core/widget_spec/kestrun_variable.h"

namespace kestrun {

struct GraphStatsRow {
  KestrunVariableWithData series;  // the row's series with the data it is read from
  GraphType graphType = GraphType::line;  // what draws it: its own type, or its composite parent's
  std::optional<std::vector<double>> normalizedValues{};  // percentages, children of 100 % stacks only
};

std::vector<GraphStatsRow> buildGraphStatsRows(const std::vector<KestrunVariableWithData>& variablesWithData);

// Each child's share of every data row's total, in percent (0 where the child has no value).
std::vector<std::vector<double>> normalizedChildValues(const KestrunVariableWithData& series);

// Minimum, average and maximum: "-" each without a number, "75%" for percentage rows, else the metric's
// formatted value.
std::array<std::string, 3> formattedGraphStats(const GraphStatsRow& row);

// The label of a row: the series' name, else its metric.
std::string graphStatsRowLabel(const GraphStatsRow& row);

}  // namespace kestrun
