#pragma once
// The night chart: heart rate, HRV and breathing over one night as lines against local time, with a
// cursor that snaps to the samples' times and a card of each series' nearest value.
#include <QWidget>
#include <memory>

#include "core/graph/plot/chart_hover_controller.h"
#include "core/graph/plot/models/chart_tooltip_data.h"
#include "core/graph/sleep/sleep_chart_data.h"

namespace kestrun {

class PlotChartStack;

class SleepMultiTypeBodyPlot : public QWidget {
  Q_OBJECT

 public:
  // `series` all have points.
  SleepMultiTypeBodyPlot(std::vector<SleepSampleSeries> series, SleepChartHoverHooks hooks, QWidget* parent = nullptr);
  ~SleepMultiTypeBodyPlot() override;

  ChartHoverController& controller() { return *controller_; }
  PlotChartStack* stack() const { return stack_; }
  std::optional<ChartTooltipData> tooltip() const;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void rebuild();

  std::vector<SleepSampleSeries> series_;
  SleepChartHoverHooks hooks_;
  std::unique_ptr<ChartHoverController> controller_;
  PlotChartStack* stack_;
};

// Passes the series that have points to the plot; draws nothing (and makes no cursor) when none has.
class SleepMultiTypeGraphBody : public QWidget {
  Q_OBJECT

 public:
  SleepMultiTypeGraphBody(std::vector<SleepSampleSeries> series, SleepChartHoverHooks hooks, QWidget* parent = nullptr);
  SleepMultiTypeBodyPlot* plot() const { return plot_; }

 private:
  SleepMultiTypeBodyPlot* plot_ = nullptr;
};

}  // namespace kestrun
