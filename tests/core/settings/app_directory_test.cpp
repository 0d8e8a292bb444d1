// Folder resolution for the three storage locations, with the fallbacks and log lines of each failure.
#include "core/settings/app_directory.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "core/settings/bookmark_service.h"
#include "core/settings/settings_model.h"
#include "settings_test_support.h"

namespace fs = std::filesystem;

namespace kestrun {
namespace {

using testing::LogCapture;
using testing::TemporaryDevice;

void store(const TemporaryDevice& device, const SettingsModel& s) { device.preferences()->setString("app_settings", s.toJson()); }

TEST(AppDirectory, DefaultLocationWithoutStoredSettings) {
  TemporaryDevice device;
  const std::string expected = device.documents() + "/kestrun";
  EXPECT_EQ(getKestrunAppDirectory(), expected);
  EXPECT_FALSE(fs::exists(expected));  // the stores create it when they open their files
  EXPECT_EQ(getKestrunSettingsDirectory(), expected);
  EXPECT_TRUE(fs::is_directory(expected));
  EXPECT_EQ(getKestrunICloudSettingsDirectory(), "");
}

TEST(AppDirectory, CustomLocationTable) {
  TemporaryDevice device;
  struct Case {
    std::optional<std::string> customPath;
    StorageLocation location;
    bool usesCustom;
  };
  const std::string custom = device.path("chosen/folder");
  const std::vector<Case> cases{
      {custom, StorageLocation::custom, true},
      {std::string(), StorageLocation::custom, false},
      {std::nullopt, StorageLocation::custom, false},
      {custom, StorageLocation::iCloudDrive, false},
      {custom, StorageLocation::defaultLocation, false},
  };
  for (const auto& c : cases) {
    SettingsModel s;
    s.storageLocation = c.location;
    s.customDirectoryPath = c.customPath;
    store(device, s);
    const std::string expected = c.usesCustom ? custom + "/kestrun" : device.documents() + "/kestrun";
    EXPECT_EQ(getKestrunAppDirectory(), expected);
    EXPECT_EQ(getKestrunSettingsDirectory(), expected);
    EXPECT_EQ(getKestrunSettingsDirectory(s), expected);
    if (c.usesCustom) {
      EXPECT_TRUE(fs::is_directory(custom));
      EXPECT_FALSE(fs::exists(custom + "/kestrun"));
    }
  }
}

TEST(AppDirectory, UnusableCustomFolderFallsBackToDocuments) {
  TemporaryDevice device;
  LogCapture log;
  std::ofstream(device.path("blocker")) << "a file, not a folder";
  SettingsModel s;
  s.storageLocation = StorageLocation::custom;
  s.customDirectoryPath = device.path("blocker/inside");
  store(device, s);
  EXPECT_EQ(getKestrunAppDirectory(), device.documents() + "/kestrun");
  EXPECT_EQ(getKestrunSettingsDirectory(), device.documents() + "/kestrun");
  EXPECT_TRUE(log.contains("Failed to access custom directory"));
}

TEST(AppDirectory, UnreadableStoredRecordGivesEmptyPaths) {
  TemporaryDevice device;
  LogCapture log;
  device.preferences()->setString("app_settings", R"({"storageLocation":"StorageLocation.moon"})");
  EXPECT_EQ(getKestrunAppDirectory(), "");
  EXPECT_EQ(getKestrunSettingsDirectory(), "");
  EXPECT_TRUE(log.contains("Error in getKestrunAppDirectory"));
  EXPECT_TRUE(log.contains("Error in getKestrunSettingsDirectory"));
}

TEST(AppDirectory, CloudSettingsFolderFollowsAvailability) {
  TemporaryDevice device;
  SettingsModel s;
  s.storageLocation = StorageLocation::iCloudDrive;
  store(device, s);
  EXPECT_EQ(getKestrunICloudSettingsDirectory(), "");
  device.setCloudRoot(device.path("cloud"));
  const std::string expected = device.path("cloud") + "/Documents/kestrun";
  EXPECT_EQ(getKestrunICloudSettingsDirectory(), expected);
  EXPECT_TRUE(fs::is_directory(expected));
  // The databases stay local with iCloud Drive.
  EXPECT_EQ(getKestrunAppDirectory(), device.documents() + "/kestrun");
}

class MovingPlatform : public BookmarkPlatform {
 public:
  std::string movedTo;
  int resolves = 0, starts = 0, stops = 0;
  std::string bookmark(const std::string& path) override { return "bm:" + path; }
  std::string resolve(const std::string& bookmark) override {
    ++resolves;
    return movedTo.empty() ? bookmark.substr(3) : movedTo;
  }
  bool startAccessing(const std::string&) override { return ++starts, true; }
  bool stopAccessing(const std::string&) override { return ++stops, true; }
};

TEST(BookmarkService, ActivatesOnceAndRefusesAMovedFolder) {
  LogCapture log;
  auto platform = std::make_shared<MovingPlatform>();
  MacOSBookmarkService service(platform);
  EXPECT_TRUE(service.activateBookmark("bm:/data", "/data"));
  EXPECT_TRUE(service.activateBookmark("bm:/data", "/data"));
  EXPECT_EQ(platform->resolves, 1);
  EXPECT_EQ(platform->starts, 1);
  service.stopAccessingCurrentResource();
  EXPECT_EQ(platform->stops, 1);
  EXPECT_TRUE(log.contains("Stopped accessing security-scoped resource: /data"));
  service.stopAccessingCurrentResource();  // nothing active: nothing happens
  EXPECT_EQ(platform->stops, 1);

  platform->movedTo = "/elsewhere";
  EXPECT_FALSE(service.activateBookmark("bm:/data", "/data"));
  EXPECT_TRUE(log.contains("Resolved bookmark path (/elsewhere) does not match expected path (/data)"));
  EXPECT_EQ(service.activeResourceCount(), 0u);
}

TEST(BookmarkService, PathPlatformBookmarksExistingFilesOnly) {
  TemporaryDevice device;
  LogCapture log;
  MacOSBookmarkService service;
  fs::create_directories(device.path("models"));
  std::ofstream(device.path("models/m.gguf")) << "x";
  const auto bookmark = service.createBookmarkForFile(device.path("models/m.gguf"));
  ASSERT_TRUE(bookmark.has_value());
  EXPECT_TRUE(service.activateBookmark(*bookmark, *bookmark));
  EXPECT_FALSE(service.createBookmarkForFile(device.path("models/missing.gguf")).has_value());
  EXPECT_TRUE(log.contains("Failed to create security-scoped bookmark for file"));
  service.stopAccessingCurrentResource();
}

}  // namespace
}  // namespace kestrun
