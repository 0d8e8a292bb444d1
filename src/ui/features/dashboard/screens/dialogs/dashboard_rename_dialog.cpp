#include "ui/features/dashboard/screens/dialogs/dashboard_rename_dialog.h"

#include <QPointer>

#include "core/kernel/guarded_zone.h"
#include "ui/kestrun_ui_library/dialog/kestrun_dialog.h"
#include "ui/kestrun_ui_library/input/kestrun_text_fields.h"

namespace kestrun {

std::optional<std::string> DashboardRenameDialog::acceptedName(const std::string& currentName, const QString& text) {
  const std::string name = text.trimmed().toStdString();
  if (name.empty() || name == currentName) return std::nullopt;
  return name;
}

QFuture<void> DashboardRenameDialog::show(QWidget* context, const std::string& currentName,
                                          std::function<void(const std::string&)> onRename) {
  OutlinedFieldBase::Config config;
  config.label = QStringLiteral("Dashboard Name");
  config.dense = true;
  auto* field = new KestrunDenseTextField(config, 440.0);
  field->setObjectName(QStringLiteral("dashboardNameField"));
  field->setText(QString::fromStdString(currentName));
  QPointer<KestrunDenseTextField> guard(field);

  KestrunDialogOptions options;
  options.title = QStringLiteral("Rename Dashboard");
  std::vector<KestrunDialogAction<bool>> actions{{QStringLiteral("Cancel"), false, KestrunDialogActionStyle::cancel},
                                                 {QStringLiteral("Rename"), true, KestrunDialogActionStyle::primary}};
  return KestrunDialog::show<bool>(context, field, std::move(actions), options)
      .then([guard, currentName, onRename = std::move(onRename)](std::optional<bool> confirmed) {
        if (!confirmed.value_or(false) || !guard) return;
        if (auto name = acceptedName(currentName, guard->text()); name && onRename)
          runGuarded([&] { onRename(*name); });
      });
}

}  // namespace kestrun
