#include "ui/shared/data_display/small_data_pieces.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>
#include <cmath>

#include "core/integrations/integration_names.h"
#include "core/logging/kestrun_logger.h"
#include "ui/kestrun_ui_library/kestrun_icon/kestrun_icons.h"
#include "ui/kestrun_ui_library/theme/theme_manager.h"

namespace kestrun {
namespace {

TextStyle integrationChipStyle() { return appTheme().text.labelSmall.withSize(10).withWeight(600); }

}  // namespace

IntegrationChip::IntegrationChip(const QString& integration, std::optional<QString> label, QWidget* parent)
    : QWidget(parent) {
  const QString name = label ? *label : QString::fromStdString(getIntegrationDisplayName(integration.toStdString()));
  text_ = name.toUpper();
  setObjectName(QStringLiteral("integrationChip"));
  setAccessibleName(text_);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize IntegrationChip::sizeHint() const {
  const QFontMetricsF fm(integrationChipStyle().font());
  return {static_cast<int>(std::ceil(fm.horizontalAdvance(text_) + 12 + 2)), static_cast<int>(std::ceil(fm.height() + 4 + 2))};
}

void IntegrationChip::paintEvent(QPaintEvent*) {
  const ColorScheme& c = appTheme().scheme;
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(argb(c.outlineVariant), 1));
  p.setBrush(argb(c.primaryContainer ? c.primaryContainer : c.primary));
  p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
  p.setPen(argb(c.onPrimaryContainer ? c.onPrimaryContainer : c.onPrimary));
  p.setFont(integrationChipStyle().font());
  p.drawText(rect(), Qt::AlignCenter, text_);
}

OutlinedText::OutlinedText(const QString& text, QColor color, QWidget* parent) : QWidget(parent), text_(text), color_(color) {
  setObjectName(QStringLiteral("outlinedText"));
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize OutlinedText::sizeHint() const {
  const QFontMetricsF fm(appTheme().text.labelSmall.font());
  return {static_cast<int>(std::ceil(fm.horizontalAdvance(text_) + 16 + 2)), static_cast<int>(std::ceil(fm.height() + 8 + 2))};
}

void OutlinedText::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(color_, 1));
  p.setBrush(Qt::NoBrush);
  const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  p.drawRoundedRect(r, std::min(16.0, r.height() / 2), std::min(16.0, r.height() / 2));
  p.setPen(argb(appTheme().text.labelSmall.color));
  p.setFont(appTheme().text.labelSmall.font());
  p.drawText(rect(), Qt::AlignCenter, text_);
}

MapZoomButton::MapZoomButton(char32_t icon, std::function<void()> onTap, double borderRadius, QWidget* parent)
    : QWidget(parent), icon_(icon), onTap_(std::move(onTap)), radius_(borderRadius), ink_(new QVariantAnimation(this)) {
  setFixedSize(32, 32);
  setCursor(Qt::PointingHandCursor);
  setObjectName(QStringLiteral("mapZoomButton"));
  ink_->setDuration(250);
  ink_->setStartValue(0.0);
  ink_->setEndValue(1.0);
  connect(ink_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
    ripple_ = v.toDouble();
    update();
  });
  connect(ink_, &QVariantAnimation::finished, this, [this] {
    ripple_ = 0;
    update();
  });
}

void MapZoomButton::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  if (ripple_ > 0) {
    QPainterPath clip;
    clip.addRoundedRect(QRectF(rect()), radius_, radius_);
    p.setClipPath(clip);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, static_cast<int>(60 * (1 - ripple_))));
    const double r = 46 * ripple_;
    p.drawEllipse(press_, r, r);
    p.setClipping(false);
  }
  p.drawPixmap(QPointF(7, 7), glyphPixmap(icon_, 18, QColor(255, 255, 255, 230), devicePixelRatioF()));
}

void MapZoomButton::mousePressEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton) return;
  press_ = e->position();
  ink_->stop();
  ink_->start();
}

void MapZoomButton::mouseReleaseEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton || !rect().contains(e->position().toPoint()) || !onTap_) return;
  try {
    onTap_();
  } catch (const std::exception& error) {
    LogManager::logger().error("Map zoom failed", std::string(error.what()));
  }
}

}  // namespace kestrun
