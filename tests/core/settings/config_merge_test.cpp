// The configuration merge between two devices' settings folders and the shared cloud folder: tombstones,
// newest-wins, atomic writes with backup recovery, and ids that would leave their folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "core/kernel/clock.h"
#include "core/kernel/errors.h"
#include "core/settings/storage_transition/atomic_file_write.h"
#include "core/settings/storage_transition/icloud_config_tombstones.h"
#include "core/settings/storage_transition/storage_transition_config_merge_service.h"
#include "settings_test_support.h"

namespace fs = std::filesystem;

namespace kestrun {
namespace {

using testing::LogCapture;

std::string readText(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream b;
  b << in.rdbuf();
  return b.str();
}
void writeText(const fs::path& p, const std::string& text) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << text;
}
Json readJson(const fs::path& p) { return Json::parse(readText(p)); }

Json metric(const std::string& id, const std::string& updatedAt, const std::string& name = "m") {
  return Json{{"id", id}, {"name", name}, {"updatedAt", updatedAt}};
}

std::vector<std::string> ids(const Json& array) {
  std::vector<std::string> out;
  for (const auto& e : array) out.push_back(e["id"]);
  return out;
}

// Two devices and the cloud folder they share.
struct TwoDevices : ::testing::Test {
  QTemporaryDir root;
  fs::path deviceA = fs::path(root.path().toStdString()) / "a";
  fs::path deviceB = fs::path(root.path().toStdString()) / "b";
  fs::path cloud = fs::path(root.path().toStdString()) / "cloud";
  StorageTransitionConfigMergeService merge;

  void SetUp() override {
    for (const auto& p : {deviceA, deviceB, cloud}) fs::create_directories(p);
  }
  void push(const fs::path& device) { merge.mergeLocalIntoICloud(cloud.string(), device.string()); }
  StorageTransitionConfigMergeResult pull(const fs::path& device) {
    return merge.mergeICloudIntoLocal(cloud.string(), device.string());
  }
  int conflictsOf(const StorageTransitionConfigMergeResult& r, ConfigMergeKind kind) {
    for (const auto& s : r.summaries)
      if (s.kind == kind) return s.conflictCount;
    return -1;
  }
};

TEST_F(TwoDevices, ADeletionWithATombstoneReachesTheOtherDevice) {
  const Json both = Json::array({metric("keep", "2024-01-01T00:00:00.000Z"), metric("gone", "2024-01-01T00:00:00.000Z")});
  for (const auto& d : {deviceA, deviceB}) writeText(d / "custom_metrics.json", both.dump());
  push(deviceA);

  // Device A deletes "gone" later.
  writeText(deviceA / "custom_metrics.json", Json::array({both[0]}).dump());
  FakeClock clock(DateTime::utc(2024, 2, 1));
  ICloudConfigTombstones::markDeleted("customMetrics", "gone", deviceA.string(), clock);
  push(deviceA);
  EXPECT_EQ(ids(readJson(cloud / "custom_metrics.json")), std::vector<std::string>{"keep"});

  pull(deviceB);
  EXPECT_EQ(ids(readJson(deviceB / "custom_metrics.json")), std::vector<std::string>{"keep"});
  EXPECT_TRUE(ICloudConfigTombstones::isDeleted("customMetrics", "gone", std::nullopt,
                                                ICloudConfigTombstones::load(deviceB.string())));
}

TEST_F(TwoDevices, ARecordEditedAfterTheTombstoneSurvives) {
  writeText(deviceA / "custom_metrics.json", Json::array().dump());
  FakeClock clock(DateTime::utc(2024, 2, 1));
  ICloudConfigTombstones::markDeleted("customMetrics", "m1", deviceA.string(), clock);
  push(deviceA);

  // Device B edited the metric after A deleted it.
  writeText(deviceB / "custom_metrics.json", Json::array({metric("m1", "2024-02-02T00:00:00.000Z", "edited")}).dump());
  pull(deviceB);
  EXPECT_EQ(ids(readJson(deviceB / "custom_metrics.json")), std::vector<std::string>{"m1"});
  push(deviceB);
  pull(deviceA);
  const Json onA = readJson(deviceA / "custom_metrics.json");
  ASSERT_EQ(ids(onA), std::vector<std::string>{"m1"});
  EXPECT_EQ(onA[0]["name"], "edited");

  // A timestamp equal to the deletion instant counts as deleted.
  EXPECT_TRUE(ICloudConfigTombstones::isDeleted("customMetrics", "m1", DateTime::utc(2024, 2, 1),
                                                ICloudConfigTombstones::load(deviceA.string())));
}

TEST_F(TwoDevices, NewestWinsWithStampFallbacks) {
  struct Case {
    Json local, cloud;
    std::string winner;  // "local" or "cloud"
    const char* file;
    ConfigMergeKind kind;
  };
  // The tag is also the name, which the script records keep through their codec.
  auto rec = [](const std::string& tag, Json extra) {
    Json r = {{"id", "r1"}, {"name", tag}};
    r.update(extra);
    return r;
  };
  const std::vector<Case> cases{
      {rec("local", {{"updatedAt", "2024-01-01T00:00:00.000Z"}}), rec("cloud", {{"updatedAt", "2024-01-02T00:00:00.000Z"}}),
       "cloud", "saved_filters.json", ConfigMergeKind::filters},
      {rec("local", {{"updatedAt", "2024-01-02T00:00:00.000Z"}}), rec("cloud", {{"updatedAt", "2024-01-01T00:00:00.000Z"}}),
       "local", "saved_filters.json", ConfigMergeKind::filters},
      {rec("local", {{"updatedAt", "2024-01-01T00:00:00.000Z"}}), rec("cloud", {{"updatedAt", "2024-01-01T00:00:00.000Z"}}),
       "local", "saved_filters.json", ConfigMergeKind::filters},
      {rec("local", {{"createdAt", "2024-01-01T00:00:00.000Z"}}),
       rec("cloud", {{"updatedAt", "2024-03-01T00:00:00.000Z"}, {"createdAt", "2024-01-02T00:00:00.000Z"}}), "cloud",
       "custom_scripts.json", ConfigMergeKind::customScripts},
      {rec("local", Json::object()), rec("cloud", {{"updatedAt", "2024-01-02T00:00:00.000Z"}}), "local",
       "training_session_templates.json", ConfigMergeKind::trainingTemplates},
      {rec("local", {{"modifiedDate", "2024-01-01T00:00:00.000Z"}, {"createdAt", "2024-05-01T00:00:00.000Z"}}),
       rec("cloud", {{"modifiedDate", "2024-01-02T00:00:00.000Z"}, {"createdAt", "2024-01-01T00:00:00.000Z"}}), "cloud",
       "planned_training_sessions.json", ConfigMergeKind::plannedSessions},
  };
  for (const auto& c : cases) {
    writeText(deviceA / c.file, Json::array({c.local}).dump());
    writeText(cloud / c.file, Json::array({c.cloud}).dump());
    const auto result = pull(deviceA);
    const Json merged = readJson(deviceA / c.file);
    ASSERT_EQ(merged.size(), 1u) << c.file;
    EXPECT_EQ(merged[0]["name"], c.winner) << c.local.dump() << " vs " << c.cloud.dump();
    EXPECT_EQ(conflictsOf(result, c.kind), 1) << c.file;  // their JSON differs either way
  }
}

TEST_F(TwoDevices, OneSidedRecordsAreKeptInOrder) {
  writeText(deviceA / "custom_metrics.json", Json::array({metric("a1", "2024-01-01T00:00:00Z"), metric("shared", "2024-01-01T00:00:00Z")}).dump());
  writeText(cloud / "custom_metrics.json", Json::array({metric("c1", "2024-01-01T00:00:00Z"), metric("shared", "2024-01-01T00:00:00Z")}).dump());
  const auto result = pull(deviceA);
  EXPECT_EQ(ids(readJson(deviceA / "custom_metrics.json")), (std::vector<std::string>{"a1", "shared", "c1"}));
  EXPECT_EQ(result.totalConflictCount(), 0);
  EXPECT_EQ(result.summaries.size(), 10u);
  EXPECT_EQ(readText(deviceA / "saved_filters.json"), "[]");  // every collection file is written
  EXPECT_EQ(readText(deviceA / ICloudConfigTombstones::kFileName), "{}");
}

TEST_F(TwoDevices, AthleteSettingsOnlyInTheCloudReachTheLocalFolder) {
  const Json athlete = {{"maxHeartRate", 185}, {"updatedAt", "2024-01-01T00:00:00.000Z"}};
  writeText(cloud / "settings/athlete_settings.json", athlete.dump());
  const auto result = pull(deviceA);
  const Json written = readJson(deviceA / "settings/athlete_settings.json");
  EXPECT_EQ(written["maxHeartRate"], 185);
  EXPECT_EQ(written["speedUnit"], "meters");  // written by the profile's own codec
  EXPECT_EQ(written["updatedAt"], "2024-01-01T00:00:00.000Z");
  EXPECT_EQ(conflictsOf(result, ConfigMergeKind::athleteSettings), 0);
  EXPECT_FALSE(fs::exists(deviceA / "settings/planning_settings.json"));  // absent on both sides: nothing written

  const Json older = {{"maxHeartRate", 170}, {"createdAt", "2023-01-01T00:00:00.000Z"}};
  writeText(deviceB / "settings/athlete_settings.json", older.dump());
  EXPECT_EQ(conflictsOf(pull(deviceB), ConfigMergeKind::athleteSettings), 1);
  // updatedAt is missing on one side and createdAt on the other: the local record stays.
  EXPECT_EQ(readJson(deviceB / "settings/athlete_settings.json")["maxHeartRate"], 170);
}

TEST_F(TwoDevices, DashboardsAreFilesNamedByTheirIds) {
  writeText(deviceA / "dashboards/d1.json", Json{{"id", "d1"}, {"updatedAt", "2024-01-01T00:00:00Z"}}.dump());
  writeText(deviceA / "dashboards/stray.json", Json{{"id", "d2"}}.dump());
  writeText(deviceA / "dashboards/_index.json", "[]");
  writeText(cloud / "dashboards/d3.json", Json{{"id", "d3"}}.dump());
  writeText(cloud / ICloudConfigTombstones::kFileName, R"({"dashboards":{"d1":"2024-06-01T00:00:00.000Z"}})");
  pull(deviceA);
  EXPECT_FALSE(fs::exists(deviceA / "dashboards/d1.json"));  // tombstoned
  EXPECT_FALSE(fs::exists(deviceA / "dashboards/stray.json"));
  EXPECT_TRUE(fs::exists(deviceA / "dashboards/d2.json"));
  EXPECT_TRUE(fs::exists(deviceA / "dashboards/d3.json"));
  EXPECT_TRUE(fs::exists(deviceA / "dashboards/_index.json"));
}

TEST_F(TwoDevices, UnsafeIdsFromTheCloudAreSkipped) {
  LogCapture log;
  writeText(cloud / "dashboards/evil.json", Json{{"id", "../x"}}.dump());
  writeText(cloud / "dashboards/ok.json", Json{{"id", "ok-1_A"}}.dump());
  writeText(cloud / "chats/evil.json", Json{{"id", "../../escaped"}, {"updatedAt", "2024-01-01T00:00:00Z"}}.dump());
  writeText(cloud / "chats/good.json", Json{{"id", "c1"}, {"updatedAt", "2024-01-01T00:00:00Z"}}.dump());
  pull(deviceA);
  EXPECT_TRUE(fs::exists(deviceA / "dashboards/ok-1_A.json"));
  EXPECT_FALSE(fs::exists(deviceA / "x.json"));
  EXPECT_FALSE(fs::exists(deviceA / "dashboards/evil.json"));
  EXPECT_FALSE(fs::exists(deviceA.parent_path() / "escaped.json"));
  EXPECT_TRUE(fs::exists(deviceA / "chats/c1.json"));
  EXPECT_EQ(std::distance(fs::directory_iterator(deviceA / "chats"), fs::directory_iterator{}), 1);
  EXPECT_TRUE(log.contains("Skipping dashboard with an unsafe id"));
  EXPECT_TRUE(log.contains("Skipping conversation with an unsafe id"));
}

TEST_F(TwoDevices, ChatsAreCopiedByIdAndNewerWins) {
  writeText(deviceA / "chats/c1.json", Json{{"id", "c1"}, {"updatedAt", "2024-01-01T00:00:00Z"}, {"v", "local"}}.dump());
  writeText(deviceA / "chats/_index.json", "{}");
  writeText(cloud / "chats/c1.json", Json{{"id", "c1"}, {"updatedAt", "2024-01-05T00:00:00Z"}, {"v", "cloud"}}.dump());
  writeText(cloud / "chats/noid.json", Json{{"title", "no id, dated by the file"}}.dump());
  writeText(cloud / "chats/broken.json", "{not json");
  const auto result = pull(deviceA);
  EXPECT_EQ(readJson(deviceA / "chats/c1.json")["v"], "cloud");
  EXPECT_TRUE(fs::exists(deviceA / "chats/noid.json"));
  EXPECT_FALSE(fs::exists(deviceA / "chats/_index.json"));
  EXPECT_FALSE(fs::exists(deviceA / "chats/broken.json"));
  EXPECT_EQ(conflictsOf(result, ConfigMergeKind::chats), 1);
}

TEST_F(TwoDevices, SavedViewsMergeByNameWithMillisecondStamps) {
  writeText(deviceA / "saved_views.json",
            Json::array({Json{{"name", "v"}, {"updatedAt", 1000}, {"graphs", 1}}, Json{{"name", "v"}, {"updatedAt", 2000}, {"graphs", 2}}})
                .dump());
  writeText(cloud / "saved_views.json",
            Json::array({Json{{"name", "v"}, {"updatedAt", 3000}, {"graphs", 3}}, Json{{"name", "w"}, {"graphs", 4}},
                         Json{{"name", "w"}, {"graphs", 5}}})
                .dump());
  pull(deviceA);
  const Json merged = readJson(deviceA / "saved_views.json");
  ASSERT_EQ(merged.size(), 2u);
  EXPECT_EQ(merged[0]["graphs"], 3);
  EXPECT_EQ(merged[1]["graphs"], 4);
}

TEST_F(TwoDevices, AMalformedFileStopsTheRunBeforeTheTombstones) {
  writeText(cloud / "custom_metrics.json", Json::array({metric("m", "2024-01-01T00:00:00Z")}).dump());
  writeText(deviceA / "saved_filters.json", "[{broken");
  EXPECT_THROW(pull(deviceA), FormatError);
  EXPECT_TRUE(fs::exists(deviceA / "custom_metrics.json"));  // merged before the failure
  EXPECT_FALSE(fs::exists(deviceA / ICloudConfigTombstones::kFileName));
}

TEST_F(TwoDevices, AnInterruptedWriteIsRecoveredAndNotLost) {
  // A crash left only the backup of the local metrics file.
  writeText(deviceA / "custom_metrics.json.bak", Json::array({metric("m1", "2024-01-01T00:00:00Z")}).dump());
  writeText(cloud / "custom_metrics.json", Json::array({metric("m2", "2024-01-01T00:00:00Z")}).dump());
  pull(deviceA);
  EXPECT_EQ(ids(readJson(deviceA / "custom_metrics.json")), (std::vector<std::string>{"m1", "m2"}));
  EXPECT_FALSE(fs::exists(deviceA / "custom_metrics.json.bak"));
  EXPECT_FALSE(fs::exists(deviceA / "custom_metrics.json.tmp"));
}

TEST(AtomicFileWrite, RecoversOrDropsALeftoverBackup) {
  QTemporaryDir dir;
  const fs::path target = fs::path(dir.path().toStdString()) / "sub/file.json";
  writeText(target.string() + ".bak", "old");
  atomicWriteText(target.string(), "new");
  EXPECT_EQ(readText(target), "new");
  EXPECT_FALSE(fs::exists(target.string() + ".bak"));

  writeText(target.string() + ".bak", "stale");
  writeText(target.string() + ".tmp", "half");
  atomicWriteText(target.string(), "newer");
  EXPECT_EQ(readText(target), "newer");
  EXPECT_FALSE(fs::exists(target.string() + ".bak"));
  EXPECT_FALSE(fs::exists(target.string() + ".tmp"));
}

TEST(ICloudConfigTombstones, ReadingIsLenientAndMergeKeepsTheLaterInstant) {
  QTemporaryDir dir;
  const std::string folder = dir.path().toStdString();
  EXPECT_TRUE(ICloudConfigTombstones::load("").empty());
  EXPECT_TRUE(ICloudConfigTombstones::load(folder).empty());
  for (const char* text : {"", "   ", "[1]", "{broken"}) {
    writeText(fs::path(folder) / ICloudConfigTombstones::kFileName, text);
    EXPECT_TRUE(ICloudConfigTombstones::load(folder).empty()) << text;
  }
  writeText(fs::path(folder) / ICloudConfigTombstones::kFileName,
            R"({"dashboards":{"a":"2024-01-01T00:00:00.000Z","b":"not a date"},"filters":5,"chats":{}})");
  const TombstoneMap loaded = ICloudConfigTombstones::load(folder);
  ASSERT_EQ(loaded.size(), 1u);
  EXPECT_EQ(loaded.at("dashboards").size(), 1u);

  const TombstoneMap later{{"dashboards", {{"a", DateTime::utc(2024, 5, 1)}}}, {"chats", {{"c", DateTime::utc(2024, 1, 1)}}}};
  const TombstoneMap merged = ICloudConfigTombstones::merge(loaded, later);
  EXPECT_EQ(merged.at("dashboards").at("a"), DateTime::utc(2024, 5, 1));
  EXPECT_EQ(merged.at("chats").size(), 1u);
  ICloudConfigTombstones::save(folder, merged);
  EXPECT_EQ(readText(fs::path(folder) / ICloudConfigTombstones::kFileName),
            R"({"chats":{"c":"2024-01-01T00:00:00.000Z"},"dashboards":{"a":"2024-05-01T00:00:00.000Z"}})");
  ICloudConfigTombstones::markDeleted("chats", "", folder);  // empty id: nothing
  EXPECT_EQ(ICloudConfigTombstones::load(folder).at("chats").size(), 1u);
}

}  // namespace
}  // namespace kestrun
