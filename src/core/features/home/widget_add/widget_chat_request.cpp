#include "core/features/home/widget_add/widget_chat_request.h"

#include <QPointer>
#include <QTimer>

#include "core/logging/kestrun_logger.h"
#include "core/ui_rules/text_rules.h"

namespace kestrun {

WidgetChatRequestController::WidgetChatRequestController(std::string logName, QObject* parent)
    : QObject(parent), logName_(std::move(logName)) {}

void WidgetChatRequestController::setLoading(bool loading) {
  if (loading_ == loading) return;
  loading_ = loading;
  emit stateChanged();
}

void WidgetChatRequestController::beginRequest() {
  setLoading(true);
  QTimer::singleShot(0, this, [this] { emit sweepBurstRequested(); });
}

std::function<void(const WidgetCreationFailure&)> WidgetChatRequestController::failureHandler(const std::string& title) {
  return [self = QPointer<WidgetChatRequestController>(this), logName = logName_, title](
             const WidgetCreationFailure& failure) {
    LogManager::logger().warning(logName + ": " + title + " - " + failure.message);
    if (!self) return;
    emit self->errorSnackbarRequested(QString::fromStdString(formatKestrunSnackbarMessage(title, failure.message)));
    self->setLoading(false);
  };
}

std::function<void(const std::string&)> WidgetChatRequestController::unexpectedErrorHandler() {
  return [self = QPointer<WidgetChatRequestController>(this), logName = logName_](const std::string& error) {
    LogManager::logger().error(logName + ": Unexpected error", error);
    if (!self) return;
    emit self->errorSnackbarRequested(QString::fromStdString(formatKestrunSnackbarMessage("Unexpected error", error)));
    self->setLoading(false);
  };
}

}  // namespace kestrun
