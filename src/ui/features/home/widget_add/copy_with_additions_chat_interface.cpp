#include "ui/features/home/widget_add/copy_with_additions_chat_interface.h"

#include <QPointer>
#include <QVBoxLayout>

#include "core/kernel/guarded_zone.h"
#include "ui/features/agent/widgets/input/agent_chat_input_widget.h"
#include "ui/features/home/ai_composer/ai_composer_chrome.h"
#include "ui/features/home/widget_add/widget_chat_box.h"
#include "ui/kestrun_ui_library/button/kestrun_buttons.h"
#include "ui/kestrun_ui_library/kestrun_icon/kestrun_icons.h"
#include "ui/kestrun_ui_library/theme/theme_manager.h"
#include "ui/shared/ai_sweep_border/ai_sweep_border_burst.h"

namespace kestrun {
CopyWithAdditionsChatInterface::CopyWithAdditionsChatInterface(CopyWithAdditionsChatOptions options, QWidget* parent)
    : QWidget(parent), controller_(new CopyWithAdditionsChatController(std::move(options), this)) {
  setObjectName(QStringLiteral("copyWithAdditionsChat"));
  input_ = new AgentChatInputWidget({});
  border_ = new AiSweepBorderBurst(input_, 18, AgentChatInputWidget::composerOuterInset(parent ? parent : this));
  auto* l = new QVBoxLayout(this);
  l->setContentsMargins(0, 0, 0, 0);
  l->addWidget(border_);

  QPointer<CopyWithAdditionsChatController> c(controller_);
  KestrunIconButton::Options closeOptions;
  closeOptions.size = 16;
  closeOptions.tooltip = QStringLiteral("Close");
  close_ = new KestrunIconButton(
      glyph::close,
      [c] {
        runGuarded([c] {
          if (c) c->requestClose();
        });
      },
      closeOptions, this);
  close_->setObjectName(QStringLiteral("copyChatClose"));
  close_->raise();

  connect(controller_, &CopyWithAdditionsChatController::stateChanged, this, [this] {
    border_->setActive(controller_->isLoading());
    close_->setInteractive(!controller_->isLoading());
    refreshInput();
  });
  connectWidgetChatFeedback(this, controller_, border_);
  connect(&ThemeManager::instance(), &ThemeManager::themeChanged, this, [this] { refreshInput(); });
  refreshInput();
}

void CopyWithAdditionsChatInterface::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  // Over the composer's top-right corner, inside the sweep border's inset.
  const int inset = AgentChatInputWidget::composerOuterInset(this);
  const QSize s = close_->sizeHint();
  close_->setGeometry(width() - inset - 14 - s.width(), inset + 10, s.width(), s.height());
  close_->raise();
}

void CopyWithAdditionsChatInterface::refreshInput() {
  AgentChatInputOptions in =
      widgetChatInputOptions(controller_, QStringLiteral("Describe the changes you want to the copied widget..."));
  in.useBorderlessStyle = true;
  in.inputContainerColor = dockedComposerInputSurfaceColor(appTheme());
  in.inputBorderColor = dockedComposerInputBorderColor(ThemeManager::instance().brightness());
  in.trailingOverlayWidth = 36;
  in.applyInputSafeArea = false;
  input_->setOptions(std::move(in));
}

}  // namespace kestrun
