#pragma once
// The cursor layer every chart lays over its plot: a thin line at the cursor's x and beside it the card of
// values at the cursor. Follows the chart's hover controller; lets every pointer event through.
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

#include "core/graph/plot/chart_hover_controller.h"
#include "core/graph/plot/models/chart_tooltip_data.h"

namespace kestrun {

struct ChartTrackballOverlayConfig {
  ChartHoverController* controller = nullptr;
  double minX = 0, maxX = 0;  // the x at the plot's left and right edge
  std::optional<ChartTooltipData> tooltipData{};
  // Card content for the current cursor; when given, tooltipData is not used.
  std::function<std::optional<ChartTooltipData>()> tooltipBuilder{};
  double leftInset = 0, rightInset = 0, bottomInset = 0;
  // The cursor's x in the unit of minX and maxX (a chart whose cursor keeps instants while its bars stand
  // on slots maps the instant to its slot); identity when absent.
  std::function<double(double)> toPlotX{};
};

class ChartTrackballOverlay : public QWidget {
  Q_OBJECT

 public:
  explicit ChartTrackballOverlay(QWidget* parent = nullptr);
  void setConfig(ChartTrackballOverlayConfig config);
  const ChartTrackballOverlayConfig& config() const { return config_; }

  // Where the last paint put the line and the card (for tests).
  std::optional<double> lastLineX() const { return lastLineX_; }
  std::optional<QRectF> lastCardRect() const { return lastCard_; }
  std::optional<ChartTooltipData> lastCardContent() const { return lastContent_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  ChartTrackballOverlayConfig config_;
  QPointer<ChartHoverController> watched_;
  QMetaObject::Connection connection_;
  std::optional<double> lastLineX_;
  std::optional<QRectF> lastCard_;
  std::optional<ChartTooltipData> lastContent_;
};

}  // namespace kestrun
