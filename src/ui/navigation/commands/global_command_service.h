#pragma once
// The global commands: what the user can run from anywhere in the main window (dashboard dialogs,
// integration refreshes, imports, settings), built anew for each use, plus the two manual integration
// refresh flows and their notices. Commands whose view or dialog is not registered (navigation_registry.h)
// are left out, and the dashboard commands need a registered home page controller. Registered lazily in
// the service container; stateless; UI thread only.
#include <QPointer>
#include <QString>
#include <memory>
#include <string>
#include <vector>

#include "core/common/date_time_range.h"
#include "core/kernel/service_container.h"
#include "core/navigation/command.h"

class QWidget;

namespace kestrun {

class GlobalCommandService : public Lifecycle {
 public:
  // The registered service; throws when none is.
  static std::shared_ptr<GlobalCommandService> to();

  // In the fixed order: dashboard commands, the seven integration refreshes, "Open dashboard" per dashboard,
  // import, custom metrics, tags, race results, the two settings commands and, on a phone-size window only,
  // "Refresh dashboard".
  std::vector<Command> getGlobalCommands(QWidget* context);

  // The quick refresh of one integration ("polar", display name "Polar") over the last 27 days.
  static void refreshIntegration(QWidget* context, const std::string& integration, const QString& displayName);
  // Asks for a date range (the last 28 days at first), then runs performSync with it.
  static void refreshIntegrationWithTimeRange(QWidget* context, const std::string& integration, const QString& displayName);
  static void performSync(QWidget* context, const std::string& integration, const QString& displayName,
                   const DateTimeRange& range);

 private:
  struct SyncTexts;
  static void runSync(const std::string& integration, const QString& displayName, const DateTimeRange& range,
               const SyncTexts& texts);
};

}  // namespace kestrun
