#include "ui/features/training/components/graph/multi_value_graph/training_multi_value_single_graph_plot.h"

#include <QLabel>
#include <algorithm>
#include <tuple>

#include "core/features/training/components/graph/multi_value_graph/multi_value_graph_plot_zone_annotations.h"
#include "core/features/training/notifiers/graph_settings_notifier.h"
#include "core/graph/plot/axis/chart_axis_label_adapter.h"
#include "core/graph/plot/models/chart_tooltip_data.h"
#include "core/ui_rules/color_utils.h"
#include "ui/kestrun_ui_library/kestrun_widgets/graph/plot/chart_trackball_overlay.h"
#include "ui/kestrun_ui_library/kestrun_widgets/graph/plot/plot_canvas.h"
#include "ui/kestrun_ui_library/kestrun_widgets/graph/plot/plot_chart_stack.h"
#include "ui/kestrun_ui_library/theme/theme_manager.h"

namespace kestrun {
namespace {

constexpr double kSingleLeftInset = 44;
constexpr double kSingleRightInset = 40;
constexpr double kSingleBottomInset = 32;

}  // namespace

TrainingMultiValueSingleGraphPlot::TrainingMultiValueSingleGraphPlot(SessionChartInputs inputs, QWidget* parent)
    : CursorChart(sessionRowXs(inputs), [id = inputs.chartId] { unsubscribeChartFromBus(id); }, parent),
      in_(std::move(inputs)) {
  setObjectName(QStringLiteral("trainingMultiValueSingleGraphPlot"));
  empty_ = new QLabel(QStringLiteral("Select metrics to display"), this);
  empty_->setAlignment(Qt::AlignCenter);
  empty_->hide();
  hooks_.configure(in_.sync, in_.chartId, in_.onHover, in_.startTime);
  hooks_.subscribe(controller());
  refreshSeries();
  startRebuilding();
}

void TrainingMultiValueSingleGraphPlot::setInputs(SessionChartInputs inputs) {
  const bool newRows = inputs.rows != in_.rows;
  in_ = std::move(inputs);
  hooks_.configure(in_.sync, in_.chartId, in_.onHover, in_.startTime);
  // The cursor snaps to the times of the rows shown now (a trimmed session has other times).
  if (newRows) controller().updateXValues(sessionRowXs(in_));
  refreshSeries();
  rebuild();
}

void TrainingMultiValueSingleGraphPlot::refreshSeries() {
  series_.clear();
  if (!in_.rows) return;
  for (const auto& key : in_.visibleVariables) {
    auto spots = sessionChartPoints(*in_.rows, key);
    if (spots.empty()) continue;
    const auto side = in_.axisSides.find(key);
    series_.push_back({getTrainingVariableColor(key), key, side == in_.axisSides.end() ? YAxisSide::left : side->second,
                       std::move(spots)});
  }
}

double TrainingMultiValueSingleGraphPlot::rightInset() const {
  const bool anyRight = std::any_of(series_.begin(), series_.end(), [](const auto& s) { return s.side == YAxisSide::right; });
  return anyRight ? kSingleRightInset : 0;
}

void TrainingMultiValueSingleGraphPlot::rebuild() {
  empty_->setGeometry(rect());
  if (series_.empty()) {
    empty_->show();
    stack()->hide();
    return;
  }
  empty_->hide();
  stack()->show();
  stack()->setGeometry(rect());

  double minX = INFINITY, maxX = -INFINITY;
  for (const auto& s : series_) {
    minX = std::min(minX, s.spots.front().x);
    maxX = std::max(maxX, s.spots.back().x);
  }
  std::tie(minX, maxX) = sessionChartXWindow(in_.zoom, minX, maxX);

  std::vector<const SessionSeriesConfig*> left, right;
  std::vector<std::string> leftKeys, rightKeys;
  for (const auto& s : series_) {
    (s.side == YAxisSide::right ? right : left).push_back(&s);
    (s.side == YAxisSide::right ? rightKeys : leftKeys).push_back(s.name);
  }
  // Right-axis series alone are drawn against a left axis.
  if (left.empty()) {
    std::swap(left, right);
    std::swap(leftKeys, rightKeys);
  }
  const double rightRoom = rightInset();
  const double labelSize = in_.compact ? 9 : 10;
  const auto plotBands = MultiValueGraphPlotBands::plotRangeAnnotations(
      appTheme().scheme.primary, in_.lapColors, in_.selectionStart, in_.selectionEnd, *in_.session, in_.trimStart,
      in_.trimEnd);
  const auto athlete = chartAthleteSettings(in_);
  const auto optimal = chartOptimalZone(in_);

  PlotSpec spec;
  spec.animate = true;
  ChartYRange baseRange;
  auto addLayer = [&](const std::vector<const SessionSeriesConfig*>& layerSeries, const std::vector<std::string>& keys,
                      bool base, std::vector<ChartLineSeries>& lines) {
    const ChartYRange range = sessionSeriesYRange(layerSeries);
    if (base) baseRange = range;
    lines.clear();
    for (const auto* s : layerSeries) lines.push_back(sessionChartLine(pointsNearWindow(s->spots, minX, maxX), s->color,
                                       width() - kSingleLeftInset - rightRoom));
    PlotLayer layer;
    layer.setLines(lines);
    layer.minX = minX;
    layer.maxX = maxX;
    layer.minY = range.min;
    layer.maxY = range.max;
    layer.hover = &controller();
    const auto yStep = ChartAxisLabelAdapter::yAxisLabelInterval(range.max, range.min);
    if (base) {
      layer.grid = sessionChartGrid();
      layer.titles.left = valueTitle(kSingleLeftInset, labelSize, yStep);
      layer.titles.bottom = elapsedTimeTitle(in_.startTime, in_.compact, kSingleBottomInset, in_.compact ? 9 : 8,
                                             ChartAxisLabelAdapter::bottomLabelInterval(in_.compact ? 36 : 96, width(), maxX, minX));
      if (rightRoom > 0) layer.titles.right = valueTitle(rightRoom, labelSize, std::nullopt, false);
    } else {
      layer.titles.left = valueTitle(kSingleLeftInset, labelSize, std::nullopt, false);
      layer.titles.bottom = valueTitle(kSingleBottomInset, labelSize, std::nullopt, false);
      layer.titles.right = valueTitle(rightRoom, labelSize, yStep);
    }
    // Bands and threshold lines of the layer's variables, placed on the base layer's value axis.
    std::vector<PlotRangeBand> zones;
    for (const auto& key : keys) {
      const auto z = MultiValueGraphPlotZoneAnnotations::forVariable(athlete, optimal, *in_.settings, key);
      zones.insert(zones.end(), z.begin(), z.end());
    }
    const auto merged = MultiValueGraphPlotZoneAnnotations::clampToWindow(
        MultiValueGraphPlotZoneAnnotations::mergeVerticalAndHorizontal(zones, base ? plotBands : std::nullopt), maxX,
        range.max, minX, range.min);
    if (merged) {
      for (auto band : merged->horizontal) {
        band.from = SessionChartLogic::mapBetweenAxes(band.from, range, baseRange);
        band.to = SessionChartLogic::mapBetweenAxes(band.to, range, baseRange);
        spec.bands.push_back(band);
      }
      addSessionChartBands(spec, merged->vertical);
    }
    if (in_.settings->showThresholdLines()) {
      std::vector<ThresholdLine> thresholds;
      for (const auto& key : keys) {
        const auto& l = in_.settings->getThresholdsForVariable(key);
        thresholds.insert(thresholds.end(), l.begin(), l.end());
      }
      for (auto extra : buildPlotThresholdHorizontalLines(thresholds)) {
        extra.value = SessionChartLogic::mapBetweenAxes(extra.value, range, baseRange);
        spec.extraLines.push_back(std::move(extra));
      }
    }
    spec.layers.push_back(std::move(layer));
  };
  addLayer(left, leftKeys, true, leftLines_);
  rightLines_.clear();
  if (!right.empty()) addLayer(right, rightKeys, false, rightLines_);

  // The pointer reaches the upper layer.
  auto& top = spec.layers.back();
  const auto& topLines = right.empty() ? leftLines_ : rightLines_;
  ChartTouchAdapter::Callbacks callbacks;
  callbacks.onTouch = [this](const ChartPointerEvent&, const ChartTouchResponse& response) {
    if (response.firstSpotX) hooks_.hovered(*response.firstSpotX, response.firstSpotY.value_or(0));
  };
  top.touch = ChartTouchAdapter::lineTouchData(controller(), topLines, ChartTouchInteractionMode::pointerHover,
                                               std::move(callbacks));
  stack()->canvas()->setSpec(std::move(spec));

  ChartTrackballOverlayConfig overlay;
  overlay.controller = &controller();
  overlay.minX = minX;
  overlay.maxX = maxX;
  overlay.leftInset = kSingleLeftInset;
  overlay.rightInset = rightRoom;
  overlay.bottomInset = kSingleBottomInset;
  overlay.tooltipBuilder = [this] { return tooltip(); };
  stack()->overlay()->setConfig(std::move(overlay));
}

std::optional<ChartTooltipData> TrainingMultiValueSingleGraphPlot::tooltip() const {
  const auto x = controller().highlightX();
  if (!x) return std::nullopt;
  return sessionSeriesTooltip(series_, *x, in_.startTime, [](const std::string& key, double y) {
    return SessionChartLogic::formatTooltipValue(key, y);
  });
}

void TrainingMultiValueSingleGraphPlot::enterEvent(QEnterEvent* event) {
  CursorChart::enterEvent(event);
  hooks_.enter();
}

void TrainingMultiValueSingleGraphPlot::leaveEvent(QEvent* event) {
  CursorChart::leaveEvent(event);
  hooks_.leave();
}

}  // namespace kestrun
