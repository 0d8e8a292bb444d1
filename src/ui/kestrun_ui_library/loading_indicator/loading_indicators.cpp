#include "ui/kestrun_ui_library/loading_indicator/loading_indicators.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include "ui/kestrun_ui_library/common/surface_frame.h"
#include "ui/kestrun_ui_library/theme/theme_manager.h"

namespace kestrun {

ECGPulseIndicator::ECGPulseIndicator(Options o, QWidget* parent)
    : QWidget(parent), o_(o), random_(std::random_device{}()), controller_(new QVariantAnimation(this)) {
  std::uniform_real_distribution<double> dist(0.0, 1.0);
  trace_ = generateEcgTrace([&] { return dist(random_); }, o_.variability);
  setFixedSize(sizeHint());
  controller_->setStartValue(0.0);
  controller_->setEndValue(1.0);
  controller_->setDuration(o_.durationMs);
  controller_->setLoopCount(-1);
  connect(controller_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) { setProgress(v.toDouble()); });
  controller_->start();
}

QSize ECGPulseIndicator::sizeHint() const { return {static_cast<int>(o_.width), static_cast<int>(o_.height)}; }

void ECGPulseIndicator::setProgress(double t) {
  if (t < lastValue_ - 0.5) {
    std::uniform_real_distribution<double> dist(0.0, 1.0);
    trace_ = generateEcgTrace([&] { return dist(random_); }, o_.variability);
  }
  lastValue_ = t;
  progress_ = t;
  update();
}

void ECGPulseIndicator::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const auto points = ecgPath(trace_, width(), height());
  QPainterPath path;
  for (size_t i = 0; i < points.size(); ++i) {
    if (i == 0) path.moveTo(points[i].x, points[i].y);
    else path.lineTo(points[i].x, points[i].y);
  }
  const double b = ecgFade(progress_);
  QPen base(withOpacity(o_.color, 0.1), o_.strokeWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
  p.strokePath(path, base);
  const double length = path.length();
  if (length <= 0 || progress_ <= 0) return;
  const double d = length * progress_;
  QPainterPath drawn;
  const int steps = static_cast<int>(points.size());
  for (int i = 0; i < steps; ++i) {
    const double at = path.percentAtLength(length * i / (steps - 1));
    if (length * i / (steps - 1) > d) break;
    const QPointF pt = path.pointAtPercent(at);
    if (i == 0) drawn.moveTo(pt);
    else drawn.lineTo(pt);
  }
  const QPointF head = path.pointAtPercent(path.percentAtLength(d));
  drawn.lineTo(head);
  // Glow: a wider, fainter stroke stands in for the blur.
  p.strokePath(drawn, QPen(withOpacity(o_.color, 0.28 * b), 2.7 + 1.875, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  QLinearGradient g(0, 0, width(), 0);
  g.setColorAt(0, withOpacity(o_.color, 0.18 * b));
  g.setColorAt(1, withOpacity(o_.color, 0.92 * b));
  p.strokePath(drawn, QPen(QBrush(g), o_.strokeWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.setPen(Qt::NoPen);
  p.setBrush(withOpacity(o_.color, 0.34 * b));
  p.drawEllipse(head, 2.4 + 1.0, 2.4 + 1.0);
  p.setBrush(withOpacity(o_.color, 0.92 * b));
  p.drawEllipse(head, 1.5, 1.5);
}

KestrunSpinner::KestrunSpinner(KestrunSpinnerSize size, std::optional<double> strokeWidth, std::optional<QColor> color,
                               QWidget* parent)
    : QWidget(parent), size_(size), stroke_(strokeWidth.value_or(size == KestrunSpinnerSize::small ? 2 : 4)), color_(color) {
  if (size == KestrunSpinnerSize::small) setFixedSize(16, 16);
  else setMinimumSize(16, 16);
  auto* timer = new QTimer(this);
  connect(timer, &QTimer::timeout, this, [this] {
    angle_ = std::fmod(angle_ + 12, 360);
    update();
  });
  timer->start(33);
}

QSize KestrunSpinner::sizeHint() const { return size_ == KestrunSpinnerSize::small ? QSize(16, 16) : QSize(36, 36); }

void KestrunSpinner::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const double side = std::min(width(), height()) - stroke_;
  const QRectF r((width() - side) / 2, (height() - side) / 2, side, side);
  p.setPen(QPen(color_.value_or(argb(appTheme().scheme.primary)), stroke_, Qt::SolidLine, Qt::FlatCap));
  p.drawArc(r, static_cast<int>(-angle_ * 16), 270 * 16);
}

KestrunProgressIndicator::KestrunProgressIndicator(const QString& label, double progress, QWidget* parent)
    : QWidget(parent), bar_(new QProgressBar()) {
  auto* col = new QVBoxLayout(this);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(0);
  auto* l = new ThemedLabel(label, [] { return appTheme().text.labelSmall; });
  l->setContentsMargins(0, 16, 0, 8);
  col->addWidget(l);
  bar_->setTextVisible(false);
  bar_->setFixedHeight(4);
  if (progress > 0) {
    bar_->setRange(0, 1000);
    bar_->setValue(static_cast<int>(std::min(progress, 1.0) * 1000));
  } else {
    bar_->setRange(0, 0);  // running without a known value
  }
  col->addWidget(bar_);
}

bool KestrunProgressIndicator::isIndeterminate() const { return bar_->maximum() == 0; }

}  // namespace kestrun
