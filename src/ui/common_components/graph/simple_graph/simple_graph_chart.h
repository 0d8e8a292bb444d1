#pragma once
// The chart of a simple graph on the shared canvas: one line or one bar per point position, the value axis
// labelled by the app formatter for bars, thinned slanted x labels, and a cursor that stays where it was put.
#include <optional>

#include "core/common_components/graph/simple_graph/simple_graph_data.h"
#include "core/graph/plot/models/chart_tooltip_data.h"
#include "ui/kestrun_ui_library/kestrun_widgets/graph/plot/cursor_chart.h"

namespace kestrun {

class SimpleGraphChart : public CursorChart {
  Q_OBJECT
 public:
  static constexpr double kLeftReserved = 40;
  static constexpr double kBottomReserved = 64;
  static constexpr double kLabelWidth = 48;

  // `data` must have a point with a value (see simpleGraphScale).
  SimpleGraphChart(SimpleGraphData data, SimpleGraphType type, SimpleGraphXLabelFormatter formatter,
                   QWidget* parent = nullptr);

  const SimpleGraphScale& scale() const { return scale_; }
  Argb seriesColor() const { return color_; }
  int labelStride() const { return stride_; }
  std::optional<ChartTooltipData> tooltip() const override;

 protected:
  void rebuild() override;

 private:
  SimpleGraphData data_;
  SimpleGraphType type_;
  SimpleGraphXLabelFormatter formatter_;
  SimpleGraphScale scale_;
  Argb color_;
  int stride_ = 1;
};

}  // namespace kestrun
