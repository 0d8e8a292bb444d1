// The custom script record's map form, the one-file script store with its script metrics, name migration,
// change stream and file lock, the save and delete use cases, and the configuration merge's script codec.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <nlohmann/json.hpp>
#include <sstream>
#include <thread>

#include "core/data/database/kestrun_database.h"
#include "core/features/custom_metrics/data/sqlite_custom_metric_repository.h"
#include "core/features/scripting/repository/custom_scripts_stream.h"
#include "core/features/scripting/repository/file_custom_script_repository.h"
#include "core/features/scripting/usecases/custom_script_use_cases.h"
#include "core/kernel/clock.h"
#include "core/kernel/errors.h"
#include "core/kernel/service_container.h"
#include "core/settings/file_settings_repository.h"
#include "core/settings/neighbours/icloud_config_upload_scheduler.h"
#include "core/settings/secret_store.h"
#include "core/settings/settings_notifier.h"
#include "core/settings/storage_transition/icloud_config_tombstones.h"
#include "core/settings/storage_transition/storage_transition_config_merge_service.h"
#include "core/settings/settings_test_support.h"
#include "support/log_capture.h"

namespace fs = std::filesystem;

namespace kestrun {
namespace {

using testing::LogCapture;

Json result(const std::string& variable) {
  return {{"variable", variable}, {"description", variable}, {"isIntraDay", false}};
}

std::vector<KestrunQuerableMetric> results(std::initializer_list<const char*> variables) {
  std::vector<KestrunQuerableMetric> out;
  for (const char* v : variables) out.push_back(KestrunQuerableMetric::fromMap(result(v)));
  return out;
}

// A thread's body: what it throws fails the test instead of ending the program.
template <class F>
auto guarded(F body) {
  return [body] {
    try {
      body();
    } catch (const std::exception& e) {
      ADD_FAILURE() << e.what();
    }
  };
}

std::vector<std::string> namesOf(const std::vector<CustomKestrunScript>& scripts) {
  std::vector<std::string> out;
  for (const auto& s : scripts) out.push_back(s.name);
  return out;
}

// ---------------------------------------------------------------------------------------------- record

TEST(CustomScriptStoreRecord, TypeHasBareStoredNamesAndATextForm) {
  EXPECT_EQ(toName(ScriptType::date), "date");
  EXPECT_EQ(enumToString(ScriptType::session), "ScriptType.session");
  EXPECT_EQ(enumToString(ScriptType::date), "ScriptType.date");
}

TEST(CustomScriptStoreRecord, AFullMapComesBackUnchangedInItsKeyOrder) {
  const Json map = {{"id", "6a1c"},
                    {"name", "hr_tss"},
                    {"script", "Map hr_tss(Map s) => {};"},
                    {"scriptType", "date"},
                    {"usedMetrics", {"training.distance", "custom.a"}},
                    {"resultQuerableVariables", {KestrunQuerableMetric::fromMap(result("hr_tss")).toMap()}},
                    {"executionTimeoutSeconds", 7}};
  const auto record = CustomKestrunScript::fromMap(map);
  EXPECT_EQ(record.type, ScriptType::date);
  EXPECT_EQ(record.executionTimeout(), std::chrono::seconds(7));
  EXPECT_EQ(record.toMap().dump(), map.dump());

  auto stamped = record;
  stamped.updatedAt = DateTime::utc(2026, 3, 1, 8);
  const Json written = stamped.toMap();
  std::vector<std::string> keys;
  for (const auto& [key, value] : written.items()) keys.push_back(key);
  EXPECT_EQ(keys.back(), "updatedAt");
  EXPECT_EQ(keys[keys.size() - 2], "executionTimeoutSeconds");
  EXPECT_EQ(written["updatedAt"], "2026-03-01T08:00:00.000Z");
}

TEST(CustomScriptStoreRecord, ReadRulesFillDefaults) {
  struct Case {
    Json map;
    ScriptType type;
    int timeoutSeconds;
  };
  const std::vector<Case> cases{
      {{{"name", "a"}}, ScriptType::session, 5},
      {{{"name", "a"}, {"id", nullptr}, {"script", nullptr}, {"usedMetrics", nullptr}, {"executionTimeoutSeconds", nullptr}},
       ScriptType::session, 5},
      {{{"name", "a"}, {"scriptType", "weekly"}}, ScriptType::session, 5},
      {{{"name", "a"}, {"scriptType", "ScriptType.date"}}, ScriptType::session, 5},  // the bare name only
      {{{"name", "a"}, {"scriptType", 3}, {"executionTimeoutSeconds", 10}}, ScriptType::session, 10},
      {{{"name", "a"}, {"scriptType", "date"}, {"executionTimeoutSeconds", 1000000000000}}, ScriptType::date,
       INT32_MAX / 1000},  // too long to hold: the longest limit there is
  };
  for (const auto& c : cases) {
    const auto record = CustomKestrunScript::fromMap(c.map);
    EXPECT_EQ(record.id, "") << c.map.dump();
    EXPECT_EQ(record.script, "") << c.map.dump();
    EXPECT_TRUE(record.usedMetrics.empty() && record.resultQuerableVariables.empty()) << c.map.dump();
    EXPECT_EQ(record.type, c.type) << c.map.dump();
    EXPECT_EQ(record.timeLimitMilliseconds / 1000, c.timeoutSeconds) << c.map.dump();
    EXPECT_FALSE(record.updatedAt || record.createdAt || record.fileVersion) << c.map.dump();
  }
}

TEST(CustomScriptStoreRecord, BadEntriesAreRefused) {
  struct Case {
    Json map;
    bool argumentError;  // else a type error
  };
  const std::vector<Case> cases{
      {Json::object(), true},
      {{{"name", nullptr}}, true},
      {{{"name", ""}}, true},
      {{{"name", 5}}, false},
      {{{"name", "a"}, {"executionTimeoutSeconds", 10.5}}, false},
      {{{"name", "a"}, {"executionTimeoutSeconds", "10"}}, false},
      {{{"name", "a"}, {"usedMetrics", {"training.distance", 1}}}, false},
      {{{"name", "a"}, {"usedMetrics", "training.distance"}}, false},
      {{{"name", "a"}, {"resultQuerableVariables", {"hr_tss"}}}, false},
      {{{"name", "a"}, {"id", 12}}, false},
      {{{"name", "a"}, {"fileVersion", 2}}, false},
      {Json::array(), false},
  };
  for (const auto& c : cases) {
    try {
      CustomKestrunScript::fromMap(c.map);
      ADD_FAILURE() << "read " << c.map.dump();
    } catch (const ScriptArgumentError& e) {
      EXPECT_TRUE(c.argumentError) << c.map.dump();
      EXPECT_STREQ(e.what(), "Script name cannot be null or empty");
      EXPECT_EQ(e.name, "name");
    } catch (const TypeError&) {
      EXPECT_FALSE(c.argumentError) << c.map.dump();
    }
  }
}

TEST(CustomScriptStoreRecord, OnlyAnEmptyNameIsRefusedOnCreation) {
  try {
    CustomKestrunScript::create("", "", {}, "", ScriptType::session, {});
    ADD_FAILURE();
  } catch (const ScriptArgumentError& e) {
    EXPECT_STREQ(e.what(), "Script name cannot be empty");
    EXPECT_EQ(e.name, "name");
  }
  EXPECT_EQ(CustomKestrunScript::create("", "   ", {}, "", ScriptType::date, {}).name, "   ");
}

// ---------------------------------------------------------------------------------------------- store

// Custom metrics in memory; a name can be made to fail on save.
class MemoryCustomMetrics : public AbstractCustomMetricRepository {
 public:
  std::vector<CustomMetric> getCustomMetrics() override {
    std::lock_guard lock(m_);
    if (failReads) throw std::runtime_error("metrics unreadable");
    return metrics_;
  }
  void saveCustomMetric(const CustomMetric& metric) override {
    std::lock_guard lock(m_);
    if (metric.name == failingName) throw std::runtime_error("disk full");
    std::erase_if(metrics_, [&](const CustomMetric& m) { return m.id == metric.id; });
    metrics_.push_back(metric);
  }
  void updateCustomMetric(const CustomMetric&, const CustomMetric&) override {}
  void deleteCustomMetric(const CustomMetric& metric) override {
    std::lock_guard lock(m_);
    std::erase_if(metrics_, [&](const CustomMetric& m) { return m.id == metric.id; });
  }
  std::vector<CustomMetric> all() { return getCustomMetrics(); }

  std::string failingName;
  bool failReads = false;

 private:
  std::mutex m_;
  std::vector<CustomMetric> metrics_;
};

class CustomScriptStoreFile : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(folder());
    setClock(clock_);
  }
  void TearDown() override { setClock(nullptr); }

  std::string folder() const { return dir_.path().toStdString() + "/settings"; }
  fs::path file() const { return fs::path(folder()) / "custom_scripts.json"; }
  void writeFile(const Json& scripts) { std::ofstream(file(), std::ios::binary) << scripts.dump(); }
  std::string fileText() const {
    std::ifstream in(file(), std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  Json fileJson() const { return Json::parse(fileText()); }
  std::shared_ptr<FileCustomScriptRepository> store() {
    return std::make_shared<FileCustomScriptRepository>(nullptr, metrics_, folder());
  }
  void save(FileCustomScriptRepository& s, const std::string& name, std::vector<KestrunQuerableMetric> outputs = {},
            std::vector<std::string> used = {"training.distance"}) {
    s.saveScript(name, "Map " + name + "(Map s) => {};", ScriptType::session, used, outputs);
  }

  QTemporaryDir dir_;
  std::shared_ptr<FakeClock> clock_ = std::make_shared<FakeClock>(DateTime::utc(2026, 5, 4, 10));
  std::shared_ptr<MemoryCustomMetrics> metrics_ = std::make_shared<MemoryCustomMetrics>();
};

TEST_F(CustomScriptStoreFile, AnEntryThatDoesNotReadIsSkippedWithAWarningAndTheFileStays) {
  writeFile(Json::array({{{"id", "1"}, {"name", "good"}}, {{"id", "2"}, {"script", "x"}}}));
  const std::string before = fileText();
  LogCapture log;
  const auto scripts = store()->getScripts();
  EXPECT_EQ(namesOf(scripts), std::vector<std::string>{"good"});
  int warnings = 0;
  for (const auto& line : log.lines())
    if (line.find("Skipping invalid script entry: ") != std::string::npos) ++warnings;
  EXPECT_EQ(warnings, 1);
  EXPECT_TRUE(log.contains("Skipping invalid script entry: Script name cannot be null or empty"));
  EXPECT_EQ(fileText(), before);
}

TEST_F(CustomScriptStoreFile, AMissingOrEmptyFileHoldsNoScripts) {
  EXPECT_TRUE(store()->getScripts().empty());
  std::ofstream(file()) << "";
  EXPECT_TRUE(store()->getScripts().empty());
}

TEST_F(CustomScriptStoreFile, UnsafeNamesAreReadOnceThenMigratedInTheFile) {
  writeFile(Json::array({{{"id", "1"}, {"name", "my script"}, {"executionTimeoutSeconds", 9},
                          {"updatedAt", "2026-01-01T00:00:00.000Z"}},
                         {{"id", "2"}, {"name", "päivä.km"}},
                         {{"id", "3"}, {"name", "ok-name_2"}}}));
  auto s = store();
  EXPECT_EQ(namesOf(s->getScripts()), (std::vector<std::string>{"my script", "päivä.km", "ok-name_2"}));
  const Json stored = fileJson();
  EXPECT_EQ(stored[0]["name"], "my_script");
  EXPECT_EQ(stored[1]["name"], "p_iv__km");
  EXPECT_EQ(stored[2]["name"], "ok-name_2");
  // Only the names change.
  EXPECT_EQ(stored[0]["executionTimeoutSeconds"], 9);
  EXPECT_EQ(stored[0]["updatedAt"], "2026-01-01T00:00:00.000Z");
  EXPECT_EQ(namesOf(s->getScripts()), (std::vector<std::string>{"my_script", "p_iv__km", "ok-name_2"}));
}

TEST_F(CustomScriptStoreFile, SavingANewScriptAppendsItWithATimeBasedIdAndItsMetrics) {
  auto s = store();
  save(*s, "first");
  save(*s, "hr_tss", results({"hr_tss", "custom.tss_per_hour"}), {"training.heart_rate", "training.duration"});
  const auto scripts = s->getScripts();
  ASSERT_EQ(namesOf(scripts), (std::vector<std::string>{"first", "hr_tss"}));
  const auto& saved = scripts[1];
  ASSERT_EQ(saved.id.size(), 36u);
  EXPECT_EQ(saved.id[14], '1');  // version 1
  EXPECT_EQ(saved.executionTimeout(), std::chrono::seconds(5));
  EXPECT_EQ(saved.createdAt, clock_->nowUtc());
  EXPECT_EQ(saved.updatedAt, clock_->nowUtc());

  std::vector<CustomMetric> made;
  for (const auto& m : metrics_->all())
    if (m.scriptId == saved.id) made.push_back(m);
  ASSERT_EQ(made.size(), 2u);
  EXPECT_EQ(made[0].name, "custom.hr_tss");
  EXPECT_EQ(made[1].name, "custom.tss_per_hour");
  for (const auto& m : made) {
    EXPECT_EQ(m.expression, m.name);
    EXPECT_EQ(m.type, CustomMetricType::script);
    EXPECT_TRUE(m.filters.empty());
    EXPECT_EQ(m.variables, (std::vector<std::string>{"training.heart_rate", "training.duration"}));
    EXPECT_EQ(m.id[14], '4');  // random UUID
    EXPECT_FALSE(m.valueType);
  }
}

TEST_F(CustomScriptStoreFile, SavingAKnownNameKeepsItsIdPlaceAndSettingsAndRemakesItsMetrics) {
  writeFile(Json::array({{{"id", "old-1"},
                          {"name", "hr_tss"},
                          {"script", "v1"},
                          {"executionTimeoutSeconds", 10},
                          {"fileVersion", "3"},
                          {"updatedAt", "2026-01-02T00:00:00.000Z"},
                          {"createdAt", "2026-01-01T00:00:00.000Z"}},
                         {{"id", "other"}, {"name", "other"}, {"executionTimeoutSeconds", 10},
                          {"updatedAt", "2026-01-03T00:00:00.000Z"}}}));
  auto s = store();
  save(*s, "hr_tss", results({"hr_tss"}));
  const auto firstMetrics = metrics_->all();
  ASSERT_EQ(firstMetrics.size(), 1u);
  clock_->advance(std::chrono::hours(1));
  save(*s, "hr_tss", results({"hr_tss"}));

  const Json stored = fileJson();
  ASSERT_EQ(stored.size(), 2u);
  EXPECT_EQ(stored[0]["id"], "old-1");
  EXPECT_EQ(stored[0]["script"], "Map hr_tss(Map s) => {};");
  EXPECT_EQ(stored[0]["executionTimeoutSeconds"], 10);
  EXPECT_EQ(stored[0]["fileVersion"], "3");
  EXPECT_EQ(stored[0]["createdAt"], "2026-01-01T00:00:00.000Z");
  EXPECT_EQ(stored[0]["updatedAt"], "2026-05-04T11:00:00.000Z");
  // The other record is written back as it was read.
  EXPECT_EQ(stored[1], (Json{{"id", "other"}, {"name", "other"}, {"script", ""}, {"scriptType", "session"},
                             {"usedMetrics", Json::array()}, {"resultQuerableVariables", Json::array()},
                             {"executionTimeoutSeconds", 10}, {"updatedAt", "2026-01-03T00:00:00.000Z"}}));

  const auto secondMetrics = metrics_->all();
  ASSERT_EQ(secondMetrics.size(), 1u);
  EXPECT_EQ(secondMetrics[0].scriptId, "old-1");
  EXPECT_NE(secondMetrics[0].id, firstMetrics[0].id);
}

TEST_F(CustomScriptStoreFile, BlankAndUnsafeNamesAreRefusedBeforeTheFileIsTouched) {
  writeFile(Json::array({{{"id", "1"}, {"name", "kept"}}}));
  const std::string before = fileText();
  const std::vector<std::pair<std::string, std::string>> cases{
      {"   ", "Script name cannot be empty"},
      {"", "Script name cannot be empty"},
      {"a.b", "Script name must contain only alphanumeric characters, hyphens, and underscores"},
      {"my script", "Script name must contain only alphanumeric characters, hyphens, and underscores"},
  };
  auto s = store();
  for (const auto& [name, message] : cases) {
    try {
      save(*s, name, results({"x"}));
      ADD_FAILURE() << name;
    } catch (const ArgumentError& e) {
      EXPECT_EQ(e.what(), message) << name;
    }
  }
  EXPECT_EQ(fileText(), before);
  EXPECT_TRUE(metrics_->all().empty());
}

TEST_F(CustomScriptStoreFile, DeletingRemovesTheScriptAndItsMetricsAndKeepsTheRest) {
  writeFile(Json::array({{{"id", "keep"}, {"name", "keep"}, {"executionTimeoutSeconds", 10},
                          {"createdAt", "2026-01-01T00:00:00.000Z"}}}));
  auto s = store();
  save(*s, "gone", results({"a", "b"}));
  const std::string id = s->getScripts()[1].id;
  CustomMetric manual;
  manual.id = "manual";
  manual.name = "custom.manual";
  manual.type = CustomMetricType::manualInput;
  manual.scriptId = id;  // not a script metric: stays
  metrics_->saveCustomMetric(manual);

  std::vector<std::vector<std::string>> events;
  QObject::connect(s->scriptsStream(), &CustomScriptsStream::scriptsChanged,
                   [&](const std::vector<CustomKestrunScript>& list) { events.push_back(namesOf(list)); });
  s->deleteScript(id);
  EXPECT_EQ(events, (std::vector<std::vector<std::string>>{{"keep"}}));
  const Json stored = fileJson();
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(stored[0]["executionTimeoutSeconds"], 10);
  EXPECT_EQ(stored[0]["createdAt"], "2026-01-01T00:00:00.000Z");
  ASSERT_EQ(metrics_->all().size(), 1u);
  EXPECT_EQ(metrics_->all()[0].id, "manual");
}

TEST_F(CustomScriptStoreFile, DeletingWithoutAFileDoesNothingAndAnUnknownIdStillRewritesAndTells) {
  auto s = store();
  int events = 0;
  QObject::connect(s->scriptsStream(), &CustomScriptsStream::scriptsChanged, [&] { ++events; });
  s->deleteScript("nothing");
  EXPECT_FALSE(fs::exists(file()));
  EXPECT_EQ(events, 0);

  writeFile(Json::array({{{"id", "1"}, {"name", "a b"}, {"executionTimeoutSeconds", 10},
                          {"updatedAt", "2026-01-02T00:00:00.000Z"}, {"extra", true}}}));
  s->deleteScript("unknown");
  EXPECT_EQ(events, 1);
  EXPECT_EQ(fileJson(), Json::array({{{"id", "1"}, {"name", "a_b"}, {"script", ""}, {"scriptType", "session"},
                                      {"usedMetrics", Json::array()}, {"resultQuerableVariables", Json::array()},
                                      {"executionTimeoutSeconds", 10}, {"updatedAt", "2026-01-02T00:00:00.000Z"}}}));
}

TEST_F(CustomScriptStoreFile, EachStoreObjectTellsOnlyItsOwnListeners) {
  auto first = store();
  auto second = store();
  std::vector<std::vector<std::string>> firstEvents;
  int secondEvents = 0;
  QObject::connect(first->scriptsStream(), &CustomScriptsStream::scriptsChanged,
                   [&](const std::vector<CustomKestrunScript>& list) { firstEvents.push_back(namesOf(list)); });
  QObject::connect(second->scriptsStream(), &CustomScriptsStream::scriptsChanged, [&] { ++secondEvents; });
  save(*first, "a");
  save(*first, "b");
  EXPECT_EQ(firstEvents, (std::vector<std::vector<std::string>>{{"a"}, {"a", "b"}}));
  EXPECT_EQ(secondEvents, 0);
  EXPECT_EQ(namesOf(second->getScripts()), (std::vector<std::string>{"a", "b"}));  // the file is shared
}

TEST_F(CustomScriptStoreFile, MetricFailuresAreLoggedAndTheSaveGoesOn) {
  LogCapture log;
  metrics_->failingName = "custom.bad";
  auto s = store();
  save(*s, "script", results({"good", "bad", "custom.also_good"}));
  std::vector<std::string> names;
  for (const auto& m : metrics_->all()) names.push_back(m.name);
  EXPECT_EQ(names, (std::vector<std::string>{"custom.good", "custom.also_good"}));
  EXPECT_TRUE(log.contains("Error creating custom metric for script result variable bad: disk full"));

  metrics_->failReads = true;
  save(*s, "script", results({"good"}));
  EXPECT_TRUE(log.contains("Error deleting custom metrics for script " + s->getScripts()[0].id +
                           ": metrics unreadable"));
  EXPECT_EQ(s->getScripts().size(), 1u);
}

// Fifty distinct scripts saved from two threads through two store objects of the same file.
TEST_F(CustomScriptStoreFile, ConcurrentSavesFromTwoThreadsLoseNothing) {
  auto first = store();
  auto second = store();
  auto saveMany = [this](FileCustomScriptRepository& s, const std::string& prefix) {
    for (int i = 0; i < 25; ++i) save(s, prefix + std::to_string(i), results({(prefix + std::to_string(i)).c_str()}));
  };
  std::thread a(guarded([&] { saveMany(*first, "a"); }));
  std::thread b(guarded([&] { saveMany(*second, "b"); }));
  a.join();
  b.join();
  EXPECT_EQ(fileJson().size(), 50u);
  EXPECT_EQ(first->getScripts().size(), 50u);
  EXPECT_EQ(metrics_->all().size(), 50u);
}

TEST_F(CustomScriptStoreFile, DeletesOverlappingSavesLoseNothing) {
  auto s = store();
  for (int i = 0; i < 20; ++i) save(*s, "old" + std::to_string(i));
  std::vector<std::string> ids;
  for (const auto& script : s->getScripts()) ids.push_back(script.id);
  auto other = store();
  std::thread saver(guarded([&] {
    for (int i = 0; i < 20; ++i) save(*s, "new" + std::to_string(i));
  }));
  std::thread deleter(guarded([&] {
    for (const auto& id : ids) other->deleteScript(id);
  }));
  saver.join();
  deleter.join();
  const auto names = namesOf(s->getScripts());
  ASSERT_EQ(names.size(), 20u);
  for (const auto& name : names) EXPECT_EQ(name.rfind("new", 0), 0u) << name;
}

// The configuration mirror's pull rewrites the same file under the same lock.
TEST_F(CustomScriptStoreFile, APullDuringSavesLosesNeitherSide) {
  const fs::path cloud = dir_.path().toStdString() + "/cloud";
  fs::create_directories(cloud);
  std::ofstream(cloud / "custom_scripts.json") << Json::array({{{"id", "cloud-1"}, {"name", "from_cloud"}}}).dump();
  auto s = store();
  const StorageTransitionConfigMergeService merge;
  std::atomic<bool> saving = true;
  std::thread saver([&] {
    guarded([&] {
      for (int i = 0; i < 25; ++i) save(*s, "local" + std::to_string(i));
    })();
    saving = false;
  });
  std::thread puller(guarded([&] {  // pulls for as long as the saves go on
    while (saving) merge.mergeICloudIntoLocal(cloud.string(), folder());
  }));
  saver.join();
  puller.join();
  const auto names = namesOf(s->getScripts());
  EXPECT_EQ(std::count(names.begin(), names.end(), "from_cloud"), 1);
  for (int i = 0; i < 25; ++i)
    EXPECT_EQ(std::count(names.begin(), names.end(), "local" + std::to_string(i)), 1) << i;
}

TEST_F(CustomScriptStoreFile, ScriptMetricsReachTheRelationalStore) {
  auto database = std::make_shared<KestrunDatabase>(dir_.path().toStdString() + "/data");
  auto s = std::make_shared<FileCustomScriptRepository>(
      nullptr, std::make_shared<SqliteCustomMetricRepository>(database, folder()), folder());
  save(*s, "hr_tss", results({"hr_tss", "custom.tss_per_hour"}));
  const std::string id = s->getScripts()[0].id;
  std::vector<std::pair<std::string, std::string>> rows;
  for (const auto& row : database->select("SELECT name, script_id FROM custom_metric_definitions ORDER BY name"))
    rows.emplace_back(row.requireText("name"), row.requireText("script_id"));
  EXPECT_EQ(rows, (std::vector<std::pair<std::string, std::string>>{{"hr_tss", id}, {"tss_per_hour", id}}));
  s->deleteScript(id);
  EXPECT_TRUE(database->select("SELECT name FROM custom_metric_definitions").empty());
  database->close();
}

// ---------------------------------------------------------------------------------------------- use cases

class CustomScriptStoreUseCases : public CustomScriptStoreFile {};

TEST_F(CustomScriptStoreUseCases, SaveAndDeleteAnswerSuccessOrTheirFailureTexts) {
  auto s = store();
  SaveCustomScriptUseCase saveUseCase(s, s);
  DeleteCustomScriptUseCase deleteUseCase(s, s);

  const auto saved = saveUseCase.call({"hr_tss", "code", ScriptType::date, {"training.distance"}, results({"hr_tss"})});
  ASSERT_TRUE(saved.isSuccess());
  const auto scripts = s->getScripts();
  ASSERT_EQ(scripts.size(), 1u);
  EXPECT_EQ(scripts[0].type, ScriptType::date);

  LogCapture log;
  const auto refused = saveUseCase.call({"a.b", "code", ScriptType::session, {}, {}});
  ASSERT_TRUE(refused.isFailure());
  EXPECT_EQ(refused.failure().message,
            "Failed to save script: Script name must contain only alphanumeric characters, hyphens, and underscores");
  EXPECT_TRUE(log.contains("SaveCustomScriptUseCase: Local write failed"));
  const auto blank = saveUseCase.call({" ", "code", ScriptType::session, {}, {}});
  ASSERT_TRUE(blank.isFailure());
  EXPECT_EQ(blank.failure().message, "Failed to save script: Script name cannot be empty");

  ASSERT_TRUE(deleteUseCase.call({scripts[0].id}).isSuccess());
  EXPECT_TRUE(s->getScripts().empty());
  EXPECT_TRUE(metrics_->all().empty());
}

TEST_F(CustomScriptStoreUseCases, FileErrorsBecomeFailures) {
  // The settings "folder" is a file: nothing can be written beneath it.
  const std::string blocked = dir_.path().toStdString() + "/blocked";
  std::ofstream(blocked) << "x";
  auto s = std::make_shared<FileCustomScriptRepository>(nullptr, metrics_, blocked);
  const auto saved = SaveCustomScriptUseCase(s, s).call({"name", "code", ScriptType::session, {}, {}});
  ASSERT_TRUE(saved.isFailure());
  EXPECT_EQ(saved.failure().message.rfind("Failed to save script: ", 0), 0u);

  // A store that cannot write refuses through the same path.
  class ReadOnlyScripts : public AbstractCustomScriptRepository {
    std::vector<CustomKestrunScript> getScripts() override { return {}; }
  };
  const auto refused = DeleteCustomScriptUseCase(std::make_shared<ReadOnlyScripts>(), nullptr).call({"id"});
  ASSERT_TRUE(refused.isFailure());
  EXPECT_EQ(refused.failure().message, "Failed to delete script: This script store cannot be written");
}

// With the data folder on iCloud Drive, a deleted script leaves a tombstone under "customScripts", so the
// mirror's next merge does not bring it back from the other copy; a save only schedules the upload.
TEST(CustomScriptStoreICloud, ADeleteLeavesATombstoneAndASaveSchedulesAnUpload) {
  struct CountingScheduler : ICloudConfigUploadScheduler {
    int uploads = 0;
    void scheduleUpload() override { ++uploads; }
  };
  struct AcceptingScripts : AbstractCustomScriptRepository {
    std::vector<CustomKestrunScript> getScripts() override { return {}; }
    void saveScript(const std::string&, const std::string&, ScriptType, const std::vector<std::string>&,
                    const std::vector<KestrunQuerableMetric>&) override {}
    void deleteScript(const std::string&) override {}
  };
  testing::TemporaryDevice device;
  auto& c = ServiceContainer::instance();
  SettingsModel settings;
  settings.storageLocation = StorageLocation::iCloudDrive;
  c.put<SettingsNotifier>(std::make_shared<SettingsNotifier>(
      settings, std::make_shared<FileSettingsRepository>(device.preferences(), std::make_shared<InMemorySecretStore>())));
  auto scheduler = c.put<ICloudConfigUploadScheduler>(std::make_shared<CountingScheduler>());
  auto store = std::make_shared<AcceptingScripts>();

  EXPECT_TRUE(SaveCustomScriptUseCase(store, store).call({"a", "", ScriptType::session, {}, {}}).isSuccess());
  EXPECT_TRUE(ICloudConfigTombstones::load(device.documents() + "/kestrun").empty());
  EXPECT_TRUE(DeleteCustomScriptUseCase(store, store).call({"script-1"}).isSuccess());
  auto tombstones = ICloudConfigTombstones::load(device.documents() + "/kestrun");
  EXPECT_EQ(tombstones["customScripts"].count("script-1"), 1u);
  EXPECT_EQ(static_cast<CountingScheduler&>(*scheduler).uploads, 2);
  c.deleteAll();
}

// ---------------------------------------------------------------------------------------------- merge

TEST_F(CustomScriptStoreFile, TheConfigurationMergeWritesScriptsThroughTheirCodec) {
  const fs::path cloud = dir_.path().toStdString() + "/cloud";
  fs::create_directories(cloud);
  writeFile(Json::array({{{"extra", 1}, {"name", "local"}, {"id", "l"}, {"executionTimeoutSeconds", 10}}}));
  std::ofstream(cloud / "custom_scripts.json")
      << Json::array({{{"id", "c"}, {"name", "cloud"}, {"scriptType", "date"}}}).dump();
  StorageTransitionConfigMergeService().mergeICloudIntoLocal(cloud.string(), folder());
  const Json merged = fileJson();
  ASSERT_EQ(merged.size(), 2u);
  EXPECT_EQ(merged[0].dump(), CustomKestrunScript::fromMap({{"id", "l"}, {"name", "local"}, {"executionTimeoutSeconds", 10}})
                                  .toMap()
                                  .dump());
  EXPECT_EQ(merged[1]["scriptType"], "date");

  // A script entry that does not read stops the run, as for every merged record.
  std::ofstream(cloud / "custom_scripts.json") << Json::array({{{"id", "nameless"}}}).dump();
  EXPECT_THROW(StorageTransitionConfigMergeService().mergeICloudIntoLocal(cloud.string(), folder()), ArgumentError);
}

}  // namespace
}  // namespace kestrun
