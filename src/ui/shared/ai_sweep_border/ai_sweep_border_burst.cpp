#include "ui/shared/ai_sweep_border/ai_sweep_border_burst.h"

#include <QConicalGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include "ui/kestrun_ui_library/theme/theme_manager.h"

namespace kestrun {
namespace {

QColor blend(const QColor& a, const QColor& b, double t) {
  return QColor::fromRgbF(static_cast<float>(a.redF() + (b.redF() - a.redF()) * t),
                          static_cast<float>(a.greenF() + (b.greenF() - a.greenF()) * t),
                          static_cast<float>(a.blueF() + (b.blueF() - a.blueF()) * t), 1.0f);
}

class StrokeLayer : public QWidget {
 public:
  StrokeLayer(QWidget* parent, std::function<double()> progress, double radius)
      : QWidget(parent), progress_(std::move(progress)), radius_(radius) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setObjectName(QStringLiteral("sweepStroke"));
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    const QColor c = QColor::fromRgba(aiAccentColor(ThemeManager::instance().brightness()));
    const double w = width(), h = height();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QConicalGradient g(QPointF(w / 2, h / 2), -progress_() * 360.0);
    // Qt's conical gradient runs counter-clockwise; the stops are mirrored so the bright part leads clockwise.
    g.setColorAt(0.0, withOpacity(c, 0));
    g.setColorAt(0.3, withOpacity(c, 0.55));
    g.setColorAt(0.5, blend(c, QColor::fromRgba(0xFFDC2626), 0.55));
    g.setColorAt(0.8, withOpacity(c, 0.55));
    g.setColorAt(1.0, withOpacity(c, 0));
    QPainterPath path;
    path.addRoundedRect(QRectF(1, 1, w - 2, h - 2), radius_, radius_);
    p.strokePath(path, QPen(QBrush(g), 2));
  }

 private:
  std::function<double()> progress_;
  double radius_;
};

}  // namespace

AiSweepBorderBurst::AiSweepBorderBurst(QWidget* child, double borderRadius, int padding, bool active,
                                       Scheduler scheduler, QWidget* parent)
    : QWidget(parent),
      child_(child),
      radius_(borderRadius),
      padding_(padding),
      active_(active),
      scheduler_(std::move(scheduler)),
      controller_(new QVariantAnimation(this)) {
  auto* l = new QVBoxLayout(this);
  l->setContentsMargins(0, 0, 0, 0);
  if (child_) l->addWidget(child_);
  layer_ = new StrokeLayer(this, [this] { return progress(); }, radius_);
  layer_->hide();
  controller_->setStartValue(0.0);
  controller_->setEndValue(1.0);
  controller_->setDuration(1500);
  controller_->setLoopCount(-1);
  connect(controller_, &QVariantAnimation::valueChanged, layer_, qOverload<>(&QWidget::update));
  if (!scheduler_) {
    scheduler_ = [this](int ms, std::function<void()> callback) -> std::function<void()> {
      auto* timer = new QTimer(this);
      timer->setSingleShot(true);
      connect(timer, &QTimer::timeout, this, [timer, callback] {
        timer->deleteLater();
        callback();
      });
      timer->start(ms);
      QPointer<QTimer> guard(timer);
      return [guard] {
        if (guard) {
          guard->stop();
          guard->deleteLater();
        }
      };
    };
  }
  if (active_) activate();
}

AiSweepBorderBurst::~AiSweepBorderBurst() {
  *alive_ = false;
  cancelTimer();
}

double AiSweepBorderBurst::progress() const { return controller_->currentValue().toDouble(); }

void AiSweepBorderBurst::cancelTimer() {
  if (cancelBurst_) {
    auto cancel = std::move(cancelBurst_);
    cancelBurst_ = nullptr;
    cancel();
  }
}

void AiSweepBorderBurst::activate() {
  cancelTimer();
  if (!visible_) {
    visible_ = true;
    layer_->show();
    layer_->raise();
    layer_->setGeometry(rect().adjusted(padding_, padding_, -padding_, -padding_));
  }
  controller_->stop();
  controller_->setCurrentTime(0);
  controller_->start();
}

void AiSweepBorderBurst::deactivate() {
  cancelTimer();
  controller_->stop();
  controller_->setCurrentTime(0);
  if (visible_) {
    visible_ = false;
    layer_->hide();
  }
}

void AiSweepBorderBurst::setActive(bool active) {
  if (active == active_) return;
  active_ = active;
  if (active) activate();
  else deactivate();
}

void AiSweepBorderBurst::trigger() {
  if (active_) return activate();
  activate();
  auto alive = alive_;
  cancelBurst_ = scheduler_(2400, [this, alive] {
    if (!*alive) return;
    cancelBurst_ = nullptr;
    if (!active_) deactivate();
  });
}

void AiSweepBorderBurst::resizeEvent(QResizeEvent*) {
  layer_->setGeometry(rect().adjusted(padding_, padding_, -padding_, -padding_));
}

}  // namespace kestrun
