#pragma once
// The hypnogram of one night: a minute-by-minute timeline of sleep stages as short floating bars, with a
// cursor line and a card naming the minute's stage. Its cursor keeps epoch milliseconds (the hover bus's
// unit); the line stands over the bar of the cursor's minute.
#include "core/graph/sleep/sleep_chart_data.h"
#include "ui/kestrun_ui_library/kestrun_widgets/graph/plot/cursor_chart.h"

namespace kestrun {

class SleepHypnogramGraphPlot : public CursorChart {
  Q_OBJECT

 public:
  SleepHypnogramGraphPlot(std::vector<SleepHypnogramDataPoint> points, SleepStageLabels labels,
                          SleepChartHoverHooks hooks = {}, QWidget* parent = nullptr);
  std::optional<ChartTooltipData> tooltip() const override;

 protected:
  void rebuild() override;

 private:
  std::vector<SleepHypnogramDataPoint> points_;
  SleepStageLabels labels_;
  SleepChartHoverHooks hooks_;
};

// The hypnogram, or the empty text centred when there are no points.
class SleepHypnogramGraphView : public QWidget {
  Q_OBJECT

 public:
  SleepHypnogramGraphView(std::vector<SleepHypnogramDataPoint> points, SleepStageLabels labels, QString emptyText,
                          SleepChartHoverHooks hooks = {}, QWidget* parent = nullptr);
  SleepHypnogramGraphPlot* plot() const { return plot_; }

 private:
  SleepHypnogramGraphPlot* plot_ = nullptr;
};

}  // namespace kestrun
