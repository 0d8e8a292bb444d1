#include "ui/features/home/widget_add/widget_chat_box.h"

#include <QPointer>

#include "core/features/home/widget_add/widget_chat_request.h"
#include "ui/kestrun_ui_library/snackbar/kestrun_snackbar.h"
#include "ui/shared/ai_sweep_border/ai_sweep_border_burst.h"

namespace kestrun {

AgentChatInputOptions widgetChatInputOptions(WidgetChatRequestController* controller, const QString& hintText) {
  const bool loading = controller->isLoading();
  AgentChatInputOptions in;
  in.onSendMessage = [c = QPointer<WidgetChatRequestController>(controller)](const QString& text) {
    if (c) c->submit(text.toStdString());
  };
  in.isEnabled = !loading;
  in.isProcessing = loading;
  in.hintText = hintText;
  in.applyKeyboardInset = true;
  return in;
}

void connectWidgetChatFeedback(QWidget* box, WidgetChatRequestController* controller, AiSweepBorderBurst* border) {
  QObject::connect(controller, &WidgetChatRequestController::sweepBurstRequested, border, &AiSweepBorderBurst::trigger);
  QObject::connect(controller, &WidgetChatRequestController::errorSnackbarRequested, box,
                   [box](const QString& message) { showKestrunErrorSnackbar(box, message); });
}

}  // namespace kestrun
