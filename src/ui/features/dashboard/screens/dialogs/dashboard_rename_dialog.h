#pragma once
// Asks for a new name of the selected dashboard. It only collects the answer: checking the name against
// the other dashboards, storing it and reporting failures are the home page controller's.
#include <QFuture>
#include <QString>
#include <functional>
#include <optional>
#include <string>

class QWidget;

namespace kestrun {

class DashboardRenameDialog {
 public:
  // Completes when the dialog closes; `onRename` receives the trimmed new name at most once, and never a
  // blank or unchanged one.
  static QFuture<void> show(QWidget* context, const std::string& currentName,
                            std::function<void(const std::string& newName)> onRename);

  // The name a confirmed dialog passes on: the trimmed text, unless blank or equal to the current name.
  static std::optional<std::string> acceptedName(const std::string& currentName, const QString& text);
};

}  // namespace kestrun
