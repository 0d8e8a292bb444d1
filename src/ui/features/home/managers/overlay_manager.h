#pragma once
// Runs the dashboard's floating AI panels for the home page controller: the "Create Widget with AI" panel
// and the "Copy and describe changes" panel beside the copied widget, at most one of each. It publishes
// which widget is being copied (views mark it; phone-sized windows show copy mode only this way) and the
// widget the user asked to attach to the AI chat. UI thread only.
#include <QObject>
#include <QPointer>
#include <memory>
#include <optional>

#include "core/features/home/managers/copy_with_additions_overlay.h"

class QWidget;

namespace kestrun {

class AiChatOverlayFrameBuilder;

class OverlayManager : public QObject {
  Q_OBJECT
 public:
  // Without a frame builder the states still change but no panel is shown.
  explicit OverlayManager(std::shared_ptr<AiChatOverlayFrameBuilder> frames, QObject* parent = nullptr);
  ~OverlayManager() override;

  // Replaces the creator panel by one holding `chatInterface` (ownership passes to the manager).
  void showAiWidgetCreatorOverlay(QWidget* context, QWidget* chatInterface);
  void hideAiWidgetCreatorOverlay();
  // Sets the copy state, then (windows at least 900 wide) shows the copy panel beside `position`, the
  // source widget's rectangle as distances from the window's edges; otherwise the chat box is discarded.
  void showCopyWithAdditionsOverlay(QWidget* context, QWidget* chatInterface, int laneIndex,
                                    std::optional<MenuPosition> position, int sectionIndex,
                                    const KestrunWidgetSpecV2& sourceWidget);
  // Removes the copy panel and, unless disposed, clears the copy state.
  void hideCopyWithAdditionsOverlay();
  void requestAiChatAttachment(const KestrunWidgetSpecV2& widget);
  void clearAiChatAttachment();
  // Hides both panels; afterwards the states no longer change. Twice does nothing.
  void dispose();

  bool isDisposed() const { return disposed_; }
  const std::optional<CopyWithAdditionsOverlayState>& copyWithAdditionsState() const { return copyState_; }
  const std::optional<KestrunWidgetSpecV2>& requestedAiChatAttachment() const { return attachment_; }
  QWidget* creatorPanel() const { return creator_; }
  QWidget* copyPanel() const { return copy_; }

 signals:
  void copyWithAdditionsStateChanged();
  void requestedAiChatAttachmentChanged();

 private:
  QWidget* insertPanel(QWidget* context, QWidget* content, const struct AiChatOverlayFrameOptions& options);
  static void removePanel(QPointer<QWidget>& panel);

  std::shared_ptr<AiChatOverlayFrameBuilder> frames_;
  QPointer<QWidget> creator_;
  QPointer<QWidget> copy_;
  std::optional<CopyWithAdditionsOverlayState> copyState_;
  std::optional<KestrunWidgetSpecV2> attachment_;
  bool disposed_ = false;
};

}  // namespace kestrun
