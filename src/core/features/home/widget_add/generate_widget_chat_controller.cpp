#include "core/features/home/widget_add/generate_widget_chat_controller.h"

#include <QPointer>
#include <QTimer>
#include <algorithm>

#include "core/common/text.h"
#include "core/features/home/widget_add/widget_chat_request.h"
#include "core/ui_rules/text_rules.h"

namespace kestrun {

GenerateWidgetChatController::GenerateWidgetChatController(GenerateWidgetChatOptions options, QObject* parent)
    : WidgetChatRequestController("GenerateWidgetChatInterface", parent), options_(std::move(options)) {}

bool GenerateWidgetChatController::isAttached(const std::string& widgetId) const {
  return std::any_of(attachments_.begin(), attachments_.end(), [&](const auto& a) { return a->id() == widgetId; });
}

void GenerateWidgetChatController::submit(const std::string& text) {
  const std::string request = trimmed(text);
  if (request.empty() || isLoading()) return;
  if (options_.onEnterEditMode) options_.onEnterEditMode();
  beginRequest();

  QPointer<GenerateWidgetChatController> self(this);
  auto onWidgetCreated = options_.onWidgetCreated;
  GenerateWidgetParams params{request, options_.laneIndex, options_.sectionIndex,
                              options_.nextZValue ? options_.nextZValue() : std::nullopt, attachments_};
  WidgetRequestHandlers<GeneratedWidget> handlers;
  handlers.onSuccess = [self, onWidgetCreated](const GeneratedWidget& made) {
    if (self) {
      self->attachments_.clear();
      self->setLoading(false);
    }
    if (onWidgetCreated) onWidgetCreated(made.widget);
  };
  handlers.onFailure = failureHandler("Failed to generate widget");
  handlers.onUnexpectedError = unexpectedErrorHandler();
  runWidgetRequest<GeneratedWidget>([params] { return resolveGenerateWidgetUseCase()->call(params); },
                                    std::move(handlers));
}

void GenerateWidgetChatController::requestAttachmentPicker() {
  if (options_.availableWidgets.empty()) {
    emit errorSnackbarRequested(QString::fromStdString(
        formatKestrunSnackbarMessage("No widgets available", "Add widgets to the dashboard first.")));
    return;
  }
  emit attachmentPickerRequested();
}

void GenerateWidgetChatController::attachWidget(const KestrunWidgetSpecV2& widget) {
  if (isAttached(widget.id())) return;
  attachments_.push_back(WidgetAttachment::fromSpecification(widget));
  emit stateChanged();
}

void GenerateWidgetChatController::removeAttachment(const std::string& attachmentId) {
  const auto before = attachments_.size();
  std::erase_if(attachments_, [&](const auto& a) { return a->id() == attachmentId; });
  if (attachments_.size() != before) emit stateChanged();
}

void GenerateWidgetChatController::takePendingAttachment(const std::optional<KestrunWidgetSpecV2>& pending) {
  if (!pending) return;
  attachWidget(*pending);
  QTimer::singleShot(0, this, [this] {
    if (options_.onPendingAttachmentConsumed) options_.onPendingAttachmentConsumed();
  });
}

}  // namespace kestrun
