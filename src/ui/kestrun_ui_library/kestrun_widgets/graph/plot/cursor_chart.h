#pragma once
// The frame of a chart that owns its cursor: canvas and cursor layer filling the widget, the plot rebuilt
// when the size or the theme changes, an optional hook run when the chart goes away (before its cursor),
// and the pieces the minute timelines share.
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

#include "core/graph/plot/chart_hover_controller.h"
#include "core/graph/plot/models/chart_tooltip_data.h"
#include "core/graph/plot/models/plot_spec.h"

namespace kestrun {

class PlotChartStack;

class CursorChart : public QWidget {
  Q_OBJECT

 public:
  ~CursorChart() override;

  ChartHoverController& controller() const { return *controller_; }
  PlotChartStack* stack() const { return stack_; }
  // The card at the current cursor; none while it is hidden.
  virtual std::optional<ChartTooltipData> tooltip() const = 0;

 protected:
  CursorChart(std::vector<double> xValues, std::function<void()> onDisposed, QWidget* parent);
  // Call at the end of the derived constructor: builds the plot now and on every size or theme change.
  void startRebuilding();
  virtual void rebuild() = 0;
  void resizeEvent(QResizeEvent* event) override;
  // The cursor layer of bars on minute slots: the cursor keeps instants, its line stands over the bar of the
  // nearest minute.
  void useMinuteSlotCursor(size_t minutes, double leftInset, double bottomInset);

 private:
  std::unique_ptr<ChartHoverController> controller_;
  PlotChartStack* stack_;
  std::function<void()> onDisposed_;
};

// One floating bar per minute slot, from its row − 0.4 to its row + 0.4, 3 wide with radius 3, between
// light dashed guide lines at every row.
PlotLayer minuteBarLayer(const std::vector<std::pair<double, Argb>>& rowsAndColors, double minY, double maxY);

// The points' times (anything with a `time`) in epoch milliseconds: a timeline cursor's x values.
template <class Point>
std::vector<double> epochMillisOf(const std::vector<Point>& points) {
  std::vector<double> xs;
  xs.reserve(points.size());
  for (const auto& p : points) xs.push_back(static_cast<double>(p.time.millisecondsSinceEpoch()));
  return xs;
}

// `chart`, or the empty text centred when there is no chart, filling `view`.
void showChartOrEmptyText(QWidget* view, QWidget* chart, const QString& emptyText);

}  // namespace kestrun
