#pragma once
// The chrome of one in-app window: a 32-pixel title bar (title, grip while hovered, snap menu, hide and
// close buttons), the frame with its active and interaction states, eight resize handles plus a grip, and
// the body. It knows nothing of the window manager: gestures go out through callbacks. Without a frame it
// is the body of the page pushed on phone-size layouts (title bar with the title and the snap menu only).
#include <QColor>
#include <QList>
#include <QPointer>
#include <QWidget>
#include <array>
#include <functional>

#include "core/navigation/window_geometry.h"

namespace kestrun {

class KestrunIconButton;
class KitContextMenu;

class KestrunResizableWindow : public QWidget {
  Q_OBJECT
 public:
  struct Callbacks {
    std::function<void()> onClose;      // shows the close button when given
    std::function<void()> onHideToTab;  // shows the hide button when given
    std::function<void(SnapPosition)> onSnap;
    std::function<void(double dx, double dy)> onMove;  // every pointer movement of a title-bar drag
    std::function<void(double dx, double dy, ResizeDirection)> onResize;
    std::function<void()> onFocus;  // any press inside the window; the press still reaches the content
  };

  struct FrameStyle {
    double borderWidth;
    QColor border;
    QColor shadow;
    double shadowSpread;
    double shadowBlur;
  };

  // Takes the children: one fills the body, several share it side by side in resizable panels.
  KestrunResizableWindow(const QString& title, QList<QWidget*> children, Callbacks callbacks, bool showFrame,
                         bool isActive = false, QWidget* parent = nullptr);
  ~KestrunResizableWindow() override;

  QString title() const { return title_; }
  void setTitle(const QString& title);
  bool isActive() const { return active_; }
  void setActive(bool active);
  bool showsFrame() const { return showFrame_; }

  bool isHovering() const { return hovering_; }
  bool isDragging() const { return dragging_; }
  bool isResizing() const { return resizing_; }
  FrameStyle frameStyle() const;

  QWidget* titleBar() const { return titleBar_; }
  QWidget* body() const { return body_; }
  KestrunIconButton* snapMenuButton() const { return snapButton_; }
  KestrunIconButton* hideButton() const { return hideButton_; }
  KestrunIconButton* closeButton() const { return closeButton_; }
  QWidget* resizeHandle(ResizeDirection direction) const;
  QWidget* resizeGrip() const { return grip_; }
  // The soft shadow drawn under the window by its parent; null without a frame.
  QWidget* shadow() const { return shadow_; }

  // Opens the snap menu, or closes it when it is open.
  void toggleSnapMenu();
  KitContextMenu* snapMenu() const;  // null while closed

  // Interaction states, set by the title bar and the handles.
  void setHovering(bool hovering);
  void setDragging(bool dragging);
  void setResizing(bool resizing);
  const Callbacks& callbacks() const { return callbacks_; }

 signals:
  void interactionChanged();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  bool event(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void placeHandles();
  void updateMask();

  QString title_;
  Callbacks callbacks_;
  bool showFrame_;
  bool active_;
  bool hovering_ = false, dragging_ = false, resizing_ = false;
  QWidget* titleBar_ = nullptr;
  QWidget* body_ = nullptr;
  QWidget* frameOverlay_ = nullptr;
  KestrunIconButton* snapButton_ = nullptr;
  KestrunIconButton* hideButton_ = nullptr;
  KestrunIconButton* closeButton_ = nullptr;
  std::array<QWidget*, 8> handles_{};
  QWidget* grip_ = nullptr;
  QPointer<QWidget> shadow_;
  QPointer<KitContextMenu> snapMenu_;
  quint64 lastFocusPress_ = 0;
};

}  // namespace kestrun
