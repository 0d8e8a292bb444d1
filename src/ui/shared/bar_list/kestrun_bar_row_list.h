#pragma once
// A fixed-height stack of labelled horizontal bars: the label at the left, a bar whose length is a share
// of the bar area, the value at the right, and a floating pill with details over the bar of the row under
// the pointer (a tap selects a row the same way on touch screens). Callers build the rows and choose the
// colours (zone distributions, decoupling panels).
#include <QColor>
#include <QWidget>
#include <optional>
#include <vector>

#include "core/ui_rules/bar_row_metrics.h"

namespace kestrun {

struct KestrunBarRow {
  QString label;
  QString value;
  std::optional<QString> suffix;  // after the value, muted
  double fraction = 0;            // of the bar area, clamped to 0..1 when drawn
  QColor color;
  QString pillTitle;
  std::optional<QString> pillSubtitle;
  bool emphasized = false;  // bold texts and a fully opaque bar
};

class KestrunBarRowList : public QWidget {
  Q_OBJECT
 public:
  // `reversed` draws the last row at the top.
  KestrunBarRowList(std::vector<KestrunBarRow> rows, double height, bool reversed = false, QWidget* parent = nullptr);

  // New rows keep the highlighted index, which then names whatever row has that position.
  void setRows(std::vector<KestrunBarRow> rows);
  const std::vector<KestrunBarRow>& rows() const { return rows_; }
  std::optional<int> hoveredIndex() const { return hovered_; }

  BarRowListMetrics metrics() const;
  // Geometry of the row with list index `index`, in widget coordinates.
  QRectF rowRect(int index) const;
  QRectF barAreaRect(int index) const;
  QRectF barRect(int index) const;
  // The hover pill (empty when no row is highlighted).
  QRectF pillRect() const;
  // The list index of the row at a point, or none outside the rows.
  std::optional<int> indexAt(QPointF point) const;

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent*) override;
  void mouseMoveEvent(QMouseEvent*) override;
  void mousePressEvent(QMouseEvent*) override;
  void leaveEvent(QEvent*) override;

 private:
  void setHovered(std::optional<int> index);
  int positionOf(int index) const;

  std::vector<KestrunBarRow> rows_;
  double height_;
  bool reversed_;
  std::optional<int> hovered_;
};

}  // namespace kestrun
