#pragma once
// The zoom window on the session graph's time axis (x in epoch milliseconds). Zoomed exactly when both
// visible ends are set; then dataMinX ≤ visibleMinX < visibleMaxX ≤ dataMaxX.
#include <optional>

namespace kestrun {

class MultiValueGraphPlotXRange {
 public:
  MultiValueGraphPlotXRange(double dataMinX, double dataMaxX) : dataMinX_(dataMinX), dataMaxX_(dataMaxX) {}

  double dataMinX() const { return dataMinX_; }
  double dataMaxX() const { return dataMaxX_; }
  std::optional<double> visibleMinX() const { return visibleMinX_; }
  std::optional<double> visibleMaxX() const { return visibleMaxX_; }
  bool isZoomed() const { return visibleMinX_ && visibleMaxX_; }
  // The shown window: the visible ends, each falling back to its data end.
  double shownMinX() const { return visibleMinX_.value_or(dataMinX_); }
  double shownMaxX() const { return visibleMaxX_.value_or(dataMaxX_); }

  double zoomLevel() const;  // data width / visible width, 1..10
  void zoomIn();             // two thirds of the window around its centre
  void zoomOut();            // one and a half times, clamped into the data; the whole range resets
  void reset();
  // Shows [minX, maxX] cut to the data; a window that comes out empty resets.
  void setVisibleRange(double minX, double maxX);
  void updateDataBounds(double minX, double maxX);

 private:
  double dataMinX_;
  double dataMaxX_;
  std::optional<double> visibleMinX_;
  std::optional<double> visibleMaxX_;
};

}  // namespace kestrun
