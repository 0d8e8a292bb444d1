#pragma once
// The one drawing surface of every chart: paints a plot description into a cached image (redrawn when the
// spec, the size or the theme changes), paints the cursor's highlights over it on every cursor change,
// and turns mouse input into the chart's pointer events (move, tap down/up, drag, exit) with what lies
// under the pointer.
#include <QImage>
#include <QPointer>
#include <QWidget>
#include <optional>

#include "ui/kestrun_ui_library/kestrun_widgets/graph/plot/plot_renderer.h"

class QVariantAnimation;

namespace kestrun {

class PlotCanvas : public QWidget {
  Q_OBJECT

 public:
  explicit PlotCanvas(QWidget* parent = nullptr);
  ~PlotCanvas() override;

  // A new description; animated over 150 ms when it asks and has the shape of the current one.
  void setSpec(PlotSpec spec);
  const PlotSpec& spec() const { return target_; }
  void setDecimation(bool on);
  const PlotRenderer& renderer() const { return renderer_; }
  QRectF plotRect() const { return renderer_.plotRect(); }

  // The plot as an image at the widget's size (cache included), for tests and screenshots.
  QImage renderToImage();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  void dispatch(ChartPointerEventKind kind, std::optional<QPointF> position);
  void watchControllers();
  void invalidate();
  void ensureCache();

  PlotRenderer renderer_;
  PlotSpec target_;
  PlotSpec from_;
  QVariantAnimation* animation_ = nullptr;
  QImage cache_;
  bool cacheValid_ = false;
  bool dragging_ = false;
  std::vector<QMetaObject::Connection> hoverConnections_;
};

}  // namespace kestrun
