#pragma once
// The chat box in which the user describes how a copy of a widget should differ. Its state lives in
// CopyWithAdditionsChatController; the box draws the borderless composer in the AI sweep border with a
// close button over its top-right corner.
#include <QWidget>

#include "core/features/home/widget_add/copy_with_additions_chat_controller.h"

namespace kestrun {

class AgentChatInputWidget;
class AiSweepBorderBurst;
class KestrunIconButton;

class CopyWithAdditionsChatInterface : public QWidget {
  Q_OBJECT
 public:
  explicit CopyWithAdditionsChatInterface(CopyWithAdditionsChatOptions options, QWidget* parent = nullptr);

  CopyWithAdditionsChatController* controller() const { return controller_; }
  AgentChatInputWidget* input() const { return input_; }
  AiSweepBorderBurst* sweepBorder() const { return border_; }
  KestrunIconButton* closeButton() const { return close_; }

 protected:
  void resizeEvent(QResizeEvent*) override;

 private:
  void refreshInput();

  CopyWithAdditionsChatController* controller_;
  AgentChatInputWidget* input_ = nullptr;
  AiSweepBorderBurst* border_ = nullptr;
  KestrunIconButton* close_ = nullptr;
};

}  // namespace kestrun
