#pragma once
// The performance widget's load mode: fitness, fatigue and form as of today in three tiles, the 28-day
// load chart, the form projected 7 and 14 days ahead and the distance from peak fitness. The figures come
// from `PmcWidgetController` (one load, off the UI thread); this view lays them out for the tile's size.
#include <QWidget>
#include <optional>

#include "core/features/training/load/pmc_widget_controller.h"
#include "core/features/training/load/performance_widget_texts.h"

class QScrollArea;

namespace kestrun {

class IconTextLine;
class TrainingLoadChartCard;

// Fitness, fatigue and form colours of the load mode by the theme's brightness.
struct PmcPalette {
  QColor fitness, fatigue, load;
  static PmcPalette current();
  QColor formStatus(analytics::FormCategory category) const;
};

// One figure of the stat row: label, value and an optional badge; narrow under 170 wide.
class PmcMetricTile : public QWidget {
  Q_OBJECT

 public:
  PmcMetricTile(QString label, QString value, QColor color, std::optional<QString> badge = std::nullopt,
                std::optional<QColor> badgeColor = std::nullopt, bool compact = false, QWidget* parent = nullptr);
  bool isNarrow() const { return width() < kPmcNarrowTileWidth; }
  QString shownLabel() const;
  QString value() const { return value_; }
  std::optional<QString> badge() const { return badge_; }
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  QString label_, value_;
  QColor color_;
  std::optional<QString> badge_;
  QColor badgeColor_;
  bool compact_;
};

class PmcWidgetContent : public QWidget {
  Q_OBJECT

 public:
  // By default the load runs on the worker pool over the registered sample store.
  explicit PmcWidgetContent(PmcWidgetController* controller = nullptr, QWidget* parent = nullptr);

  PmcWidgetController& controller() const { return *controller_; }
  // Lay out as inside an unbounded height (a scrolling column): never compact, as if 240 were available.
  void setUnboundedHeight(bool unbounded);
  PmcLayout currentLayout() const;

  // What is on screen, for tests.
  QString messageText() const;  // the no-data or failure text; empty otherwise
  bool showsLoading() const;
  std::vector<PmcMetricTile*> statTiles() const;
  TrainingLoadChartCard* chart() const { return chart_; }
  QString projectionText() const;
  QString peakText() const;  // empty without a peak line

 protected:
  void resizeEvent(QResizeEvent*) override;

 private:
  void rebuild();
  void buildContent(const PmcData& data);
  PmcTexts texts() const;

  PmcWidgetController* controller_;
  QWidget* body_ = nullptr;
  bool unbounded_ = false;
  TrainingLoadChartCard* chart_ = nullptr;
  IconTextLine* projections_ = nullptr;
  IconTextLine* peak_ = nullptr;
  std::vector<PmcMetricTile*> tiles_;
  QString message_;
  std::optional<PmcLayout> builtFor_;
};

}  // namespace kestrun
