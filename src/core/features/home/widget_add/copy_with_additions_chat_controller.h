#pragma once
// The state of the "copy with described changes" chat box: one request at a time through the copy use
// case; a made widget goes to the host and the panel closes; a failure keeps the box open for another try.
#include <functional>
#include <optional>
#include <string>

#include "core/features/home/widget_add/widget_chat_request.h"
#include "core/widget_spec/widget_spec_v2.h"

namespace kestrun {

struct CopyWithAdditionsChatOptions {
  KestrunWidgetSpecV2 sourceWidget;
  int laneIndex = 0;
  int sectionIndex = 0;
  std::function<void(const KestrunWidgetSpecV2&)> onWidgetCreated;
  std::function<std::optional<int>()> nextZValue;
  std::function<void()> onClose;
};

class CopyWithAdditionsChatController : public WidgetChatRequestController {
  Q_OBJECT
 public:
  explicit CopyWithAdditionsChatController(CopyWithAdditionsChatOptions options, QObject* parent = nullptr);

  const CopyWithAdditionsChatOptions& options() const { return options_; }

  // Sends a non-blank request. A made widget reaches onWidgetCreated and then onClose even when the box is
  // gone by then; failures then show nothing.
  void submit(const std::string& text) override;
  // The close button: does nothing while a request runs.
  void requestClose();

 private:
  CopyWithAdditionsChatOptions options_;
};

}  // namespace kestrun
