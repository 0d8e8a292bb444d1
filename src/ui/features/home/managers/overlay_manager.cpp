#include "ui/features/home/managers/overlay_manager.h"

#include <QWidget>

#include "core/logging/kestrun_logger.h"
#include "ui/features/home/managers/ai_chat_overlay_frame.h"
#include "ui/kestrun_ui_library/dialog/modal_overlay.h"

namespace kestrun {

OverlayManager::OverlayManager(std::shared_ptr<AiChatOverlayFrameBuilder> frames, QObject* parent)
    : QObject(parent), frames_(std::move(frames)) {}

OverlayManager::~OverlayManager() { dispose(); }

QWidget* OverlayManager::insertPanel(QWidget* context, QWidget* content, const AiChatOverlayFrameOptions& options) {
  QWidget* window = hostWindowOf(context);
  if (!frames_ || !window) {
    if (!frames_) LogManager::logger().warning("OverlayManager: no frame for the AI panels, nothing shown");
    if (content) content->deleteLater();
    return nullptr;
  }
  return frames_->build(window, content, options);
}

// Deferred: a panel usually goes away from a click inside it.
void OverlayManager::removePanel(QPointer<QWidget>& panel) {
  if (!panel) return;
  panel->hide();
  panel->deleteLater();
  panel = nullptr;
}

void OverlayManager::showAiWidgetCreatorOverlay(QWidget* context, QWidget* chatInterface) {
  hideAiWidgetCreatorOverlay();
  if (disposed_) {
    if (chatInterface) chatInterface->deleteLater();
    return;
  }
  AiChatOverlayFrameOptions o;
  o.title = QStringLiteral("Create Widget with AI");
  o.onClose = [self = QPointer<OverlayManager>(this)] {
    if (self) self->hideAiWidgetCreatorOverlay();
  };
  o.top = 20;
  o.right = 20;
  o.maxHeight = 500;
  o.showHeader = o.showDivider = o.highlightBorder = true;
  o.contentPadding = QMargins(0, 0, 0, 12);
  creator_ = insertPanel(context, chatInterface, o);
}

void OverlayManager::hideAiWidgetCreatorOverlay() { removePanel(creator_); }

void OverlayManager::showCopyWithAdditionsOverlay(QWidget* context, QWidget* chatInterface, int laneIndex,
                                                  std::optional<MenuPosition> position, int sectionIndex,
                                                  const KestrunWidgetSpecV2& sourceWidget) {
  hideCopyWithAdditionsOverlay();
  if (disposed_) {
    if (chatInterface) chatInterface->deleteLater();
    return;
  }
  copyState_ = CopyWithAdditionsOverlayState{sourceWidget, laneIndex, sectionIndex};
  emit copyWithAdditionsStateChanged();
  QWidget* window = hostWindowOf(context);
  const double width = window ? window->width() : 0;
  if (width < kAiOverlayMinWindowWidth) {
    if (chatInterface) chatInterface->deleteLater();
    return;
  }
  const OverlayPosition at = copyPanelPlacement(position, width, window->height());
  AiChatOverlayFrameOptions o;
  o.title = QStringLiteral("Copy and describe changes");
  o.onClose = [self = QPointer<OverlayManager>(this)] {
    if (self) self->hideCopyWithAdditionsOverlay();
  };
  o.left = at.left;
  o.top = at.top;
  o.right = at.right;
  o.maxHeight = 360;
  copy_ = insertPanel(context, chatInterface, o);
}

void OverlayManager::hideCopyWithAdditionsOverlay() {
  removePanel(copy_);
  if (disposed_ || !copyState_) return;
  copyState_.reset();
  emit copyWithAdditionsStateChanged();
}

void OverlayManager::requestAiChatAttachment(const KestrunWidgetSpecV2& widget) {
  if (disposed_) return;
  attachment_ = widget;
  emit requestedAiChatAttachmentChanged();
}

void OverlayManager::clearAiChatAttachment() {
  if (disposed_ || !attachment_) return;
  attachment_.reset();
  emit requestedAiChatAttachmentChanged();
}

void OverlayManager::dispose() {
  if (disposed_) return;
  hideAiWidgetCreatorOverlay();
  hideCopyWithAdditionsOverlay();
  attachment_.reset();
  disposed_ = true;
}

}  // namespace kestrun
