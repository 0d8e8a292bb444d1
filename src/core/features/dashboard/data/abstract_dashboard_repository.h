#pragma once
// Where dashboards are stored. Calls block; UI code runs them on a worker. Every failure is thrown.
#include <optional>
#include <string>
#include <vector>

#include "core/features/dashboard/dashboard.h"

namespace kestrun {

class AbstractDashboardRepository {
 public:
  virtual ~AbstractDashboardRepository() = default;
  // Every stored dashboard, by lower-cased name.
  virtual std::vector<Dashboard> loadDashboards() = 0;
  // The first dashboard whose name equals `name` exactly.
  virtual std::optional<Dashboard> getDashboardByName(const std::string& name) = 0;
  // Inserts, or replaces every column of the row with the same id.
  virtual void saveSingleDashboard(const Dashboard& dashboard) = 0;
  // True when a row was deleted.
  virtual bool deleteDashboard(const std::string& id) = 0;
  // Deletes the row of `oldId`, then saves `dashboard`; a store with transactions does both or neither.
  virtual void replaceDashboard(const std::string& oldId, const Dashboard& dashboard) {
    deleteDashboard(oldId);
    saveSingleDashboard(dashboard);
  }
};

}  // namespace kestrun
