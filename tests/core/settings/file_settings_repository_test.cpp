// The settings store: first start, cache, unreadable records, secrets moved out of the JSON, and the
// behaviour without a keychain backend.
#include "core/settings/file_settings_repository.h"

#include <gtest/gtest.h>

#include <QFile>
#include <fstream>
#include <nlohmann/json.hpp>

#include "core/settings/secret_store.h"
#include "settings_test_support.h"

namespace kestrun {
namespace {

using testing::LogCapture;
using testing::TemporaryDevice;

std::string fileText(const std::string& path) {
  QFile f(QString::fromStdString(path));
  f.open(QIODevice::ReadOnly);
  return f.readAll().toStdString();
}

struct StoreFixture : ::testing::Test {
  TemporaryDevice device;
  std::shared_ptr<InMemorySecretStore> keychain = std::make_shared<InMemorySecretStore>();
  FileSettingsRepository makeRepository() { return FileSettingsRepository(device.preferences(), keychain); }
  Json stored() { return Json::parse(*device.preferences()->getString("app_settings")); }
  std::string entry(const std::string& name) {
    return keychain->read(FileSettingsRepository::kKeychainService, name).value;
  }
};

TEST_F(StoreFixture, FirstStartStoresTheDefaultRecordAndCaches) {
  auto repo = makeRepository();
  EXPECT_EQ(repo.loadSettings(), SettingsModel{});
  EXPECT_EQ(stored(), SettingsModel{}.toMap());
  device.preferences()->setString("app_settings", R"({"aiFeaturesEnabled":false})");
  EXPECT_TRUE(repo.loadSettings().aiFeaturesEnabled);  // cached: nothing read
}

TEST_F(StoreFixture, TextsSurviveThePreferencesFileUnchanged) {
  SettingsModel s;
  s.storageLocation = StorageLocation::custom;
  s.customDirectoryPath = "/home/äiti/\"quoted\", comma; semi=colon\nline";
  s.customLLMUrl = "http://localhost:1234/v1?a=b&c=[d]";
  ASSERT_TRUE(makeRepository().saveSettings(s).succeeded());
  EXPECT_EQ(FileSettingsRepository(std::make_shared<Preferences>(device.preferences()->path()), keychain).loadSettings(), s);
}

TEST_F(StoreFixture, UnreadableRecordGivesDefaultsAndLeavesTheTextAlone) {
  for (const std::string& text : {std::string("{not json"), std::string(R"({"storageLocation":"moon"})")}) {
    LogCapture log;
    device.preferences()->setString("app_settings", text);
    auto repo = makeRepository();
    EXPECT_EQ(repo.loadSettings(), SettingsModel{});
    EXPECT_TRUE(log.contains("Error loading settings: "));
    EXPECT_EQ(*device.preferences()->getString("app_settings"), text);
  }
}

TEST_F(StoreFixture, LoadNormalisesAndWritesBack) {
  device.preferences()->setString("app_settings",
                                  R"({"storageLocation":"iCloudDrive","backupLocation":"BackupLocation.none"})");
  auto repo = makeRepository();
  EXPECT_EQ(repo.loadSettings().backupLocation, BackupLocation::iCloud);
  EXPECT_EQ(stored()["backupLocation"], "BackupLocation.iCloud");
}

TEST_F(StoreFixture, LegacySecretsMoveIntoTheKeychain) {
  device.preferences()->setString(
      "app_settings", R"({"httpServer":{"enabled":true,"port":8080,"username":"me","password":"pw1"},)"
                      R"("openRouteService":{"enabled":true,"apiKey":"ors-key"}})");
  auto repo = makeRepository();
  const SettingsModel s = repo.loadSettings();
  EXPECT_EQ(s.httpServer.password, "pw1");
  EXPECT_EQ(s.openRouteService.apiKey, "ors-key");
  EXPECT_EQ(entry(FileSettingsRepository::restPasswordEntry()), "pw1");
  EXPECT_EQ(entry(FileSettingsRepository::routingApiKeyEntry()), "ors-key");
  const std::string file = fileText(device.preferences()->path());
  EXPECT_EQ(file.find("pw1"), std::string::npos);
  EXPECT_EQ(file.find("ors-key"), std::string::npos);
  // A fresh store reads them back from the keychain.
  EXPECT_EQ(makeRepository().loadSettings(), s);
}

TEST_F(StoreFixture, SaveKeepsSecretsOutOfThePreferencesFile) {
  auto repo = makeRepository();
  SettingsModel s;
  s.httpServer.password = "secret-pw";
  s.openRouteService.apiKey = "secret-key";
  EXPECT_TRUE(repo.saveSettings(s).succeeded());
  EXPECT_EQ(fileText(device.preferences()->path()).find("secret"), std::string::npos);
  s.httpServer.password.reset();
  s.openRouteService.apiKey.clear();
  EXPECT_TRUE(repo.saveSettings(s).succeeded());
  EXPECT_EQ(keychain->size(), 0u);  // cleared secrets delete their entries
}

TEST_F(StoreFixture, WithoutKeychainTheRestIsSavedAndTheLostSecretNamed) {
  keychain->setUnavailable(true);
  auto repo = makeRepository();
  SettingsModel s;
  s.hasSeenWelcomeDialog = true;
  s.httpServer.password = "secret-pw";
  const SettingsSaveResult result = repo.saveSettings(s);
  EXPECT_FALSE(result.succeeded());
  EXPECT_TRUE(result.preferencesWritten);
  EXPECT_EQ(result.secretsNotKept, std::vector<std::string>{"REST server password"});
  EXPECT_NE(result.failureMessage().find("REST server password"), std::string::npos);
  EXPECT_EQ(result.failureMessage().find("secret-pw"), std::string::npos);
  EXPECT_TRUE(stored()["hasSeenWelcomeDialog"].get<bool>());
  EXPECT_EQ(fileText(device.preferences()->path()).find("secret-pw"), std::string::npos);
}

TEST_F(StoreFixture, WithoutKeychainALegacySecretStaysWhereItWas) {
  keychain->setUnavailable(true);
  device.preferences()->setString("app_settings", R"({"httpServer":{"password":"old-pw"},"aiFeaturesEnabled":false})");
  auto repo = makeRepository();
  EXPECT_EQ(repo.loadSettings().httpServer.password, "old-pw");
  EXPECT_EQ(stored()["httpServer"]["password"], "old-pw");
  SettingsModel s = repo.loadSettings();
  s.hasSeenWelcomeDialog = true;
  repo.saveSettings(s);  // same password, keychain still away: it stays
  EXPECT_EQ(stored()["httpServer"]["password"], "old-pw");

  keychain->setUnavailable(false);
  auto later = makeRepository();
  EXPECT_EQ(later.loadSettings().httpServer.password, "old-pw");
  EXPECT_EQ(entry(FileSettingsRepository::restPasswordEntry()), "old-pw");
  EXPECT_FALSE(stored()["httpServer"].contains("password"));
}

TEST_F(StoreFixture, UnreadableKeychainAtLoadDeletesNothing) {
  keychain->write(FileSettingsRepository::kKeychainService, FileSettingsRepository::restPasswordEntry(), "kept");
  device.preferences()->setString("app_settings", R"({"httpServer":{"enabled":true}})");
  keychain->setUnavailable(true);
  auto repo = makeRepository();
  SettingsModel s = repo.loadSettings();
  EXPECT_FALSE(s.httpServer.password.has_value());
  keychain->setUnavailable(false);  // the keychain comes back before the user saves
  s.aiFeaturesEnabled = false;
  EXPECT_TRUE(repo.saveSettings(s).succeeded());
  EXPECT_EQ(entry(FileSettingsRepository::restPasswordEntry()), "kept");
}

TEST_F(StoreFixture, UnwritablePreferencesReportAFailureAndKeepTheCache) {
  LogCapture log;
  std::ofstream(device.path("blocker")) << "x";
  auto prefs = std::make_shared<Preferences>(device.path("blocker/prefs.ini"));
  FileSettingsRepository repo(prefs, keychain);
  SettingsModel s;
  s.aiFeaturesEnabled = false;
  const SettingsSaveResult result = repo.saveSettings(s);
  EXPECT_FALSE(result.preferencesWritten);
  EXPECT_FALSE(result.succeeded());
  EXPECT_TRUE(log.contains("Error saving settings: "));
}

TEST(SecretStoreKeychain, AnswersWithoutHangingWhateverTheBackend) {
  // With no secret service (as on CI) the keychain reads as unavailable and deletes quietly.
  KeychainSecretStore store;
  const SecretRead read = store.read("kestrun_test", "missing-entry");
  EXPECT_NE(read.status, SecretReadStatus::found);
  EXPECT_NO_THROW(store.remove("kestrun_test", "missing-entry"));
}

}  // namespace
}  // namespace kestrun
