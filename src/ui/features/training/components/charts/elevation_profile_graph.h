#pragma once
// A session's altitude over time as a low, label-free area chart laid along the route map's lower edge.
// Hovering shows the altitude in a pill, reports the time to the page and moves the page's other cursors;
// another chart's cursor shows the altitude at that moment here.
#include <QPointer>
#include <QWidget>
#include <memory>
#include <optional>
#include <string>

#include "core/features/training/model/training_session.h"
#include "core/graph/plot/models/plot_spec.h"
#include "ui/features/training/components/graph/multi_value_graph/session_chart_support.h"

namespace kestrun {

class ChartHoverController;
class ChartPillValueLabel;
class PlotCanvas;

class ElevationProfileGraphPlot : public QWidget {
  Q_OBJECT

 public:
  ElevationProfileGraphPlot(TrainingSession session, int height, SessionHoverCallback onCurrentTimeChanged,
                            TrainingChartsSyncService* syncService, std::string syncChartId, QWidget* parent = nullptr);
  ~ElevationProfileGraphPlot() override;

  void setSession(TrainingSession session);
  ChartHoverController& hoverController() const { return *hoverController_; }
  PlotCanvas* canvas() const { return canvas_; }
  // The pill while a hover is shown ("Alt 312 m"), else none.
  std::optional<QString> pillText() const;
  const std::vector<PlotPoint>& points() const { return points_; }

  // The profile point nearest to x (ties keep the earlier one); the pixel of a point in a chart of a size.
  std::optional<PlotPoint> nearestSpot(double x) const;
  std::optional<QPointF> pixelForSpot(QSizeF size, const PlotPoint& spot) const;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  void rebuild();
  void handleHoverChanged();
  void showPill(std::optional<QPointF> pixel, double altitude);
  void clearHover();

  TrainingSession session_;
  SessionHoverCallback onCurrentTimeChanged_;
  TrainingChartsSyncService* sync_;
  std::string syncChartId_;
  std::unique_ptr<ChartHoverController> hoverController_;
  PlotCanvas* canvas_;
  QPointer<ChartPillValueLabel> pill_;
  std::vector<PlotPoint> points_;
  std::vector<ChartLineSeries> lines_;
  double minX_ = 0, maxX_ = 0, minY_ = 0, maxY_ = 0;
  std::optional<QPointF> hoverPixel_;
  std::optional<double> hoverAltitude_;
  bool touching_ = false;
};

class ElevationProfileGraph : public QWidget {
  Q_OBJECT

 public:
  ElevationProfileGraph(TrainingSession session, int height, SessionHoverCallback onCurrentTimeChanged,
                        TrainingChartsSyncService* syncService, std::string syncChartId, QWidget* parent = nullptr);
  ElevationProfileGraphPlot* plot() const { return plot_; }

 private:
  ElevationProfileGraphPlot* plot_;
};

}  // namespace kestrun
