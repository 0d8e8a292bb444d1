#pragma once
// A small chart of one fixed series: `SimpleGraph` checks the data and shows `SimpleGraphPlot`, which draws
// the points as a line or as bars with a cursor and a tooltip card of its own (not shared with other charts).
#include <QWidget>
#include <optional>

#include "core/common_components/graph/simple_graph/simple_graph_data.h"
#include "core/graph/plot/models/chart_tooltip_data.h"

class QLabel;

namespace kestrun {

class ChartHoverController;
class SimpleGraphChart;

struct SimpleGraphInputs {
  SimpleGraphData data{};
  double height = 300;
  QString title{};  // empty: none
  SimpleGraphXLabelFormatter xLabelFormatter = createDateOnlyFormatter();
  SimpleGraphType type = SimpleGraphType::line;
};

class SimpleGraphPlot : public QWidget {
  Q_OBJECT
 public:
  explicit SimpleGraphPlot(SimpleGraphInputs inputs, QWidget* parent = nullptr);
  // Null when the box shows "No data to display".
  SimpleGraphChart* chart() const { return chart_; }
  QString messageText() const;

 private:
  SimpleGraphInputs inputs_;
  SimpleGraphChart* chart_ = nullptr;
  QLabel* message_ = nullptr;
};

class SimpleGraph : public QWidget {
  Q_OBJECT
 public:
  explicit SimpleGraph(SimpleGraphInputs inputs, QWidget* parent = nullptr);
  SimpleGraphPlot* plot() const { return plot_; }
  // The centred text shown instead of the plot ("" with a plot).
  QString messageText() const;

 private:
  SimpleGraphPlot* plot_ = nullptr;
  QLabel* message_ = nullptr;
};

}  // namespace kestrun
