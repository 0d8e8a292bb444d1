#pragma once
// The dashboards as rows of the relational table "dashboards". Dashboards that earlier versions kept as
// one JSON file each in the settings folder's "dashboards" folder are brought into the table once, before
// the first operation touches it, under the marker "dashboards-json-to-sqlite-v1".
//
// A legacy import that fails (a file that cannot be read, a store error) is logged and the operation goes
// on with the table; the next operation tries the import again. A stored row that cannot be read is
// logged with its id, left as it is and skipped, so one bad row never hides the other dashboards.
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/data/legacy/legacy_storage_importer.h"
#include "core/features/dashboard/data/abstract_dashboard_repository.h"

namespace kestrun {

namespace sql {
class Database;
}

class SqliteDashboardRepository : public AbstractDashboardRepository {
 public:
  static constexpr const char* kMigrationKey = "dashboards-json-to-sqlite-v1";
  // Reads one legacy file whole; throws std::filesystem::filesystem_error when it cannot.
  using FileReader = std::function<std::string(const std::filesystem::path&)>;

  // Touches neither the folder nor the database. An empty settings folder means there is no legacy folder.
  SqliteDashboardRepository(const std::string& settingsFolder, std::shared_ptr<sql::Database> database,
                            FileReader readFile = {});

  std::vector<Dashboard> loadDashboards() override;
  std::optional<Dashboard> getDashboardByName(const std::string& name) override;
  void saveSingleDashboard(const Dashboard& dashboard) override;
  bool deleteDashboard(const std::string& id) override;
  void replaceDashboard(const std::string& oldId, const Dashboard& dashboard) override;

  const std::string& legacyFolder() const { return legacyFolder_; }

 private:
  void ensureImported();
  bool legacySourceHasData() const;
  std::vector<Dashboard> readLegacyDashboards() const;
  void writeRow(const Dashboard& dashboard, bool orIgnore);

  std::shared_ptr<sql::Database> database_;
  std::string legacyFolder_;
  FileReader readFile_;
  LegacyStorageImporter<std::vector<Dashboard>> importer_;
};

}  // namespace kestrun
