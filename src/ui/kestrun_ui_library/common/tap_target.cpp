#include "ui/kestrun_ui_library/common/tap_target.h"

#include <QMouseEvent>

#include "core/logging/kestrun_logger.h"

namespace kestrun {

TapTarget::TapTarget(std::function<void()> onTap, QWidget* parent) : QWidget(parent), onTap_(std::move(onTap)) {
  if (onTap_) setCursor(Qt::PointingHandCursor);
}

void TapTarget::mouseReleaseEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton || !rect().contains(e->position().toPoint()) || !onTap_) return;
  try {
    onTap_();
  } catch (const std::exception& error) {
    LogManager::logger().error("A tap failed", std::string(error.what()));
  } catch (...) {
    LogManager::logger().error("A tap failed");
  }
}

}  // namespace kestrun
