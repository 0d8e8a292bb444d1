// The settings area's registrations: the store is loaded at once, the athlete profile's services share one
// repository, and the controllers come up once the settings state exists.
#include "core/settings/settings_registrations.h"

#include <gtest/gtest.h>

#include "core/data/database/kestrun_database.h"
#include "core/kernel/service_container.h"
#include "core/settings/advanced_settings_controller.h"
#include "core/settings/athlete/athlete_settings_controller.h"
#include "core/settings/athlete/athlete_settings_use_cases.h"
#include "core/settings/secret_store.h"
#include "core/settings/settings_notifier.h"
#include "settings_test_support.h"

namespace kestrun {
namespace {

TEST(SettingsRegistrations, WireTheStoreTheAthleteProfileAndTheControllers) {
  testing::TemporaryDevice device;
  SecretStore::setShared(std::make_shared<InMemorySecretStore>());
  QTemporaryDir data;
  auto db = std::make_shared<KestrunDatabase>(data.path().toStdString());
  auto& container = ServiceContainer::instance();
  registerSettingsServices(container, db);

  EXPECT_TRUE(device.preferences()->getString("app_settings").has_value());  // loaded, defaults stored
  AthleteSettings s = AthleteSettings::defaultSettings();
  s.ftp = 312;
  EXPECT_TRUE(container.find<SaveAthleteSettingsUseCase>()->call({s}).isSuccess());
  EXPECT_EQ(container.find<AbstractAthleteSettingsRepository>()->loadAthleteSettings().ftp, 312);
  EXPECT_TRUE(container.find<UpdateAthleteSettingsUseCase>()->updateHeartRateZones({{}, 190}).isSuccess());
  EXPECT_EQ(container.find<AthleteSettingsController>()->ftpText, "312");

  loadSettingsNotifier();
  EXPECT_EQ(container.find<AdvancedSettingsController>()->portText(), "19001");

  container.deleteAll();
  db->close();
  SecretStore::setShared(nullptr);
}

}  // namespace
}  // namespace kestrun
