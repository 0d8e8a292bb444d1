#include "ui/features/training/components/graph/multi_value_graph/training_multi_value_multi_graph_plot.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>
#include <algorithm>

#include "core/features/training/components/graph/multi_value_graph/multi_value_graph_plot_zone_annotations.h"
#include "core/features/training/notifiers/graph_settings_notifier.h"
#include "core/graph/plot/axis/chart_axis_label_adapter.h"
#include "core/graph/plot/models/chart_tooltip_data.h"
#include "core/ui_rules/color_utils.h"
#include "ui/kestrun_ui_library/common/kestrun_text.h"
#include "ui/kestrun_ui_library/kestrun_widgets/graph/plot/chart_trackball_overlay.h"
#include "ui/kestrun_ui_library/kestrun_widgets/graph/plot/plot_canvas.h"
#include "ui/kestrun_ui_library/kestrun_widgets/graph/plot/plot_chart_stack.h"
#include "ui/kestrun_ui_library/theme/theme_manager.h"

namespace kestrun {
namespace {

constexpr double kRowLeftInset = 40;
constexpr double kRowBottomInset = 28;

std::optional<std::string> rowChartId(const SessionChartInputs& in, const std::string& key) {
  if (!in.chartId) return std::nullopt;
  return *in.chartId + "_" + key;
}

// `_MetricChartHeader`: an 8-unit dot in the channel colour, 6 units, the key in capitals.
class MetricChartHeader : public QWidget {
 public:
  MetricChartHeader(const std::string& key, Argb color) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    auto* dot = new QWidget();
    dot->setFixedSize(8, 8);
    dot->setStyleSheet(QStringLiteral("background: %1; border-radius: 4px;").arg(QColor::fromRgba(color).name(QColor::HexArgb)));
    row->addWidget(dot, 0, Qt::AlignVCenter);
    row->addWidget(new KestrunText(QString::fromStdString(key).toUpper(), [] {
      auto s = appTheme().text.labelMedium.withWeight(700);
      s.letterSpacing = 0.2;
      return s;
    }));
    row->addStretch(1);
  }
};

}  // namespace

MetricChartRowPlot::MetricChartRowPlot(std::string key, const SessionChartInputs& inputs,
                                       std::shared_ptr<const std::optional<ChartRangeAnnotations>> plotBands,
                                       QWidget* parent)
    : CursorChart(sessionRowXs(inputs), [id = rowChartId(inputs, key)] { unsubscribeChartFromBus(id); }, parent),
      key_(std::move(key)),
      in_(inputs),
      plotBands_(std::move(plotBands)) {
  setObjectName(QString::fromStdString("metricChartRow_" + key_));
  setMinimumHeight(60);
  spots_ = in_.rows ? sessionChartPoints(*in_.rows, key_) : std::vector<PlotPoint>{};
  hooks_.configure(in_.sync, rowChartId(in_, key_), in_.onHover, in_.startTime);
  hooks_.subscribe(controller());
  startRebuilding();
}

void MetricChartRowPlot::setInputs(const SessionChartInputs& inputs,
                                   std::shared_ptr<const std::optional<ChartRangeAnnotations>> plotBands) {
  const bool newRows = inputs.rows != in_.rows;
  in_ = inputs;
  plotBands_ = std::move(plotBands);
  hooks_.configure(in_.sync, rowChartId(in_, key_), in_.onHover, in_.startTime);
  if (newRows) {
    // The cursor snaps to the times of the rows shown now (a trimmed session has other times).
    controller().updateXValues(sessionRowXs(in_));
    spots_ = in_.rows ? sessionChartPoints(*in_.rows, key_) : std::vector<PlotPoint>{};
  }
  rebuild();
}

ChartYRange MetricChartRowPlot::yExtents() const {
  double lo = INFINITY, hi = -INFINITY;
  for (const auto& p : spots_) {
    lo = std::min(lo, p.y);
    hi = std::max(hi, p.y);
  }
  return SessionChartLogic::stackedYExtents(key_, lo, hi);
}

void MetricChartRowPlot::rebuild() {
  stack()->setGeometry(rect());
  if (spots_.empty()) return;
  const auto [minX, maxX] = sessionChartXWindow(in_.zoom, spots_.front().x, spots_.back().x);
  const ChartYRange range = yExtents();
  const Argb color = getTrainingVariableColor(key_);
  lines_ = {sessionChartLine(pointsNearWindow(spots_, minX, maxX), color, width() - kRowLeftInset)};

  PlotSpec spec;
  spec.animate = true;
  PlotLayer layer;
  layer.setLines(lines_);
  layer.minX = minX;
  layer.maxX = maxX;
  layer.minY = range.min;
  layer.maxY = range.max;
  layer.hover = &controller();
  layer.grid = sessionChartGrid();
  layer.titles.left = valueTitle(kRowLeftInset, in_.compact ? 9 : 10,
                                 ChartAxisLabelAdapter::yAxisLabelInterval(range.max, range.min));
  layer.titles.bottom = elapsedTimeTitle(in_.startTime, true, kRowBottomInset, 8,
                                         ChartAxisLabelAdapter::bottomLabelInterval(36, width(), maxX, minX));
  ChartTouchAdapter::Callbacks callbacks;
  callbacks.onTouch = [this](const ChartPointerEvent&, const ChartTouchResponse& response) {
    if (response.firstSpotX) hooks_.hovered(*response.firstSpotX, response.firstSpotY.value_or(0));
  };
  layer.touch = ChartTouchAdapter::lineTouchData(controller(), lines_, ChartTouchInteractionMode::pointerHover,
                                                 std::move(callbacks));
  const auto zones = MultiValueGraphPlotZoneAnnotations::forVariable(chartAthleteSettings(in_), chartOptimalZone(in_),
                                                                     *in_.settings, key_);
  const auto bands = MultiValueGraphPlotZoneAnnotations::clampToWindow(
      MultiValueGraphPlotZoneAnnotations::mergeVerticalAndHorizontal(zones, plotBands_ ? *plotBands_ : std::nullopt),
      maxX, range.max, minX, range.min);
  if (bands) {
    addSessionChartBands(spec, bands->horizontal);
    addSessionChartBands(spec, bands->vertical);
  }
  if (in_.settings->showThresholdLines())
    for (auto& line : buildPlotThresholdHorizontalLines(in_.settings->getThresholdsForVariable(key_)))
      spec.extraLines.push_back(std::move(line));
  spec.layers.push_back(std::move(layer));
  stack()->canvas()->setSpec(std::move(spec));

  ChartTrackballOverlayConfig overlay;
  overlay.controller = &controller();
  overlay.minX = minX;
  overlay.maxX = maxX;
  overlay.leftInset = kRowLeftInset;
  overlay.rightInset = 0;
  overlay.bottomInset = kRowBottomInset;
  overlay.tooltipBuilder = [this] { return tooltip(); };
  stack()->overlay()->setConfig(std::move(overlay));
}

std::optional<ChartTooltipData> MetricChartRowPlot::tooltip() const {
  const auto x = controller().highlightX();
  if (!x) return std::nullopt;
  ChartTooltipData data;
  data.title = SessionChartLogic::tooltipTitle(*x, in_.startTime);
  if (const auto i = SessionChartLogic::nearestPointIndex(spots_, *x))
    data.entries.push_back({key_, SessionChartLogic::formatTooltipValue(key_, spots_[*i].y),
                            getTrainingVariableColor(key_), kChartGlyphLine, std::nullopt});
  return data;
}

void MetricChartRowPlot::enterEvent(QEnterEvent* event) {
  CursorChart::enterEvent(event);
  hooks_.enter();
}

void MetricChartRowPlot::leaveEvent(QEvent* event) {
  CursorChart::leaveEvent(event);
  hooks_.leave();
}

MetricChartRow::MetricChartRow(std::string key, const SessionChartInputs& inputs,
                               std::shared_ptr<const std::optional<ChartRangeAnnotations>> plotBands, QWidget* parent)
    : QWidget(parent), key_(std::move(key)), layout_(new QVBoxLayout(this)) {
  layout_->setContentsMargins(0, 0, 0, 0);
  layout_->setSpacing(inputs.compact ? 8 : 12);
  place(inputs, std::move(plotBands));
}

void MetricChartRow::place(const SessionChartInputs& inputs,
                           std::shared_ptr<const std::optional<ChartRangeAnnotations>> plotBands) {
  const bool hasPoints = inputs.rows && !sessionChartPoints(*inputs.rows, key_).empty();
  if (!hasPoints) {
    delete header_;
    delete plot_;
    header_ = nullptr;
    plot_ = nullptr;
    if (!empty_) {
      empty_ = new KestrunText(QString::fromStdString(key_), [] { return appTheme().text.labelSmall; });
      layout_->addWidget(empty_, 1, Qt::AlignCenter);
    }
    return;
  }
  delete empty_;
  empty_ = nullptr;
  if (!plot_) {
    header_ = new MetricChartHeader(key_, getTrainingVariableColor(key_));
    plot_ = new MetricChartRowPlot(key_, inputs, std::move(plotBands));
    layout_->addWidget(header_);
    layout_->addWidget(plot_, 1);
    return;
  }
  plot_->setInputs(inputs, std::move(plotBands));
}

void MetricChartRow::setInputs(const SessionChartInputs& inputs,
                               std::shared_ptr<const std::optional<ChartRangeAnnotations>> plotBands) {
  place(inputs, std::move(plotBands));
}

TrainingMultiValueMultiGraphPlot::TrainingMultiValueMultiGraphPlot(SessionChartInputs inputs, QWidget* parent)
    : QWidget(parent), in_(std::move(inputs)), layout_(new QVBoxLayout(this)) {
  setObjectName(QStringLiteral("trainingMultiValueMultiGraphPlot"));
  layout_->setContentsMargins(0, 0, 0, 0);
  layout_->setSpacing(12);
  empty_ = new QLabel(QStringLiteral("Select metrics to display"));
  empty_->setAlignment(Qt::AlignCenter);
  layout_->addWidget(empty_);
  layoutRows();
}

void TrainingMultiValueMultiGraphPlot::setInputs(SessionChartInputs inputs) {
  in_ = std::move(inputs);
  layoutRows();
}

std::vector<MetricChartRow*> TrainingMultiValueMultiGraphPlot::rows() const {
  std::vector<MetricChartRow*> out;
  for (const auto& key : in_.visibleVariables)
    if (const auto it = rows_.find(key); it != rows_.end()) out.push_back(it->second);
  return out;
}

void TrainingMultiValueMultiGraphPlot::layoutRows() {
  empty_->setVisible(in_.visibleVariables.empty());
  for (auto it = rows_.begin(); it != rows_.end();) {
    if (std::find(in_.visibleVariables.begin(), in_.visibleVariables.end(), it->first) == in_.visibleVariables.end()) {
      delete it->second;
      it = rows_.erase(it);
    } else {
      ++it;
    }
  }
  // The time bands once per build, shared by every row.
  auto plotBands = std::make_shared<const std::optional<ChartRangeAnnotations>>(
      in_.session ? MultiValueGraphPlotBands::plotRangeAnnotations(appTheme().scheme.primary, in_.lapColors,
                                                                   in_.selectionStart, in_.selectionEnd, *in_.session,
                                                                   in_.trimStart, in_.trimEnd)
                  : std::nullopt);
  for (const auto& key : in_.visibleVariables) {
    auto it = rows_.find(key);
    if (it == rows_.end()) {
      it = rows_.emplace(key, new MetricChartRow(key, in_, plotBands)).first;
    } else {
      it->second->setInputs(in_, plotBands);
    }
  }
  // Rows in visible order, equal heights.
  for (const auto& key : in_.visibleVariables) layout_->removeWidget(rows_[key]);
  for (const auto& key : in_.visibleVariables) layout_->addWidget(rows_[key], 1);
}

}  // namespace kestrun
