#pragma once
// Shared pieces of the dashboard tests: widgets and dashboards written as JSON, and a repository over a
// fresh relational store with its own settings folder.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "core/data/database/kestrun_database.h"
#include "core/features/dashboard/data/sqlite_dashboard_repository.h"

namespace kestrun::test {

inline KestrunWidgetSpecV2 widgetAt(const std::string& id, int64_t x, int64_t y, int64_t w, int64_t h,
                                    const std::string& view = "note", int64_t z = 0) {
  return KestrunWidgetSpecV2::fromMap(Json{{"version", 2},
                                           {"id", id},
                                           {"title", "Widget " + id},
                                           {"layout", {{"x", x}, {"y", y}, {"z", z}, {"width", w}, {"height", h}}},
                                           {"presentation", {{"view", view}}},
                                           {"timeRange", {{"type", "pastRolling7Days"}}}});
}

inline Dashboard dashboard(const std::string& name, const std::string& id, std::vector<KestrunWidgetSpecV2> widgets = {},
                           DashboardLayoutType layout = DashboardLayoutType::grid) {
  return Dashboard(name, id, layout, std::move(widgets));
}

class RepositoryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    database_ = std::make_shared<KestrunDatabase>(dir_.path().toStdString() + "/data");
    std::filesystem::create_directories(settingsFolder());
  }
  void TearDown() override { database_->close(); }

  std::string settingsFolder() const { return dir_.path().toStdString() + "/settings"; }
  std::string legacyFolder() const { return settingsFolder() + "/dashboards"; }
  void writeLegacy(const std::string& file, const std::string& text) {
    std::filesystem::create_directories(legacyFolder());
    std::ofstream(legacyFolder() + "/" + file, std::ios::binary) << text;
  }
  bool legacyExists(const std::string& file) const { return std::filesystem::exists(legacyFolder() + "/" + file); }
  std::shared_ptr<SqliteDashboardRepository> repository(SqliteDashboardRepository::FileReader reader = {}) {
    return std::make_shared<SqliteDashboardRepository>(settingsFolder(), database_, std::move(reader));
  }
  bool markerRecorded() {
    return !database_->select("SELECT 1 FROM local_storage_migrations WHERE migration_key = ?",
                              {std::string(SqliteDashboardRepository::kMigrationKey)})
                .empty();
  }
  std::vector<std::string> storedNames() {
    std::vector<std::string> out;
    for (const auto& row : database_->select("SELECT name FROM dashboards ORDER BY name")) out.push_back(row.requireText("name"));
    return out;
  }

  QTemporaryDir dir_;
  std::shared_ptr<KestrunDatabase> database_;
};

}  // namespace kestrun::test
