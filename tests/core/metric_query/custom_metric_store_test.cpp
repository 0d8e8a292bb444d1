// The custom metric table, its one-time import of the legacy JSON file, and the write use cases.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "core/data/database/kestrun_database.h"
#include "core/features/custom_metrics/custom_metric_use_cases.h"
#include "core/features/custom_metrics/data/custom_metric_manual_input_values.h"
#include "core/features/custom_metrics/data/sqlite_custom_metric_repository.h"
#include "core/kernel/errors.h"
#include "support/log_capture.h"

namespace kestrun {
namespace {

CustomMetric storeMetric(const std::string& id, const std::string& name,
                         CustomMetricType type = CustomMetricType::calculation) {
  CustomMetric m;
  m.id = id;
  m.name = name;
  m.expression = type == CustomMetricType::calculation ? "training.distance / training.duration" : "";
  m.type = type;
  m.valueType = "number";
  return m;
}

class CustomMetricStore : public ::testing::Test {
 protected:
  void SetUp() override {
    database_ = std::make_shared<KestrunDatabase>(dir_.path().toStdString() + "/data");
    std::filesystem::create_directories(settingsFolder());
  }
  void TearDown() override { database_->close(); }

  std::string settingsFolder() const { return dir_.path().toStdString() + "/settings"; }
  std::string legacyFile() const { return settingsFolder() + "/custom_metrics.json"; }
  void writeLegacy(const std::string& text) { std::ofstream(legacyFile(), std::ios::binary) << text; }
  std::string readLegacy() const {
    std::ifstream in(legacyFile(), std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  std::shared_ptr<SqliteCustomMetricRepository> store() {
    return std::make_shared<SqliteCustomMetricRepository>(database_, settingsFolder());
  }
  bool markerRecorded() {
    return !database_->select("SELECT 1 FROM local_storage_migrations WHERE migration_key = ?",
                              {std::string(SqliteCustomMetricRepository::kMigrationKey)})
                .empty();
  }
  std::vector<std::string> column(const std::string& sql) {
    std::vector<std::string> out;
    for (const auto& row : database_->select(sql)) out.push_back(row.requireText("v"));
    return out;
  }
  static std::vector<std::string> names(const std::vector<CustomMetric>& metrics) {
    std::vector<std::string> out;
    for (const auto& m : metrics) out.push_back(m.name);
    return out;
  }
  void addManualValue(const std::string& id, const std::string& metricName) {
    database_->execute(
        "INSERT INTO custom_metric_manual_input_values (id, datetime, metric_name, type, value) VALUES (?, ?, ?, ?, ?)",
        {id, sql::toSql(DateTime::parse("2026-03-01T08:00:00Z")), metricName, std::string("number"), std::string("4")});
  }

  QTemporaryDir dir_;
  std::shared_ptr<KestrunDatabase> database_;
};

TEST_F(CustomMetricStore, SavesWithoutPrefixAndReadsBackSortedWithIt) {
  auto repo = store();
  repo->saveCustomMetric(storeMetric("", "custom.pace_ratio"));
  repo->saveCustomMetric(storeMetric("b", "custom.Alpha"));
  repo->saveCustomMetric(storeMetric("a", "custom.Alpha"));
  EXPECT_EQ(column("SELECT name AS v FROM custom_metric_definitions ORDER BY name"),
            (std::vector<std::string>{"Alpha", "Alpha", "pace_ratio"}));
  const auto metrics = repo->getCustomMetrics();
  EXPECT_EQ(names(metrics), (std::vector<std::string>{"custom.Alpha", "custom.Alpha", "custom.pace_ratio"}));
  EXPECT_EQ(metrics[0].id, "a");
  EXPECT_EQ(metrics[2].id.size(), 36u);  // a fresh UUID for the empty id
  EXPECT_EQ(metrics[2].expression, "training.distance / training.duration");
  EXPECT_EQ(metrics[2].valueType, "number");
  EXPECT_FALSE(metrics[2].variables.has_value());
  EXPECT_EQ(column("SELECT type AS v FROM custom_metric_definitions WHERE name = 'pace_ratio'"),
            std::vector<std::string>{"calculation"});

  // Saving the same id again updates the row.
  auto changed = storeMetric("a", "custom.Alpha");
  changed.expression = "1+1";
  repo->saveCustomMetric(changed);
  EXPECT_EQ(repo->getCustomMetrics()[0].expression, "1+1");
}

TEST_F(CustomMetricStore, RejectsNamesThatAreNotUrlSafe) {
  auto repo = store();
  for (const char* bad : {"custom.pace ratio", "custom.a.b", "custom."}) {
    EXPECT_THROW(repo->saveCustomMetric(storeMetric("x", bad)), ArgumentError) << bad;
    EXPECT_THROW(repo->updateCustomMetric(storeMetric("x", "custom.ok"), storeMetric("x", bad)), ArgumentError);
  }
  EXPECT_TRUE(repo->getCustomMetrics().empty());
}

TEST_F(CustomMetricStore, UpdateReplacesTheOldRowAndCarriesManualValuesAlong) {
  auto repo = store();
  repo->saveCustomMetric(storeMetric("old", "custom.mood", CustomMetricType::manualInput));
  repo->saveCustomMetric(storeMetric("calc", "custom.ratio"));
  addManualValue("v1", "custom.mood");
  addManualValue("v2", "mood");
  addManualValue("v3", "custom.other");

  repo->updateCustomMetric(storeMetric("old", "custom.mood", CustomMetricType::manualInput),
                           storeMetric("new", "custom.morning_mood", CustomMetricType::manualInput));
  EXPECT_EQ(names(repo->getCustomMetrics()), (std::vector<std::string>{"custom.morning_mood", "custom.ratio"}));
  EXPECT_EQ(column("SELECT id AS v FROM custom_metric_definitions ORDER BY id"),
            (std::vector<std::string>{"calc", "new"}));
  EXPECT_EQ(column("SELECT metric_name AS v FROM custom_metric_manual_input_values ORDER BY id"),
            (std::vector<std::string>{"custom.morning_mood", "morning_mood", "custom.other"}));

  // An old metric without id is found by name; deleting leaves the values in place.
  repo->updateCustomMetric(storeMetric("", "custom.ratio"), storeMetric("calc2", "custom.ratio2"));
  EXPECT_EQ(names(repo->getCustomMetrics()), (std::vector<std::string>{"custom.morning_mood", "custom.ratio2"}));
  repo->deleteCustomMetric(storeMetric("new", "custom.morning_mood"));
  repo->deleteCustomMetric(storeMetric("", "custom.ratio2"));
  repo->deleteCustomMetric(storeMetric("missing", "custom.nothing"));
  EXPECT_TRUE(repo->getCustomMetrics().empty());
  EXPECT_EQ(column("SELECT metric_name AS v FROM custom_metric_manual_input_values").size(), 3u);
}

TEST_F(CustomMetricStore, LegacyFileIsImportedOnce) {
  testing::LogCapture log;
  writeLegacy(R"([{"id": "l2", "name": "zeta", "expression": "a+b", "type": "CustomMetricType.calculation"},
                  {"name": "alpha", "type": "CustomMetricType.manualInput", "valueType": "text"}])");
  auto repo = store();
  const auto metrics = repo->getCustomMetrics();
  EXPECT_EQ(names(metrics), (std::vector<std::string>{"custom.alpha", "custom.zeta"}));
  EXPECT_EQ(metrics[0].type, CustomMetricType::manualInput);
  EXPECT_TRUE(markerRecorded());
  EXPECT_TRUE(log.contains("Imported 2 custom metrics from JSON to SQLite"));
  database_->execute("DELETE FROM custom_metric_definitions");
  EXPECT_TRUE(repo->getCustomMetrics().empty());
  EXPECT_TRUE(store()->getCustomMetrics().empty());
}

TEST_F(CustomMetricStore, UnreadableLegacyFileLeavesTheTableWorking) {
  for (const char* broken : {R"({"name": "x"})", "[ not json", R"([{"name": 5}])"}) {
    SCOPED_TRACE(broken);
    database_->execute("DELETE FROM custom_metric_definitions");
    testing::LogCapture log;
    writeLegacy(broken);
    auto repo = store();
    repo->saveCustomMetric(storeMetric("s", "custom.stored"));
    EXPECT_EQ(names(repo->getCustomMetrics()), std::vector<std::string>{"custom.stored"});
    EXPECT_EQ(readLegacy(), broken);
    EXPECT_FALSE(markerRecorded());
    EXPECT_TRUE(log.contains("Legacy custom metric import failed"));
  }
  // Once repaired, the file still imports.
  writeLegacy(R"([{"id": "r", "name": "repaired"}])");
  EXPECT_EQ(names(store()->getCustomMetrics()), (std::vector<std::string>{"custom.repaired", "custom.stored"}));
  EXPECT_TRUE(markerRecorded());
}

TEST_F(CustomMetricStore, UseCasesReportFailuresAndRecordDeletions) {
  auto repo = store();
  SaveCustomMetricUseCase save(repo);
  UpdateCustomMetricUseCase update(repo);
  DeleteCustomMetricUseCase remove(repo);
  EXPECT_TRUE(save.call({storeMetric("m", "custom.pace_ratio")}).isSuccess());
  const auto bad = save.call({storeMetric("n", "custom.pace ratio")});
  ASSERT_FALSE(bad.isSuccess());
  EXPECT_EQ(bad.failure().message,
            "Failed to save metric: Metric name must contain only alphanumeric characters, hyphens, and underscores");
  const auto badUpdate = update.call({storeMetric("m", "custom.pace_ratio"), storeMetric("m", "custom.a b")});
  ASSERT_FALSE(badUpdate.isSuccess());
  EXPECT_TRUE(badUpdate.failure().message.starts_with("Failed to update metric: Metric name"));
  EXPECT_TRUE(remove.call({storeMetric("m", "custom.pace_ratio")}).isSuccess());
  EXPECT_TRUE(repo->getCustomMetrics().empty());
}

TEST_F(CustomMetricStore, ManualValuesAreKeptPerEntryAndQueriedByNameAndRange) {
  sql::Database& db = *database_;
  const auto at = [](const char* iso) { return DateTime::parse(iso); };
  const auto first = saveCustomMetricManualInputValue(db, {at("2026-03-10T07:00:00Z"), "custom.weight", "number", "72.5", {}});
  const auto second = saveCustomMetricManualInputValue(db, {at("2026-03-10T07:00:00Z"), "custom.weight", "number", "72.5", {}});
  EXPECT_NE(first, second);
  saveCustomMetricManualInputValue(db, {at("2026-02-08T07:00:00Z"), "custom.weight", "number", "74", {}});
  const auto sessions = saveCustomMetricManualInputValues(
      db, {{at("2026-03-11T18:00:00Z"), "custom.mood", "text", "great", "s1"},
           {at("2026-03-11T18:00:00Z"), "custom.mood", "text", "great", "s2"}});
  EXPECT_EQ(sessions.size(), 2u);

  EXPECT_TRUE(getCustomMetricManualInputValues(db, {}).empty());
  EXPECT_EQ(getCustomMetricManualInputValues(db, {"custom.weight"}).size(), 3u);
  const auto week = getCustomMetricManualInputValuesForRange(db, at("2026-03-09T00:00:00Z"), at("2026-03-15T23:59:59Z"),
                                                             {"custom.weight", "custom.mood", "x') OR 1=1 --"});
  EXPECT_EQ(week.size(), 4u);

  const auto point = getCustomMetricManualInputValues(db, {"custom.weight"})[0].toMapDomainPrefixed();
  EXPECT_EQ(point["domainType"], "custom");
  EXPECT_EQ(point["kestrun.value"], 72.5);
  EXPECT_EQ(point["custom.weight"], 72.5);
  EXPECT_EQ(point["kestrun.custom.weight"], 72.5);
  EXPECT_EQ(getCustomMetricManualInputValues(db, {"custom.mood"})[0].toMapDomainPrefixed()["custom.mood"], "great");

  // A batch that fails part-way stores nothing.
  database_->execute("CREATE TRIGGER refuse_bad BEFORE INSERT ON custom_metric_manual_input_values "
                     "WHEN NEW.value = 'bad' BEGIN SELECT RAISE(ABORT, 'refused'); END");
  EXPECT_ANY_THROW(saveCustomMetricManualInputValues(db, {{at("2026-03-12T18:00:00Z"), "custom.mood", "text", "ok", {}},
                                                          {at("2026-03-12T18:00:00Z"), "custom.mood", "text", "bad", {}}}));
  EXPECT_EQ(getCustomMetricManualInputValues(db, {"custom.mood"}).size(), 2u);
}

}  // namespace
}  // namespace kestrun
