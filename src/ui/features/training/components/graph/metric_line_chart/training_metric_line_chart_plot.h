#pragma once
// A chosen set of a session's channels as lines against a left and a right value axis, with a cursor that
// stays where it was last hovered, its card and an optional legend. It stands alone: no bands, no
// threshold lines, no part in the page's cursor sync. The samples window and the range's mini graph use it.
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "core/features/training/components/graph/multi_value_graph/multi_value_graph_data.h"
#include "ui/features/training/components/graph/multi_value_graph/session_chart_support.h"
#include "ui/kestrun_ui_library/kestrun_widgets/graph/plot/cursor_chart.h"

class QLabel;

namespace kestrun {

struct MetricLineChartInputs {
  std::vector<MultiValueGraphRow> rows;
  std::vector<std::string> variables;  // drawn in this order
  std::map<std::string, YAxisSide> axisSides;
  std::vector<std::string> forcedRightVariables;
  std::function<Argb(const std::string&)> colorOf;
  DateTime startTime;  // elapsed times count from it
  std::function<QString(const std::string&, double)> formatValue;
  bool showLegend = false;
  SessionHoverCallback onHover;  // optional
};

class MetricLineLegend;

class TrainingMetricLineChartPlot : public CursorChart {
  Q_OBJECT

 public:
  static constexpr double kLeftInset = 44;
  static constexpr double kRightInset = 40;
  static constexpr double kBottomInset = 36;

  explicit TrainingMetricLineChartPlot(MetricLineChartInputs inputs, QWidget* parent = nullptr);

  // New inputs: drawn again, and the cursor snaps to the new rows' times.
  void setInputs(MetricLineChartInputs inputs);
  const MetricLineChartInputs& inputs() const { return in_; }
  const std::vector<SessionSeriesConfig>& seriesConfigs() const { return series_; }
  std::optional<ChartTooltipData> tooltip() const override;
  double rightInset() const;
  bool showsNoData() const;
  MetricLineLegend* legend() const { return legend_; }
  // A pointer event that found the spot at x: what the canvas reports (also the tests' way in).
  void hoverAt(double x);

 protected:
  void rebuild() override;

 private:
  void refreshSeries();
  void syncXValues();

  MetricLineChartInputs in_;
  std::vector<SessionSeriesConfig> series_;
  std::vector<ChartLineSeries> leftLines_, rightLines_;
  QLabel* empty_ = nullptr;
  MetricLineLegend* legend_ = nullptr;
};

// The series of the chart below it: a 12-unit dot in the series colour and the key, items centred and
// wrapping.
class MetricLineLegend : public QWidget {
  Q_OBJECT

 public:
  explicit MetricLineLegend(QWidget* parent = nullptr);
  void setItems(std::vector<std::pair<std::string, Argb>> items);
  const std::vector<std::pair<std::string, Argb>>& items() const { return items_; }
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  // Each line's items (indexes) and width, for a given width.
  std::vector<std::pair<std::vector<size_t>, double>> lines(double width) const;
  double itemWidth(size_t i) const;

  std::vector<std::pair<std::string, Argb>> items_;
};

// The small chart of a selected range: the line chart without a legend, or a box saying why there is none.
class TrainingMiniGraphPlot : public QWidget {
  Q_OBJECT

 public:
  TrainingMiniGraphPlot(std::vector<MultiValueGraphRow> rows, std::vector<std::string> variables, DateTime start,
                        std::function<Argb(const std::string&)> colorOf, std::map<std::string, YAxisSide> axisSides,
                        std::function<QString(const std::string&, double)> formatValue, SessionHoverCallback onHover,
                        QWidget* parent = nullptr);
  bool showsEmptyBox() const { return chart_ == nullptr; }
  QString emptyText() const;
  TrainingMetricLineChartPlot* chart() const { return chart_; }

 private:
  TrainingMetricLineChartPlot* chart_ = nullptr;
  QLabel* box_ = nullptr;
};

}  // namespace kestrun
