#include "ui/kestrun_ui_library/kestrun_widgets/graph/power_curve/power_curve_chart.h"

#include <QPainter>
#include <QVBoxLayout>
#include <cmath>

#include "core/graph/plot/chart_inspect_controller.h"
#include "core/kernel/guarded_zone.h"
#include "core/ui_rules/value_formatters.h"
#include "ui/kestrun_ui_library/kestrun_widgets/graph/general/chart_legends.h"
#include "ui/kestrun_ui_library/kestrun_widgets/graph/plot/chart_trackball_overlay.h"
#include "ui/kestrun_ui_library/kestrun_widgets/graph/plot/plot_canvas.h"
#include "ui/kestrun_ui_library/kestrun_widgets/graph/plot/plot_chart_stack.h"
#include "ui/kestrun_ui_library/theme/theme_manager.h"
#include "ui/shared/l10n/app_language.h"

namespace kestrun {
namespace {

constexpr double kDurationRowHeight = 16;
constexpr double kLegendTopGap = 6;

QFont axisFont() {
  QFont f = appTheme().text.labelSmall.withSize(10).font();
  return f;
}

QColor axisColor() {
  const auto& s = appTheme().scheme;
  return argb(s.onSurfaceVariant ? s.onSurfaceVariant : s.onSurface);
}

// The row of duration labels under the plot.
class PowerCurveDurationRow : public QWidget {
 public:
  explicit PowerCurveDurationRow(QWidget* parent) : QWidget(parent) { setFixedHeight(static_cast<int>(kDurationRowHeight)); }

 protected:
  void paintEvent(QPaintEvent*) override {
    runGuarded([&] {
      QPainter p(this);
      p.setFont(axisFont());
      p.setPen(axisColor());
      for (const auto& label : powerCurveDurationLabels(width())) {
        const Qt::Alignment align = label.align == DurationLabelAlign::left    ? Qt::AlignLeft
                                    : label.align == DurationLabelAlign::right ? Qt::AlignRight
                                                                               : Qt::AlignHCenter;
        p.drawText(QRectF(label.left, 0, kPowerCurveDurationLabelWidth, height()), align | Qt::AlignVCenter,
                   QString::fromStdString(label.text));
      }
    });
  }
};

// The wrapping legend: a smooth-line glyph and the label per series, then the unit.
class PowerCurveLegend : public QWidget {
 public:
  PowerCurveLegend(std::vector<std::pair<QString, QColor>> entries, QString unit, QWidget* parent)
      : QWidget(parent), entries_(std::move(entries)), unit_(std::move(unit)) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  }
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int w) const override { return static_cast<int>(std::ceil(layoutRows(w, nullptr))); }
  QSize sizeHint() const override { return {200, heightForWidth(width() > 0 ? width() : 400)}; }

 protected:
  void resizeEvent(QResizeEvent*) override { setFixedHeight(heightForWidth(width())); }
  void paintEvent(QPaintEvent*) override {
    runGuarded([&] {
      QPainter p(this);
      p.setRenderHint(QPainter::Antialiasing);
      layoutRows(width(), &p);
    });
  }

 private:
  double layoutRows(int w, QPainter* p) const {
    const QFont font = axisFont();
    const QFontMetricsF fm(font);
    const double rowHeight = 14;
    double x = 0, y = 0;
    auto place = [&](double itemWidth) {
      if (x > 0 && x + itemWidth > w) {
        x = 0;
        y += rowHeight + 4;
      }
      const QPointF at(x, y);
      x += itemWidth + 12;
      return at;
    };
    for (const auto& [label, color] : entries_) {
      const QPointF at = place(14 + 4 + fm.horizontalAdvance(label));
      if (p) {
        paintLegendGlyph(*p, QRectF(at.x(), at.y() + 2, 14, 10), LegendGlyph::smoothLine, color);
        p->setFont(font);
        p->setPen(argb(appTheme().scheme.onSurface));
        p->drawText(QRectF(at.x() + 18, at.y(), fm.horizontalAdvance(label) + 1, rowHeight), Qt::AlignLeft | Qt::AlignVCenter, label);
      }
    }
    const QPointF at = place(fm.horizontalAdvance(unit_));
    if (p) {
      p->setFont(font);
      p->setPen(axisColor());
      p->drawText(QRectF(at.x(), at.y(), fm.horizontalAdvance(unit_) + 1, rowHeight), Qt::AlignLeft | Qt::AlignVCenter, unit_);
    }
    return y + rowHeight;
  }

  std::vector<std::pair<QString, QColor>> entries_;
  QString unit_;
};

}  // namespace

PowerCurvePlotArea::PowerCurvePlotArea(PreparedPowerCurvePlot plot, QWidget* parent)
    : CursorChart(powerCurveAllowedX(), {}, parent), plot_(std::move(plot)) {
  startRebuilding();
}

void PowerCurvePlotArea::setPlot(PreparedPowerCurvePlot plot) {
  plot_ = std::move(plot);
  controller().updateXValues(powerCurveAllowedX());
  rebuild();
}

std::optional<ChartTooltipData> PowerCurvePlotArea::tooltip() const {
  const auto x = controller().highlightX();
  if (!x) return std::nullopt;
  return powerCurveTooltip(plot_, x, isFinnish(this) ? "fi" : "en");
}

void PowerCurvePlotArea::rebuild() {
  controller().updateXValues(powerCurveAllowedX());
  std::vector<ChartLineSeries> lines;
  for (const auto& s : plot_.series) {
    ChartLineSeries line;
    line.color = s.color;
    line.width = 2;
    line.curved = true;
    line.preventCurveOverShooting = true;
    for (const auto& p : s.points)
      line.points.push_back({std::log10(static_cast<double>(std::max(1, p.durationSeconds))),
                             plottedPowerValue(p.avgPowerW, plot_.wattsPerKg, plot_.weightKg)});
    line.markXOrder();
    lines.push_back(std::move(line));
  }
  PlotLayer layer;
  layer.kind = ChartBundleKind::line;
  layer.minX = powerCurveMinX();
  layer.maxX = powerCurveMaxX();
  layer.minY = plot_.minY;
  layer.maxY = plot_.maxY;
  layer.hover = &controller();
  layer.grid.horizontal = true;
  layer.grid.vertical = false;
  layer.grid.horizontalInterval = plot_.step;
  layer.grid.color = withAlpha(appTheme().dividerColor, 0.35);
  auto& left = layer.titles.left;
  left.show = true;
  left.reservedSize = kPowerCurveLeftAxis;
  left.interval = plot_.step;
  left.style = {"", 10, 400};
  left.label = [wkg = plot_.wattsPerKg](double v, const AxisTitlePosition&) -> std::optional<ChartAxisLabel> {
    return ChartAxisLabel{fixedDecimals(v, wkg ? 1 : 0), 0, true, 0};
  };
  layer.setLines(std::move(lines));
  ChartTouchAdapter::Callbacks callbacks;
  callbacks.resolveFallbackX = [this](double localX, double) -> std::optional<double> {
    return controller().nearestXValue(powerCurveXAtPointer(localX + kPowerCurveLeftAxis, width()));
  };
  layer.touch = ChartTouchAdapter::lineTouchData(controller(), *layer.lines, ChartTouchInteractionMode::pointerHover,
                                                 std::move(callbacks));
  // The configuration refers to the lines: keep them alive with it.
  layer.touch.onEvent = [keep = layer.lines, inner = std::move(layer.touch.onEvent)](
                            const ChartPointerEvent& e, const ChartTouchResponse& r) { inner(e, r); };

  ChartTrackballOverlayConfig overlay;
  overlay.controller = &controller();
  overlay.minX = layer.minX;
  overlay.maxX = layer.maxX;
  overlay.leftInset = kPowerCurveLeftAxis;
  overlay.tooltipBuilder = [this] { return tooltip(); };
  stack()->overlay()->setConfig(std::move(overlay));

  PlotSpec spec;
  spec.layers.push_back(std::move(layer));
  spec.animate = true;
  stack()->canvas()->setSpec(std::move(spec));
}

PowerCurveChartPlot::PowerCurveChartPlot(PreparedPowerCurvePlot plot, std::optional<double> height, QWidget* parent)
    : QWidget(parent), inspect_(new ChartInspectController(this)) {
  std::vector<std::pair<QString, QColor>> entries;
  for (const auto& s : plot.series) entries.emplace_back(QString::fromStdString(s.label), QColor::fromRgba(s.color));
  const QString unit = QString::fromStdString(powerCurveUnit(plot.wattsPerKg));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  area_ = new PowerCurvePlotArea(std::move(plot), this);
  area_->setMinimumHeight(80);
  durations_ = new PowerCurveDurationRow(this);
  legend_ = new PowerCurveLegend(std::move(entries), unit, this);
  column->addWidget(area_, 1);
  column->addWidget(durations_);
  column->addSpacing(static_cast<int>(kLegendTopGap));
  column->addWidget(legend_);
  if (height) setFixedHeight(static_cast<int>(*height));
}

std::vector<PowerCurveDurationLabel> PowerCurveChartPlot::durationLabels() const {
  return powerCurveDurationLabels(durations_->width());
}

PowerCurveChart::PowerCurveChart(std::vector<PowerCurveSeriesData> series, bool showWattsPerKg, double weightKg,
                                 std::optional<double> height, QWidget* parent)
    : QWidget(parent) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  if (auto prepared = preparePowerCurvePlot(std::move(series), showWattsPerKg, weightKg)) {
    plot_ = new PowerCurveChartPlot(std::move(*prepared), height, this);
    column->addWidget(plot_);
  } else if (height) {
    setFixedHeight(static_cast<int>(*height));
  }
}

}  // namespace kestrun
