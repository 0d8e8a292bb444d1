#pragma once
// The chat box in which the user describes a dashboard widget to make, with dashboard widgets attached as
// context. Its state lives in GenerateWidgetChatController; the box draws the composer inside the AI sweep
// border, opens the attachment sheet and shows the controller's snackbars.
#include <QWidget>
#include <optional>

#include "core/features/home/widget_add/generate_widget_chat_controller.h"

namespace kestrun {

class AgentChatInputWidget;
class AiSweepBorderBurst;

struct GenerateWidgetChatInterfaceOptions {
  GenerateWidgetChatOptions chat;
  bool useBorderlessStyle = false;
  std::optional<QColor> inputContainerColor;
  std::optional<QColor> inputBorderColor;
  std::optional<double> trailingOverlayWidth;
  bool applyInputSafeArea = true;
  bool showIntegrationsChipWhenEmpty = false;
  std::optional<std::vector<std::string>> integrationsChipOverride;
  std::function<void()> onIntegrationsChipPressedWhenEmpty;
  std::optional<KestrunWidgetSpecV2> pendingAttachment;
};

class GenerateWidgetChatInterface : public QWidget {
  Q_OBJECT
 public:
  explicit GenerateWidgetChatInterface(GenerateWidgetChatInterfaceOptions options, QWidget* parent = nullptr);

  GenerateWidgetChatController* controller() const { return controller_; }
  AgentChatInputWidget* input() const { return input_; }
  AiSweepBorderBurst* sweepBorder() const { return border_; }
  // A widget to attach as soon as it differs (by id) from the last one taken over.
  void setPendingAttachment(const std::optional<KestrunWidgetSpecV2>& pending);

 private:
  void refreshInput();

  GenerateWidgetChatInterfaceOptions o_;
  GenerateWidgetChatController* controller_;
  AgentChatInputWidget* input_ = nullptr;
  AiSweepBorderBurst* border_ = nullptr;
  std::optional<std::string> pendingId_;
};

}  // namespace kestrun
