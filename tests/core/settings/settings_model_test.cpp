// The settings record's JSON form: reading rules, writing order, normalisation and masking.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "core/kernel/errors.h"
#include "core/settings/settings_model.h"

namespace kestrun {
namespace {

SettingsModel read(const std::string& json) { return SettingsModel::fromJson(json); }

TEST(SettingsModel, EmptyObjectIsTheDefaultRecordAndStaysSoWhenNormalised) {
  const SettingsModel s = read("{}");
  EXPECT_EQ(s, SettingsModel{});
  EXPECT_EQ(s.normalizedCloudLocationSettings(), s);
  EXPECT_EQ(s.httpServer.port, 19001);
  EXPECT_TRUE(s.aiFeaturesEnabled);
  EXPECT_EQ(s.localAgent.model, "auto");
}

TEST(SettingsModel, StorageLocationTextForms) {
  struct Case {
    std::string text;
    std::optional<StorageLocation> expected;
  };
  const std::vector<Case> cases{
      {"StorageLocation.custom", StorageLocation::custom},
      {"custom", StorageLocation::custom},
      {"Whatever.Else.custom", StorageLocation::custom},
      {"iCloudDrive", StorageLocation::iCloudDrive},
      {"StorageLocation.defaultLocation", StorageLocation::defaultLocation},
      {"", std::nullopt},
      {"cloud", std::nullopt},
      {"StorageLocation.", std::nullopt},
  };
  for (const auto& c : cases) {
    const Json map = {{"storageLocation", c.text}};
    if (c.expected) {
      EXPECT_EQ(SettingsModel::fromMap(map).storageLocation, *c.expected) << c.text;
    } else {
      EXPECT_THROW(SettingsModel::fromMap(map), FormatError) << c.text;
    }
  }
}

TEST(SettingsModel, ReadingFailsOrFallsBackAsStated) {
  struct Case {
    const char* json;
    bool fails;
  };
  const std::vector<Case> cases{
      {R"({"backupFrequency":"ICloudBackupFrequency.weekly"})", true},
      {R"({"backupFrequency":"daily"})", false},
      {R"({"backupLocation":"BackupLocation.somewhere"})", false},
      {R"({"iCloudBackupEnabled":"true"})", true},
      {R"({"iCloudBackupEnabled":null})", false},
      {R"({"lastICloudBackup":"yesterday"})", false},
      {R"({"lastICloudBackup":5})", true},
      {R"({"httpServer":{}})", false},
      {R"({"httpServer":{"port":8080.5}})", true},
      {R"({"httpServer":{"port":"8080"}})", true},
      {R"({"httpServer":[]})", true},
      {R"({"customDirectoryPath":7})", true},
      {R"({"aiFeaturesEnabled":1})", true},
      {R"({"storageLocation":3})", true},
      {R"({"localAgent":{"contextSize":"big"}})", true},
      {R"({"someOldKey":"ignored"})", false},
      {R"([1,2])", true},
      {R"(not json)", true},
  };
  for (const auto& c : cases) {
    if (c.fails) {
      EXPECT_THROW(read(c.json), FormatError) << c.json;
    } else {
      EXPECT_NO_THROW(read(c.json)) << c.json;
    }
  }
  EXPECT_EQ(read(R"({"backupLocation":"BackupLocation.somewhere"})").backupLocation, BackupLocation::none);
  EXPECT_EQ(read(R"({"backupLocation":"iCloud"})").backupLocation, BackupLocation::iCloud);
  EXPECT_FALSE(read(R"({"lastICloudBackup":"yesterday"})").lastICloudBackup.has_value());
  EXPECT_FALSE(read(R"({"iCloudBackupEnabled":null})").iCloudBackupEnabled);
  EXPECT_EQ(read(R"({"httpServer":{}})").httpServer, HttpServerSettings{});
}

TEST(SettingsModel, ParseErrorNeverEchoesTheStoredText) {
  try {
    read(R"({"httpServer":{"password":"hunter2")");
    FAIL();
  } catch (const FormatError& e) {
    EXPECT_EQ(std::string(e.what()).find("hunter2"), std::string::npos);
  }
}

TEST(SettingsModel, ToMapWritesSixteenKeysInOrderWithoutSecrets) {
  SettingsModel s;
  s.httpServer.password = "pw";
  s.openRouteService.apiKey = "key";
  const Json m = s.toMap();
  std::vector<std::string> keys;
  for (const auto& [k, v] : m.items()) keys.push_back(k);
  const std::vector<std::string> expected{"storageLocation",    "customDirectoryPath",  "customDirectoryBookmark",
                                          "customLLMUrl",       "httpServer",           "openRouteService",
                                          "iCloudBackupEnabled", "backupFrequency",      "lastICloudBackup",
                                          "lastICloudRestore",  "backupLocation",       "lastCloudBackup",
                                          "hasSeenWelcomeDialog", "allowAiToolCallsByDefault", "aiFeaturesEnabled",
                                          "localAgent"};
  EXPECT_EQ(keys, expected);
  for (const char* k : {"customDirectoryPath", "customDirectoryBookmark", "customLLMUrl", "lastICloudBackup",
                        "lastICloudRestore", "lastCloudBackup"})
    EXPECT_TRUE(m[k].is_null()) << k;
  EXPECT_EQ(m["storageLocation"], "StorageLocation.defaultLocation");
  EXPECT_EQ(m["backupFrequency"], "ICloudBackupFrequency.afterSync");
  EXPECT_EQ(m["backupLocation"], "BackupLocation.none");
  const std::string text = s.toJson();
  EXPECT_EQ(text.find("password"), std::string::npos);
  EXPECT_EQ(text.find("apiKey"), std::string::npos);
  EXPECT_EQ(m["httpServer"].dump(), R"({"enabled":false,"port":19001,"username":null})");
}

TEST(SettingsModel, RoundTripKeepsEverythingButTheSecrets) {
  SettingsModel s;
  s.storageLocation = StorageLocation::custom;
  s.customDirectoryPath = "/data";
  s.customDirectoryBookmark = "bm";
  s.httpServer = {true, 8080, "me", "pw"};
  s.openRouteService = {true, "key", "https://example.test"};
  s.lastICloudBackup = DateTime::local(2024, 3, 15, 10, 0, 0, 123, 456);
  s.lastCloudBackup = DateTime::utc(2024, 3, 15, 10);
  s.backupFrequency = ICloudBackupFrequency::daily;
  s.localAgent.enabled = true;
  SettingsModel back = SettingsModel::fromJson(s.toJson());
  EXPECT_FALSE(back.httpServer.password.has_value());
  EXPECT_TRUE(back.openRouteService.apiKey.empty());
  back.httpServer.password = "pw";
  back.openRouteService.apiKey = "key";
  EXPECT_EQ(back, s);
  EXPECT_EQ(back.hash(), s.hash());
  EXPECT_EQ(s.toMap()["lastICloudBackup"], "2024-03-15T10:00:00.123456");
  EXPECT_EQ(s.toMap()["lastCloudBackup"], "2024-03-15T10:00:00.000Z");
}

TEST(SettingsModel, NormalisationDerivesBackupLocation) {
  SettingsModel s;
  s.storageLocation = StorageLocation::iCloudDrive;
  s.iCloudBackupEnabled = true;
  EXPECT_EQ(s.normalizedCloudLocationSettings().backupLocation, BackupLocation::iCloud);
  EXPECT_TRUE(s.normalizedCloudLocationSettings().iCloudBackupEnabled);
  s.storageLocation = StorageLocation::custom;
  s.backupLocation = BackupLocation::iCloud;
  EXPECT_EQ(s.normalizedCloudLocationSettings().backupLocation, BackupLocation::none);
}

TEST(SettingsModel, ToStringMasksSecretsAndBookmark) {
  SettingsModel s;
  s.customDirectoryBookmark = "secret-bookmark";
  s.httpServer.password = "secret-password";
  s.openRouteService.apiKey = "secret-key";
  s.localAgent.apiKey = "secret-agent-key";
  const std::string text = s.toString();
  EXPECT_NE(text.find("[BOOKMARK_DATA]"), std::string::npos);
  EXPECT_NE(text.find("password: [HIDDEN]"), std::string::npos);
  EXPECT_NE(text.find("apiKey: [HIDDEN]"), std::string::npos);
  EXPECT_EQ(text.find("secret"), std::string::npos);
  EXPECT_EQ(text.rfind("SettingsModel(storageLocation: StorageLocation.defaultLocation, customDirectoryPath: null", 0), 0u);
  EXPECT_NE(SettingsModel{}.toString().find("customDirectoryBookmark: null"), std::string::npos);
}

TEST(SettingsModel, CustomApiConfigured) {
  SettingsModel s;
  EXPECT_FALSE(s.hasCustomApiConfigured());
  s.localAgent.enabled = true;
  s.localAgent.provider = LocalAgentProviderType::anthropic;
  EXPECT_TRUE(s.hasCustomApiConfigured());
  s.localAgent.enabled = false;
  s.customLLMUrl = "   ";
  EXPECT_FALSE(s.hasCustomApiConfigured());
  s.customLLMUrl = " http://x ";
  EXPECT_TRUE(s.hasCustomApiConfigured());
}

TEST(SettingsModel, AiSettingsJsonIsIndentedAndOrdered) {
  const Json m = SettingsModel{}.toAiSettingsMap();
  std::vector<std::string> keys;
  for (const auto& [k, v] : m.items()) keys.push_back(k);
  EXPECT_EQ(keys, (std::vector<std::string>{"aiFeaturesEnabled", "allowAiToolCallsByDefault", "customLLMUrl",
                                            "localAgent"}));
  EXPECT_EQ(SettingsModel{}.toAiSettingsJson().rfind("{\n  \"aiFeaturesEnabled\": true,", 0), 0u);
}

}  // namespace
}  // namespace kestrun
