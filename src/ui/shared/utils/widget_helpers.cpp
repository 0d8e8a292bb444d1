#include "ui/shared/utils/widget_helpers.h"

#include <QScrollArea>
#include <QVariantAnimation>

#include "ui/kestrun_ui_library/utils/device_class.h"

namespace kestrun {

void setUpSidewaysStrip(QScrollArea* scroll, QWidget* row) {
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->setWidgetResizable(true);
  scroll->viewport()->setAutoFillBackground(false);
  row->setAutoFillBackground(false);
}

QVariantAnimation* makeIntroAnimation(QWidget* owner, int durationMs, std::function<void(double)> onValue) {
  auto* animation = new QVariantAnimation(owner);
  animation->setStartValue(0.0);
  animation->setEndValue(1.0);
  animation->setDuration(shouldReduceMotion(owner) ? 0 : durationMs);
  QObject::connect(animation, &QVariantAnimation::valueChanged, owner,
                   [onValue](const QVariant& v) { onValue(v.toDouble()); });
  QObject::connect(animation, &QVariantAnimation::finished, owner, [onValue] { onValue(1.0); });
  return animation;
}

}  // namespace kestrun
