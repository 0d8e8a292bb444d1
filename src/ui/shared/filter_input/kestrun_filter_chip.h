#pragma once
// One filter as a small chip with a remove action and, when the host allows it, an edit action; and the
// "Add" chip of the phone filter row. The filter chip grows in when created, swells under the pointer on a
// desktop and shrinks away before it reports a removal. Drawn by hand, so the whole chip scales about its centre.
#include <QWidget>
#include <functional>

#include "core/widget_spec/kestrun_filter.h"

class QVariantAnimation;

namespace kestrun {

class KestrunFilterChip : public QWidget {
  Q_OBJECT
 public:
  // `onRemove` runs once the exit animation has finished; without `onEdit` there is no edit action.
  KestrunFilterChip(KestrunFilter filter, std::function<void()> onRemove, std::function<void()> onEdit = {},
                    QWidget* parent = nullptr);

  const KestrunFilter& filter() const { return filter_; }
  QString displayText() const;
  bool isPhoneLook() const;
  bool isHovered() const { return hovered_; }
  // (0.95 + 0.05 × entry) × (1 − exit) × hover factor.
  double scale() const;
  // Where the actions sit, in the widget's coordinates (empty when absent).
  QRectF editRect() const;
  QRectF removeRect() const;
  QRectF labelRect() const;
  // Plays the exit animation, then calls `onRemove`.
  void animateRemoval();

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  void paintEvent(QPaintEvent*) override;
  void enterEvent(QEnterEvent*) override;
  void leaveEvent(QEvent*) override;
  void mouseReleaseEvent(QMouseEvent*) override;
  void mouseMoveEvent(QMouseEvent*) override;

 private:
  struct Geometry {
    QRectF box, label, edit, remove;
  };
  Geometry geometry() const;
  QPointF boxOffset() const;
  QColor domainColor() const;
  void onHoverChange(bool hovered);

  KestrunFilter filter_;
  std::function<void()> onRemove_;
  std::function<void()> onEdit_;
  QVariantAnimation* entry_;
  QVariantAnimation* exit_;
  QVariantAnimation* hover_;
  bool hovered_ = false;
  bool removing_ = false;
};

// A small "+ Add" chip; active: primary tint and border; the change of look animates over 150 ms.
class FilterAddChip : public QWidget {
  Q_OBJECT
 public:
  FilterAddChip(std::function<void()> onTap, bool active = false, QWidget* parent = nullptr);
  void setActive(bool active);
  bool isActive() const { return active_; }
  // 0 inactive look … 1 active look.
  double lookProgress() const;

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent*) override;
  void mouseReleaseEvent(QMouseEvent*) override;

 private:
  std::function<void()> onTap_;
  bool active_;
  QVariantAnimation* look_;
};

}  // namespace kestrun
