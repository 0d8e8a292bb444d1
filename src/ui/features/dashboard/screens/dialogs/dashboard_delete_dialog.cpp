#include "ui/features/dashboard/screens/dialogs/dashboard_delete_dialog.h"

#include "core/kernel/guarded_zone.h"
#include "ui/kestrun_ui_library/dialog/kestrun_dialog.h"

namespace kestrun {

QFuture<void> DashboardDeleteDialog::show(QWidget* context, std::function<void()> onConfirm) {
  return KestrunDialog::confirmDestructive(
             context, QStringLiteral("Are you sure you want to delete this dashboard? This action cannot be undone."),
             QStringLiteral("Delete Dashboard"), QStringLiteral("Cancel"), QStringLiteral("Delete"))
      .then([onConfirm = std::move(onConfirm)](std::optional<bool> confirmed) {
        if (confirmed.value_or(false) && onConfirm) runGuarded([&] { onConfirm(); });
      });
}

}  // namespace kestrun
