#pragma once
// Power-duration curves on a log-duration axis (5 s to 1 h): `PowerCurveChart` drops empty series and
// draws nothing without points; `PowerCurveChartPlot` is the plot on the chart canvas with its duration
// labels, its legend and a cursor that snaps to the ten stored durations.
#include <QWidget>
#include <optional>
#include <vector>

#include "core/features/training/power_curve/power_curve_chart_model.h"
#include "ui/kestrun_ui_library/kestrun_widgets/graph/plot/cursor_chart.h"

namespace kestrun {

class ChartInspectController;

// The plot area itself: lines, grid and left labels on the canvas, the trackball card over it.
class PowerCurvePlotArea : public CursorChart {
  Q_OBJECT

 public:
  explicit PowerCurvePlotArea(PreparedPowerCurvePlot plot, QWidget* parent = nullptr);
  void setPlot(PreparedPowerCurvePlot plot);
  const PreparedPowerCurvePlot& plot() const { return plot_; }
  std::optional<ChartTooltipData> tooltip() const override;

 protected:
  void rebuild() override;

 private:
  PreparedPowerCurvePlot plot_;
};

class PowerCurveChartPlot : public QWidget {
  Q_OBJECT

 public:
  // `height` absent: the parent gives the height.
  PowerCurveChartPlot(PreparedPowerCurvePlot plot, std::optional<double> height, QWidget* parent = nullptr);
  PowerCurvePlotArea* area() const { return area_; }
  // The labels of the duration row at its current width, as shown.
  std::vector<PowerCurveDurationLabel> durationLabels() const;

 private:
  PowerCurvePlotArea* area_;
  QWidget* durations_;
  QWidget* legend_;
  ChartInspectController* inspect_;
};

class PowerCurveChart : public QWidget {
  Q_OBJECT

 public:
  PowerCurveChart(std::vector<PowerCurveSeriesData> series, bool showWattsPerKg, double weightKg,
                  std::optional<double> height, QWidget* parent = nullptr);
  // Null when no series has a point.
  PowerCurveChartPlot* plot() const { return plot_; }

 private:
  PowerCurveChartPlot* plot_ = nullptr;
};

}  // namespace kestrun
