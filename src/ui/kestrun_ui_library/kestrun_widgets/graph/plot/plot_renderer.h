#pragma once
// Paints a plot description with QPainter: grid, bands, extra lines, bars, fills, areas, lines, dots and
// value labels, axis labels, and over them the highlights of the cursor (spot dots, the emphasised bar
// group); and finds what lies under the pointer. Layout (plot area, bars narrowed to their slots) is
// derived once per spec and size; painting the highlights reads only the cursor.
#include <QColor>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <optional>
#include <vector>

#include "core/graph/plot/models/plot_spec.h"

class QPainter;
class QPainterPath;

namespace kestrun {

struct PlotRenderColors {
  QColor label;  // axis label text
  static PlotRenderColors fromTheme();
};

class PlotRenderer {
 public:
  void setSpec(PlotSpec spec);
  const PlotSpec& spec() const { return spec_; }
  void setSize(QSizeF size);
  QSizeF size() const { return size_; }
  // Off: every point of a long line is drawn (for comparison); on: reduced per pixel column.
  void setDecimation(bool on) { decimate_ = on; }
  bool decimation() const { return decimate_; }
  void setColors(PlotRenderColors colors) { colors_ = std::move(colors); }

  // The plot area inside the reserved axis room.
  QRectF plotRect() const { return plot_; }
  // The pixel x of an x value of a layer (bar layers: of a slot index) and the pixel y of a y value.
  double xToPixel(size_t layer, double x) const;
  double yToPixel(size_t layer, double y) const;
  const std::vector<BarGroup>& groupsOf(size_t layer) const { return groups_[layer]; }

  void paintStatic(QPainter& p) const;
  void paintHighlights(QPainter& p) const;

  // The top layer that takes the pointer, and what of it lies under a point of the widget.
  std::optional<size_t> touchLayer() const;
  ChartTouchResponse hitTest(size_t layer, QPointF position) const;
  // The rectangle of a rod of a group in the widget.
  QRectF rodRect(size_t layer, size_t group, size_t rod) const;

 private:
  void relayout();
  void paintGrid(QPainter& p) const;
  void paintBands(QPainter& p) const;
  void paintExtraLines(QPainter& p, bool above) const;
  void paintBars(QPainter& p, size_t layer) const;
  void paintLines(QPainter& p, size_t layer) const;
  void paintAxisLabels(QPainter& p, size_t layer) const;
  void paintRod(QPainter& p, const QRectF& rect, const BarRod& rod, size_t layer) const;
  bool decimated(size_t layer, const ChartLineSeries& line) const;
  std::vector<std::vector<PlotPoint>> drawnRuns(size_t layer, const ChartLineSeries& line) const;
  void addRunToPath(QPainterPath& path, const std::vector<QPointF>& pixels, const ChartLineSeries& line) const;

  PlotSpec spec_;
  QSizeF size_;
  QRectF plot_;
  std::vector<std::vector<BarGroup>> groups_;  // per layer, narrowed when the layer asks
  bool decimate_ = true;
  PlotRenderColors colors_ = {QColor(0x6B, 0x72, 0x80)};
};

}  // namespace kestrun
