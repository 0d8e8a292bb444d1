#include "app/shell/window_message_sink.h"

#include <QCoreApplication>
#include <QPointer>
#include <QWidget>

#include "core/kernel/service_container.h"
#include "core/settings/app_message_sink.h"
#include "ui/kestrun_ui_library/snackbar/kestrun_snackbar.h"

namespace kestrun {

void registerWindowMessageSink(QWidget* window) {
  QPointer<QWidget> target(window);
  auto sink = std::make_shared<AppMessageSink>();
  sink->show = [target](const UserMessage& message) {
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [target, message] {
          if (target) showKestrunSnackbar(target, QString::fromStdString(message.text), message.type);
        },
        Qt::QueuedConnection);
  };
  ServiceContainer& c = ServiceContainer::instance();
  c.remove<AppMessageSink>();
  c.put(sink);
}

}  // namespace kestrun
