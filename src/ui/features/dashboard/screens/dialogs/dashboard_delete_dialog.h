#pragma once
// Asks for confirmation before the selected dashboard is deleted; the deletion itself is the home page
// controller's.
#include <QFuture>
#include <functional>

class QWidget;

namespace kestrun {

class DashboardDeleteDialog {
 public:
  // Completes when the dialog closes; `onConfirm` runs at most once, only for "Delete".
  static QFuture<void> show(QWidget* context, std::function<void()> onConfirm);
};

}  // namespace kestrun
