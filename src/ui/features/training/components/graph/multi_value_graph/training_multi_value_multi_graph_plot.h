#pragma once
// One small line chart per visible channel of a session, stacked with equal heights: each row with its
// header (colour dot and key), its own value axis, zone and time bands, threshold lines and cursor, and
// its own place in the page's cursor sync ("<chart id>_<key>").
#include <QWidget>
#include <map>

#include "ui/features/training/components/graph/multi_value_graph/session_chart_support.h"
#include "ui/kestrun_ui_library/kestrun_widgets/graph/plot/cursor_chart.h"

class QLabel;
class QVBoxLayout;

namespace kestrun {

// The chart of one row.
class MetricChartRowPlot : public CursorChart {
  Q_OBJECT

 public:
  MetricChartRowPlot(std::string key, const SessionChartInputs& inputs,
                     std::shared_ptr<const std::optional<ChartRangeAnnotations>> plotBands, QWidget* parent = nullptr);
  void setInputs(const SessionChartInputs& inputs, std::shared_ptr<const std::optional<ChartRangeAnnotations>> plotBands);
  const std::string& key() const { return key_; }
  const std::vector<PlotPoint>& spots() const { return spots_; }
  std::optional<ChartTooltipData> tooltip() const override;
  ChartYRange yExtents() const;

 protected:
  void rebuild() override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  std::string key_;
  SessionChartInputs in_;
  std::shared_ptr<const std::optional<ChartRangeAnnotations>> plotBands_;
  std::vector<PlotPoint> spots_;
  std::vector<ChartLineSeries> lines_;
  SessionChartSyncHooks hooks_;
};

// `_MetricChartRow`: the header over the chart, or the key centred when the channel has no points.
class MetricChartRow : public QWidget {
  Q_OBJECT

 public:
  MetricChartRow(std::string key, const SessionChartInputs& inputs,
                 std::shared_ptr<const std::optional<ChartRangeAnnotations>> plotBands, QWidget* parent = nullptr);
  void setInputs(const SessionChartInputs& inputs, std::shared_ptr<const std::optional<ChartRangeAnnotations>> plotBands);
  MetricChartRowPlot* plot() const { return plot_; }
  const std::string& key() const { return key_; }

 private:
  void place(const SessionChartInputs& inputs, std::shared_ptr<const std::optional<ChartRangeAnnotations>> plotBands);

  std::string key_;
  QVBoxLayout* layout_;
  QWidget* header_ = nullptr;
  MetricChartRowPlot* plot_ = nullptr;
  QWidget* empty_ = nullptr;
};

class TrainingMultiValueMultiGraphPlot : public QWidget {
  Q_OBJECT

 public:
  explicit TrainingMultiValueMultiGraphPlot(SessionChartInputs inputs, QWidget* parent = nullptr);
  // Rows of variables still shown keep their cursor; new ones are added, hidden ones go.
  void setInputs(SessionChartInputs inputs);
  std::vector<MetricChartRow*> rows() const;

 private:
  void layoutRows();

  SessionChartInputs in_;
  QVBoxLayout* layout_;
  QLabel* empty_;
  std::map<std::string, MetricChartRow*> rows_;
};

}  // namespace kestrun
