#include "core/features/training/components/graph/multi_value_graph/multi_value_graph_plot_x_range.h"

#include <algorithm>

namespace kestrun {

double MultiValueGraphPlotXRange::zoomLevel() const {
  const double dataWidth = dataMaxX_ - dataMinX_;
  if (dataWidth <= 0) return 1;
  const double visibleWidth = shownMaxX() - shownMinX();
  if (visibleWidth <= 0) return 1;
  return std::clamp(dataWidth / visibleWidth, 1.0, 10.0);
}

void MultiValueGraphPlotXRange::zoomIn() {
  const double lo = shownMinX(), hi = shownMaxX();
  const double w = hi - lo;
  if (w <= 0) return;
  const double width = std::clamp(w / 1.5, 0.05 * w, w);
  const double centre = (lo + hi) / 2;
  double start = centre - width / 2;
  double end = centre + width / 2;
  if (start < dataMinX_) {
    start = dataMinX_;
    end = std::clamp(dataMinX_ + width, dataMinX_, dataMaxX_);
  }
  if (end > dataMaxX_) {
    end = dataMaxX_;
    start = std::clamp(dataMaxX_ - width, dataMinX_, dataMaxX_);
  }
  visibleMinX_ = start;
  visibleMaxX_ = end;
}

void MultiValueGraphPlotXRange::zoomOut() {
  if (!isZoomed()) return;
  const double w = *visibleMaxX_ - *visibleMinX_;
  const double dataWidth = dataMaxX_ - dataMinX_;
  const double width = std::clamp(1.5 * w, w, std::max(w, dataWidth));
  const double centre = (*visibleMinX_ + *visibleMaxX_) / 2;
  const double start = centre - width / 2;
  const double end = centre + width / 2;
  if (start <= dataMinX_ && end >= dataMaxX_) {
    reset();
    return;
  }
  const double clampedStart = std::clamp(start, dataMinX_, dataMaxX_);
  const double clampedEnd = std::clamp(end, dataMinX_, dataMaxX_);
  if (clampedEnd - clampedStart < 0.99 * dataWidth) {
    visibleMinX_ = clampedStart;
    visibleMaxX_ = clampedEnd;
  } else {
    reset();
  }
}

void MultiValueGraphPlotXRange::reset() {
  visibleMinX_.reset();
  visibleMaxX_.reset();
}

void MultiValueGraphPlotXRange::setVisibleRange(double minX, double maxX) {
  visibleMinX_ = minX;
  visibleMaxX_ = maxX;
  updateDataBounds(dataMinX_, dataMaxX_);
}

void MultiValueGraphPlotXRange::updateDataBounds(double minX, double maxX) {
  dataMinX_ = minX;
  dataMaxX_ = maxX;
  if (!isZoomed()) return;
  visibleMinX_ = std::clamp(*visibleMinX_, dataMinX_, std::max(dataMinX_, dataMaxX_));
  visibleMaxX_ = std::clamp(*visibleMaxX_, dataMinX_, std::max(dataMinX_, dataMaxX_));
  if (*visibleMinX_ >= *visibleMaxX_) reset();
}

}  // namespace kestrun
