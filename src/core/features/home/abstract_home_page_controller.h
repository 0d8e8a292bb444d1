#pragma once
// The home page's controller as the navigation frame uses it: the dashboards, the edit mode and the
// actions the global commands, the refresh hot key, the top bar and the phone layout call. The home page
// controller implements it and registers itself in the service container under this type:
//   c.lazyPut<AbstractHomePageController>([] { return std::make_shared<HomePageController>(...); });
// While none is registered the frame offers no dashboard commands or actions.
// Read and called on the UI thread; `changed` tells views to read again.
#include <QFuture>
#include <QObject>
#include <optional>
#include <string>
#include <vector>

#include "core/features/dashboard/dashboard.h"
#include "core/features/home/import/dashboard_json_import.h"

class QWidget;

namespace kestrun {

class AbstractHomePageController : public QObject {
  Q_OBJECT
 public:
  using QObject::QObject;

  // True from start until the dashboards are loaded.
  virtual bool isLoading() const = 0;
  virtual bool isEditing() const = 0;
  // In stored order.
  virtual std::vector<std::string> dashboardNames() const = 0;
  virtual std::optional<std::string> currentDashboardName() const = 0;
  // "default" when none is selected.
  virtual std::string selectedDashboardName() const = 0;
  virtual std::vector<KestrunWidgetSpecV2> currentDashboardWidgets() const = 0;

  // Refreshes the enabled integrations and, when signed in, syncs the last 28 days of each connected one.
  virtual QFuture<void> refreshIntegrations() = 0;
  // Re-fetches the data of every widget of the selected dashboard.
  virtual QFuture<void> reloadWidgetQueries(bool bypassCache) = 0;
  // Enters edit mode, or saves and leaves it only after a successful save.
  virtual QFuture<void> toggleDashboardEditing() = 0;
  virtual void switchToDashboard(const std::string& name) = 0;
  virtual void renameDashboard(const std::string& oldName, const std::string& newName) = 0;
  virtual void removeDashboard(const std::string& name) = 0;
  virtual void addDashboard(const std::string& name, const std::vector<KestrunWidgetSpecV2>& widgets,
                            DashboardLayoutType layoutType) = 0;
  virtual void addDashboards(const DashboardImportResult& dashboards) = 0;
  virtual void addWidget(const KestrunWidgetSpecV2& spec) = 0;
  virtual void loadDashboards() = 0;
  virtual void openAddDashboardDialog(QWidget* context) = 0;
  virtual void openAddWidgetDialog(QWidget* context) = 0;

 signals:
  // The names, the current dashboard, the edit mode or the loading flag changed.
  void changed();
};

}  // namespace kestrun
