#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <stdexcept>
#include <unordered_map>

#include "core/integrations/available_integration.h"
#include "core/integrations/integration_connection.h"
#include "core/integrations/integration_metadata.h"
#include "core/integrations/integration_names.h"
#include "core/integrations/integration_with_method.h"
#include "core/kernel/errors.h"
#include "core/l10n/app_localizations.h"
#include "support/log_capture.h"

using namespace kestrun;

namespace {

std::vector<std::string> namesOf(const std::vector<AvailableIntegration>& records) {
  std::vector<std::string> names;
  for (const auto& r : records) names.push_back(r.name);
  return names;
}

KestrunUserInfo accountWith(std::vector<std::string> names) {
  KestrunUserInfo user;
  for (auto& n : names) user.integrations.push_back({std::move(n), IntegrationMethod::oauth});
  return user;
}

}  // namespace

TEST(AvailableIntegrationTest, RecordsOfOneKindAreInterchangeableWhateverTheirLabels) {
  AvailableIntegration relabelled = GarminIntegration();
  relabelled.connectionMethods = {"Something else"};
  EXPECT_EQ(relabelled, GarminIntegration());
  EXPECT_EQ(std::hash<AvailableIntegration>()(relabelled), std::hash<AvailableIntegration>()(GarminIntegration()));
  EXPECT_NE(AvailableIntegration(GarminIntegration()), AvailableIntegration(PolarIntegration()));

  std::unordered_map<AvailableIntegration, int> byRecord;
  byRecord[OuraIntegration()] = 1;
  byRecord[OuraIntegration()] += 1;
  EXPECT_EQ(byRecord.size(), 1u);
  EXPECT_EQ(byRecord[OuraIntegration()], 2);
}

TEST(AvailableIntegrationTest, TheSixKindsAndTheirTexts) {
  struct Case {
    AvailableIntegration record;
    std::string name, displayName, method, english, finnish;
  };
  const std::vector<Case> cases{
      {OuraIntegration(), "oura", "Oura", "Web OAuth", "Sleep, readiness and activity", "Uni, valmius ja aktiivisuus"},
      {PolarIntegration(), "polar", "Polar Flow", "Web OAuth", "Training sessions, sleep and 24/7 heart rate",
       "Harjoitukset, uni ja ympärivuorokautinen syke"},
      {GarminIntegration(), "garmin", "Garmin Connect", "Web OAuth", "Training, sleep, stress and daily activity",
       "Harjoittelu, uni, stressi ja päivittäinen aktiivisuus"},
      {IntervalsIntegration(), "intervals", "Intervals", "Personal Access Token", "Activities and wellness via API key",
       "Suoritukset ja hyvinvointitiedot API-avaimella"},
      {AppleHealthIntegration(), "apple_health", "Apple Health", "Direct Import",
       "Workouts, sleep, heart rate and activity from your iPhone", "Harjoitukset, uni, syke ja aktiivisuus iPhonesta"},
      {KestrunIntegration(), "kestrun", "Kestrun", "Direct",
       "Kestrun is a comprehensive sports analytics platform. This represents the core app functionality and data.",
       "Kestrun is a comprehensive sports analytics platform. This represents the core app functionality and data."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.record.name, c.name);
    EXPECT_EQ(c.record.displayName, c.displayName);
    EXPECT_EQ(c.record.connectionMethods, std::vector<std::string>{c.method});
    EXPECT_EQ(c.record.description, c.english);
    EXPECT_EQ(localizedIntegrationDescription(c.record, lookupAppLocalizations("en")), c.english);
    EXPECT_EQ(localizedIntegrationDescription(c.record, lookupAppLocalizations("fi")), c.finnish);
  }
}

TEST(AvailableIntegrationTest, ListsAndLookupsKeepTheirOwnOrders) {
  EXPECT_EQ(namesOf(getAvailableIntegrations()), (std::vector<std::string>{"oura", "polar", "garmin", "intervals"}));
  std::vector<std::string> mapKeys;
  for (const auto& [key, record] : getAvailableIntegrationsMap()) {
    EXPECT_EQ(key, record.name);
    mapKeys.push_back(key);
  }
  const std::vector<std::string> expected{"polar", "oura", "garmin", "intervals", "kestrun"};
  EXPECT_EQ(mapKeys, expected);
  EXPECT_EQ(getIntegrationNames(), expected);

  const std::vector<std::pair<std::string, std::string>> displayNames{
      {"polar", "Polar Flow"}, {"intervals", "Intervals"}, {"kestrun", "Kestrun"},
      {"apple_health", "apple_health"}, {"strava", "strava"}, {"", ""}};
  for (const auto& [key, name] : displayNames) EXPECT_EQ(getIntegrationDisplayName(key), name) << key;
}

TEST(IntegrationWithMethodTest, FormsAndEquality) {
  const IntegrationWithMethod a{"garmin", IntegrationMethod::oauth};
  const IntegrationWithMethod b{"garmin", IntegrationMethod::oauth};
  EXPECT_EQ(a, b);
  EXPECT_EQ(std::hash<IntegrationWithMethod>()(a), std::hash<IntegrationWithMethod>()(b));
  EXPECT_NE(a, (IntegrationWithMethod{"polar", IntegrationMethod::oauth}));
  EXPECT_EQ(a.toMap(), (Json{{"name", "garmin"}, {"method", "oauth"}}));
  EXPECT_EQ(a.toJson(), R"({"name":"garmin","method":"oauth"})");
  EXPECT_EQ(a.toString(), "IntegrationWithMethod(name: garmin, method: IntegrationMethod.oauth)");
}

TEST(IntegrationMetadataTest, MapFormKeepsAllFourKeysAndReadsBack) {
  const IntegrationMetadata onlySource{"intervals"};
  const Json map = onlySource.toMap();
  EXPECT_EQ(map.dump(), R"({"source":"intervals","externalId":null,"lastSynced":null,"lastModifiedBySource":null})");
  EXPECT_EQ(IntegrationMetadata::fromMap(map), onlySource);

  const IntegrationMetadata full{"intervals", "i123", DateTime::local(2025, 4, 10, 10, 15),
                                 DateTime::utc(2025, 4, 9, 8, 0, 0, 250)};
  const Json fullMap = full.toMap();
  EXPECT_EQ(fullMap["lastSynced"], "2025-04-10T10:15:00.000");  // local: no zone suffix
  EXPECT_EQ(fullMap["lastModifiedBySource"], "2025-04-09T08:00:00.250Z");
  EXPECT_EQ(IntegrationMetadata::fromMap(fullMap), full);

  const auto copy = full.copyWith(std::nullopt, DateTime::local(2025, 5, 1));
  EXPECT_EQ(copy.source, "intervals");
  EXPECT_EQ(copy.externalId, "i123");
  EXPECT_EQ(copy.lastSynced, DateTime::local(2025, 5, 1));
  EXPECT_FALSE(copy.lastModifiedBySource);
}

TEST(IntegrationMetadataTest, UnreadableMapsFail) {
  EXPECT_THROW(IntegrationMetadata::fromMap(Json::object()), TypeError);
  EXPECT_THROW(IntegrationMetadata::fromMap(Json{{"source", 5}}), TypeError);
  EXPECT_THROW(IntegrationMetadata::fromMap(Json{{"source", "intervals"}, {"lastSynced", "yesterday"}}), FormatError);
}

TEST(IntegrationConnectionTest, WhichIntegrationsCountAsConnected) {
  struct Case {
    const char* label;
    std::optional<KestrunUserInfo> user;
    bool intervalsCredentials;
    std::vector<std::string> activeNames;
  };
  const std::vector<Case> cases{
      {"signed out", std::nullopt, false, {}},
      {"signed out with Intervals credentials", std::nullopt, true, {"intervals"}},
      {"account without integrations", accountWith({}), false, {}},
      {"account listing oura and garmin, credentials stored", accountWith({"oura", "garmin"}), true,
       {"garmin", "intervals", "oura"}},
      {"account listing names the app does not offer", accountWith({"apple_health", "kestrun", "strava"}), false, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const IntegrationConnectionChecks checks{[&] { return c.user; }, [&] { return c.intervalsCredentials; }};
    EXPECT_EQ(getActiveIntegrationNames(checks), c.activeNames);
    EXPECT_TRUE(isIntegrationActive(KestrunIntegration(), checks));
    EXPECT_FALSE(isIntegrationActive(AppleHealthIntegration(), checks));
  }
}

TEST(IntegrationConnectionTest, FailingChecksAnswerNotConnected) {
  kestrun::testing::LogCapture logs;
  const IntegrationConnectionChecks failing{
      []() -> std::optional<KestrunUserInfo> { throw std::runtime_error("account store locked"); },
      []() -> bool { throw std::runtime_error("keychain locked"); }};
  EXPECT_FALSE(isIntegrationActive(GarminIntegration(), failing));
  EXPECT_FALSE(isIntegrationActive(IntervalsIntegration(), failing));
  EXPECT_TRUE(logs.contains("Failed to check integration status for garmin"));
  EXPECT_TRUE(logs.contains("keychain locked"));

  // Nothing registered: no account state and no credentials store, so only `kestrun` is connected.
  EXPECT_TRUE(getActiveIntegrationNames().empty());
}
