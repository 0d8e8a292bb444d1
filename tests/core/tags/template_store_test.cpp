// Workout templates: the map form, the SQLite store with its one-time import of
// "training_session_templates.json", the aggregate write with its tag links, the live list, the write use
// cases over the local-first base, and the template tag helpers.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <thread>

#include "core/common/uuid.h"
#include "core/data/database/kestrun_database.h"
#include "core/features/planning/templates/sqlite_training_session_template_repository.h"
#include "core/features/planning/templates/template_tag_helpers.h"
#include "core/features/planning/templates/usecases/training_session_template_use_cases.h"
#include "core/features/tags/sql_tag_repository.h"
#include "core/kernel/clock.h"
#include "core/kernel/errors.h"
#include "core/kernel/service_container.h"
#include "core/settings/file_settings_repository.h"
#include "core/settings/neighbours/icloud_config_upload_scheduler.h"
#include "core/settings/secret_store.h"
#include "core/settings/settings_notifier.h"
#include "core/settings/settings_test_support.h"
#include "core/settings/storage_transition/icloud_config_tombstones.h"
#include "support/log_capture.h"

namespace kestrun {
namespace template_store_test {

std::vector<std::string> keysOf(const Json& map) {
  std::vector<std::string> keys;
  for (auto it = map.begin(); it != map.end(); ++it) keys.push_back(it.key());
  return keys;
}

WorkoutStep timedStep(const std::string& name, double seconds, std::optional<IntensityTarget> target = {}) {
  WorkoutStep s;
  s.name = name;
  s.length = {LengthUnit::second, seconds};
  s.intensityTarget = std::move(target);
  return s;
}

TrainingSessionTemplate fullTemplate() {
  TrainingSessionTemplate t("t-1", "Threshold", WorkoutType::run, DateTime::local(2025, 2, 3, 7, 0, 0, 250));
  t.description = "Two blocks";
  t.totalTimePlanned = 1.25;
  t.tssPlanned = 80;
  t.structureDisplayUnit = "kilometer";
  WorkoutStep repeat = timedStep("Main", 0);
  repeat.type = StepType::repetition;
  repeat.steps = std::vector<WorkoutStep>{timedStep("On", 480, IntensityTarget{IntensityUnit::pace, 255, 250, 260}),
                                          timedStep("Off", 120)};
  repeat.repeatCondition = RepeatCondition::stepCount(2);
  WorkoutStep spin = timedStep("Spin", 60);
  spin.cadenceTarget = CadenceTarget{"rpm", 90, 100};
  spin.openDuration = true;
  t.structure = {timedStep("Warm", 600), repeat, spin};
  t.modifiedDate = DateTime::local(2025, 2, 4, 8);
  t.garminWorkoutId = "987";
  t.integration = IntegrationMetadata{"intervals", "w-5", DateTime::utc(2025, 2, 4), std::nullopt};
  t.fileVersion = "2";
  t.updatedAt = DateTime::utc(2025, 2, 4, 9);
  return t;
}

// ---- the model

TEST(TemplateModel, MapFormKeepsKeyOrderAndReadsBackEveryField) {
  const auto t = fullTemplate();
  const Json map = t.toMap();
  EXPECT_EQ(keysOf(map), (std::vector<std::string>{"id", "title", "description", "workoutType", "totalTimePlanned",
                                                   "distancePlanned", "tssPlanned", "ifPlanned", "caloriesPlanned",
                                                   "energyPlanned", "elevationGainPlanned", "structure",
                                                   "structureDisplayUnit", "tagIds", "createdDate", "modifiedDate",
                                                   "garminWorkoutId", "integration", "fileVersion", "updatedAt"}));
  EXPECT_TRUE(map["distancePlanned"].is_null());
  EXPECT_EQ(map["createdDate"], t.createdDate.millisecondsSinceEpoch());
  EXPECT_EQ(keysOf(map["structure"][1]), (std::vector<std::string>{"intensityClass", "name", "length", "type", "steps", "repeatCondition"}));
  EXPECT_EQ(map["structure"][0]["length"].dump(), R"({"unit":"second","value":600.0})");

  const auto back = TrainingSessionTemplate::fromMap(Json::parse(t.toJson()));
  EXPECT_EQ(back.toMap(), map);
  EXPECT_EQ(back.createdDate, t.createdDate);  // local, to the millisecond
  EXPECT_EQ(back.structure[1].steps->at(0).intensityTarget->minValue, 250);
  EXPECT_EQ(back.structure[2].openDuration, true);

  TrainingSessionTemplate bare("t-2", "Easy", WorkoutType::bike, DateTime::local(2025, 1, 1));
  EXPECT_FALSE(bare.toMap().contains("garminWorkoutId"));
  EXPECT_FALSE(bare.toMap().contains("fileVersion"));
}

TEST(TemplateModel, ReadingIsTolerantOfNamesAndOlderKeysButNotOfShapes) {
  const auto minimal = TrainingSessionTemplate::fromMap(Json{{"createdDate", 0}});
  EXPECT_EQ(minimal.id, "");
  EXPECT_EQ(minimal.workoutType, WorkoutType::other);
  EXPECT_EQ(minimal.structureDisplayUnit, "meter");
  EXPECT_TRUE(minimal.structure.empty() && minimal.tagIds.empty());

  const Json step = Json{{"intensityClass", "REST"},
                         {"length", Json{{"unit", "KILOMETER"}}},
                         {"type", "Repetition"},
                         {"intensity_target", Json{{"unit", "heartrate"}, {"value", 150}}},
                         {"repeat_condition", Json{{"type", "time"}}}};
  const auto read = TrainingSessionTemplate::fromMap(
      Json{{"createdDate", 1}, {"workoutType", "Run"}, {"tags", {"a"}}, {"structure", Json::array({step})}});
  EXPECT_EQ(read.workoutType, WorkoutType::other);  // sport names match exactly
  EXPECT_EQ(read.tagIds, std::vector<std::string>{"a"});
  const WorkoutStep& s = read.structure.at(0);
  EXPECT_EQ(s.intensityClass, IntensityClass::rest);
  EXPECT_EQ(s.length.unit, LengthUnit::kilometer);
  EXPECT_EQ(s.length.value, 0);
  EXPECT_EQ(s.type, StepType::repetition);
  EXPECT_EQ(s.intensityTarget->unit, IntensityUnit::heartRate);
  EXPECT_EQ(s.repeatCondition->value, 1);
  EXPECT_FALSE(s.steps.has_value());
  EXPECT_TRUE(read.toMap()["structure"][0].contains("intensityTarget"));
  EXPECT_EQ(TrainingSessionTemplate::fromMap(Json{{"createdDate", 1}, {"tags", {"a"}}, {"tagIds", {"b"}}}).tagIds,
            std::vector<std::string>{"b"});
  EXPECT_EQ(WorkoutStep::fromMap(Json{{"intensityClass", "warm_up"}, {"length", Json::object()}}).intensityClass,
            IntensityClass::active);

  for (const Json& bad : {Json{{"id", "x"}}, Json{{"createdDate", 1.5}}, Json{{"createdDate", 1}, {"modifiedDate", "x"}},
                          Json{{"createdDate", 1}, {"tagIds", {1}}}, Json{{"createdDate", 1}, {"title", 3}},
                          Json{{"createdDate", 1}, {"tssPlanned", "80"}},
                          Json{{"createdDate", 1}, {"structure", Json::array({Json{{"name", "no length"}}})}},
                          Json{{"createdDate", 1}, {"structure", Json::array({Json{{"length", 5}}})}}})
    EXPECT_THROW(TrainingSessionTemplate::fromMap(bad), TypeError) << bad.dump();
}

TEST(TemplateModel, EqualityIsIdentityAndCopyWithCannotClear) {
  auto a = fullTemplate();
  auto b = a;
  b.structure.clear();
  b.tagIds = {"x"};
  EXPECT_EQ(a, b);
  EXPECT_EQ(std::hash<TrainingSessionTemplate>()(a), std::hash<TrainingSessionTemplate>()(b));
  b.workoutType = WorkoutType::bike;
  EXPECT_NE(a, b);

  const auto renamed = a.copyWith({.title = "Renamed", .description = std::nullopt});
  EXPECT_EQ(renamed.title, "Renamed");
  EXPECT_EQ(renamed.description, "Two blocks");
  EXPECT_EQ(renamed.structure.size(), 3u);
  EXPECT_EQ(renamed.fileVersion, "2");
  EXPECT_EQ(a.toString(), "TrainingSessionTemplate(id: t-1, title: Threshold, workoutType: WorkoutType.run, structure: 3 steps)");
}

// ---- the store

class SequentialV4 : public UuidGenerator {
 public:
  std::string v4() const override { return "uuid-" + std::to_string(++next_); }

 private:
  mutable std::atomic<int> next_{0};
};

class TemplateRepository : public ::testing::Test {
 protected:
  void SetUp() override {
    database_ = std::make_shared<KestrunDatabase>(dir_.path().toStdString() + "/data");
    std::filesystem::create_directories(settingsFolder());
    setClock(clock_);
    for (const char* id : {"a", "b", "c"})
      database_->execute("INSERT INTO abstract_tags (id, tag_type_code, custom_name, integration, color) VALUES (?, ?, NULL, 'kestrun', '#808080')",
                         {std::string(id), std::string("kind_") + id});
  }
  void TearDown() override {
    setClock(nullptr);
    database_->close();
  }

  std::string settingsFolder() const { return dir_.path().toStdString() + "/settings"; }
  void writeLegacy(const std::string& text) {
    std::ofstream(settingsFolder() + "/training_session_templates.json", std::ios::binary) << text;
  }
  std::shared_ptr<SqliteTrainingSessionTemplateRepository> repository() {
    return std::make_shared<SqliteTrainingSessionTemplateRepository>(database_, settingsFolder(),
                                                                     std::make_shared<SequentialV4>());
  }
  bool markerRecorded() {
    return !database_->select("SELECT 1 FROM local_storage_migrations WHERE migration_key = ?",
                              {std::string("training-session-templates-json-to-sqlite-v1")})
                .empty();
  }
  // Link rows of a template in the order they were written.
  std::vector<std::string> links(const std::string& templateId) {
    std::vector<std::string> out;
    for (const auto& row : database_->select("SELECT abstract_tag_id FROM template_tags WHERE template_id = ? ORDER BY rowid",
                                             {templateId}))
      out.push_back(row.requireText("abstract_tag_id"));
    return out;
  }
  int64_t rowCount() { return database_->select("SELECT COUNT(*) AS n FROM training_session_templates").at(0).requireInt("n"); }
  static TrainingSessionTemplate simple(const std::string& id, const std::string& title, DateTime created,
                                        std::vector<std::string> tags = {}) {
    TrainingSessionTemplate t(id, title, WorkoutType::run, created);
    t.structure = {timedStep("Run", 1800)};
    t.tagIds = std::move(tags);
    return t;
  }
  static std::vector<std::string> idsOf(const std::vector<TrainingSessionTemplate>& list) {
    std::vector<std::string> out;
    for (const auto& t : list) out.push_back(t.id);
    return out;
  }

  QTemporaryDir dir_;
  std::shared_ptr<KestrunDatabase> database_;
  std::shared_ptr<FakeClock> clock_ = std::make_shared<FakeClock>(DateTime::utc(2025, 4, 6, 8, 30));
};

TEST_F(TemplateRepository, AFirstReadWithoutLegacyFileMarksTheImportDoneForGood) {
  auto store = repository();
  EXPECT_TRUE(store->getTemplates().empty());
  EXPECT_TRUE(markerRecorded());
  writeLegacy(Json::array({simple("late", "Late", DateTime::local(2024, 1, 1)).toMap()}).dump());
  EXPECT_TRUE(store->getTemplates().empty());
  EXPECT_TRUE(repository()->getTemplates().empty());  // a later run finds the marker
}

TEST_F(TemplateRepository, ABrokenLegacyFileFailsEveryCallAndWritesNothing) {
  struct Case {
    const char* text;
    const char* error;
  };
  for (const auto& c : std::vector<Case>{{R"({"id": "t"})", "Training templates JSON must be an array"},
                                         {R"([{"id": "t", "createdDate": 1}, {"id": "u"}])", "createdDate"},
                                         {"[1, 2", "not valid JSON"}}) {
    SCOPED_TRACE(c.text);
    writeLegacy(c.text);
    auto store = repository();
    for (int attempt = 0; attempt < 2; ++attempt) {
      try {
        store->getTemplates();
        ADD_FAILURE() << "no error";
      } catch (const std::exception& e) {
        EXPECT_NE(std::string(e.what()).find(c.error), std::string::npos) << e.what();
      }
    }
    EXPECT_THROW(store->saveTemplate(simple("s", "S", DateTime::local(2025, 1, 1))), std::exception);
    EXPECT_FALSE(markerRecorded());
    EXPECT_EQ(rowCount(), 0);
  }
}

TEST_F(TemplateRepository, TheLegacyImportKeepsKnownTagsAndFormerLinksOfAnExistingId) {
  auto store = repository();
  // A row the table already holds, then a legacy file naming the same id: as after a partial earlier import.
  database_->execute("INSERT INTO training_session_templates (id, title, workout_type, structure_json, created_date) VALUES ('t-1', 'Old', 'bike', '[]', 0)");
  database_->execute("INSERT INTO template_tags (id, template_id, abstract_tag_id, created_date) VALUES ('t-1_c', 't-1', 'c', 0)");
  writeLegacy(Json::array({simple("t-1", "Imported", DateTime::local(2024, 5, 1), {"b", "zzz", "a"}).toMap(),
                           simple("t-2", "Second", DateTime::local(2024, 6, 1)).toMap()})
                  .dump(2));
  testing::LogCapture log;
  const auto list = store->getTemplates();
  EXPECT_TRUE(log.contains("Imported 2 training templates from JSON to SQLite"));
  ASSERT_EQ(idsOf(list), (std::vector<std::string>{"t-1", "t-2"}));
  EXPECT_EQ(list[0].title, "Imported");
  EXPECT_EQ(list[0].tagIds, (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(links("t-1"), (std::vector<std::string>{"c", "b", "a"}));
  EXPECT_TRUE(markerRecorded());

  // The same unknown id through the aggregate write is refused.
  auto again = list[0];
  again.tagIds = {"zzz"};
  try {
    store->updateTemplate(again);
    ADD_FAILURE() << "no error";
  } catch (const StateError& e) {
    EXPECT_STREQ(e.what(), "Template references unknown tag IDs: [zzz]");
  }
}

TEST_F(TemplateRepository, ConcurrentFirstCallersShareOneImport) {
  writeLegacy(Json::array({simple("t-1", "Imported", DateTime::local(2024, 5, 1)).toMap()}).dump());
  auto store = repository();
  testing::LogCapture log;
  std::vector<std::thread> callers;
  std::atomic<int> seen{0};
  for (int i = 0; i < 4; ++i)
    callers.emplace_back([&] { seen += static_cast<int>(store->getTemplates().size()); });
  for (auto& t : callers) t.join();
  EXPECT_EQ(seen, 4);
  int importLines = 0;
  for (const auto& line : log.lines()) importLines += line.find("Imported 1 training templates") != std::string::npos;
  EXPECT_EQ(importLines, 1);
}

TEST_F(TemplateRepository, SavesGiveNewIdsAndOverwriteAndLinksFollowFirstOccurrence) {
  auto store = repository();
  auto fresh = simple("", "New", DateTime::local(2020, 1, 1), {"b", "a", "b"});
  store->saveTemplate(fresh);
  auto list = store->getTemplates();
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].id, "uuid-1");
  EXPECT_EQ(list[0].createdDate, clock_->now().toUtc());
  EXPECT_EQ(list[0].tagIds, (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(links("uuid-1"), (std::vector<std::string>{"b", "a"}));

  auto edited = list[0].copyWith({.title = "Renamed", .tagIds = std::vector<std::string>{}});
  edited.description = std::nullopt;
  store->saveTemplate(edited);
  list = store->getTemplates();
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].title, "Renamed");
  EXPECT_TRUE(links("uuid-1").empty());  // an empty tag list removes every link

  clock_->advance(std::chrono::hours(2));
  store->updateTemplate(simple("elsewhere", "Inserted by update", DateTime::local(2021, 1, 1)));
  const auto updated = store->getTemplates();
  EXPECT_EQ(idsOf(updated), (std::vector<std::string>{"elsewhere", "uuid-1"}));
  EXPECT_EQ(updated[0].modifiedDate, clock_->now().toUtc());
}

TEST_F(TemplateRepository, AnUnknownTagLeavesTheStoredTemplateAndLinksAsTheyWere) {
  auto store = repository();
  store->saveTemplate(simple("t", "Kept", DateTime::local(2025, 1, 1), {"a"}));
  try {
    store->saveTemplate(simple("t", "Changed", DateTime::local(2025, 1, 1), {"y", "a", "x"}));
    ADD_FAILURE() << "no error";
  } catch (const StateError& e) {
    EXPECT_STREQ(e.what(), "Template references unknown tag IDs: [x, y]");
  }
  const auto list = store->getTemplates();
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].title, "Kept");
  EXPECT_EQ(links("t"), std::vector<std::string>{"a"});
}

TEST_F(TemplateRepository, ReadsOrderByCreationThenIdAndGiveUtcDateTimes) {
  auto store = repository();
  const DateTime same = DateTime::local(2025, 1, 1, 10, 0, 0, 700);
  store->saveTemplate(simple("b", "B", same));
  store->saveTemplate(simple("a", "A", same));
  store->saveTemplate(simple("0", "Earliest", DateTime::local(2024, 1, 1)));
  const auto list = store->getTemplates();
  EXPECT_EQ(idsOf(list), (std::vector<std::string>{"0", "a", "b"}));
  EXPECT_TRUE(list[1].createdDate.isUtc());
  EXPECT_EQ(list[1].createdDate, DateTime::fromSecondsSinceEpoch(same.secondsSinceEpoch(), true));  // whole seconds

  const auto full = fullTemplate();
  store->saveTemplate(full);
  auto back = store->getTemplateByIntegrationId("w-5");
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(back->structure.size(), 3u);
  EXPECT_EQ(back->structure[1].steps->size(), 2u);
  EXPECT_EQ(back->integration, full.integration);
  EXPECT_EQ(back->garminWorkoutId, "987");
  EXPECT_EQ(back->structureDisplayUnit, "kilometer");
  EXPECT_EQ(back->updatedAt, full.updatedAt);
  EXPECT_EQ(back->toMap()["structure"], full.toMap()["structure"]);
  EXPECT_FALSE(store->getTemplateByIntegrationId("w-6").has_value());
  auto twin = full;
  twin.id = "t-twin";
  store->saveTemplate(twin);
  EXPECT_THROW(store->getTemplateByIntegrationId("w-5"), StateError);
}

TEST_F(TemplateRepository, AStoredRowThatDoesNotDecodeFailsTheRead) {
  auto store = repository();
  store->saveTemplate(simple("t", "T", DateTime::local(2025, 1, 1)));
  for (const char* update : {"UPDATE training_session_templates SET structure_json = '{}'",
                             "UPDATE training_session_templates SET structure_json = '[]', integration_json = '[1]'"}) {
    database_->execute(update);
    EXPECT_THROW(store->getTemplates(), std::exception) << update;
  }
  database_->execute("UPDATE training_session_templates SET integration_json = NULL, workout_type = 'kayak'");
  EXPECT_EQ(store->getTemplates().at(0).workoutType, WorkoutType::other);
}

TEST_F(TemplateRepository, DeletingRemovesRowAndLinksAndTheStreamFollowsEveryWrite) {
  auto store = repository();
  std::mutex mutex;
  std::vector<std::vector<std::string>> emitted;
  auto watch = store->templatesStream([&](std::vector<TrainingSessionTemplate> list) {
    std::lock_guard lock(mutex);
    emitted.push_back(idsOf(list));
  });
  ASSERT_NE(watch, nullptr);
  store->saveTemplate(simple("T", "Doomed", DateTime::local(2025, 1, 1), {"a", "b"}));
  store->saveTemplate(simple("U", "Stays", DateTime::local(2025, 1, 2)));
  createAndAddTemplateTag(*database_, "U", "kind_c", "0xFF000000");  // a link change alone
  store->deleteTemplate("T");
  store->deleteTemplate("missing");
  EXPECT_EQ(database_->select("SELECT COUNT(*) AS n FROM template_tags WHERE template_id = 'T'").at(0).requireInt("n"), 0);
  std::lock_guard lock(mutex);
  ASSERT_GE(emitted.size(), 5u);
  EXPECT_TRUE(emitted.front().empty());
  EXPECT_EQ(emitted[1], (std::vector<std::string>{"T"}));
  EXPECT_EQ(emitted.back(), std::vector<std::string>{"U"});
  EXPECT_EQ(store->getTemplates().at(0).tagIds, std::vector<std::string>{"c"});
}

TEST_F(TemplateRepository, AStreamWhoseImportFailsDeliversTheErrorAndEnds) {
  writeLegacy("{}");
  auto store = repository();
  std::string error;
  int lists = 0;
  auto watch = store->templatesStream([&](std::vector<TrainingSessionTemplate>) { ++lists; },
                                      [&](const std::string& e) { error = e; });
  EXPECT_EQ(watch, nullptr);
  EXPECT_EQ(error, "Training templates JSON must be an array");
  EXPECT_EQ(lists, 0);
}

// ---- the tag helpers

TEST_F(TemplateRepository, TagsAddedByNameReuseAMatchingEntryOrMakeOne) {
  database_->execute("UPDATE abstract_tags SET custom_name = 'long run' WHERE id = 'a'");
  EXPECT_EQ(createAndAddTemplateTag(*database_, "t", "Long Run", "0xFF10B981"), "a");
  const std::string made = createAndAddTemplateTag(*database_, "t", "Hill Reps", "0xFF10B981");
  EXPECT_EQ(made, "template_" + std::to_string(clock_->now().millisecondsSinceEpoch()) + "_hill_reps");
  const auto row = database_->select("SELECT tag_type_code, custom_name, integration, color FROM abstract_tags WHERE id = ?", {made});
  ASSERT_EQ(row.size(), 1u);
  EXPECT_EQ(row[0].requireText("tag_type_code"), "Hill Reps");
  EXPECT_EQ(row[0].requireText("integration"), "kestrun_template");
  EXPECT_EQ(row[0].requireText("color"), "0xFF10B981");
  const auto tags = getTemplateTagsWithColors(*database_, "t");
  ASSERT_EQ(tags.size(), 2u);
  EXPECT_EQ(tags[0].templateTag.id, "t_a");

  database_->execute("UPDATE abstract_tags SET custom_name = 'kind_a' WHERE id = 'b'");  // two entries answer to kind_a
  const auto before = database_->select("SELECT COUNT(*) AS n FROM abstract_tags").at(0).requireInt("n");
  EXPECT_THROW(createAndAddTemplateTag(*database_, "t", "KIND_A", "0xFF000000"), StateError);
  EXPECT_EQ(database_->select("SELECT COUNT(*) AS n FROM abstract_tags").at(0).requireInt("n"), before);

  const std::vector<std::string> colors = {"0xFF3B82F6", "0xFF10B981", "0xFFF59E0B", "0xFFEF4444",
                                           "0xFF8B5CF6", "0xFF06B6D4", "0xFFF97316", "0xFF84CC16"};
  for (int step = 0; step < 8; ++step) {
    const int64_t millis = clock_->now().millisecondsSinceEpoch();
    EXPECT_EQ(getDefaultTagColor(), colors[static_cast<size_t>(millis % 8)]);
    clock_->advance(std::chrono::milliseconds(1));
  }
}

// ---- the use cases

class CountingUploads : public ICloudConfigUploadScheduler {
 public:
  int uploads = 0;
  void scheduleUpload() override { ++uploads; }
};

class TemplateUseCase : public TemplateRepository {
 protected:
  void TearDown() override {
    ServiceContainer::instance().deleteAll();
    TemplateRepository::TearDown();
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

TEST_F(TemplateUseCase, AnUnknownTagComesBackAsAFailureAndChangesNothing) {
  onStorage(StorageLocation::defaultLocation);
  auto store = repository();
  ASSERT_TRUE(SaveTrainingSessionTemplateUseCase(store).call({simple("t", "Kept", DateTime::local(2025, 1, 1))}).isSuccess());
  testing::LogCapture log;
  const auto saved = SaveTrainingSessionTemplateUseCase(store).call({simple("t", "Changed", DateTime::local(2025, 1, 1), {"x"})});
  ASSERT_TRUE(saved.isFailure());
  EXPECT_EQ(saved.failure().message, "Failed to save template: Template references unknown tag IDs: [x]");
  EXPECT_TRUE(log.contains("SaveTrainingSessionTemplateUseCase: Local write failed"));
  const auto updated = UpdateTrainingSessionTemplateUseCase(store).call({simple("t", "Changed", DateTime::local(2025, 1, 1), {"x"})});
  ASSERT_TRUE(updated.isFailure());
  EXPECT_EQ(updated.failure().message, "Failed to update template: Template references unknown tag IDs: [x]");
  EXPECT_EQ(store->getTemplates().at(0).title, "Kept");
}

TEST_F(TemplateUseCase, OnICloudDriveWritesScheduleTheUploadAndADeleteLeavesATombstone) {
  onStorage(StorageLocation::iCloudDrive);
  auto store = repository();
  EXPECT_TRUE(SaveTrainingSessionTemplateUseCase(store).call({simple("", "New", DateTime::local(2025, 1, 1))}).isSuccess());
  EXPECT_TRUE(UpdateTrainingSessionTemplateUseCase(store).call({simple("uuid-1", "Edited", DateTime::local(2025, 1, 1))}).isSuccess());
  EXPECT_EQ(uploads_->uploads, 2);
  EXPECT_TRUE(tombstones().empty());
  EXPECT_TRUE(DeleteTrainingSessionTemplateUseCase(store).call({"uuid-1"}).isSuccess());
  EXPECT_EQ(tombstones()["trainingTemplates"].count("uuid-1"), 1u);
  EXPECT_TRUE(store->getTemplates().empty());
}

TEST_F(TemplateUseCase, ADeleteThatFailsKeepsTheTemplateAndSaysWhy) {
  onStorage(StorageLocation::defaultLocation);
  writeLegacy("{}");
  const auto deleted = DeleteTrainingSessionTemplateUseCase(repository()).call({"t"});
  ASSERT_TRUE(deleted.isFailure());
  EXPECT_EQ(deleted.failure().message, "Failed to delete template: Training templates JSON must be an array");
  EXPECT_EQ(uploads_->uploads, 0);
}

}  // namespace template_store_test
}  // namespace kestrun
