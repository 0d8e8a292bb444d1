#pragma once
// A tiny route outline from a record's GPS crumb trail (green start dot, red end dot), and the adaptive
// summary card of one recent record.
#include <QWidget>
#include <functional>
#include <vector>

#include "core/common/crumb_trail_location.h"

namespace kestrun {

class CrumbTrailMap : public QWidget {
  Q_OBJECT
 public:
  CrumbTrailMap(std::vector<CrumbTrailLocation> locations, QColor color, double strokeWidth = 1.5, QWidget* parent = nullptr);
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  std::vector<CrumbTrailLocation> locations_;
  QColor color_;
  double stroke_;
};

struct RecentSummaryStat {
  QString label;
  QString value;
  QString average;
};

struct RecentSummaryCardData {
  char32_t icon = 0;
  QString title;
  QString subtitle;
  QString value;
  QString valueLabel;
  QString trailing;
  std::vector<RecentSummaryStat> stats;
  std::function<void()> onTap;
};

QString recentSummaryStatCaption(const RecentSummaryStat& stat);

class RecentSummaryCard : public QWidget {
  Q_OBJECT
 public:
  explicit RecentSummaryCard(RecentSummaryCardData data, QWidget* parent = nullptr);
  // When the parent gives no height bound (e.g. a scrolling column) the layout counts the height as infinite.
  void setUnboundedHeight(bool unbounded);
  int shownStatCells() const { return shownStats_; }
  bool showsValueLabel() const { return showsValueLabel_; }
  bool showsTrailing() const { return showsTrailing_; }
  QSize sizeHint() const override { return {320, 200}; }

 protected:
  void resizeEvent(QResizeEvent*) override;
  void mouseReleaseEvent(QMouseEvent*) override;

 private:
  void rebuild();
  RecentSummaryCardData d_;
  QWidget* body_ = nullptr;
  bool unbounded_ = false;
  int shownStats_ = 0;
  bool showsValueLabel_ = false;
  bool showsTrailing_ = false;
};

}  // namespace kestrun
