#pragma once
// One day's activity classes minute by minute, from non-wear to high, as short floating bars with a
// cursor line and a card naming the class and the time since the first minute. Not linked to the hover
// bus; the cursor keeps epoch milliseconds and stands over the bar of its minute.
#include <QWidget>
#include <memory>

#include "core/graph/activity/activity_class_data.h"
#include "core/graph/plot/chart_hover_controller.h"
#include "core/graph/plot/models/chart_tooltip_data.h"

namespace kestrun {

class PlotChartStack;

class ActivityClassGraphPlot : public QWidget {
  Q_OBJECT

 public:
  ActivityClassGraphPlot(std::vector<ActivityClassDataPoint> points, DateTime start, QWidget* parent = nullptr);
  ~ActivityClassGraphPlot() override;

  ChartHoverController& controller() { return *controller_; }
  PlotChartStack* stack() const { return stack_; }
  std::optional<ChartTooltipData> tooltip() const;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void rebuild();

  std::vector<ActivityClassDataPoint> points_;
  DateTime start_;
  std::unique_ptr<ChartHoverController> controller_;
  PlotChartStack* stack_;
};

// The chart, or "No activity class data available" centred when there are no points.
class ActivityClassGraphView : public QWidget {
  Q_OBJECT

 public:
  explicit ActivityClassGraphView(std::vector<ActivityClassDataPoint> points, QWidget* parent = nullptr);
  ActivityClassGraphPlot* plot() const { return plot_; }

 private:
  ActivityClassGraphPlot* plot_ = nullptr;
};

}  // namespace kestrun
