#pragma once
// A small self-drawn chart of daily training load: a bar per day, a short-term and a long-term trend line,
// date labels under it, a hover cursor with a tooltip and a legend. It reads no data: its owner hands it
// the points and the texts. Framed as a card of its own, or frameless inside another tile.
#include <QColor>
#include <QPixmap>
#include <QWidget>
#include <memory>
#include <optional>
#include <vector>

#include "core/features/training/load/training_load_chart_geometry.h"

namespace kestrun {

struct TrainingLoadChartCardOptions {
  QString title;
  QString loadLabel = QStringLiteral("Load");
  QString shortTermLabel = QStringLiteral("ATL");
  QString longTermLabel = QStringLiteral("CTL");
  double chartHeight = 120;
  bool compact = false;    // no legend, smaller padding
  bool frameless = false;  // no frame or background of its own
  std::optional<QColor> loadColor, shortTermColor, longTermColor;
};

class TrainingLoadChartCard : public QWidget {
  Q_OBJECT

 public:
  explicit TrainingLoadChartCard(std::vector<TrainingLoadChartPoint> points, TrainingLoadChartCardOptions options,
                                 QWidget* parent = nullptr);

  // New points (the hovered day stays; beyond the new points it shows nothing).
  void setPoints(std::vector<TrainingLoadChartPoint> points);
  const std::vector<TrainingLoadChartPoint>& points() const { return *points_; }
  const TrainingLoadChartCardOptions& options() const { return options_; }

  std::optional<int> hoveredIndex() const { return hovered_; }
  QRectF plotRect() const;
  // The series colours in force (given or the theme's defaults).
  QColor loadColor() const;
  QColor shortTermColor() const;
  QColor longTermColor() const;
  // The dates labelled under the plot at the current width, as shown.
  QStringList dateLabels() const;
  int plotPaints() const { return plotPaints_; }

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  double padding() const;
  double titleHeight() const;
  double titleGap() const;
  double dateGap() const;
  double legendHeight(double width) const;
  void setHovered(std::optional<int> index);
  void paintPlot(QPainter& p, const QRectF& plot);
  void paintHover(QPainter& p, const QRectF& plot);
  void paintTooltip(QPainter& p, const QRectF& plot);
  void paintLegend(QPainter& p, const QRectF& area);
  QString localeName() const;

  // Shared so that the painter's cache can tell a new list from the same one (identity).
  std::shared_ptr<const std::vector<TrainingLoadChartPoint>> points_;
  TrainingLoadChartCardOptions options_;
  std::optional<int> hovered_;
  // The plot without hover marks, kept until the points, a colour or the size changes.
  QPixmap plotCache_;
  struct CacheKey {
    const void* points = nullptr;
    QRgb load = 0, shortTerm = 0, longTerm = 0, background = 0, outline = 0, divider = 0;
    QSize size;
    bool operator==(const CacheKey&) const = default;
  } cacheKey_;
  int plotPaints_ = 0;
};

}  // namespace kestrun
