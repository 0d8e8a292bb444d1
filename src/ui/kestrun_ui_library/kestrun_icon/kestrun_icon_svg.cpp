#include "ui/kestrun_ui_library/kestrun_icon/kestrun_icon_svg.h"

#include <QEasingCurve>
#include <QPainter>
#include <QPointer>
#include <QSvgRenderer>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <cmath>

#include "ui/kestrun_ui_library/theme/theme_manager.h"
#include "ui/kestrun_ui_library/utils/device_class.h"

namespace kestrun {

QString kestrunSvgAsset(KestrunSvgVariant variant, bool dark) {
  const QString base = QStringLiteral(":/kestrun_ui_library/icons/");
  switch (variant) {
    case KestrunSvgVariant::bike: return base + (dark ? "kestrun_bike.svg" : "kestrun_bike_black.svg");
    case KestrunSvgVariant::aiAssistant: return base + (dark ? "ai_assistant_white.svg" : "ai_assistant.svg");
    case KestrunSvgVariant::sleep: return base + "kestrun_icon_sleep.svg";
    case KestrunSvgVariant::shoe: break;
  }
  return base + (dark ? "kestrun_shoe.svg" : "kestrun_shoe_black.svg");
}

QPixmap renderSvg(const QString& resource, QSize size, std::optional<QColor> tint) {
  ensureKitResources();
  QPixmap pm(size);
  pm.fill(Qt::transparent);
  QSvgRenderer renderer(resource);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  renderer.setAspectRatioMode(Qt::KeepAspectRatio);
  renderer.render(&p, QRectF(QPointF(0, 0), size));
  if (tint) {
    p.setCompositionMode(QPainter::CompositionMode_SourceIn);
    p.fillRect(pm.rect(), *tint);
  }
  return pm;
}

KestrunIconSvg::KestrunIconSvg(KestrunSvgVariant variant, QWidget* parent) : QWidget(parent), variant_(variant) {
  setFixedSize(120, 120);
  setAccessibleName(QStringLiteral("Kestrun Animated Icon"));
  connect(&ThemeManager::instance(), &ThemeManager::themeChanged, this, qOverload<>(&QWidget::update));
}

void KestrunIconSvg::setOpacity(double opacity) {
  opacity_ = opacity;
  update();
}
void KestrunIconSvg::setTransform(double rotationTurns, double scale) {
  rotation_ = rotationTurns;
  scale_ = scale;
  update();
}

void KestrunIconSvg::paintEvent(QPaintEvent*) {
  const bool dark = ThemeManager::instance().isDark();
  if (picture_.isNull() || picture_.size() != size() || pictureDark_ != dark) {
    std::optional<QColor> tint;
    if (variant_ == KestrunSvgVariant::aiAssistant) tint = QColor::fromRgba(aiAccentColor(dark ? Brightness::dark : Brightness::light));
    picture_ = renderSvg(kestrunSvgAsset(variant_, dark), size(), tint);
    pictureDark_ = dark;
  }
  QPainter p(this);
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  p.setClipRect(rect());
  p.setOpacity(opacity_);
  p.translate(width() / 2.0, height() / 2.0);
  p.rotate(rotation_ * 360.0);
  p.scale(scale_, scale_);
  p.translate(-width() / 2.0, -height() / 2.0);
  p.drawPixmap(0, 0, picture_);
}

SpeedLineState speedLineState(int i, double v) {
  static constexpr double phase[] = {0.0, 0.28, 0.56, 0.8};
  static constexpr double travel[] = {0.055, 0.07, 0.052, 0.042};
  static constexpr double offset[] = {0.014, 0.018, 0.012, 0.01};
  const double p = std::fmod(v + phase[i], 1.0);
  const double opacity = std::pow(std::clamp(std::sin(M_PI * p), 0.0, 1.0), 0.55);
  return {opacity, offset[i] - travel[i] * p};
}

KestrunBikeMotion::KestrunBikeMotion(double size, QWidget* parent)
    : QWidget(parent), size_(size), controller_(new QVariantAnimation(this)) {
  setFixedSize(sizeHint());
  controller_->setStartValue(0.0);
  controller_->setEndValue(1.0);
  controller_->setDuration(1600);
  controller_->setLoopCount(-1);
  connect(controller_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) { setCycleValue(v.toDouble()); });
  if (!shouldReduceMotion(this)) controller_->start();
}

QSize KestrunBikeMotion::sizeHint() const { return {static_cast<int>(size_), static_cast<int>(size_)}; }

void KestrunBikeMotion::setCycleValue(double v) {
  v_ = v;
  update();
}

void KestrunBikeMotion::ensureLayers() {
  const QColor color = ThemeManager::instance().isDark() ? QColor(Qt::white) : QColor(Qt::black);
  if (color == layerColor_) return;
  layerColor_ = color;
  ++layerBuilds_;
  const QSize s = size();
  bike_ = renderSvg(QStringLiteral(":/kestrun_ui_library/icons/kestrun_bike.svg"), s, color);
  for (int i = 0; i < 4; ++i)
    lines_[i] = renderSvg(QStringLiteral(":/kestrun_ui_library/icons/speed_line_%1.svg").arg(i + 1), s, color);
}

void KestrunBikeMotion::paintEvent(QPaintEvent*) {
  ensureLayers();
  QPainter p(this);
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  const bool still = shouldReduceMotion(this);
  if (still) p.setClipRect(rect());
  const double w = width(), h = height();
  for (int i = 0; i < 4; ++i) {
    const SpeedLineState s = still ? SpeedLineState{1.0, 0.0} : speedLineState(i, v_);
    p.setOpacity(s.opacity);
    p.drawPixmap(QPointF(s.shift * w, 0), lines_[i]);
  }
  p.setOpacity(1);
  const double theta = 2 * M_PI * v_;
  if (!still) {
    p.translate(w / 2 + 0.008 * std::sin(theta) * w, h / 2 + 0.012 * std::sin(2 * theta) * h);
    p.rotate(0.016 * std::sin(2 * theta - 0.6) * 180 / M_PI);
    p.translate(-w / 2, -h / 2);
  }
  p.drawPixmap(0, 0, bike_);
}

KestrunIconSvgAnimated::KestrunIconSvgAnimated(KestrunSvgVariant variant, double size, QWidget* parent)
    : QWidget(parent), variant_(variant), size_(size), pulse_(new QVariantAnimation(this)) {
  auto* l = new QVBoxLayout(this);
  l->setContentsMargins(0, 0, 0, 0);
  pulse_->setStartValue(0.0);
  pulse_->setEndValue(1.0);
  pulse_->setDuration(600);
  pulse_->setEasingCurve(QEasingCurve::InOutCubic);
  connect(pulse_, &QVariantAnimation::finished, this, [this] {
    pulse_->setDirection(pulse_->direction() == QAbstractAnimation::Forward ? QAbstractAnimation::Backward
                                                                            : QAbstractAnimation::Forward);
    pulse_->start();
  });
  connect(pulse_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
    if (auto* icon = qobject_cast<KestrunIconSvg*>(content_)) icon->setOpacity(v.toDouble());
  });
  rebuild();
}

bool KestrunIconSvgAnimated::isPulsing() const { return pulse_->state() == QAbstractAnimation::Running; }

void KestrunIconSvgAnimated::setVariant(KestrunSvgVariant variant) {
  if (variant == variant_) return;
  variant_ = variant;
  rebuild();
}

void KestrunIconSvgAnimated::rebuild() {
  delete content_;
  if (variant_ == KestrunSvgVariant::bike) {
    pulse_->stop();
    content_ = new KestrunBikeMotion(size_);
  } else {
    content_ = new KestrunIconSvg(variant_);
    if (pulse_->state() != QAbstractAnimation::Running) pulse_->start();
  }
  layout()->addWidget(content_);
}

KestrunIconSvgBouncySpinAnimated::KestrunIconSvgBouncySpinAnimated(KestrunSvgVariant variant, QWidget* parent)
    : QWidget(parent), icon_(new KestrunIconSvg(variant)), controller_(new QVariantAnimation(this)) {
  auto* l = new QVBoxLayout(this);
  l->setContentsMargins(0, 0, 0, 0);
  l->addWidget(icon_);
  controller_->setStartValue(0.0);
  controller_->setEndValue(1.0);
  controller_->setDuration(2000);
  connect(controller_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) { setCycleValue(v.toDouble()); });
  connect(controller_, &QVariantAnimation::finished, this, [this] {
    QPointer<KestrunIconSvgBouncySpinAnimated> self(this);
    QTimer::singleShot(200, this, [self] {
      if (self) self->startCycle();  // after the pause it jumps back to angle 0 and scale 0.8
    });
  });
  setCycleValue(0);
  startCycle();
}

void KestrunIconSvgBouncySpinAnimated::startCycle() {
  controller_->stop();
  controller_->start();
}

void KestrunIconSvgBouncySpinAnimated::setCycleValue(double t) {
  const double rotation = QEasingCurve(QEasingCurve::OutCubic).valueForProgress(t);
  const double scale = 0.8 + 0.4 * QEasingCurve(QEasingCurve::OutBounce).valueForProgress(t);
  icon_->setTransform(rotation, scale);
}

}  // namespace kestrun
