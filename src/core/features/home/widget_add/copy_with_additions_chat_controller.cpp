#include "core/features/home/widget_add/copy_with_additions_chat_controller.h"

#include <QPointer>
#include <QTimer>

#include "core/common/text.h"
#include "core/features/home/widget_add/widget_request_outcome.h"
#include "core/logging/kestrun_logger.h"
#include "core/ui_rules/text_rules.h"

namespace kestrun {

CopyWithAdditionsChatController::CopyWithAdditionsChatController(CopyWithAdditionsChatOptions options, QObject* parent)
    : QObject(parent), options_(std::move(options)) {}

void CopyWithAdditionsChatController::setLoading(bool loading) {
  if (loading_ == loading) return;
  loading_ = loading;
  emit stateChanged();
}

void CopyWithAdditionsChatController::requestClose() {
  if (loading_ || !options_.onClose) return;
  options_.onClose();
}

void CopyWithAdditionsChatController::submit(const std::string& text) {
  const std::string request = trimmed(text);
  if (request.empty() || loading_) return;
  setLoading(true);
  QTimer::singleShot(0, this, [this] { emit sweepBurstRequested(); });

  QPointer<CopyWithAdditionsChatController> self(this);
  auto onWidgetCreated = options_.onWidgetCreated;
  auto onClose = options_.onClose;
  CopyWidgetParams params{request, options_.sourceWidget, options_.laneIndex, options_.sectionIndex,
                          options_.nextZValue ? options_.nextZValue() : std::nullopt};
  WidgetRequestHandlers<CreatedWidget> handlers;
  // The loading flag stays on after a success: the panel closes.
  handlers.onSuccess = [onWidgetCreated, onClose](const CreatedWidget& made) {
    LogManager::logger().info("CopyWithAdditionsChatInterface: Widget created successfully - " + made.widget.id());
    if (onWidgetCreated) onWidgetCreated(made.widget);
    if (onClose) onClose();
  };
  handlers.onFailure = [self](const WidgetCreationFailure& failure) {
    LogManager::logger().warning("CopyWithAdditionsChatInterface: Failed to copy widget - " + failure.message);
    if (!self) return;
    emit self->errorSnackbarRequested(
        QString::fromStdString(formatKestrunSnackbarMessage("Failed to copy widget", failure.message)));
    self->setLoading(false);
  };
  handlers.onUnexpectedError = [self](const std::string& error) {
    LogManager::logger().error("CopyWithAdditionsChatInterface: Unexpected error", error);
    if (!self) return;
    emit self->errorSnackbarRequested(QString::fromStdString(formatKestrunSnackbarMessage("Unexpected error", error)));
    self->setLoading(false);
  };
  runWidgetRequest<CreatedWidget>([params] { return resolveCopyWidgetWithAdditionsUseCase()->call(params); },
                                  std::move(handlers));
}

}  // namespace kestrun
