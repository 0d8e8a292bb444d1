#include "app/shell/restart_widget.h"

#include <QVBoxLayout>

namespace kestrun {

RestartWidget::RestartWidget(Builder builder, QWidget* parent)
    : QWidget(parent), builder_(std::move(builder)), layout_(new QVBoxLayout(this)) {
  layout_->setContentsMargins(0, 0, 0, 0);
  restart();
}

void RestartWidget::restart() {
  if (child_) {
    layout_->removeWidget(child_);
    delete child_;  // the old subtree's destructors run before the new one is built
  }
  child_ = builder_(this);
  layout_->addWidget(child_);
}

}  // namespace kestrun
