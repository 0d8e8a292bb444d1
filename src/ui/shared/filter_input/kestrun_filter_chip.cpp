#include "ui/shared/filter_input/kestrun_filter_chip.h"

#include <QEasingCurve>
#include <QEnterEvent>
#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

#include "core/data/filter/filter_text.h"
#include "core/logging/kestrun_logger.h"
#include "ui/kestrun_ui_library/kestrun_icon/kestrun_icons.h"
#include "ui/kestrun_ui_library/theme/theme_manager.h"
#include "ui/kestrun_ui_library/utils/device_class.h"
#include "ui/shared/utils/app_device_class.h"
#include "ui/shared/widgets/kestrun_tag_chip_style.h"

namespace kestrun {
namespace {

constexpr double kDesktopPadX = 10, kDesktopPadY = 5, kDesktopIconBox = 16, kDesktopIcon = 10;
constexpr double kPhonePadX = 8, kPhonePadY = 4, kPhoneIcon = 12;

QVariantAnimation* makeAnimation(QObject* owner, const char* name, int ms, QEasingCurve::Type curve) {
  auto* a = new QVariantAnimation(owner);
  a->setObjectName(name);
  a->setStartValue(0.0);
  a->setEndValue(1.0);
  a->setDuration(ms);
  a->setEasingCurve(curve);
  return a;
}

double valueOf(const QVariantAnimation* a) {
  // A stopped animation that never ran sits at its start.
  const QVariant v = a->currentValue();
  return v.isValid() ? v.toDouble() : 0.0;
}

// Runs `action`, logging instead of letting an exception leave an event handler.
void guarded(const char* what, const std::function<void()>& action) {
  if (!action) return;
  try {
    action();
  } catch (const std::exception& e) {
    LogManager::logger().error(std::string("Filter chip ") + what + " failed", std::string(e.what()));
  }
}

TextStyle desktopLabelStyle(const QColor& color) { return appTheme().text.labelSmall.withColor(color.rgba()); }

}  // namespace

KestrunFilterChip::KestrunFilterChip(KestrunFilter filter, std::function<void()> onRemove, std::function<void()> onEdit,
                                     QWidget* parent)
    : QWidget(parent),
      filter_(std::move(filter)),
      onRemove_(std::move(onRemove)),
      onEdit_(std::move(onEdit)),
      entry_(makeAnimation(this, "filterChipEntry", 300, QEasingCurve::OutBack)),
      exit_(makeAnimation(this, "filterChipExit", 250, QEasingCurve::InBack)),
      hover_(makeAnimation(this, "filterChipHover", 150, QEasingCurve::OutCubic)) {
  setMouseTracking(true);
  setAttribute(Qt::WA_Hover);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  setToolTip(displayText());
  for (auto* a : {entry_, exit_, hover_})
    connect(a, &QVariantAnimation::valueChanged, this, qOverload<>(&QWidget::update));
  connect(exit_, &QVariantAnimation::finished, this, [this] { guarded("removal", onRemove_); });
  connect(&ThemeManager::instance(), &ThemeManager::themeChanged, this, qOverload<>(&QWidget::update));
  if (shouldReduceMotion(this)) {
    entry_->setCurrentTime(entry_->duration());
  } else {
    entry_->start();
  }
}

QString KestrunFilterChip::displayText() const { return QString::fromStdString(filterChipLabel(filter_)); }

bool KestrunFilterChip::isPhoneLook() const { return isAppMobileSize(this); }

double KestrunFilterChip::scale() const {
  const double entry = entry_->state() == QAbstractAnimation::Stopped && entry_->currentTime() == 0 ? 0.0 : valueOf(entry_);
  const double exit = removing_ ? valueOf(exit_) : 0.0;
  const double hoverFactor = isPhoneLook() ? 1.0 : 1.0 + 0.05 * valueOf(hover_);
  return (0.95 + 0.05 * entry) * (1.0 - exit) * hoverFactor;
}

QColor KestrunFilterChip::domainColor() const { return KestrunTagChipStyle::textColorForVariable(filter_.metric()); }

KestrunFilterChip::Geometry KestrunFilterChip::geometry() const {
  Geometry g;
  const QString text = displayText();
  if (isPhoneLook()) {
    const QFontMetricsF fm(KestrunTagChipStyle::labelStyle(domainColor()).font());
    const double labelW = std::min(fm.horizontalAdvance(text), 320.0);
    const double h = std::max(fm.height(), kPhoneIcon) + 2 * kPhonePadY;
    double x = kPhonePadX;
    g.label = QRectF(x, kPhonePadY, labelW, h - 2 * kPhonePadY);
    x += labelW;
    if (onEdit_) {
      g.edit = QRectF(x + 4, (h - kPhoneIcon) / 2, kPhoneIcon, kPhoneIcon);
      x += 4 + kPhoneIcon;
    }
    // The remove icon with its margin (2 above and below, 6 on the right); its whole area takes the tap.
    g.remove = QRectF(x + 4, 0, kPhoneIcon + 4 + 6, h);
    x += 4 + kPhoneIcon + 6;
    g.box = QRectF(0, 0, x, h);
    return g;
  }
  const QFontMetricsF fm(desktopLabelStyle(domainColor()).font());
  const double labelW = std::min(fm.horizontalAdvance(text), 360.0);
  const double h = std::max(fm.height(), kDesktopIconBox) + 2 * kDesktopPadY;
  double x = kDesktopPadX;
  g.label = QRectF(x, kDesktopPadY, labelW, h - 2 * kDesktopPadY);
  x += labelW + 4;
  if (onEdit_) {
    g.edit = QRectF(x, (h - kDesktopIconBox) / 2, kDesktopIconBox, kDesktopIconBox);
    x += kDesktopIconBox + 2;
  }
  g.remove = QRectF(x, (h - kDesktopIconBox) / 2, kDesktopIconBox, kDesktopIconBox);
  x += kDesktopIconBox + kDesktopPadX - 4;
  g.box = QRectF(0, 0, x, h);
  return g;
}

QPointF KestrunFilterChip::boxOffset() const {
  const QRectF box = geometry().box;
  const double margin = isPhoneLook() ? 0 : 2;  // the desktop chip's right margin
  return QPointF((width() - margin - box.width()) / 2, (height() - box.height()) / 2);
}

QRectF KestrunFilterChip::editRect() const {
  const QRectF r = geometry().edit;
  return r.isEmpty() ? r : r.translated(boxOffset());
}
QRectF KestrunFilterChip::removeRect() const { return geometry().remove.translated(boxOffset()); }
QRectF KestrunFilterChip::labelRect() const { return geometry().label.translated(boxOffset()); }

QSize KestrunFilterChip::sizeHint() const {
  const QRectF box = geometry().box;
  // The desktop chip keeps a right margin of 2 and room to grow to 105 % under the pointer.
  if (isPhoneLook()) return QSize(static_cast<int>(std::ceil(box.width())), static_cast<int>(std::ceil(box.height())));
  return QSize(static_cast<int>(std::ceil(box.width() * 1.05 + 2)), static_cast<int>(std::ceil(box.height() * 1.05 + 4)));
}

void KestrunFilterChip::paintEvent(QPaintEvent*) {
  const Geometry g = geometry();
  const double s = scale();
  if (s <= 0.001) return;
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QPointF centre = boxOffset() + QPointF(g.box.width() / 2, g.box.height() / 2);
  p.translate(centre);
  p.scale(s, s);
  p.translate(-g.box.width() / 2, -g.box.height() / 2);

  const QColor color = domainColor();
  const QString text = displayText();
  if (isPhoneLook()) {
    p.setPen(Qt::NoPen);
    p.setBrush(KestrunTagChipStyle::decorationForColor(color).fill);
    p.drawRoundedRect(g.box, 4, 4);
    const TextStyle style = KestrunTagChipStyle::labelStyle(color);
    p.setFont(style.font());
    p.setPen(color);
    p.drawText(g.label, Qt::AlignVCenter | Qt::AlignLeft,
               QFontMetricsF(style.font()).elidedText(text, Qt::ElideRight, g.label.width() + 1));
    const QColor iconColor = withOpacity(color, 0.8);
    if (!g.edit.isEmpty()) p.drawPixmap(g.edit.topLeft(), glyphPixmap(glyph::pencil, kPhoneIcon, iconColor, devicePixelRatioF()));
    p.drawPixmap(QPointF(g.remove.left() + 2, (g.box.height() - kPhoneIcon) / 2),
                 glyphPixmap(glyph::close, kPhoneIcon, iconColor, devicePixelRatioF()));
    return;
  }

  const auto& scheme = appTheme().scheme;
  const double hover = valueOf(hover_);
  if (hover > 0) {
    // A soft shadow two pixels down, growing in with the hover.
    const QColor shadow = withOpacity(argb(scheme.primary), 0.2 * hover / 3);
    p.setPen(Qt::NoPen);
    for (int i = 3; i >= 1; --i) {
      p.setBrush(shadow);
      p.drawRoundedRect(g.box.translated(0, 2).adjusted(-i, -i + 1, i, i), 20 + i, 20 + i);
    }
  }
  const QColor idle = argb(scheme.secondary);
  const QColor hot = withOpacity(argb(scheme.primary), 0.8);
  QColor border;
  border.setRgbF(idle.redF() + (hot.redF() - idle.redF()) * hover, idle.greenF() + (hot.greenF() - idle.greenF()) * hover,
                 idle.blueF() + (hot.blueF() - idle.blueF()) * hover, idle.alphaF() + (hot.alphaF() - idle.alphaF()) * hover);
  p.setBrush(argb(scheme.surface));
  p.setPen(QPen(border, 0.4 + 0.6 * hover));
  const QRectF box = g.box.adjusted(0.5, 0.5, -0.5, -0.5);
  p.drawRoundedRect(box, std::min(20.0, box.height() / 2), std::min(20.0, box.height() / 2));
  const TextStyle style = desktopLabelStyle(color);
  p.setFont(style.font());
  p.setPen(color);
  p.drawText(g.label, Qt::AlignVCenter | Qt::AlignLeft,
             QFontMetricsF(style.font()).elidedText(text, Qt::ElideRight, g.label.width() + 1));
  const QColor iconColor = argb(appTheme().iconColor);
  const double inset = (kDesktopIconBox - kDesktopIcon) / 2;
  if (!g.edit.isEmpty())
    p.drawPixmap(g.edit.topLeft() + QPointF(inset, inset), glyphPixmap(glyph::pencil, kDesktopIcon, iconColor, devicePixelRatioF()));
  p.drawPixmap(g.remove.topLeft() + QPointF(inset, inset), glyphPixmap(glyph::close, kDesktopIcon, iconColor, devicePixelRatioF()));
}

void KestrunFilterChip::onHoverChange(bool hovered) {
  if (hovered_ == hovered) return;
  hovered_ = hovered;
  hover_->stop();
  if (shouldReduceMotion(this)) {
    hover_->setDirection(QAbstractAnimation::Forward);
    hover_->setCurrentTime(hovered ? hover_->duration() : 0);
    update();
    return;
  }
  hover_->setDirection(hovered ? QAbstractAnimation::Forward : QAbstractAnimation::Backward);
  hover_->start();
}

void KestrunFilterChip::enterEvent(QEnterEvent*) {
  if (!isPhoneLook()) onHoverChange(true);
}

void KestrunFilterChip::leaveEvent(QEvent*) {
  if (!isPhoneLook()) onHoverChange(false);
}

void KestrunFilterChip::mouseMoveEvent(QMouseEvent* event) {
  const Geometry g = geometry();
  const QPointF at = event->position() - boxOffset();
  setCursor(g.remove.contains(at) || g.edit.contains(at) || (isPhoneLook() && onEdit_ && g.label.contains(at))
                ? Qt::PointingHandCursor
                : Qt::ArrowCursor);
}

void KestrunFilterChip::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || removing_) return;
  const Geometry g = geometry();
  const QPointF at = event->position() - boxOffset();
  if (g.remove.contains(at)) {
    animateRemoval();
  } else if (onEdit_ && (g.edit.contains(at) || (isPhoneLook() && g.box.contains(at)))) {
    // The phone chip's whole left part is the edit area.
    guarded("edit", onEdit_);
  }
}

void KestrunFilterChip::animateRemoval() {
  if (removing_) return;
  removing_ = true;
  if (shouldReduceMotion(this)) {
    exit_->setCurrentTime(exit_->duration());
    guarded("removal", onRemove_);
    return;
  }
  exit_->start();
}

// ---- add chip

FilterAddChip::FilterAddChip(std::function<void()> onTap, bool active, QWidget* parent)
    : QWidget(parent), onTap_(std::move(onTap)), active_(active), look_(makeAnimation(this, "filterAddChipLook", 150, QEasingCurve::InOutCubic)) {
  setCursor(Qt::PointingHandCursor);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  look_->setCurrentTime(active ? 150 : 0);
  connect(look_, &QVariantAnimation::valueChanged, this, qOverload<>(&QWidget::update));
  connect(&ThemeManager::instance(), &ThemeManager::themeChanged, this, qOverload<>(&QWidget::update));
}

double FilterAddChip::lookProgress() const { return valueOf(look_); }

void FilterAddChip::setActive(bool active) {
  if (active_ == active) return;
  active_ = active;
  look_->stop();
  look_->setDirection(active ? QAbstractAnimation::Forward : QAbstractAnimation::Backward);
  if (shouldReduceMotion(this)) {
    look_->setCurrentTime(active ? look_->duration() : 0);
    update();
    return;
  }
  look_->start();
}

QSize FilterAddChip::sizeHint() const {
  const QFontMetricsF fm(KestrunTagChipStyle::addAffordanceLabelStyle().font());
  const double w = 6 + 12 + 4 + fm.horizontalAdvance(QStringLiteral("Add")) + 8;
  const double h = std::max(fm.height(), 12.0) + 8;
  return QSize(static_cast<int>(std::ceil(w)), static_cast<int>(std::ceil(h)));
}

void FilterAddChip::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const double t = lookProgress();
  const QColor primary = argb(appTheme().scheme.primary);
  const SurfaceStyle idle = KestrunTagChipStyle::addAffordanceDecoration();
  auto mix = [t](const QColor& a, const QColor& b) {
    QColor c;
    c.setRgbF(a.redF() + (b.redF() - a.redF()) * t, a.greenF() + (b.greenF() - a.greenF()) * t,
              a.blueF() + (b.blueF() - a.blueF()) * t, a.alphaF() + (b.alphaF() - a.alphaF()) * t);
    return c;
  };
  const QColor fill = mix(withOpacity(primary, 0.0), withOpacity(primary, 0.15));
  const QColor border = mix(idle.border, withOpacity(primary, 0.5));
  const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  p.setBrush(fill);
  p.setPen(QPen(border, 0.8));
  p.drawRoundedRect(box, 4, 4);
  const TextStyle label = KestrunTagChipStyle::addAffordanceLabelStyle();
  const QColor iconColor = mix(QColor::fromRgba(label.color), primary);
  p.drawPixmap(QPointF(6, (height() - 12) / 2.0), glyphPixmap(glyph::plus, 12, iconColor, devicePixelRatioF()));
  p.setFont(label.font());
  p.setPen(QColor::fromRgba(label.color));
  p.drawText(QRectF(22, 0, width() - 22, height()), Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("Add"));
}

void FilterAddChip::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && onTap_) {
    try {
      onTap_();
    } catch (const std::exception& e) {
      LogManager::logger().error("Add chip tap failed", std::string(e.what()));
    }
  }
}

}  // namespace kestrun
