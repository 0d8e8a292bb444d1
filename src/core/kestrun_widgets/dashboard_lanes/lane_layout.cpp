#include "core/kestrun_widgets/dashboard_lanes/lane_layout.h"

#include <algorithm>
#include <cmath>

#include "core/widget_spec/widget_spec_v2.h"

namespace kestrun {

int LaneLayout::maxLanesThatFit(double availableWidth) {
  if (!std::isfinite(availableWidth)) return 1;
  return std::max(1, static_cast<int>(std::floor(availableWidth / (kMinLaneWidth + kLanePadding))));
}

double LaneLayout::laneWidth(double availableWidth, int columns) {
  const int n = std::max(1, columns);
  const double w = (availableWidth - kLanePadding * n) / n;
  return std::min(kMaxLaneWidth, std::max(kMinLaneWidth, w));
}

double LaneLayout::estimateLaneHeight(const DashboardLaneRenderable& lane,
                                      const std::vector<KestrunWidgetSpecV2>& widgets) {
  const auto heightOf = [&](const DashboardSectionWidget& w) {
    const auto* spec = findLaneWidget(widgets, w.widgetId);
    return spec ? laneTileHeight(spec->view()) : 200.0;
  };
  double total = 0;
  for (const auto& section : lane.sections) {
    total += 24;
    for (const auto& row : groupLaneRows(section.widgets))
      total += std::max(heightOf(row.left), row.right ? heightOf(*row.right) : 0.0) + 8;
  }
  return total;
}

LaneLayout::Columns LaneLayout::balanceColumns(const std::vector<DashboardLaneRenderable>& lanes,
                                               const std::vector<KestrunWidgetSpecV2>& widgets, double availableWidth) {
  Columns out;
  if (lanes.empty()) return out;
  const int n = std::min(maxLanesThatFit(availableWidth), static_cast<int>(lanes.size()));
  out.laneWidth = laneWidth(availableWidth, n);
  out.lanes.resize(static_cast<size_t>(n));
  std::vector<double> totals(static_cast<size_t>(n), 0);
  for (size_t i = 0; i < lanes.size(); ++i) {
    size_t column = i;
    if (i >= static_cast<size_t>(n))
      column = static_cast<size_t>(std::min_element(totals.begin(), totals.end()) - totals.begin());
    out.lanes[column].push_back(static_cast<int>(i));
    totals[column] += estimateLaneHeight(lanes[i], widgets) + 16;
  }
  return out;
}

}  // namespace kestrun
