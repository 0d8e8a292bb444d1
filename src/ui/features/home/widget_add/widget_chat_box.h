#pragma once
// What the two AI chat boxes of the dashboard wire the same way: the composer's request options follow the
// controller's loading state, its border bursts when a request starts and its failures show as snackbars.
#include <QString>

#include "ui/features/agent/widgets/input/agent_chat_input_widget.h"

class QWidget;

namespace kestrun {

class AiSweepBorderBurst;
class WidgetChatRequestController;

// Sending goes to the controller while it exists; the field is disabled and shows progress while loading.
AgentChatInputOptions widgetChatInputOptions(WidgetChatRequestController* controller, const QString& hintText);
// The border's burst and the error snackbars (shown from `box`) of the controller's requests.
void connectWidgetChatFeedback(QWidget* box, WidgetChatRequestController* controller, AiSweepBorderBurst* border);

}  // namespace kestrun
