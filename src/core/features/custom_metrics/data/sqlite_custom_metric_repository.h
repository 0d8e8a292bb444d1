#pragma once
// Custom metrics as rows of "custom_metric_definitions", names kept without the "custom." prefix. Metrics that
// earlier versions kept in "custom_metrics.json" of the settings folder are imported once, under the marker
// "custom-metrics-json-to-sqlite-v1".
//
// An unreadable legacy file is logged once, left in place and not marked imported (a repaired file still
// imports); the store goes on with its table, so custom metrics never vanish because of that file.
#include <atomic>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/data/legacy/legacy_storage_importer.h"
#include "core/features/custom_metrics/custom_metric.h"

namespace kestrun {

namespace sql {
class Database;
}

class SqliteCustomMetricRepository : public AbstractCustomMetricRepository {
 public:
  static constexpr const char* kMigrationKey = "custom-metrics-json-to-sqlite-v1";
  static constexpr const char* kLegacyFileName = "custom_metrics.json";

  // Touches neither the folder nor the database. An empty settings folder means there is no legacy file.
  SqliteCustomMetricRepository(std::shared_ptr<sql::Database> database, const std::string& settingsFolder);

  // Sorted by prefixed name, then id.
  std::vector<CustomMetric> getCustomMetrics() override;
  // Upsert by id (a new UUID for an empty one); throws ArgumentError for a name that is not URL-safe.
  void saveCustomMetric(const CustomMetric& metric) override;
  // In one transaction: the old row goes when the id changed, and the stored values of a manual-input
  // metric follow a new name.
  void updateCustomMetric(const CustomMetric& oldMetric, const CustomMetric& newMetric) override;
  void deleteCustomMetric(const CustomMetric& metric) override;

 private:
  void ensureImported();
  bool legacyFileHasText() const;
  std::vector<CustomMetric> readLegacyMetrics() const;
  void writeRow(const CustomMetric& metric);

  std::shared_ptr<sql::Database> database_;
  std::filesystem::path legacyFile_;
  LegacyStorageImporter<std::vector<CustomMetric>> importer_;
  std::atomic<bool> importFailureLogged_{false};
};

}  // namespace kestrun
