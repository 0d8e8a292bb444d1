#include "ui/kestrun_ui_library/kestrun_widgets/graph/plot/plot_chart_stack.h"

#include "ui/kestrun_ui_library/kestrun_widgets/graph/plot/chart_trackball_overlay.h"
#include "ui/kestrun_ui_library/kestrun_widgets/graph/plot/plot_canvas.h"

namespace kestrun {

PlotChartStack::PlotChartStack(QWidget* parent)
    : QWidget(parent), canvas_(new PlotCanvas(this)), overlay_(new ChartTrackballOverlay(this)) {
  overlay_->raise();
}

void PlotChartStack::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  canvas_->setGeometry(rect());
  overlay_->setGeometry(rect());
}

}  // namespace kestrun
