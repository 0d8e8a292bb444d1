#pragma once
// Stacks the notification cards 16 px from the bottom-right corner over the app content, newest at the
// bottom, and rebuilds whenever the list changes.
#include <QPointer>
#include <QWidget>
#include <memory>

#include "ui/shared/notifications/notification_controller.h"

class QVBoxLayout;

namespace kestrun {

class FloatingNotifications : public QWidget {
  Q_OBJECT
 public:
  FloatingNotifications(QWidget* child, std::shared_ptr<NotificationController> controller, QWidget* parent = nullptr);
  QWidget* stack() const { return stack_; }

 protected:
  void resizeEvent(QResizeEvent*) override;

 private:
  void rebuild();
  void place();

  QWidget* child_;
  QWidget* stack_;
  QVBoxLayout* column_;
  std::shared_ptr<NotificationController> controller_;
};

QColor notificationColor(NotificationType type);
char32_t notificationGlyph(NotificationType type);

}  // namespace kestrun
