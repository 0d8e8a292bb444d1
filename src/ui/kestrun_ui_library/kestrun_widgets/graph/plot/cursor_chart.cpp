#include "ui/kestrun_ui_library/kestrun_widgets/graph/plot/cursor_chart.h"

#include <QLabel>
#include <QVBoxLayout>

#include "core/logging/kestrun_logger.h"
#include "ui/kestrun_ui_library/kestrun_widgets/graph/plot/chart_trackball_overlay.h"
#include "ui/kestrun_ui_library/kestrun_widgets/graph/plot/plot_chart_stack.h"
#include "ui/kestrun_ui_library/theme/theme_manager.h"

namespace kestrun {

CursorChart::CursorChart(std::vector<double> xValues, std::function<void()> onDisposed, QWidget* parent)
    : QWidget(parent),
      controller_(std::make_unique<ChartHoverController>(std::move(xValues))),
      stack_(new PlotChartStack(this)),
      onDisposed_(std::move(onDisposed)) {
  setMinimumHeight(120);
}

CursorChart::~CursorChart() {
  if (onDisposed_) {
    try {
      onDisposed_();
    } catch (const std::exception& e) {
      LogManager::logger().error("A chart's disposal hook failed", std::string(e.what()));
    }
  }
  delete stack_;  // the canvas and the cursor layer go before the cursor they read
}

void CursorChart::startRebuilding() {
  connect(&ThemeManager::instance(), &ThemeManager::themeChanged, this, &CursorChart::rebuild);
  rebuild();
}

void CursorChart::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  stack_->setGeometry(rect());
  rebuild();
}

void CursorChart::useMinuteSlotCursor(size_t minutes, double leftInset, double bottomInset) {
  ChartTrackballOverlayConfig overlay;
  overlay.controller = controller_.get();
  overlay.minX = -0.5;
  overlay.maxX = static_cast<double>(minutes) - 0.5;
  overlay.leftInset = leftInset;
  overlay.bottomInset = bottomInset;
  overlay.toPlotX = [this](double x) {
    const auto i = controller_->nearestSpotIndex(x);
    return i ? static_cast<double>(*i) : x;
  };
  overlay.tooltipBuilder = [this] { return tooltip(); };
  stack_->overlay()->setConfig(std::move(overlay));
}

PlotLayer minuteBarLayer(const std::vector<std::pair<double, Argb>>& rowsAndColors, double minY, double maxY) {
  PlotLayer layer;
  layer.kind = ChartBundleKind::bar;
  layer.minY = minY;
  layer.maxY = maxY;
  layer.minX = -0.5;
  layer.maxX = static_cast<double>(rowsAndColors.size()) - 0.5;
  layer.groups.reserve(rowsAndColors.size());
  for (size_t i = 0; i < rowsAndColors.size(); ++i) {
    const auto [row, color] = rowsAndColors[i];
    BarRod rod{row - 0.4, row + 0.4, color, 3, {}, {3, 3, 3, 3}};
    layer.groups.push_back(BarGroup{static_cast<int64_t>(i), {rod}, 2, {}});
  }
  layer.grid.horizontal = true;
  layer.grid.color = withAlpha(appTheme().dividerColor, 0.35);
  layer.grid.dash = DashPattern{4, 4};
  layer.grid.horizontalInterval = 1;
  return layer;
}

void showChartOrEmptyText(QWidget* view, QWidget* chart, const QString& emptyText) {
  auto* layout = new QVBoxLayout(view);
  layout->setContentsMargins(0, 0, 0, 0);
  if (chart) {
    layout->addWidget(chart);
    return;
  }
  auto* label = new QLabel(emptyText, view);
  label->setAlignment(Qt::AlignCenter);
  layout->addWidget(label);
}

}  // namespace kestrun
