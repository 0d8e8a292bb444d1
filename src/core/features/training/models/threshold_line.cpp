#include "core/features/training/models/threshold_line.h"

#include <nlohmann/json.hpp>

namespace kestrun {

Json ThresholdLine::toMap() const {
  Json map = Json::object();
  map["id"] = id;
  map["label"] = label;
  map["value"] = value;
  map["color"] = static_cast<uint32_t>(color);
  map["variable"] = variable;
  map["isAlertEnabled"] = isAlertEnabled;
  map["lineStyle"] = static_cast<int>(lineStyle);
  return map;
}

std::optional<DashPattern> plotDashArray(LineStyle style) {
  switch (style) {
    case LineStyle::solid: return std::nullopt;
    case LineStyle::dashed: return DashPattern{5, 5};
    case LineStyle::dotted: return DashPattern{2, 2};
  }
  return std::nullopt;
}

std::vector<PlotExtraLine> buildPlotThresholdHorizontalLines(const std::vector<ThresholdLine>& lines) {
  std::vector<PlotExtraLine> out;
  out.reserve(lines.size());
  for (const auto& line : lines) {
    PlotExtraLine extra;
    extra.orientation = PlotLineOrientation::horizontal;
    extra.value = line.value;
    extra.color = line.color;
    extra.width = 2;
    extra.dash = plotDashArray(line.lineStyle);
    extra.aboveSeries = true;
    extra.label = line.label;
    extra.labelFontFamily = "JetBrainsMono";
    out.push_back(std::move(extra));
  }
  return out;
}

}  // namespace kestrun
