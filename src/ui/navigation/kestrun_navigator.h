#pragma once
// The one call that opens a record view in detail: an in-app window on desktop layouts, a pushed page with
// a title bar below 850 logical pixels of window width.
#include <QString>

class QWidget;

namespace kestrun {

class KestrunNavigator {
 public:
  // Takes `view`. Needs the app navigator to measure the window: without one it deletes the view and
  // throws StateError.
  static void to(QWidget* view, const QString& title);
};

}  // namespace kestrun
