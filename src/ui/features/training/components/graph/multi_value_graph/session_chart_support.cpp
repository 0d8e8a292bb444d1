#include "ui/features/training/components/graph/multi_value_graph/session_chart_support.h"

#include <algorithm>
#include <cmath>

#include "core/chart_sync/chart_hover_bus.h"
#include "core/features/training/components/graph/multi_value_graph/multi_value_graph_plot_x_range.h"
#include "core/features/training/providers/training_charts_sync_service.h"
#include "core/kernel/service_container.h"
#include "ui/features/training/details/training_session_details_controller.h"
#include "ui/kestrun_ui_library/theme/theme_manager.h"

namespace kestrun {

std::optional<AthleteSettings> chartAthleteSettings(const SessionChartInputs& in) {
  return in.controller ? in.controller->athleteSettings() : std::nullopt;
}

std::optional<analytics::OptimalZoneResult> chartOptimalZone(const SessionChartInputs& in) {
  return in.controller ? in.controller->optimalZone() : std::nullopt;
}

void SessionChartSyncHooks::configure(TrainingChartsSyncService* sync, std::optional<std::string> chartId,
                                      SessionHoverCallback onHover, DateTime reference) {
  sync_ = sync;
  chartId_ = std::move(chartId);
  onHover_ = std::move(onHover);
  reference_ = reference;
}

void SessionChartSyncHooks::subscribe(ChartHoverController& controller) const {
  if (sync_ && chartId_) sync_->addChartHoverController(*chartId_, controller);
}

void SessionChartSyncHooks::enter() {
  entered_ = true;
  if (sync_ && chartId_) sync_->handleChartTouchDown(*chartId_);
}

void SessionChartSyncHooks::leave() {
  entered_ = false;
  if (sync_ && chartId_) sync_->handleChartTouchUp(*chartId_);
}

void SessionChartSyncHooks::hovered(double x, double y) {
  // A pointer can arrive without an enter event (a window that opened under it): it is over the chart.
  if (!entered_) enter();
  if (sync_ && chartId_) sync_->handleChartHover(*chartId_, x, y);
  if (onHover_) onHover_(SessionChartLogic::instantAt(x, reference_));
}

void unsubscribeChartFromBus(const std::optional<std::string>& chartId) {
  if (!chartId) return;
  if (auto bus = ServiceContainer::instance().tryFind<ChartHoverBus>()) bus->unsubscribe(*chartId);
}

ChartYRange sessionSeriesYRange(const std::vector<const SessionSeriesConfig*>& series) {
  double lo = INFINITY, hi = -INFINITY;
  for (const auto* s : series)
    for (const auto& p : s->spots) {
      lo = std::min(lo, p.y);
      hi = std::max(hi, p.y);
    }
  return SessionChartLogic::layerYRange(lo, hi);
}

ChartTooltipData sessionSeriesTooltip(const std::vector<SessionSeriesConfig>& series, double x, const DateTime& start,
                                      const std::function<std::string(const std::string&, double)>& format) {
  ChartTooltipData data;
  data.title = SessionChartLogic::tooltipTitle(x, start);
  for (const auto& s : series) {
    const auto i = SessionChartLogic::nearestPointIndex(s.spots, x);
    if (!i) continue;
    data.entries.push_back({s.name, format(s.name, s.spots[*i].y), s.color, kChartGlyphLine, std::nullopt});
  }
  return data;
}

std::vector<double> sessionRowXs(const std::vector<MultiValueGraphRow>& rows) {
  std::vector<double> xs;
  xs.reserve(rows.size());
  for (const auto& r : rows) xs.push_back(r.x);
  return xs;
}

std::vector<double> sessionRowXs(const SessionChartInputs& in) { return in.rows ? sessionRowXs(*in.rows) : std::vector<double>{}; }

std::pair<double, double> sessionChartXWindow(const MultiValueGraphPlotXRange* zoom, double pointsMin, double pointsMax) {
  if (zoom) return {zoom->shownMinX(), zoom->shownMaxX()};
  return {pointsMin, pointsMax};
}

std::vector<PlotPoint> sessionChartPoints(const std::vector<MultiValueGraphRow>& rows, const std::string& key) {
  std::vector<PlotPoint> points;
  const auto v = graphVariableFromKey(key);
  if (!v) return points;
  points.reserve(rows.size());
  for (const auto& row : rows)
    if (row.has(*v)) points.push_back({row.x, row.value(*v)});
  return points;
}

std::vector<PlotPoint> pointsNearWindow(const std::vector<PlotPoint>& points, double minX, double maxX) {
  auto first = std::lower_bound(points.begin(), points.end(), minX, [](const PlotPoint& p, double x) { return p.x < x; });
  auto last = std::upper_bound(points.begin(), points.end(), maxX, [](double x, const PlotPoint& p) { return x < p.x; });
  if (first != points.begin()) --first;
  if (last != points.end()) ++last;
  if (first == points.begin() && last == points.end()) return points;
  return {first, last};
}

ChartAxisTitle elapsedTimeTitle(const DateTime& start, bool compact, double reserved, double fontSize,
                                std::optional<double> interval) {
  ChartAxisTitle t;
  t.show = true;
  t.reservedSize = reserved;
  t.style = ChartTextStyle{"", fontSize, 400};
  t.interval = interval;
  t.minIncluded = true;
  t.maxIncluded = true;
  const double labelWidth = compact ? 36 : 96;
  t.label = [start, compact, labelWidth](double value, const AxisTitlePosition& pos) -> std::optional<ChartAxisLabel> {
    // A multiple of the step too close to an end label would print over it.
    const bool end = value == pos.min || value == pos.max;
    const double span = pos.max - pos.min;
    if (!end && span > 0) {
      const double px = pos.axisLength / span;
      if ((value - pos.min) * px < labelWidth * 0.8 || (pos.max - value) * px < labelWidth * 0.8) return std::nullopt;
    }
    return ChartAxisLabel{SessionChartLogic::elapsedAxisLabel(value, start, compact), 0, true, 0};
  };
  return t;
}

ChartAxisTitle valueTitle(double reserved, double fontSize, std::optional<double> interval, bool labels) {
  ChartAxisTitle t;
  t.show = true;
  t.reservedSize = reserved;
  t.style = ChartTextStyle{"", fontSize, 400};
  t.interval = interval;
  t.minIncluded = labels;
  t.maxIncluded = labels;
  if (labels)
    t.label = [](double value, const AxisTitlePosition& pos) -> std::optional<ChartAxisLabel> {
      // Ends that sit within a fifth of a step of a multiple would print over it.
      const bool end = value == pos.min || value == pos.max;
      if (end && pos.interval > 0) {
        const double r = std::fmod(std::fabs(value), pos.interval);
        const double gap = std::min(r, pos.interval - r);
        if (gap > 1e-9 && gap < pos.interval * 0.35) return std::nullopt;
      }
      return ChartAxisLabel{SessionChartLogic::formatYLabel(value), 0, true, 0};
    };
  return t;
}

ChartGridStyle sessionChartGrid() {
  ChartGridStyle g;
  g.horizontal = true;
  g.vertical = true;
  g.lineWidth = 1;
  g.color = withAlpha(appTheme().dividerColor, 0.2);
  g.dash = DashPattern{5, 5};
  return g;
}

void addSessionChartBands(PlotSpec& spec, const std::vector<PlotRangeBand>& bands) {
  for (const auto& band : bands) {
    if (band.orientation == PlotLineOrientation::vertical && band.from == band.to) {
      PlotExtraLine marker;
      marker.orientation = PlotLineOrientation::vertical;
      marker.value = band.from;
      marker.color = band.color;
      marker.width = 1.5;
      marker.aboveSeries = false;
      spec.extraLines.push_back(marker);
    } else {
      spec.bands.push_back(band);
    }
  }
}

ChartLineSeries sessionChartLine(std::vector<PlotPoint> points, Argb color, double plotWidth) {
  ChartLineSeries line;
  line.curved = static_cast<double>(points.size()) <= 2 * std::max(plotWidth, 1.0);
  line.points = std::move(points);
  line.color = color;
  line.width = 2;
  line.preventCurveOverShooting = true;
  line.markXOrder();
  return line;
}

}  // namespace kestrun
