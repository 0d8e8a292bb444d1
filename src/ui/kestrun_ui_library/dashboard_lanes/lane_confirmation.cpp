#include "ui/kestrun_ui_library/dashboard_lanes/lane_confirmation.h"

#include <QLabel>

#include "ui/kestrun_ui_library/button/kestrun_buttons.h"
#include "ui/kestrun_ui_library/dialog/kestrun_dialog.h"

namespace kestrun {

void confirmLaneDeletion(QWidget* context, const QString& title, const QString& message, std::function<void()> onDelete) {
  showKestrunAlertDialog(context, [=](KestrunDialog::Closer close) {
    auto* text = new QLabel(message);
    text->setWordWrap(true);
    QList<QWidget*> actions{new KestrunOutlinedButton(QStringLiteral("Cancel"), [close] { close(std::nullopt); }),
                            new KestrunButtonDestructive(QStringLiteral("Delete"), [close, onDelete] {
                              try {
                                if (onDelete) onDelete();
                              } catch (const std::exception& e) {
                                qWarning("Deleting from the lanes failed: %s", e.what());
                              }
                              close(1);
                            })};
    return static_cast<QWidget*>(new KestrunAlertDialog(title, text, actions));
  });
}

}  // namespace kestrun
