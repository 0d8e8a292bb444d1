#include "ui/shared/notifications/notification_controller.h"

#include <QPointer>
#include <QTimer>
#include <algorithm>

namespace kestrun {

NotificationController::NotificationController(Scheduler scheduler, QObject* parent)
    : QObject(parent), scheduler_(std::move(scheduler)) {
  if (!scheduler_)
    scheduler_ = [this](int ms, std::function<void()> callback) { QTimer::singleShot(ms, this, std::move(callback)); };
}

std::shared_ptr<NotificationController> NotificationController::to() {
  return ServiceContainer::instance().find<NotificationController>();
}

QString NotificationController::show(const QString& message, const QString& title, NotificationType type,
                                     std::optional<std::vector<NotificationAction>> actions) {
  const QString id = QString::number(nextId_++);
  const bool autoDismiss = !actions.has_value();
  items_.push_back({id, title, message, type, std::move(actions)});
  emit changed();
  if (autoDismiss) {
    QPointer<NotificationController> self(this);
    scheduler_(5000, [self, id] {
      if (self) self->dismiss(id);
    });
  }
  return id;
}

void NotificationController::dismiss(const QString& id) {
  const auto before = items_.size();
  items_.erase(std::remove_if(items_.begin(), items_.end(), [&](const NotificationItem& i) { return i.id == id; }),
               items_.end());
  if (items_.size() != before) emit changed();
}

void NotificationController::dismissAll() {
  if (items_.empty()) return;
  items_.clear();
  emit changed();
}

}  // namespace kestrun
