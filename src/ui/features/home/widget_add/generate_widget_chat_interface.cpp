#include "ui/features/home/widget_add/generate_widget_chat_interface.h"

#include <QTimer>
#include <QVBoxLayout>

#include "ui/features/agent/widgets/input/agent_chat_input_widget.h"
#include "ui/features/home/widget_add/widget_attachment_sheet.h"
#include "ui/features/home/widget_add/widget_chat_box.h"
#include "ui/shared/ai_sweep_border/ai_sweep_border_burst.h"

namespace kestrun {

GenerateWidgetChatInterface::GenerateWidgetChatInterface(GenerateWidgetChatInterfaceOptions options, QWidget* parent)
    : QWidget(parent), o_(std::move(options)), controller_(new GenerateWidgetChatController(o_.chat, this)) {
  setObjectName(QStringLiteral("generateWidgetChat"));
  input_ = new AgentChatInputWidget({});
  border_ = new AiSweepBorderBurst(input_, o_.useBorderlessStyle ? 18 : 12,
                                   AgentChatInputWidget::composerOuterInset(parent ? parent : this));
  auto* l = new QVBoxLayout(this);
  l->setContentsMargins(0, 0, 0, 0);
  l->addWidget(border_);

  connect(controller_, &GenerateWidgetChatController::stateChanged, this, [this] {
    border_->setActive(controller_->isLoading());
    refreshInput();
  });
  connectWidgetChatFeedback(this, controller_, border_);
  connect(controller_, &GenerateWidgetChatController::attachmentPickerRequested, this, [this] {
    QPointer<GenerateWidgetChatController> c(controller_);
    showWidgetAttachmentSheet(
        this, controller_->options().availableWidgets,
        [c](const std::string& id) { return c && c->isAttached(id); },
        [c](const KestrunWidgetSpecV2& widget) {
          if (c) c->attachWidget(widget);
        });
  });
  refreshInput();
  setPendingAttachment(o_.pendingAttachment);
}

void GenerateWidgetChatInterface::setPendingAttachment(const std::optional<KestrunWidgetSpecV2>& pending) {
  o_.pendingAttachment = pending;
  if (!pending || pendingId_ == pending->id()) return;
  pendingId_ = pending->id();
  controller_->takePendingAttachment(pending);
}

void GenerateWidgetChatInterface::refreshInput() {
  AgentChatInputOptions in = widgetChatInputOptions(controller_, QStringLiteral("Describe what widget you want to create..."));
  QPointer<GenerateWidgetChatController> c(controller_);
  for (const auto& a : controller_->attachments()) in.attachments.push_back(a);
  in.onAttachPressed = [c] {
    if (c) c->requestAttachmentPicker();
  };
  in.onAttachmentRemoved = [c](const std::string& id) {
    if (c) c->removeAttachment(id);
  };
  in.useBorderlessStyle = o_.useBorderlessStyle;
  in.inputContainerColor = o_.inputContainerColor;
  in.inputBorderColor = o_.inputBorderColor;
  in.trailingOverlayWidth = o_.trailingOverlayWidth;
  in.applyInputSafeArea = o_.applyInputSafeArea;
  in.showIntegrationsChipWhenEmpty = o_.showIntegrationsChipWhenEmpty;
  in.integrationsChipOverride = o_.integrationsChipOverride;
  in.onIntegrationsChipTap = o_.onIntegrationsChipPressedWhenEmpty;
  input_->setOptions(std::move(in));
}

}  // namespace kestrun
