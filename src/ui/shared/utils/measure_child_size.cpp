#include "ui/shared/utils/measure_child_size.h"

#include <QEvent>
#include <QTimer>
#include <QVBoxLayout>

namespace kestrun {

MeasureChildSize::MeasureChildSize(QWidget* child, std::function<void(QSize)> onChange, QWidget* parent)
    : QWidget(parent), child_(child), onChange_(std::move(onChange)) {
  auto* l = new QVBoxLayout(this);
  l->setContentsMargins(0, 0, 0, 0);
  if (child) {
    l->addWidget(child);
    child->installEventFilter(this);
  }
}

bool MeasureChildSize::eventFilter(QObject* watched, QEvent* event) {
  if (watched == child_ && (event->type() == QEvent::Resize || event->type() == QEvent::Show)) check();
  return false;
}

void MeasureChildSize::check() {
  if (!child_) return;
  const QSize size = child_->size();
  if (last_ && *last_ == size) return;
  last_ = size;
  QPointer<MeasureChildSize> self(this);
  QTimer::singleShot(0, this, [self, size] {
    if (self && self->child_ && self->onChange_) self->onChange_(size);
  });
}

}  // namespace kestrun
