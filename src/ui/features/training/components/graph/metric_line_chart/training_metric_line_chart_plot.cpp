#include "ui/features/training/components/graph/metric_line_chart/training_metric_line_chart_plot.h"

#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "core/features/training/components/graph/multi_value_graph/session_chart_logic.h"
#include "core/graph/plot/axis/chart_axis_label_adapter.h"
#include "core/kernel/guarded_zone.h"
#include "core/ui_rules/color_utils.h"
#include "ui/kestrun_ui_library/kestrun_widgets/graph/plot/chart_trackball_overlay.h"
#include "ui/kestrun_ui_library/kestrun_widgets/graph/plot/plot_canvas.h"
#include "ui/kestrun_ui_library/kestrun_widgets/graph/plot/plot_chart_stack.h"
#include "ui/kestrun_ui_library/theme/app_theme.h"
#include "ui/kestrun_ui_library/theme/theme_manager.h"

namespace kestrun {
namespace {

constexpr double kTimeLabelWidth = 40;
constexpr double kTimeLabelSize = 9;
constexpr double kValueLabelSize = 10;
constexpr double kLegendGap = 8;
constexpr double kLegendDot = 12;
constexpr double kLegendDotGap = 4;
constexpr double kLegendItemGap = 12;
constexpr double kLegendLineGap = 4;

// A label between the ends standing closer than `pixels` to one of them, which always show.
bool crowdsAnEnd(double value, double pixels, const AxisTitlePosition& pos) {
  if (value == pos.min || value == pos.max || pos.max <= pos.min) return false;
  return std::min(value - pos.min, pos.max - value) * pos.axisLength / (pos.max - pos.min) < pixels;
}

ChartAxisTitle emptyTitle(double reserved) {
  ChartAxisTitle t;
  t.show = reserved > 0;
  t.reservedSize = reserved;
  return t;
}

// Elapsed "m:ss" at both ends and at whole multiples of the step, centred on their places.
ChartAxisTitle timeTitle(const DateTime& start, std::optional<double> interval) {
  ChartAxisTitle t;
  t.show = true;
  t.reservedSize = TrainingMetricLineChartPlot::kBottomInset;
  t.style = ChartTextStyle{"", kTimeLabelSize, 400};
  t.interval = interval;
  t.minIncluded = true;
  t.maxIncluded = true;
  t.label = [start](double value, const AxisTitlePosition& pos) -> std::optional<ChartAxisLabel> {
    if (crowdsAnEnd(value, kTimeLabelWidth, pos)) return std::nullopt;
    return ChartAxisLabel{SessionChartLogic::elapsedAxisLabel(value, start, true), 0, false, 0};
  };
  return t;
}

ChartAxisTitle compactValueTitle(double reserved, std::optional<double> interval) {
  ChartAxisTitle t;
  t.show = true;
  t.reservedSize = reserved;
  t.style = ChartTextStyle{"", kValueLabelSize, 400};
  t.interval = interval;
  t.minIncluded = true;
  t.maxIncluded = true;
  const double step = interval.value_or(0);
  t.label = [step](double value, const AxisTitlePosition& pos) -> std::optional<ChartAxisLabel> {
    if (crowdsAnEnd(value, kValueLabelSize * 1.4, pos)) return std::nullopt;
    return ChartAxisLabel{SessionChartLogic::compactAxisLabel(value, step > 0 ? step : pos.interval), 0, true, 0};
  };
  return t;
}

}  // namespace

TrainingMetricLineChartPlot::TrainingMetricLineChartPlot(MetricLineChartInputs inputs, QWidget* parent)
    : CursorChart({}, {}, parent), in_(std::move(inputs)) {
  setObjectName(QStringLiteral("trainingMetricLineChartPlot"));
  empty_ = new QLabel(QStringLiteral("No data to display"), this);
  empty_->setObjectName(QStringLiteral("metricLineChartEmpty"));
  empty_->setAlignment(Qt::AlignCenter);
  empty_->hide();
  legend_ = new MetricLineLegend(this);
  legend_->setVisible(in_.showLegend);
  syncXValues();
  refreshSeries();
  startRebuilding();
}

void TrainingMetricLineChartPlot::setInputs(MetricLineChartInputs inputs) {
  in_ = std::move(inputs);
  legend_->setVisible(in_.showLegend);
  syncXValues();
  refreshSeries();
  rebuild();
}

void TrainingMetricLineChartPlot::syncXValues() {
  auto xs = sessionRowXs(in_.rows);
  std::sort(xs.begin(), xs.end());
  controller().updateXValues(std::move(xs));
}

void TrainingMetricLineChartPlot::refreshSeries() {
  series_.clear();
  for (const auto& key : in_.variables) {
    auto spots = sessionChartPoints(in_.rows, key);
    if (spots.empty()) continue;
    YAxisSide side = YAxisSide::left;
    if (std::find(in_.forcedRightVariables.begin(), in_.forcedRightVariables.end(), key) != in_.forcedRightVariables.end())
      side = YAxisSide::right;
    else if (auto it = in_.axisSides.find(key); it != in_.axisSides.end())
      side = it->second;
    const Argb color = in_.colorOf ? in_.colorOf(key) : getTrainingVariableColor(key);
    series_.push_back({color, key, side, std::move(spots)});
  }
  std::vector<std::pair<std::string, Argb>> items;
  for (const auto& s : series_) items.emplace_back(s.name, s.color);
  legend_->setItems(std::move(items));
}

double TrainingMetricLineChartPlot::rightInset() const {
  const bool anyRight = std::any_of(series_.begin(), series_.end(), [](const auto& s) { return s.side == YAxisSide::right; });
  return anyRight ? kRightInset : 0;
}

bool TrainingMetricLineChartPlot::showsNoData() const { return series_.empty(); }

void TrainingMetricLineChartPlot::hoverAt(double x) {
  controller().showAtX(x);
  controller().updateIndicatorsForBars(rightLines_.empty() ? leftLines_ : rightLines_);
  if (in_.onHover) in_.onHover(SessionChartLogic::instantAt(x, in_.startTime));
}

void TrainingMetricLineChartPlot::rebuild() {
  QRect chartArea = rect();
  if (in_.showLegend && !series_.empty()) {
    const int legendHeight = legend_->heightForWidth(width());
    chartArea.setHeight(std::max(0, height() - legendHeight - static_cast<int>(kLegendGap)));
    legend_->setGeometry(0, chartArea.bottom() + 1 + static_cast<int>(kLegendGap), width(), legendHeight);
    legend_->show();
  } else {
    legend_->hide();
  }
  empty_->setGeometry(rect());
  if (series_.empty()) {
    empty_->show();
    stack()->hide();
    return;
  }
  empty_->hide();
  stack()->show();
  stack()->setGeometry(chartArea);

  double minX = INFINITY, maxX = -INFINITY;
  for (const auto& s : series_)
    for (const auto& p : s.spots) {
      minX = std::min(minX, p.x);
      maxX = std::max(maxX, p.x);
    }

  std::vector<const SessionSeriesConfig*> left, right;
  for (const auto& s : series_) (s.side == YAxisSide::right ? right : left).push_back(&s);
  // One side only: one layer with the left labels.
  if (left.empty()) std::swap(left, right);
  const double rightRoom = rightInset();
  const double plotWidth = chartArea.width() - kLeftInset - rightRoom;

  PlotSpec spec;
  spec.animate = true;
  spec.clip = false;
  auto addLayer = [&](const std::vector<const SessionSeriesConfig*>& layerSeries, bool base,
                      std::vector<ChartLineSeries>& lines) {
    const ChartYRange range = sessionSeriesYRange(layerSeries);
    lines.clear();
    for (const auto* s : layerSeries) {
      auto line = sessionChartLine(s->spots, s->color, plotWidth);
      line.curved = true;
      lines.push_back(std::move(line));
    }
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
      layer.titles.left = compactValueTitle(kLeftInset, yStep);
      layer.titles.bottom = timeTitle(
          in_.startTime, ChartAxisLabelAdapter::bottomLabelInterval(kTimeLabelWidth, chartArea.width(), maxX, minX));
      layer.titles.right = emptyTitle(rightRoom);
    } else {
      layer.titles.left = emptyTitle(kLeftInset);
      layer.titles.bottom = emptyTitle(kBottomInset);
      layer.titles.right = compactValueTitle(rightRoom, yStep);
    }
    spec.layers.push_back(std::move(layer));
  };
  addLayer(left, true, leftLines_);
  rightLines_.clear();
  if (!right.empty()) addLayer(right, false, rightLines_);

  // The pointer reaches the upper layer; a spot found moves the cursor, nothing ever hides it.
  ChartTouchConfig touch;
  touch.touchSpotThreshold = 10;
  touch.distanceAlongXOnly = true;
  touch.onEvent = [this](const ChartPointerEvent&, const ChartTouchResponse& response) {
    if (!response.firstSpotX) return;
    runGuarded([&] { hoverAt(*response.firstSpotX); });
  };
  spec.layers.back().touch = std::move(touch);
  stack()->canvas()->setSpec(std::move(spec));

  ChartTrackballOverlayConfig overlay;
  overlay.controller = &controller();
  overlay.minX = minX;
  overlay.maxX = maxX;
  overlay.leftInset = kLeftInset;
  overlay.rightInset = rightRoom;
  overlay.bottomInset = kBottomInset;
  overlay.tooltipBuilder = [this] { return tooltip(); };
  stack()->overlay()->setConfig(std::move(overlay));
}

std::optional<ChartTooltipData> TrainingMetricLineChartPlot::tooltip() const {
  const auto x = controller().highlightX();
  if (!x) return std::nullopt;
  return sessionSeriesTooltip(series_, *x, in_.startTime, [this](const std::string& key, double y) {
    return in_.formatValue ? in_.formatValue(key, y).toStdString() : SessionChartLogic::formatTooltipValue(key, y);
  });
}

// ---- legend ----

MetricLineLegend::MetricLineLegend(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("metricLineLegend"));
  connect(&ThemeManager::instance(), &ThemeManager::themeChanged, this, qOverload<>(&QWidget::update));
}

void MetricLineLegend::setItems(std::vector<std::pair<std::string, Argb>> items) {
  items_ = std::move(items);
  updateGeometry();
  update();
}

double MetricLineLegend::itemWidth(size_t i) const {
  const QFontMetricsF metrics(appTheme().text.labelSmall.font());
  return kLegendDot + kLegendDotGap + metrics.horizontalAdvance(QString::fromStdString(items_[i].first));
}

std::vector<std::pair<std::vector<size_t>, double>> MetricLineLegend::lines(double width) const {
  std::vector<std::pair<std::vector<size_t>, double>> out;
  for (size_t i = 0; i < items_.size(); ++i) {
    const double w = itemWidth(i);
    if (out.empty() || out.back().second + kLegendItemGap + w > width) {
      out.push_back({{i}, w});
    } else {
      out.back().first.push_back(i);
      out.back().second += kLegendItemGap + w;
    }
  }
  return out;
}

int MetricLineLegend::heightForWidth(int width) const {
  const auto l = lines(width);
  if (l.empty()) return 0;
  const double lineHeight = std::max(kLegendDot, QFontMetricsF(appTheme().text.labelSmall.font()).height());
  return static_cast<int>(std::ceil(l.size() * lineHeight + (l.size() - 1) * kLegendLineGap));
}

QSize MetricLineLegend::sizeHint() const { return {200, heightForWidth(200)}; }

void MetricLineLegend::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const auto style = appTheme().text.labelSmall;
  p.setFont(style.font());
  const QFontMetricsF metrics(p.font());
  const double lineHeight = std::max(kLegendDot, metrics.height());
  double y = 0;
  for (const auto& [indexes, lineWidth] : lines(width())) {
    double x = (width() - lineWidth) / 2;
    for (size_t i : indexes) {
      p.setPen(Qt::NoPen);
      p.setBrush(argb(items_[i].second));
      p.drawEllipse(QRectF(x, y + (lineHeight - kLegendDot) / 2, kLegendDot, kLegendDot));
      p.setPen(argb(style.color));
      const double textX = x + kLegendDot + kLegendDotGap;
      const QString text = QString::fromStdString(items_[i].first);
      p.drawText(QRectF(textX, y, metrics.horizontalAdvance(text) + 1, lineHeight), Qt::AlignVCenter | Qt::AlignLeft, text);
      x += itemWidth(i) + kLegendItemGap;
    }
    y += lineHeight + kLegendLineGap;
  }
}

// ---- mini graph ----

TrainingMiniGraphPlot::TrainingMiniGraphPlot(std::vector<MultiValueGraphRow> rows, std::vector<std::string> variables,
                                             DateTime start, std::function<Argb(const std::string&)> colorOf,
                                             std::map<std::string, YAxisSide> axisSides,
                                             std::function<QString(const std::string&, double)> formatValue,
                                             SessionHoverCallback onHover, QWidget* parent)
    : QWidget(parent) {
  setObjectName(QStringLiteral("trainingMiniGraph"));
  setFixedHeight(110);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  if (rows.empty() || variables.empty()) {
    box_ = new QLabel(rows.empty() ? QStringLiteral("No data in selection") : QStringLiteral("No variables selected"), this);
    box_->setObjectName(QStringLiteral("miniGraphEmpty"));
    box_->setAlignment(Qt::AlignCenter);
    box_->setFont(appTheme().text.bodySmall.font());
    box_->setStyleSheet(QStringLiteral("#miniGraphEmpty{background:%1;border-radius:4px;}")
                            .arg(argb(appTheme().scheme.surface).name(QColor::HexArgb)));
    layout->addWidget(box_);
    return;
  }
  MetricLineChartInputs in;
  in.rows = std::move(rows);
  in.variables = std::move(variables);
  in.axisSides = std::move(axisSides);
  in.colorOf = std::move(colorOf);
  in.startTime = start;
  in.formatValue = std::move(formatValue);
  in.onHover = std::move(onHover);
  chart_ = new TrainingMetricLineChartPlot(std::move(in), this);
  chart_->setMinimumHeight(0);
  layout->addWidget(chart_);
}

QString TrainingMiniGraphPlot::emptyText() const { return box_ ? box_->text() : QString(); }

}  // namespace kestrun
