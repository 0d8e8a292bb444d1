#include "core/features/home/widget_add/copy_with_additions_chat_controller.h"

#include "core/common/text.h"
#include "core/features/home/widget_add/widget_chat_request.h"
#include "core/logging/kestrun_logger.h"

namespace kestrun {

CopyWithAdditionsChatController::CopyWithAdditionsChatController(CopyWithAdditionsChatOptions options, QObject* parent)
    : WidgetChatRequestController("CopyWithAdditionsChatInterface", parent), options_(std::move(options)) {}

void CopyWithAdditionsChatController::requestClose() {
  if (isLoading() || !options_.onClose) return;
  options_.onClose();
}

void CopyWithAdditionsChatController::submit(const std::string& text) {
  const std::string request = trimmed(text);
  if (request.empty() || isLoading()) return;
  beginRequest();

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
  handlers.onFailure = failureHandler("Failed to copy widget");
  handlers.onUnexpectedError = unexpectedErrorHandler();
  runWidgetRequest<CreatedWidget>([params] { return resolveCopyWidgetWithAdditionsUseCase()->call(params); },
                                  std::move(handlers));
}

}  // namespace kestrun
