// Saved filters: the record's map form, the SQLite store with its one-time import of "saved_filters.json"
// (and what a broken file does and does not do), and the save and delete use cases over the local-first write.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "core/common/uuid.h"
#include "core/data/database/kestrun_database.h"
#include "core/features/filter/saved_filter_registrations.h"
#include "core/features/filter/saved_filter_use_cases.h"
#include "core/features/filter/sqlite_kestrun_filter_repository.h"
#include "core/kernel/clock.h"
#include "core/kernel/errors.h"
#include "core/kernel/service_container.h"
#include "core/settings/file_settings_repository.h"
#include "core/settings/local_first/icloud_config_sync.h"
#include "core/settings/neighbours/icloud_config_upload_scheduler.h"
#include "core/settings/secret_store.h"
#include "core/settings/settings_notifier.h"
#include "core/settings/settings_test_support.h"
#include "core/settings/storage_transition/icloud_config_tombstones.h"
#include "support/log_capture.h"

namespace kestrun {
namespace {

using Cmp = QuerableItemFilterComparison;

std::vector<KestrunFilter> longRunFilters() {
  return {KestrunFilter("training.type", Cmp::equal, {Json("Running"), Json("Trail Running")}, "f-type"),
          KestrunFilter("training.distance", Cmp::moreThan, {Json("18000")}, "f-distance")};
}

Json filterMap(const char* metric, const char* symbol, std::vector<std::string> values, const char* id) {
  return Json{{"metric", metric}, {"comparison", symbol}, {"values", values}, {"id", id}};
}

// ---- the record

TEST(SavedFilterRecord, MapFormKeepsKeyOrderAndReadsBack) {
  const SavedKestrunFilter bare("s1", "Long runs", longRunFilters());
  const Json map = bare.toMap();
  std::vector<std::string> keys;
  for (auto it = map.begin(); it != map.end(); ++it) keys.push_back(it.key());
  EXPECT_EQ(keys, (std::vector<std::string>{"id", "name", "filters"}));
  EXPECT_EQ(map["filters"][1]["metric"], "training.distance");

  Versionable version;
  version.fileVersion = "3";
  version.updatedAt = DateTime::utc(2025, 3, 2, 7, 15);
  version.createdAt = DateTime::utc(2024, 11, 30, 18);
  const SavedKestrunFilter stamped("s2", "Easy rides", longRunFilters(), version);
  keys.clear();
  const Json stampedMap = stamped.toMap();
  for (auto it = stampedMap.begin(); it != stampedMap.end(); ++it) keys.push_back(it.key());
  EXPECT_EQ(keys, (std::vector<std::string>{"id", "name", "filters", "fileVersion", "updatedAt", "createdAt"}));
  EXPECT_EQ(SavedKestrunFilter::fromMap(stampedMap), stamped);
  EXPECT_EQ(SavedKestrunFilter::fromJson(stamped.toJson()), stamped);
  EXPECT_EQ(SavedKestrunFilter::fromMap(stampedMap).filters[0].id(), "f-type");
}

TEST(SavedFilterRecord, NullStampsAndEmptyFiltersReadAsAbsentAndEmpty) {
  const auto read = SavedKestrunFilter::fromMap(Json{{"id", "s1"}, {"name", ""}, {"filters", Json::array()},
                                                     {"updatedAt", nullptr}});
  EXPECT_TRUE(read.filters.empty());
  EXPECT_FALSE(read.updatedAt.has_value());
  EXPECT_FALSE(read.toMap().contains("updatedAt"));
}

TEST(SavedFilterRecord, MalformedMapsAreRejectedNotDefaulted) {
  const Json good{{"id", "s1"}, {"name", "Long runs"}, {"filters", Json::array({filterMap("training.type", "=", {"Running"}, "f1")})}};
  struct Case {
    const char* what;
    Json map;
  };
  std::vector<Case> cases;
  for (const char* key : {"id", "name", "filters"}) {
    Json m = good;
    m.erase(key);
    cases.push_back({key, m});
  }
  Json m = good;
  m["name"] = 7;
  cases.push_back({"name a number", m});
  m = good;
  m["filters"] = Json::object();
  cases.push_back({"filters a map", m});
  m = good;
  m["filters"] = Json::array({"training.type = Running"});
  cases.push_back({"filter a text", m});
  cases.push_back({"a list", Json::array()});
  for (const auto& c : cases) EXPECT_THROW(SavedKestrunFilter::fromMap(c.map), TypeError) << c.what;
}

// ---- the store

class SequentialV4 : public UuidGenerator {
 public:
  std::string v4() const override { return "uuid-" + std::to_string(++next_); }

 private:
  mutable std::atomic<int> next_{0};
};

class SavedFilterRepository : public ::testing::Test {
 protected:
  void SetUp() override {
    database_ = std::make_shared<KestrunDatabase>(dir_.path().toStdString() + "/data");
    std::filesystem::create_directories(settingsFolder());
    clock_ = std::make_shared<FakeClock>(DateTime::utc(2025, 4, 6, 8, 30));
    setClock(clock_);
    setCloudSyncWriteListener([this] { ++syncWrites_; });
  }
  void TearDown() override {
    setCloudSyncWriteListener(nullptr);
    setClock(nullptr);
    database_->close();
  }

  std::string settingsFolder() const { return dir_.path().toStdString() + "/settings"; }
  std::string legacyPath() const { return settingsFolder() + "/saved_filters.json"; }
  void writeLegacy(const std::string& text) { std::ofstream(legacyPath(), std::ios::binary) << text; }
  std::string readLegacy() const {
    std::ifstream in(legacyPath(), std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  std::shared_ptr<SqliteKestrunFilterRepository> repository() {
    return std::make_shared<SqliteKestrunFilterRepository>(database_, settingsFolder(), std::make_shared<SequentialV4>());
  }
  bool markerRecorded() {
    return !database_->select("SELECT 1 FROM local_storage_migrations WHERE migration_key = ?",
                              {std::string("saved-filters-json-to-sqlite-v1")})
                .empty();
  }
  std::vector<std::string> storedNames() {
    std::vector<std::string> out;
    for (const auto& row : database_->select("SELECT name FROM saved_filters ORDER BY name")) out.push_back(row.requireText("name"));
    return out;
  }
  static std::vector<std::string> namesOf(const std::vector<SavedKestrunFilter>& filters) {
    std::vector<std::string> out;
    for (const auto& f : filters) out.push_back(f.name);
    return out;
  }
  static std::string twoLegacySets() {
    return Json::array({Json{{"id", "legacy-1"},
                             {"name", "Long runs"},
                             {"filters", Json::array({filterMap("training.distance", ">", {"18000"}, "l1")})},
                             {"createdAt", "2023-05-01T06:00:00.000Z"}},
                        Json{{"id", "legacy-2"},
                             {"name", "Races"},
                             {"filters", Json::array({filterMap("training.tags", "=", {"Race"}, "l2"),
                                                      filterMap("training.type", "!=", {"Walking", "Cycling"}, "l3")})},
                             {"fileVersion", "1"}}})
        .dump(2);
  }

  QTemporaryDir dir_;
  std::shared_ptr<KestrunDatabase> database_;
  std::shared_ptr<FakeClock> clock_;
  int syncWrites_ = 0;
};

TEST_F(SavedFilterRepository, AMissingOrBlankLegacyFileImportsNothingButIsMarkedDone) {
  for (const std::optional<std::string>& file : {std::optional<std::string>(), std::optional<std::string>(" \n\t ")}) {
    database_->execute("DELETE FROM local_storage_migrations");
    std::filesystem::remove(legacyPath());
    if (file) writeLegacy(*file);
    testing::LogCapture log;
    EXPECT_TRUE(repository()->getFilters().empty());
    EXPECT_TRUE(markerRecorded());
    EXPECT_FALSE(log.contains("Imported")) << file.value_or("no file");
    // Marked done: a file that turns up later is never read.
    writeLegacy(twoLegacySets());
    EXPECT_TRUE(repository()->getFilters().empty());
  }
}

TEST_F(SavedFilterRepository, ALegacyFileOfTwoBecomesTwoRowsOnceWithItsLogLine) {
  writeLegacy(twoLegacySets());
  testing::LogCapture log;
  const auto first = repository()->getFilters();
  // The set without a creation time comes first.
  ASSERT_EQ(namesOf(first), (std::vector<std::string>{"Races", "Long runs"}));
  EXPECT_EQ(first[0].fileVersion, "1");
  ASSERT_EQ(first[0].filters.size(), 2u);
  EXPECT_EQ(first[0].filters[1].values().size(), 2u);
  EXPECT_EQ(first[1].createdAt, DateTime::utc(2023, 5, 1, 6));
  EXPECT_TRUE(markerRecorded());
  int imported = 0;
  for (const auto& line : log.lines()) imported += line.find("Imported 2 saved filters from JSON to SQLite") != std::string::npos;
  EXPECT_EQ(imported, 1);

  // A second start (a new store over the same database) finds the marker and leaves the rows alone.
  log.clear();
  database_->execute("UPDATE saved_filters SET name = 'Long runs (edited)' WHERE id = 'legacy-1'");
  EXPECT_EQ(namesOf(repository()->getFilters()), (std::vector<std::string>{"Races", "Long runs (edited)"}));
  EXPECT_FALSE(log.contains("Imported"));
  EXPECT_EQ(readLegacy(), twoLegacySets());  // the file is only ever read
}

TEST_F(SavedFilterRepository, ALegacySetWithAStoredIdReplacesThatRow) {
  database_->execute(
      "INSERT INTO saved_filters (id, name, filters_json, file_version, updated_at, created_at) VALUES (?, ?, ?, ?, ?, ?)",
      {std::string("legacy-1"), std::string("Old name"), std::string("[]"), std::string("9"), int64_t(1), int64_t(1)});
  writeLegacy(twoLegacySets());
  const auto filters = repository()->getFilters();
  ASSERT_EQ(filters.size(), 2u);
  EXPECT_EQ(filters[1].id, "legacy-1");
  EXPECT_EQ(filters[1].name, "Long runs");
  EXPECT_FALSE(filters[1].fileVersion.has_value());
  EXPECT_FALSE(filters[1].updatedAt.has_value());
  EXPECT_EQ(filters[1].filters.size(), 1u);
}

TEST_F(SavedFilterRepository, ABrokenLegacyFileFailsEveryCallUntilFixedAndChangesNothing) {
  struct Case {
    std::string file;
    std::string error;
  };
  for (const auto& c : std::vector<Case>{
           {R"({"id": "s1", "name": "Long runs", "filters": []})", "Saved filters JSON must be an array"},
           {R"([{"id": "s1", "name": "Long r)", "Saved filters JSON is not valid JSON"},
           {R"([{"id": "s1", "filters": []}])", "\"name\" is required"},
           {R"([{"id": "s1", "name": "x", "filters": [{"metric": "training.type"}]}])", "comparison"},
           {R"([["s1"]])", "A saved filter must be a map"},
       }) {
    SCOPED_TRACE(c.file);
    database_->execute("DELETE FROM saved_filters");
    database_->execute("DELETE FROM local_storage_migrations");
    database_->execute(
        "INSERT INTO saved_filters (id, name, filters_json, file_version, updated_at, created_at) VALUES "
        "('kept', 'Kept', '[]', NULL, NULL, NULL)");
    writeLegacy(c.file);
    testing::LogCapture log;
    auto store = repository();
    for (int attempt = 0; attempt < 2; ++attempt) {
      try {
        store->getFilters();
        ADD_FAILURE() << "the import should fail";
      } catch (const std::exception& e) {
        EXPECT_NE(std::string(e.what()).find(c.error), std::string::npos) << e.what();
      }
      EXPECT_THROW(store->saveFilter("New", longRunFilters()), std::exception);
      EXPECT_THROW(store->deleteFilter("kept"), std::exception);
    }
    EXPECT_FALSE(markerRecorded());
    EXPECT_EQ(storedNames(), std::vector<std::string>{"Kept"});
    EXPECT_EQ(readLegacy(), c.file);
    EXPECT_EQ(syncWrites_, 0);
    int reported = 0;
    for (const auto& line : log.lines()) reported += line.find("SqliteKestrunFilterRepository: Import of") != std::string::npos;
    EXPECT_EQ(reported, 1);  // six failing calls, one report
  }
  // Fixed, the next call imports.
  writeLegacy(twoLegacySets());
  auto store = repository();
  EXPECT_EQ(namesOf(store->getFilters()), (std::vector<std::string>{"Kept", "Races", "Long runs"}));
  EXPECT_TRUE(markerRecorded());
}

TEST_F(SavedFilterRepository, SavesGetNewIdsAndStampsAndListInCreationThenIdOrder) {
  auto store = repository();
  store->saveFilter("Long runs", longRunFilters());
  store->saveFilter("Long runs", longRunFilters());  // the same name twice: two sets
  clock_->advance(std::chrono::minutes(5));
  store->saveFilter("", {});
  EXPECT_EQ(syncWrites_, 3);
  const auto filters = store->getFilters();
  ASSERT_EQ(filters.size(), 3u);
  // Equal creation times: the smaller id first.
  EXPECT_EQ(filters[0].id, "uuid-1");
  EXPECT_EQ(filters[1].id, "uuid-2");
  EXPECT_EQ(filters[2].id, "uuid-3");
  EXPECT_EQ(filters[2].name, "");
  EXPECT_EQ(filters[0].filters, longRunFilters());
  EXPECT_EQ(filters[0].createdAt, DateTime::utc(2025, 4, 6, 8, 30));
  EXPECT_EQ(filters[0].updatedAt, filters[0].createdAt);
  EXPECT_TRUE(filters[0].createdAt->isUtc());
  EXPECT_FALSE(filters[0].fileVersion.has_value());
  EXPECT_EQ(filters[2].createdAt, DateTime::utc(2025, 4, 6, 8, 35));

  // The filters column holds each filter's map form, in order.
  const Json stored = Json::parse(
      database_->select("SELECT filters_json FROM saved_filters WHERE id = 'uuid-1'").at(0).requireText("filters_json"));
  ASSERT_TRUE(stored.is_array());
  std::vector<std::string> keys;
  for (auto it = stored[0].begin(); it != stored[0].end(); ++it) keys.push_back(it.key());
  EXPECT_EQ(keys, (std::vector<std::string>{"metric", "dataField", "comparison", "values", "id"}));
  EXPECT_EQ(stored[1]["id"], "f-distance");
}

TEST_F(SavedFilterRepository, DeleteRemovesOneRowAndAnUnknownIdIsNoError) {
  auto store = repository();
  store->saveFilter("Long runs", longRunFilters());
  store->saveFilter("Races", {});
  store->deleteFilter("uuid-1");
  store->deleteFilter("nobody");
  EXPECT_EQ(namesOf(store->getFilters()), std::vector<std::string>{"Races"});
  EXPECT_EQ(syncWrites_, 4);
}

TEST_F(SavedFilterRepository, AStoredRowWhoseFiltersDoNotDecodeFailsTheRead) {
  auto store = repository();
  store->saveFilter("Long runs", longRunFilters());
  for (const char* broken : {"{\"metric\": \"x\"}", "[1, 2]", "not json"}) {
    database_->execute("UPDATE saved_filters SET filters_json = ?", {std::string(broken)});
    EXPECT_THROW(store->getFilters(), std::exception) << broken;
  }
}

// ---- the use cases

class CountingUploads : public ICloudConfigUploadScheduler {
 public:
  int uploads = 0;
  void scheduleUpload() override { ++uploads; }
};

class SavedFilterUseCases : public SavedFilterRepository {
 protected:
  void TearDown() override {
    ServiceContainer::instance().deleteAll();
    SavedFilterRepository::TearDown();
  }
  void onStorage(StorageLocation location) {
    SettingsModel s;
    s.storageLocation = location;
    auto repo = std::make_shared<FileSettingsRepository>(device_.preferences(), std::make_shared<InMemorySecretStore>());
    ServiceContainer::instance().put<SettingsNotifier>(std::make_shared<SettingsNotifier>(s, repo));
    ServiceContainer::instance().put<ICloudConfigUploadScheduler>(uploads_);
  }
  TombstoneMap tombstones() { return ICloudConfigTombstones::load(device_.documents() + "/kestrun"); }

  testing::TemporaryDevice device_;
  std::shared_ptr<CountingUploads> uploads_ = std::make_shared<CountingUploads>();
};

TEST_F(SavedFilterUseCases, OnICloudDriveASaveSchedulesTheUploadAndADeleteLeavesATombstone) {
  onStorage(StorageLocation::iCloudDrive);
  auto store = repository();
  EXPECT_TRUE(SaveFilterUseCase(store).call({"Long runs", longRunFilters()}).isSuccess());
  EXPECT_EQ(uploads_->uploads, 1);
  EXPECT_TRUE(tombstones().empty());
  EXPECT_TRUE(DeleteFilterUseCase(store).call({"uuid-1"}).isSuccess());
  EXPECT_EQ(tombstones()["filters"].count("uuid-1"), 1u);
  EXPECT_TRUE(store->getFilters().empty());
}

TEST_F(SavedFilterUseCases, OnTheLocalFolderNothingReachesTheMirror) {
  onStorage(StorageLocation::defaultLocation);
  auto store = repository();
  EXPECT_TRUE(SaveFilterUseCase(store).call({"Long runs", longRunFilters()}).isSuccess());
  EXPECT_TRUE(DeleteFilterUseCase(store).call({"uuid-1"}).isSuccess());
  EXPECT_EQ(uploads_->uploads, 0);
  EXPECT_TRUE(tombstones().empty());
  const auto synced = SyncFiltersUseCase(store).call();
  ASSERT_TRUE(synced.isSuccess());
  EXPECT_EQ(synced.value().count, 0);
}

TEST_F(SavedFilterUseCases, StoreFailuresComeBackAsFailuresWithTheirTexts) {
  onStorage(StorageLocation::iCloudDrive);
  writeLegacy("{}");
  testing::LogCapture log;
  auto store = repository();
  const auto saved = SaveFilterUseCase(store).call({"Long runs", longRunFilters()});
  ASSERT_TRUE(saved.isFailure());
  EXPECT_EQ(saved.failure().message, "Failed to save filter: Saved filters JSON must be an array");
  EXPECT_TRUE(log.contains("SaveFilterUseCase: Local write failed"));
  const auto deleted = DeleteFilterUseCase(store).call({"uuid-1"});
  ASSERT_TRUE(deleted.isFailure());
  EXPECT_EQ(deleted.failure().message, "Failed to delete filter: Saved filters JSON must be an array");
  EXPECT_EQ(uploads_->uploads, 0);
  EXPECT_TRUE(tombstones().empty());
  ASSERT_TRUE(SyncFiltersUseCase(store).call().isFailure());
}

TEST_F(SavedFilterUseCases, TheStartUpRegistersOneStoreUnderBothKeysAndItsUseCases) {
  auto& c = ServiceContainer::instance();
  c.put<UuidGenerator>(std::make_shared<SequentialV4>());
  registerSavedFilterServices(c, database_, settingsFolder());
  const auto store = c.find<AbstractKestrunFilterRepository>();
  EXPECT_EQ(store, c.find<AbstractKestrunFilterRepository>("cloud"));
  EXPECT_EQ(c.find<SaveFilterUseCase>(), c.find<SaveFilterUseCase>());
  EXPECT_TRUE(c.find<SaveFilterUseCase>()->call({"Long runs", longRunFilters()}).isSuccess());
  EXPECT_TRUE(c.isRegistered<DeleteFilterUseCase>() && c.isRegistered<SyncFiltersUseCase>());
  // Ids come from the registered generator.
  EXPECT_EQ(store->getFilters().at(0).id, "uuid-1");
}

}  // namespace
}  // namespace kestrun
