#pragma once
// Wraps a tile's content so that scrolling that reaches the edge of an inner vertical list goes on in the
// dashboard: inner scroll moves at an edge, and (with the wheel flag) wheel turns over the tile once the inner
// list is at its edge or before it ever scrolled, jump the outer scroll view by the same amount. Without an
// outer scroll view the content scrolls on its own. Horizontal lists are never handed off.
#include <QPointer>
#include <QWidget>
#include <optional>

#include "core/features/home/dashboard_widget/scroll_handoff_rules.h"

class QAbstractScrollArea;
class QScrollBar;

namespace kestrun {

class ScrollController;

class ScrollHandoffToPrimary : public QWidget {
  Q_OBJECT
 public:
  // `outer` null: the nearest scroll area above the wrapper once it is placed.
  ScrollHandoffToPrimary(QWidget* child, ScrollController* outer, bool handleWheel, QWidget* parent = nullptr);

  QWidget* child() const { return child_; }
  bool handlesWheel() const { return wheel_; }
  const std::optional<ScrollMetrics>& lastInnerMetrics() const { return inner_; }

  // A vertical scroll update of an inner list (delta positive toward its end).
  void handleInnerScrollUpdate(const ScrollMetrics& metrics, std::optional<double> delta);
  // A wheel turn over the tile (delta positive toward the end); true when the dashboard took it.
  bool handleWheel(double delta);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  std::optional<ScrollMetrics> outerMetrics() const;
  void jumpOuter(double target);
  void watchTree(QObject* root);
  void watchScrollArea(QAbstractScrollArea* area);

  QWidget* child_;
  QPointer<ScrollController> controller_;
  bool wheel_;
  std::optional<ScrollMetrics> inner_;
};

}  // namespace kestrun
