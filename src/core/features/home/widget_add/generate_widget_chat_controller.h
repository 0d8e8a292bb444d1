#pragma once
// The state of the "describe a new widget" chat box: the request in flight and the widgets attached as
// context. It sends through the widget generation use case and hands the made widget to its host, which
// places and saves it. No widgets here: the box connects the signals to its input, border and snackbars.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/features/agent/attachments/models/agent_attachment.h"
#include "core/features/home/widget_add/widget_chat_request.h"
#include "core/widget_spec/widget_spec_v2.h"

namespace kestrun {

struct GenerateWidgetChatOptions {
  int laneIndex = 0;
  int sectionIndex = 0;
  std::function<void(const KestrunWidgetSpecV2&)> onWidgetCreated;
  std::function<std::optional<int>()> nextZValue;
  std::function<void()> onEnterEditMode;
  std::vector<KestrunWidgetSpecV2> availableWidgets;
  std::function<void()> onPendingAttachmentConsumed;
};

class GenerateWidgetChatController : public WidgetChatRequestController {
  Q_OBJECT
 public:
  explicit GenerateWidgetChatController(GenerateWidgetChatOptions options, QObject* parent = nullptr);

  const std::vector<std::shared_ptr<const WidgetAttachment>>& attachments() const { return attachments_; }
  bool isAttached(const std::string& widgetId) const;
  const GenerateWidgetChatOptions& options() const { return options_; }

  // Sends a non-blank request. The outcome arrives even when this controller is gone by then: a made
  // widget still reaches onWidgetCreated, while failures then change and show nothing.
  void submit(const std::string& text) override;
  // Reports "No widgets available" when there is nothing to attach, else asks the view for the picker.
  void requestAttachmentPicker();
  void attachWidget(const KestrunWidgetSpecV2& widget);  // once per widget id
  void removeAttachment(const std::string& attachmentId);
  // Attaches the pending widget unless already attached, then tells the host after the current frame.
  void takePendingAttachment(const std::optional<KestrunWidgetSpecV2>& pending);

 signals:
  void attachmentPickerRequested();

 private:
  GenerateWidgetChatOptions options_;
  std::vector<std::shared_ptr<const WidgetAttachment>> attachments_;
};

}  // namespace kestrun
