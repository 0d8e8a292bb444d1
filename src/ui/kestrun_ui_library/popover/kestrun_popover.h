#pragma once
// The kit's popover: a floating panel in the theme's popover colours that closes on a click outside or
// Escape, and tells its owner once when it has closed. Time-range menus, trend and limit panels and filter
// panels open in it.
#include <QWidget>
#include <functional>

#include "ui/kestrun_ui_library/common/surface_frame.h"

namespace kestrun {

class KestrunPopover : public SurfaceFrame {
  Q_OBJECT
 public:
  // `parent` owns the panel; `onClosed` runs once, when the panel is hidden or closed. The panel deletes
  // itself when closed.
  explicit KestrunPopover(QWidget* parent, std::function<void()> onClosed = {});

  // Shows the panel under `anchor` (its left edge, or its right edge with alignRight), `width` wide when
  // given, kept on the anchor's screen.
  void showBelow(QWidget* anchor, int width = -1, bool alignRight = false);

 protected:
  void hideEvent(QHideEvent* e) override;

 private:
  std::function<void()> onClosed_;
};

// A popover with a title row (title and a close button) above `body`, `width` wide: the form of the panels
// that hold a small editor.
class KestrunTitledPopoverBody : public QWidget {
  Q_OBJECT
 public:
  KestrunTitledPopoverBody(const QString& title, QWidget* body, std::function<void()> onClose, QWidget* parent = nullptr);
  QWidget* body() const { return body_; }
  // Replaces the body; the old one is deleted once the event loop is back.
  void setBody(QWidget* body);

 private:
  QWidget* body_;
};

}  // namespace kestrun
