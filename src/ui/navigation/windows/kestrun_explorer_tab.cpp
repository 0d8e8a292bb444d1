#include "ui/navigation/windows/kestrun_explorer_tab.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVariantAnimation>

#include "ui/kestrun_ui_library/button/kestrun_buttons.h"
#include "ui/kestrun_ui_library/kestrun_icon/kestrun_icons.h"
#include "ui/kestrun_ui_library/theme/theme_manager.h"
#include "ui/kestrun_ui_library/utils/device_class.h"

namespace kestrun {
namespace {

constexpr int kOuterSpace = 2;
constexpr int kTintMs = 100;

}  // namespace

QColor explorerTabColor(const std::optional<QColor>& color, bool hovered) {
  if (color) return withOpacity(*color, hovered ? 0.7 : 0.3);
  return hovered ? withOpacity(argb(appTheme().scheme.primaryContainer), 0.7) : QColor(Qt::transparent);
}

KestrunExplorerTabBase::KestrunExplorerTabBase(QWidget* icon, const QString& label, std::function<void()> onClose,
                                               std::optional<QColor> color, std::function<void(bool)> onHover,
                                               QWidget* parent)
    : QWidget(parent), label_(label), color_(color), onHover_(std::move(onHover)), tint_(new QVariantAnimation(this)) {
  setObjectName(QStringLiteral("explorerTab"));
  setCursor(Qt::PointingHandCursor);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(kOuterSpace + 6, 0, kOuterSpace + 2, 0);
  row->setSpacing(0);
  if (icon) {
    row->addWidget(icon, 0, Qt::AlignVCenter);
    row->addSpacing(4);
  }
  auto* text = new QLabel(label, this);
  text->setTextFormat(Qt::PlainText);
  const TextStyle style = appTheme().text.labelSmall.withWeight(400).withColor(appTheme().scheme.onSurface);
  text->setFont(style.font());
  QPalette p = text->palette();
  p.setColor(QPalette::WindowText, argb(style.color));
  text->setPalette(p);
  row->addWidget(text, 0, Qt::AlignVCenter);
  row->addSpacing(8);
  KestrunIconButton::Options closeOptions;
  closeOptions.size = 12;
  close_ = new KestrunIconButton(glyph::close, std::move(onClose), closeOptions, this);
  close_->setObjectName(QStringLiteral("explorerTabClose"));
  row->addWidget(close_, 0, Qt::AlignVCenter);

  current_ = targetColor();
  tint_->setDuration(kTintMs);
  tint_->setEasingCurve(QEasingCurve::InOutCubic);
  connect(tint_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
    current_ = value.value<QColor>();
    update();
  });
  connect(&ThemeManager::instance(), &ThemeManager::themeChanged, this, [this] {
    current_ = targetColor();
    update();
  });
}

void KestrunExplorerTabBase::setHovered(bool hovered) {
  if (hovered == hovered_) return;
  hovered_ = hovered;
  tint_->stop();
  if (shouldReduceMotion(this)) {
    current_ = targetColor();
    update();
  } else {
    tint_->setStartValue(current_);
    tint_->setEndValue(targetColor());
    tint_->start();
  }
  if (onHover_) onHover_(hovered);
}

void KestrunExplorerTabBase::enterEvent(QEnterEvent* e) {
  setHovered(true);
  QWidget::enterEvent(e);
}

void KestrunExplorerTabBase::leaveEvent(QEvent* e) {
  setHovered(false);
  QWidget::leaveEvent(e);
}

void KestrunExplorerTabBase::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(current_);
  p.drawRoundedRect(QRectF(rect()).adjusted(kOuterSpace, 0, -kOuterSpace, 0), 8, 8);
}

}  // namespace kestrun
