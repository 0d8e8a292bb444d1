#pragma once
// The app's own notification stack (title, kind, optional buttons), oldest first. Notifications without
// buttons leave by themselves after 5 seconds. Ids come from a counter, so two notifications created in
// the same millisecond stay distinct and closing one never closes the other.
#include <QObject>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

#include "core/kernel/service_container.h"

namespace kestrun {

enum class NotificationType { info, success, warning, error, update };

struct NotificationAction {
  QString label;
  std::function<void()> onPressed;
};

struct NotificationItem {
  QString id;
  QString title;
  QString message;
  NotificationType type;
  std::optional<std::vector<NotificationAction>> actions;
};

class NotificationController : public QObject, public Lifecycle {
  Q_OBJECT
 public:
  // Runs `callback` after `ms`; the default is a single-shot timer, tests pass a fake.
  using Scheduler = std::function<void(int ms, std::function<void()> callback)>;
  explicit NotificationController(Scheduler scheduler = {}, QObject* parent = nullptr);

  static std::shared_ptr<NotificationController> to();  // the registered controller

  const std::vector<NotificationItem>& notifications() const { return items_; }
  QString show(const QString& message, const QString& title, NotificationType type,
               std::optional<std::vector<NotificationAction>> actions = std::nullopt);
  void dismiss(const QString& id);
  void dismissAll();

 signals:
  void changed();

 private:
  std::vector<NotificationItem> items_;
  Scheduler scheduler_;
  uint64_t nextId_ = 1;
};

}  // namespace kestrun
