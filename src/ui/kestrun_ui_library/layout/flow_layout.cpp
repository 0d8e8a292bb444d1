#include "ui/kestrun_ui_library/layout/flow_layout.h"

#include <QWidget>

namespace kestrun {

FlowLayout::FlowLayout(QWidget* parent, int margin, int h, int v) : QLayout(parent), hSpacing_(h), vSpacing_(v) {
  setContentsMargins(margin, margin, margin, margin);
}

FlowLayout::~FlowLayout() {
  while (QLayoutItem* item = takeAt(0)) delete item;
}

void FlowLayout::addItem(QLayoutItem* item) { items_.append(item); }

QLayoutItem* FlowLayout::takeAt(int index) {
  if (index < 0 || index >= items_.size()) return nullptr;
  return items_.takeAt(index);
}

QSize FlowLayout::minimumSize() const {
  QSize size;
  for (QLayoutItem* item : items_) size = size.expandedTo(item->minimumSize());
  const QMargins m = contentsMargins();
  return size + QSize(m.left() + m.right(), m.top() + m.bottom());
}

QSize FlowLayout::sizeHint() const {
  int w = 0, h = 0;
  for (QLayoutItem* item : items_) {
    w += item->sizeHint().width() + (w ? hSpacing_ : 0);
    h = qMax(h, item->sizeHint().height());
  }
  const QMargins m = contentsMargins();
  return {w + m.left() + m.right(), h + m.top() + m.bottom()};
}

void FlowLayout::setGeometry(const QRect& rect) {
  QLayout::setGeometry(rect);
  doLayout(rect, false);
}

// An item whose height follows its width (wrapping text) is never wider than the row, and takes the whole
// row when it expands horizontally; its height is asked for the width it gets. Other items keep their hint.
QSize FlowLayout::itemSize(QLayoutItem* item, int areaWidth) const {
  const QSize hint = item->sizeHint();
  if (!item->hasHeightForWidth()) return hint;
  const bool fillsRow = item->expandingDirections() & Qt::Horizontal;
  const int w = qMax(0, fillsRow ? areaWidth : qMin(hint.width(), areaWidth));
  return {w, item->heightForWidth(w)};
}

int FlowLayout::doLayout(const QRect& rect, bool testOnly) const {
  const QMargins m = contentsMargins();
  const QRect area = rect.adjusted(m.left(), m.top(), -m.right(), -m.bottom());
  // Rows first, then placement, so that a row can be packed to the right.
  QList<QList<QLayoutItem*>> rows;
  QList<int> rowWidths;
  int x = 0;
  for (QLayoutItem* item : items_) {
    if (item->widget() && !item->widget()->isVisibleTo(parentWidget())) continue;
    const int w = itemSize(item, area.width()).width();
    if (rows.isEmpty() || (x > 0 && x + hSpacing_ + w > area.width())) {
      rows.append(QList<QLayoutItem*>());
      rowWidths.append(0);
      x = 0;
    }
    x += (x ? hSpacing_ : 0) + w;
    rows.last().append(item);
    rowWidths.last() = x;
  }
  int y = area.y();
  for (int r = 0; r < rows.size(); ++r) {
    int rowHeight = 0;
    for (QLayoutItem* item : rows[r]) rowHeight = qMax(rowHeight, itemSize(item, area.width()).height());
    int cx = area.x();
    if (alignment() & Qt::AlignRight) cx = area.right() + 1 - rowWidths[r];
    else if (alignment() & Qt::AlignHCenter) cx = area.x() + (area.width() - rowWidths[r]) / 2;
    for (QLayoutItem* item : rows[r]) {
      const QSize s = itemSize(item, area.width());
      if (!testOnly) item->setGeometry(QRect(QPoint(cx, y + (rowHeight - s.height()) / 2), s));
      cx += s.width() + hSpacing_;
    }
    y += rowHeight + (r + 1 < rows.size() ? vSpacing_ : 0);
  }
  return y - rect.y() + m.bottom();
}

}  // namespace kestrun
