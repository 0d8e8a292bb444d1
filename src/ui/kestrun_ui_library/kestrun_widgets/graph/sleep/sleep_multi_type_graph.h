#pragma once
// The night chart: heart rate, HRV and breathing over one night as lines against local time, with a
// cursor that snaps to the samples' times and a card of each series' nearest value.
#include "core/graph/sleep/sleep_chart_data.h"
#include "ui/kestrun_ui_library/kestrun_widgets/graph/plot/cursor_chart.h"

namespace kestrun {

class SleepMultiTypeBodyPlot : public CursorChart {
  Q_OBJECT

 public:
  // `series` all have points.
  SleepMultiTypeBodyPlot(std::vector<SleepSampleSeries> series, SleepChartHoverHooks hooks, QWidget* parent = nullptr);
  std::optional<ChartTooltipData> tooltip() const override;

 protected:
  void rebuild() override;

 private:
  std::vector<SleepSampleSeries> series_;
  SleepChartHoverHooks hooks_;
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
