#pragma once
// Pushes a view as a full page with a title bar and optional actions onto the app navigator. Phone-size
// screens use it directly; `KestrunNavigator::to` uses it below 850 logical pixels.
#include <QFuture>
#include <QString>
#include <QVariant>

#include "ui/navigation/kestrun_page_with_actions.h"

class QWidget;

namespace kestrun {

struct MobilePageOptions {
  KestrunPageActions actions;
  // The view whose navigator takes the page; the current navigator when none is given (or it has none).
  QWidget* context = nullptr;
  bool useKestrunAiHeader = false;
};

class MobileNavigationHelper {
 public:
  // Both take the view and the action widgets, also when they fail: without a navigator they delete them
  // and throw StateError "No navigator context is available for mobile push.".

  // Pushes without waiting for the page to close (and never with the assistant's header).
  static void to(QWidget* view, const QString& title, MobilePageOptions options = {});
  // Completes with the value the page is popped with.
  static QFuture<QVariant> push(QWidget* view, const QString& title, MobilePageOptions options = {});
};

}  // namespace kestrun
