#include "ui/kestrun_ui_library/choice/kestrun_segmented_control.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QVariantAnimation>

#include "ui/kestrun_ui_library/checkbox/kestrun_checkbox.h"
#include "ui/kestrun_ui_library/common/surface_frame.h"
#include "ui/kestrun_ui_library/dropdown/kestrun_dropdown_button.h"
#include "ui/kestrun_ui_library/theme/theme_manager.h"
#include "ui/kestrun_ui_library/utils/device_class.h"

namespace kestrun {

KestrunSegmentedControl::KestrunSegmentedControl(QStringList labels, int selectedIndex, std::function<void(int)> onChanged,
                                                 QWidget* parent)
    : QWidget(parent),
      labels_(std::move(labels)),
      selected_(selectedIndex),
      animatedIndex_(selectedIndex),
      onChanged_(std::move(onChanged)),
      anim_(new QVariantAnimation(this)) {
  setFixedHeight(36);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  setCursor(Qt::PointingHandCursor);
  anim_->setDuration(160);
  anim_->setEasingCurve(QEasingCurve::OutCubic);
  connect(anim_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
    animatedIndex_ = v.toDouble();
    update();
  });
  for (const QString& l : labels_) setAccessibleName(accessibleName() + l + ";");
  connect(&ThemeManager::instance(), &ThemeManager::themeChanged, this, qOverload<>(&QWidget::update));
}

void KestrunSegmentedControl::setSelectedIndex(int index) {
  if (index == selected_) return;
  anim_->stop();
  anim_->setStartValue(animatedIndex_);
  anim_->setEndValue(static_cast<double>(index));
  anim_->setDuration(shouldReduceMotion(this) ? 0 : 160);
  selected_ = index;
  if (anim_->duration() == 0) animatedIndex_ = index;
  else anim_->start();
  update();
}

QRectF KestrunSegmentedControl::segmentRect(int index) const {
  if (labels_.isEmpty()) return {};
  const double w = (width() - 6.0) / labels_.size();
  return QRectF(3 + index * w, 3, w, height() - 6.0);
}

QSize KestrunSegmentedControl::sizeHint() const { return {static_cast<int>(labels_.size()) * 90 + 6, 36}; }

void KestrunSegmentedControl::paintEvent(QPaintEvent*) {
  const AppTheme& t = appTheme();
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(withOpacity(argb(t.scheme.onSurface), 0.07));
  p.drawRoundedRect(QRectF(rect()), 9, 9);
  if (selected_ >= 0 && selected_ < labels_.size()) {
    const double w = (width() - 6.0) / labels_.size();
    const QRectF sel(3 + animatedIndex_ * w, 3, w, height() - 6.0);
    p.setBrush(QColor(0, 0, 0, 20));
    p.drawRoundedRect(sel.translated(0, 1).adjusted(-0.5, 0, 0.5, 0.5), 7, 7);
    p.setBrush(argb(t.cardColor));
    p.drawRoundedRect(sel, 7, 7);
  }
  for (int i = 0; i < labels_.size(); ++i) {
    const bool sel = i == selected_;
    TextStyle s = t.text.bodyMedium.withSize(13).withWeight(sel ? 600 : 500);
    const QColor c = sel ? argb(t.scheme.onSurface) : withOpacity(argb(t.scheme.onSurface), 0.75);
    p.setFont(s.font());
    p.setPen(c);
    const QRectF r = segmentRect(i).adjusted(6, 0, -6, 0);
    p.drawText(r, Qt::AlignCenter, QFontMetrics(p.font()).elidedText(labels_[i], Qt::ElideRight, static_cast<int>(r.width())));
  }
}

void KestrunSegmentedControl::mouseReleaseEvent(QMouseEvent* e) {
  for (int i = 0; i < labels_.size(); ++i)
    if (segmentRect(i).contains(e->position())) {
      if (onChanged_) onChanged_(i);
      return;
    }
}

KestrunChipWithDropdown::KestrunChipWithDropdown(const QString& label, bool selected, std::function<void(bool)> onSelected,
                                                 YAxisSideChoice axisSide,
                                                 std::function<void(YAxisSideChoice)> onAxisChanged,
                                                 std::function<QString(YAxisSideChoice)> axisLabel, QWidget* parent)
    : QWidget(parent) {
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(8, 0, selected ? 0 : 8, 0);
  row->setSpacing(0);
  auto* box = new KestrunCheckbox(selected, onSelected);
  box->setContentsMargins(0, 8, 0, 9);
  row->addWidget(box);
  row->addSpacing(4);
  row->addWidget(new ThemedLabel(label, [] {
    TextStyle s = appTheme().text.labelMedium.withSize(10);
    s.family = QStringLiteral("JetBrainsMono");
    return s;
  }));
  if (selected) {
    row->addSpacing(4);
    KestrunDropdownButton::Options o;
    o.hint = QStringLiteral("Axis");
    o.width = 100;
    o.borderless = true;
    selector_ = makeKestrunDropdown<YAxisSideChoice>({YAxisSideChoice::left, YAxisSideChoice::right}, axisSide, axisLabel,
                                                     onAxisChanged, o);
    row->addWidget(selector_);
    row->addSpacing(2);
  }
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void KestrunChipWithDropdown::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(withOpacity(argb(appTheme().scheme.onSurface), 0.2), 1));
  p.setBrush(Qt::NoBrush);
  p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
}

}  // namespace kestrun
