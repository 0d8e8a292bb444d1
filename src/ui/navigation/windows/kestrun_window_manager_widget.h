#pragma once
// The window layer: wraps the navigation scaffold and draws every managed window above it, in stacking
// order, turning the gestures of each window into calls on the window manager. Visible windows sit at their
// rectangles (gliding there in 200 ms when the move is animated, jumping otherwise); hidden windows are
// hidden widgets that keep their state until they are restored.
#include <QPointer>
#include <QWidget>
#include <map>
#include <memory>
#include <vector>

#include "core/navigation/window_geometry.h"

class QPropertyAnimation;

namespace kestrun {

class KestrunResizableWindow;
class KestrunWindowManagerController;

class KestrunWindowManagerWidget : public QWidget {
  Q_OBJECT
 public:
  // Takes `scaffold`. Observes the registered window manager, registering one when there is none.
  explicit KestrunWindowManagerWidget(QWidget* scaffold, QWidget* parent = nullptr);
  KestrunWindowManagerWidget(QWidget* scaffold, std::shared_ptr<KestrunWindowManagerController> controller,
                             QWidget* parent = nullptr);

  QWidget* scaffold() const { return scaffold_; }
  // The chrome of a window, or null.
  KestrunResizableWindow* windowWidget(const QString& id) const;
  // The chromes in stacking order, hidden ones included.
  std::vector<KestrunResizableWindow*> windowWidgets() const;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  struct Entry {
    QPointer<KestrunResizableWindow> chrome;
    QPointer<QPropertyAnimation> glide;
    QRect target;
    bool shown = false;
  };

  void sync();
  KestrunResizableWindow* createChrome(const QString& id, QWidget* content);
  void place(Entry& entry, const QRect& target, bool animate);
  void move(const QString& id, double dx, double dy);
  void resizeWindow(const QString& id, double dx, double dy, ResizeDirection direction);
  void snap(const QString& id, SnapPosition position);

  QWidget* scaffold_;
  QPointer<KestrunWindowManagerController> controller_;
  std::map<QString, Entry> entries_;
  std::vector<QString> order_;  // as last stacked
};

}  // namespace kestrun
