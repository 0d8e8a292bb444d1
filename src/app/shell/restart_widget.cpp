#include "app/shell/restart_widget.h"

#include <QVBoxLayout>

namespace kestrun {

RestartWidget::RestartWidget(Builder builder, QWidget* parent)
    : QWidget(parent), builder_(std::move(builder)), layout_(new QVBoxLayout(this)) {
  layout_->setContentsMargins(0, 0, 0, 0);
  restart();
}

namespace {
AppRestartReturnTo pendingReturn = AppRestartReturnTo::none;
}

void RestartWidget::setPendingReturn(AppRestartReturnTo value) { pendingReturn = value; }

AppRestartReturnTo RestartWidget::consumePendingReturn() {
  const AppRestartReturnTo value = pendingReturn;
  pendingReturn = AppRestartReturnTo::none;
  return value;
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
