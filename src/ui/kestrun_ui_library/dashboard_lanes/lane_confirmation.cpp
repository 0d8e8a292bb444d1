#include "ui/kestrun_ui_library/dashboard_lanes/lane_confirmation.h"

#include <QLabel>

#include "ui/kestrun_ui_library/button/kestrun_buttons.h"
#include "core/widget_spec/widget_spec_v2.h"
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

void removeLaneWidgets(const std::vector<KestrunWidgetSpecV2>& widgets,
                       const std::function<bool(const KestrunWidgetSpecV2&)>& inPlace,
                       std::function<void(const std::string&)> removeWidget, const std::function<void()>& removeMarker) {
  std::vector<std::string> ids;
  for (const auto& w : widgets)
    if (inPlace(w)) ids.push_back(w.id());
  if (ids.empty()) {
    if (removeMarker) removeMarker();
    return;
  }
  // Our own copies: removing a widget may rebuild the view that asked.
  for (const auto& id : ids)
    if (removeWidget) removeWidget(id);
}

}  // namespace kestrun
