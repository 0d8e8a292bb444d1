#pragma once
// The hypnogram of one night: a minute-by-minute timeline of sleep stages as short floating bars, with a
// cursor line and a card naming the minute's stage. Its cursor keeps epoch milliseconds (the hover bus's
// unit); the line stands over the bar of the cursor's minute.
#include <QWidget>
#include <memory>

#include "core/graph/plot/chart_hover_controller.h"
#include "core/graph/plot/models/chart_tooltip_data.h"
#include "core/graph/sleep/sleep_chart_data.h"

namespace kestrun {

class PlotChartStack;

class SleepHypnogramGraphPlot : public QWidget {
  Q_OBJECT

 public:
  SleepHypnogramGraphPlot(std::vector<SleepHypnogramDataPoint> points, SleepStageLabels labels,
                          SleepChartHoverHooks hooks = {}, QWidget* parent = nullptr);
  ~SleepHypnogramGraphPlot() override;

  ChartHoverController& controller() { return *controller_; }
  PlotChartStack* stack() const { return stack_; }
  // The card at the current cursor; none while it is hidden.
  std::optional<ChartTooltipData> tooltip() const;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void rebuild();

  std::vector<SleepHypnogramDataPoint> points_;
  SleepStageLabels labels_;
  SleepChartHoverHooks hooks_;
  std::unique_ptr<ChartHoverController> controller_;
  PlotChartStack* stack_;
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
