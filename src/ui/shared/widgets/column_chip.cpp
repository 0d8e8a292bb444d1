#include "ui/shared/widgets/column_chip.h"

#include <QEasingCurve>
#include <QEvent>
#include <QFontMetricsF>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QToolTip>
#include <QVariantAnimation>
#include <cmath>

#include "core/logging/kestrun_logger.h"
#include "ui/kestrun_ui_library/kestrun_icon/kestrun_icons.h"
#include "ui/kestrun_ui_library/theme/theme_manager.h"
#include "ui/kestrun_ui_library/utils/device_class.h"
#include "ui/shared/utils/app_device_class.h"
#include "ui/shared/widgets/kestrun_tag_chip_style.h"

namespace kestrun {
namespace {

constexpr double kDesktopIcon = 10;
constexpr double kPhoneIcon = 12;
constexpr char32_t kRequiredGlyph = 0xE10B;  // lock

QColor blend(QColor a, QColor b, double t) {
  return QColor::fromRgbF(static_cast<float>(a.redF() + (b.redF() - a.redF()) * t),
                          static_cast<float>(a.greenF() + (b.greenF() - a.greenF()) * t),
                          static_cast<float>(a.blueF() + (b.blueF() - a.blueF()) * t),
                          static_cast<float>(a.alphaF() + (b.alphaF() - a.alphaF()) * t));
}

}  // namespace

ColumnChip::ColumnChip(const QString& label, std::optional<QString> variable, std::function<void()> onRemove, bool required,
                       QWidget* parent)
    : QWidget(parent), label_(label), variable_(std::move(variable)), onRemove_(std::move(onRemove)), required_(required) {
  setObjectName(QStringLiteral("columnChip"));
  setAccessibleName(label);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  setMouseTracking(true);
  entryAnim_ = animation(kEntryMs, QEasingCurve::OutBack, &entry_);
  exitAnim_ = animation(kExitMs, QEasingCurve::InBack, &exit_);
  hoverAnim_ = animation(kHoverMs, QEasingCurve::OutCubic, &hover_);
  connect(exitAnim_, &QVariantAnimation::finished, this, [this] {
    if (!removing_ || !onRemove_) return;
    // The owner usually deletes the chip from inside the callback.
    QPointer<ColumnChip> self(this);
    const auto callback = onRemove_;
    try {
      callback();
    } catch (const std::exception& e) {
      LogManager::logger().error("Removing a column failed", std::string(e.what()));
    }
    if (self) emit self->removed();
  });
  entryAnim_->setDuration(shouldReduceMotion(this) ? 0 : kEntryMs);
  entryAnim_->start();
}

QVariantAnimation* ColumnChip::animation(int ms, int easing, double* target) {
  auto* a = new QVariantAnimation(this);
  a->setDuration(ms);
  a->setStartValue(0.0);
  a->setEndValue(1.0);
  a->setEasingCurve(static_cast<QEasingCurve::Type>(easing));
  connect(a, &QVariantAnimation::valueChanged, this, [this, target](const QVariant& v) {
    *target = v.toDouble();
    update();
  });
  return a;
}

bool ColumnChip::isPhoneStyle() const { return isAppMobileSize(this); }

double ColumnChip::scale() const {
  const double hoverFactor = isPhoneStyle() ? 1.0 : 1.0 + 0.05 * hover_;
  return (0.95 + 0.05 * entry_) * (1 - exit_) * hoverFactor;
}

QColor ColumnChip::chipColor() const {
  if (isPhoneStyle() && variable_) return KestrunTagChipStyle::textColorForVariable(variable_->toStdString());
  return argb(appTheme().scheme.onSurface);
}

QSizeF ColumnChip::contentSize() const {
  const bool phone = isPhoneStyle();
  const QFont font = phone ? KestrunTagChipStyle::labelStyle(chipColor()).font() : appTheme().text.labelSmall.font();
  const QFontMetricsF fm(font);
  const bool trailing = onRemove_ || required_;
  const double icon = phone ? kPhoneIcon : kDesktopIcon + 6;  // the desktop control is a small button
  const double padH = phone ? 6 : 10, padV = phone ? 2 : 5;
  return {padH + fm.horizontalAdvance(label_) + (trailing ? 4 + icon : 0) + padH, std::max(fm.height(), icon) + 2 * padV};
}

QSize ColumnChip::sizeHint() const {
  const QSizeF s = contentSize();
  // Room for the 5 % growth under the pointer.
  return {static_cast<int>(std::ceil(s.width() * 1.05)) + 2, static_cast<int>(std::ceil(s.height() * 1.05)) + 2};
}

QRectF ColumnChip::trailingIconRect() const {
  if (!onRemove_ && !required_) return {};
  const bool phone = isPhoneStyle();
  const QSizeF s = contentSize();
  const double icon = phone ? kPhoneIcon : kDesktopIcon + 6;
  const double padH = phone ? 6 : 10;
  const QRectF box((width() - s.width()) / 2, (height() - s.height()) / 2, s.width(), s.height());
  return {box.right() - padH - icon, box.center().y() - icon / 2, icon, icon};
}

void ColumnChip::paintEvent(QPaintEvent*) {
  const bool phone = isPhoneStyle();
  const QSizeF s = contentSize();
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::TextAntialiasing);
  const double k = scale();
  p.translate(width() / 2.0, height() / 2.0);
  p.scale(k, k);
  p.translate(-width() / 2.0, -height() / 2.0);
  const QRectF box((width() - s.width()) / 2, (height() - s.height()) / 2, s.width(), s.height());
  const QColor color = chipColor();
  const double padH = phone ? 6 : 10;
  QFont font;
  QColor textColor;
  if (phone) {
    const SurfaceStyle deco = KestrunTagChipStyle::decorationForColor(color);
    p.setPen(Qt::NoPen);
    p.setBrush(deco.fill);
    p.drawRoundedRect(box, deco.radius, deco.radius);
    font = KestrunTagChipStyle::labelStyle(color).font();
    textColor = color;
  } else {
    const ColorScheme& c = appTheme().scheme;
    const QColor idleBorder = argb(c.outlineVariant);
    const QColor hoverBorder = withOpacity(argb(c.primary), 0.8);
    const QColor hoverFill = withOpacity(argb(c.surfaceContainerHigh ? c.surfaceContainerHigh : c.surface), 0.9);
    if (hover_ > 0) {
      const QColor shadow = argb(c.shadow ? c.shadow : 0xFF000000);
      p.setPen(Qt::NoPen);
      for (int i = 3; i >= 1; --i) {
        p.setBrush(withOpacity(shadow, 0.12 * hover_ / 3.0));
        p.drawRoundedRect(box.translated(0, 3).adjusted(-i, -i, i, i), 20 + i, 20 + i);
      }
    }
    p.setBrush(withOpacity(hoverFill, hoverFill.alphaF() * hover_));
    p.setPen(QPen(blend(idleBorder, hoverBorder, hover_), 0.4 + 0.6 * hover_));
    const double r = std::min(20.0, box.height() / 2);
    p.drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), r, r);
    font = appTheme().text.labelSmall.font();
    textColor = argb(c.onSurface);
  }
  p.setFont(font);
  p.setPen(textColor);
  const QRectF icon = trailingIconRect();
  const double textRight = icon.isNull() ? box.right() - padH : icon.left() - 4;
  p.drawText(QRectF(box.left() + padH, box.top(), textRight - box.left() - padH, box.height()), Qt::AlignLeft | Qt::AlignVCenter,
             QFontMetricsF(font).elidedText(label_, Qt::ElideRight, textRight - box.left() - padH));
  if (icon.isNull()) return;
  const double glyphSize = phone ? kPhoneIcon : kDesktopIcon;
  const QPointF at(icon.center().x() - glyphSize / 2, icon.center().y() - glyphSize / 2);
  if (onRemove_) {
    const QColor iconColor = phone ? withOpacity(color, 0.8) : argb(appTheme().scheme.onSurfaceVariant);
    p.drawPixmap(at, glyphPixmap(glyph::close, glyphSize, iconColor, devicePixelRatioF()));
  } else {
    const QColor iconColor = phone ? withOpacity(color, 0.5) : argb(appTheme().scheme.onSurfaceVariant);
    p.drawPixmap(at, glyphPixmap(kRequiredGlyph, glyphSize, iconColor, devicePixelRatioF()));
  }
}

void ColumnChip::enterEvent(QEnterEvent* e) {
  QWidget::enterEvent(e);
  hovered_ = true;
  if (isPhoneStyle()) return;
  hoverAnim_->setDirection(QAbstractAnimation::Forward);
  hoverAnim_->setDuration(shouldReduceMotion(this) ? 0 : kHoverMs);
  if (hoverAnim_->state() != QAbstractAnimation::Running) hoverAnim_->start();
}

void ColumnChip::leaveEvent(QEvent* e) {
  QWidget::leaveEvent(e);
  hovered_ = false;
  if (isPhoneStyle() && hover_ == 0) return;
  hoverAnim_->setDirection(QAbstractAnimation::Backward);
  if (hoverAnim_->state() != QAbstractAnimation::Running) hoverAnim_->start();
}

void ColumnChip::mouseReleaseEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton || !onRemove_) return;
  if (trailingIconRect().adjusted(-4, -4, 4, 4).contains(e->position())) animateRemoval();
}

bool ColumnChip::event(QEvent* e) {
  if (e->type() == QEvent::ToolTip) {
    auto* help = static_cast<QHelpEvent*>(e);
    if (required_ && !onRemove_ && !isPhoneStyle() && trailingIconRect().contains(help->pos()))
      QToolTip::showText(help->globalPos(), QStringLiteral("Required column"), this);
    else
      QToolTip::hideText();
    return true;
  }
  return QWidget::event(e);
}

void ColumnChip::animateRemoval() {
  if (!onRemove_ || removing_) return;
  removing_ = true;
  entryAnim_->stop();
  entry_ = 1;
  exitAnim_->setDuration(shouldReduceMotion(this) ? 0 : kExitMs);
  exitAnim_->start();
}

}  // namespace kestrun
