#pragma once
// Every visible channel of a session in one line chart, each against a left or a right value axis (two
// layers in one plot rectangle), with zone bands, time bands, threshold lines, a cursor with its card and
// a place in the page's cursor sync.
#include "ui/features/training/components/graph/multi_value_graph/session_chart_support.h"
#include "ui/kestrun_ui_library/kestrun_widgets/graph/plot/cursor_chart.h"

class QLabel;

namespace kestrun {

class TrainingMultiValueSingleGraphPlot : public CursorChart {
  Q_OBJECT

 public:
  explicit TrainingMultiValueSingleGraphPlot(SessionChartInputs inputs, QWidget* parent = nullptr);

  // New inputs from the host: the chart is drawn again and its cursor takes the new rows' times.
  void setInputs(SessionChartInputs inputs);
  const SessionChartInputs& inputs() const { return in_; }
  const std::vector<SessionSeriesConfig>& seriesConfigs() const { return series_; }
  std::optional<ChartTooltipData> tooltip() const override;
  // Plot rectangle insets: left 44, right 40 with any right-axis series, bottom 32.
  double rightInset() const;

 protected:
  void rebuild() override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  void refreshSeries();

  SessionChartInputs in_;
  std::vector<SessionSeriesConfig> series_;
  std::vector<ChartLineSeries> leftLines_, rightLines_;
  SessionChartSyncHooks hooks_;
  QLabel* empty_ = nullptr;
};

}  // namespace kestrun
