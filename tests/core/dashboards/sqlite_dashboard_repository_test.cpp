// The dashboards table and the one-time import of the legacy per-file store, including the two ways the
// store must never lose the user's dashboards: an unreadable legacy file and an unreadable stored row.
#include <gtest/gtest.h>

#include <atomic>

#include "core/kernel/errors.h"
#include "dashboard_test_support.h"
#include "support/log_capture.h"

namespace kestrun {
namespace {

using test::dashboard;
using test::widgetAt;
using testing::LogCapture;

class DashboardRepository : public test::RepositoryTest {};

TEST_F(DashboardRepository, AFreshInstallationStartsEmptyAndRecordsNoMarker) {
  auto repo = repository();
  EXPECT_TRUE(repo->loadDashboards().empty());
  EXPECT_FALSE(markerRecorded());
  repo->saveSingleDashboard(dashboard("Home", "d1", {widgetAt("a", 0, 0, 2, 2)}));
  const auto loaded = repo->loadDashboards();
  ASSERT_EQ(loaded.size(), 1u);
  EXPECT_EQ(loaded[0].widgets.size(), 1u);
}

TEST_F(DashboardRepository, LegacyFilesAreImportedOnceWithBrokenOnesQuarantined) {
  LogCapture log;
  writeLegacy("a.json", dashboard("From file", "legacy-a", {widgetAt("w", 0, 0, 4, 3)}).toJson());
  writeLegacy("b.json", "  \n\t ");
  writeLegacy("c.json", "{ not json");
  writeLegacy("c.json.corrupt", "an older copy");
  writeLegacy("notes.txt", "ignored");
  std::filesystem::create_directories(legacyFolder() + "/sub.json");

  auto repo = repository();
  EXPECT_EQ(storedNames(), std::vector<std::string>{});  // building it touches nothing
  const auto loaded = repo->loadDashboards();
  ASSERT_EQ(loaded.size(), 1u);
  EXPECT_EQ(loaded[0].name, "From file");
  EXPECT_EQ(storedNames(), std::vector<std::string>{"From file"});
  EXPECT_TRUE(markerRecorded());
  EXPECT_TRUE(legacyExists("a.json"));
  EXPECT_TRUE(legacyExists("b.json"));
  EXPECT_FALSE(legacyExists("c.json"));
  EXPECT_TRUE(legacyExists("c.json.corrupt"));
  EXPECT_TRUE(log.contains("Failed to decode legacy dashboard " + legacyFolder() + "/c.json"));
  EXPECT_TRUE(log.contains("Imported 1 dashboards from JSON to SQLite"));

  // Once the marker exists the files are never read again.
  writeLegacy("d.json", dashboard("Late", "legacy-d").toJson());
  EXPECT_EQ(repository()->loadDashboards().size(), 1u);
}

TEST_F(DashboardRepository, AStoredRowWinsOverALegacyFileWithItsId) {
  writeLegacy("a.json", dashboard("From file", "same").toJson());
  // The row is written behind the repository's back, before its first operation.
  database_->execute(
      "INSERT INTO dashboards (id, name, layout_type, widgets_json, is_public) VALUES ('same', 'Stored', 'grid', '[]', 0)");
  const auto loaded = repository()->loadDashboards();
  ASSERT_EQ(loaded.size(), 1u);
  EXPECT_EQ(loaded[0].name, "Stored");
}

TEST_F(DashboardRepository, AnUnreadableLegacyFileNeitherBlocksTheStoreNorIsLost) {
  LogCapture log;
  writeLegacy("a.json", dashboard("From file", "legacy-a").toJson());
  writeLegacy("d.json", dashboard("Locked", "legacy-d").toJson());
  auto locked = std::make_shared<std::atomic<bool>>(true);
  auto repo = repository([locked](const std::filesystem::path& path) -> std::string {
    if (*locked && path.filename() == "d.json")
      throw std::filesystem::filesystem_error("Permission denied", path, std::make_error_code(std::errc::permission_denied));
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  });

  repo->saveSingleDashboard(dashboard("Made today", "new"));
  const auto loaded = repo->loadDashboards();
  ASSERT_EQ(loaded.size(), 1u);
  EXPECT_EQ(loaded[0].name, "Made today");
  EXPECT_TRUE(legacyExists("d.json"));
  EXPECT_FALSE(markerRecorded());
  EXPECT_TRUE(log.contains("Could not read legacy dashboard " + legacyFolder() + "/d.json; leaving it in place"));
  EXPECT_TRUE(log.contains("Legacy dashboard import failed"));

  *locked = false;  // readable again: the next operation imports everything
  EXPECT_EQ(repo->loadDashboards().size(), 3u);
  EXPECT_TRUE(markerRecorded());
  EXPECT_TRUE(repo->getDashboardByName("Locked"));
}

TEST_F(DashboardRepository, AnUnreadableRowIsSkippedAndLeftAsItIs) {
  LogCapture log;
  auto repo = repository();
  repo->saveSingleDashboard(dashboard("Good", "good", {widgetAt("a", 0, 0, 1, 1)}));
  database_->execute(
      "INSERT INTO dashboards (id, name, layout_type, widgets_json, is_public) VALUES ('bad', 'Bad', 'grid', "
      "'[{\"version\": 1}]', 0)");
  database_->execute(
      "INSERT INTO dashboards (id, name, layout_type, widgets_json, is_public) VALUES ('worse', 'Worse', 'grid', "
      "'not json', 0)");
  const auto loaded = repo->loadDashboards();
  ASSERT_EQ(loaded.size(), 1u);
  EXPECT_EQ(loaded[0].id, "good");
  EXPECT_TRUE(log.contains("Skipping unreadable stored dashboard bad"));
  EXPECT_TRUE(log.contains("Skipping unreadable stored dashboard worse"));
  EXPECT_EQ(database_->select("SELECT widgets_json FROM dashboards WHERE id = 'bad'")[0].requireText("widgets_json"),
            "[{\"version\": 1}]");
  EXPECT_FALSE(repo->getDashboardByName("Bad"));
}

TEST_F(DashboardRepository, NamesSortWithoutCaseAndLookUpExactly) {
  auto repo = repository();
  for (const auto& [name, id] : std::vector<std::pair<std::string, std::string>>{{"Gamma", "3"}, {"Beta", "2"}, {"alpha", "1"}})
    repo->saveSingleDashboard(dashboard(name, id));
  std::vector<std::string> names;
  for (const auto& d : repo->loadDashboards()) names.push_back(d.name);
  EXPECT_EQ(names, (std::vector<std::string>{"alpha", "Beta", "Gamma"}));
  EXPECT_FALSE(repo->getDashboardByName("beta"));
  EXPECT_EQ(repo->getDashboardByName("Beta")->id, "2");
}

TEST_F(DashboardRepository, SavingUpsertsByIdAndDeletingReportsWhetherARowWent) {
  auto repo = repository();
  repo->saveSingleDashboard(dashboard("Old name", "d1"));
  repo->saveSingleDashboard(dashboard("New name", "d1", {widgetAt("a", 0, 0, 1, 1)}));
  const auto loaded = repo->loadDashboards();
  ASSERT_EQ(loaded.size(), 1u);
  EXPECT_EQ(loaded[0].name, "New name");
  EXPECT_FALSE(repo->deleteDashboard("nobody"));
  EXPECT_EQ(repo->loadDashboards().size(), 1u);
  EXPECT_TRUE(repo->deleteDashboard("d1"));
  EXPECT_TRUE(repo->loadDashboards().empty());
}

TEST_F(DashboardRepository, RowsReadBackWithUtcStampsAndTheirLayoutType) {
  auto repo = repository();
  Dashboard d = dashboard("Stamped", "s", {}, DashboardLayoutType::lane);
  d.fileVersion = "2";
  d.updatedAt = DateTime::parse("2024-05-01T12:34:56.789");  // local, with milliseconds
  repo->saveSingleDashboard(d);
  database_->execute(
      "INSERT INTO dashboards (id, name, layout_type, widgets_json, is_public) VALUES ('odd', 'Odd', 'Lane', '[]', 1)");
  const auto stamped = *repo->getDashboardByName("Stamped");
  EXPECT_EQ(stamped.layoutType, DashboardLayoutType::lane);
  EXPECT_EQ(stamped.fileVersion, "2");
  ASSERT_TRUE(stamped.updatedAt);
  EXPECT_TRUE(stamped.updatedAt->isUtc());
  EXPECT_EQ(stamped.updatedAt->millisecondsSinceEpoch(), d.updatedAt->millisecondsSinceEpoch() / 1000 * 1000);
  EXPECT_FALSE(stamped.createdAt);
  const auto odd = *repo->getDashboardByName("Odd");
  EXPECT_EQ(odd.layoutType, DashboardLayoutType::grid);
  EXPECT_TRUE(odd.isPublic);
}

TEST_F(DashboardRepository, AReplacementIsAllOrNothing) {
  auto repo = repository();
  repo->saveSingleDashboard(dashboard("Kept", "old"));
  database_->execute(
      "CREATE TRIGGER refuse_boom BEFORE INSERT ON dashboards WHEN NEW.name = 'boom' BEGIN SELECT RAISE(ABORT, 'refused'); END");
  EXPECT_ANY_THROW(repo->replaceDashboard("old", dashboard("boom", "new")));
  EXPECT_EQ(storedNames(), std::vector<std::string>{"Kept"});
  repo->replaceDashboard("old", dashboard("Renamed", "new"));
  EXPECT_EQ(storedNames(), std::vector<std::string>{"Renamed"});
  EXPECT_EQ(repo->loadDashboards()[0].id, "new");
}

}  // namespace
}  // namespace kestrun
