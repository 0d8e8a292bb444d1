#pragma once
// One day's activity classes minute by minute, from non-wear to high, as short floating bars with a
// cursor line and a card naming the class and the time since the first minute. Not linked to the hover
// bus; the cursor keeps epoch milliseconds and stands over the bar of its minute.
#include "core/graph/activity/activity_class_data.h"
#include "ui/kestrun_ui_library/kestrun_widgets/graph/plot/cursor_chart.h"

namespace kestrun {

class ActivityClassGraphPlot : public CursorChart {
  Q_OBJECT

 public:
  ActivityClassGraphPlot(std::vector<ActivityClassDataPoint> points, DateTime start, QWidget* parent = nullptr);
  std::optional<ChartTooltipData> tooltip() const override;

 protected:
  void rebuild() override;

 private:
  std::vector<ActivityClassDataPoint> points_;
  DateTime start_;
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
