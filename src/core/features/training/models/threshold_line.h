#pragma once
// A user's horizontal reference line on the session charts (an FTP, a lactate-threshold heart rate) and its
// chart form. Lines live only as long as the page's graph settings; they are never stored.
#include <optional>
#include <string>
#include <vector>

#include "core/graph/plot/models/plot_spec.h"
#include "core/kernel/json.h"

namespace kestrun {

enum class LineStyle { solid, dashed, dotted };

struct ThresholdLine {
  std::string id;  // a new line: the current epoch milliseconds in decimal
  std::string label;
  double value = 0;  // in the unit the charts plot the variable
  Argb color = 0xFFEF4444u;
  std::string variable;
  bool isAlertEnabled = false;
  LineStyle lineStyle = LineStyle::solid;

  // "id", "label", "value", "color", "variable", "isAlertEnabled", "lineStyle" (the style's index).
  Json toMap() const;
  // Lines are one line when their ids are equal.
  bool operator==(const ThresholdLine& o) const { return id == o.id; }
};

// The dash of a style: none for solid, 5 on 5 off dashed, 2 on 2 off dotted.
std::optional<DashPattern> plotDashArray(LineStyle style);

// One horizontal chart line per threshold line, in order: 2 wide, butt ends, drawn above the series, the
// label (when not empty) at the right end in the line's colour.
std::vector<PlotExtraLine> buildPlotThresholdHorizontalLines(const std::vector<ThresholdLine>& lines);

}  // namespace kestrun
