#pragma once
// A plot canvas with its cursor layer on top, both filling the widget: the shape of every chart with a
// cursor.
#include <QWidget>

namespace kestrun {

class PlotCanvas;
class ChartTrackballOverlay;

class PlotChartStack : public QWidget {
  Q_OBJECT

 public:
  explicit PlotChartStack(QWidget* parent = nullptr);
  PlotCanvas* canvas() const { return canvas_; }
  ChartTrackballOverlay* overlay() const { return overlay_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  PlotCanvas* canvas_;
  ChartTrackballOverlay* overlay_;
};

}  // namespace kestrun
