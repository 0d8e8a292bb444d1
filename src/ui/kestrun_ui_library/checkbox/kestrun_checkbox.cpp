#include "ui/kestrun_ui_library/checkbox/kestrun_checkbox.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>

#include "ui/kestrun_ui_library/common/surface_frame.h"
#include "ui/kestrun_ui_library/kestrun_icon/kestrun_icons.h"
#include "ui/kestrun_ui_library/theme/theme_manager.h"

namespace kestrun {

KestrunDataTickCheckbox::KestrunDataTickCheckbox(bool value, std::function<void(bool)> onChanged, QWidget* parent)
    : QAbstractButton(parent), value_(value), onChanged_(std::move(onChanged)) {
  setCheckable(true);
  setChecked(value);
  setFixedSize(36, 36);
  setCursor(Qt::PointingHandCursor);
  connect(&ThemeManager::instance(), &ThemeManager::themeChanged, this, qOverload<>(&QWidget::update));
}

void KestrunDataTickCheckbox::setValue(bool value) {
  value_ = value;
  setChecked(value);
  update();
}

void KestrunDataTickCheckbox::mouseReleaseEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton || !rect().contains(e->position().toPoint())) return;
  if (onChanged_) onChanged_(!value_);
}

void KestrunDataTickCheckbox::paintEvent(QPaintEvent*) {
  const ColorScheme& s = appTheme().scheme;
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF box(9, 9, 18, 18);
  if (value_) {
    p.setPen(Qt::NoPen);
    p.setBrush(argb(s.primary));
    p.drawRoundedRect(box, 4, 4);
    p.setPen(QPen(argb(s.onPrimary), 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    QPolygonF tick;
    tick << QPointF(13, 18) << QPointF(16.5, 21.5) << QPointF(23, 14.5);
    p.drawPolyline(tick);
  } else {
    p.setPen(QPen(withOpacity(argb(s.onSurface), 0.65), 1.5));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(box.adjusted(0.75, 0.75, -0.75, -0.75), 4, 4);
  }
}

namespace {
class ToggleArea : public QWidget {
 public:
  ToggleArea(QWidget* content, std::function<void()> onTap) : onTap_(std::move(onTap)) {
    auto* l = new QHBoxLayout(this);
    l->setContentsMargins(0, 10, 0, 10);
    l->addWidget(content);
    setCursor(Qt::PointingHandCursor);
  }

 protected:
  void mouseReleaseEvent(QMouseEvent* e) override {
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()) && onTap_) onTap_();
  }

 private:
  std::function<void()> onTap_;
};
}  // namespace

KestrunCheckbox::KestrunCheckbox(bool value, std::function<void(bool)> onChanged, const QString& label, QWidget* parent)
    : QWidget(parent) {
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(4);
  box_ = new KestrunDataTickCheckbox(value, onChanged);
  row->addWidget(box_);
  if (!label.isEmpty()) {
    auto* text = new ThemedLabel(label, [] { return appTheme().text.labelMedium; });
    label_ = new ToggleArea(text, [this, onChanged] {
      if (onChanged) onChanged(!box_->value());
    });
    label_->setObjectName(QStringLiteral("checkboxLabel"));
    row->addWidget(label_, 0);
  }
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

}  // namespace kestrun
