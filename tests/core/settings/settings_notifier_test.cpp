// The settings state: saves with their messages and restore prompt, in-memory updates, the folders it
// shows, update checks and the language preference.
#include "core/settings/settings_notifier.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "core/kernel/service_container.h"
#include "core/settings/app_update_preferences.h"
#include "core/settings/locale_provider.h"
#include "core/account/account_state.h"
#include "core/settings/neighbours/update_check_service.h"
#include "core/settings/secret_store.h"
#include "settings_test_support.h"

namespace kestrun {
namespace {

using testing::LogCapture;
using testing::TemporaryDevice;

struct NotifierFixture : ::testing::Test {
  TemporaryDevice device;
  std::shared_ptr<InMemorySecretStore> keychain = std::make_shared<InMemorySecretStore>();
  std::shared_ptr<FileSettingsRepository> repository =
      std::make_shared<FileSettingsRepository>(device.preferences(), keychain);
  std::vector<UserMessage> messages;
  MessageSink sink = [this](const UserMessage& m) { messages.push_back(m); };
  std::vector<BackupLocation> prompts;
  int notifications = 0;

  std::unique_ptr<SettingsNotifier> make(const SettingsModel& s = {}) {
    auto n = std::make_unique<SettingsNotifier>(s, repository);
    QObject::connect(n.get(), &SettingsNotifier::changed, [this] { ++notifications; });
    n->setRestorePrompt([this](BackupLocation l) { prompts.push_back(l); });
    return n;
  }
  void TearDown() override { ServiceContainer::instance().deleteAll(); }
};

TEST_F(NotifierFixture, SwitchingToICloudDriveOffersTheRestoreOnce) {
  auto n = make();
  SettingsModel s = n->settings();
  s.storageLocation = StorageLocation::iCloudDrive;
  EXPECT_TRUE(n->saveSettings(s, sink).succeeded());
  EXPECT_EQ(n->settings().backupLocation, BackupLocation::iCloud);
  EXPECT_EQ(prompts, std::vector<BackupLocation>{BackupLocation::iCloud});
  EXPECT_EQ(messages.back(), (UserMessage{UserMessageType::success, "Settings saved successfully"}));

  n->saveSettings(n->settings(), sink);  // keeps iCloud Drive: no prompt
  s.storageLocation = StorageLocation::defaultLocation;
  n->saveSettings(s, sink);  // back to default: no prompt
  EXPECT_EQ(prompts.size(), 1u);
  EXPECT_EQ(n->settings().backupLocation, BackupLocation::none);
}

TEST_F(NotifierFixture, SavingAnEqualRecordStillWritesAndNotifies) {
  auto n = make();
  device.preferences()->remove("app_settings");
  n->saveSettings(n->settings(), sink);
  EXPECT_TRUE(device.preferences()->getString("app_settings").has_value());
  EXPECT_GE(notifications, 1);
  EXPECT_EQ(n->databaseDirectory(), device.documents() + "/kestrun");
}

TEST_F(NotifierFixture, UpdateSettingsIsMemoryOnly) {
  auto n = make();
  n->updateSettings(SettingsModel{});
  EXPECT_EQ(notifications, 0);
  SettingsModel s;
  s.hasSeenWelcomeDialog = true;
  n->updateSettings(s);
  EXPECT_EQ(notifications, 1);
  EXPECT_TRUE(n->settings().hasSeenWelcomeDialog);
  EXPECT_FALSE(device.preferences()->getString("app_settings").has_value());
}

TEST_F(NotifierFixture, FailedSavesAreReportedAsFailures) {
  keychain->setUnavailable(true);
  auto n = make();
  SettingsModel s;
  s.httpServer.password = "pw";
  EXPECT_FALSE(n->saveSettings(s, sink).succeeded());
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].type, UserMessageType::error);
  EXPECT_EQ(messages[0].text.rfind("Failed to save settings: ", 0), 0u);
  EXPECT_NE(messages[0].text.find("REST server password"), std::string::npos);
  EXPECT_EQ(messages[0].text.find("pw"), std::string::npos);

  std::ofstream(device.path("blocker")) << "x";
  repository = std::make_shared<FileSettingsRepository>(std::make_shared<Preferences>(device.path("blocker/p.ini")),
                                                        keychain);
  LogCapture log;
  auto broken = make();
  SettingsModel other;
  other.aiFeaturesEnabled = false;
  EXPECT_FALSE(broken->setAiFeaturesEnabled(false, sink).preferencesWritten);
  EXPECT_EQ(messages.back().type, UserMessageType::error);
  EXPECT_TRUE(broken->settings().aiFeaturesEnabled);  // what was not stored is not shown as current
}

TEST_F(NotifierFixture, FoldersOfTheSettingsState) {
  auto n = make();
  n->computeAppDirectory();
  n->computeSettingsDirectory();
  EXPECT_EQ(n->appDirectory(), device.documents() + "/kestrun");
  EXPECT_EQ(n->settingsDirectory(), device.documents() + "/kestrun");

  SettingsModel s;
  s.storageLocation = StorageLocation::custom;
  s.customDirectoryPath = device.path("mine");
  n->saveSettings(s, sink);
  EXPECT_EQ(n->appDirectory(), device.path("mine"));  // no "kestrun" subfolder for the shown folder
  EXPECT_TRUE(std::filesystem::is_directory(device.path("mine")));
  EXPECT_EQ(n->databaseDirectory(), device.path("mine") + "/kestrun");

  LogCapture log;
  std::ofstream(device.path("blocker")) << "x";
  s.customDirectoryPath = device.path("blocker/inside");
  n->updateSettings(s);
  EXPECT_EQ(n->appDirectory(), device.documents() + "/kestrun");
  EXPECT_TRUE(log.contains("Failed to compute app directory"));
}

class FakeUpdates : public UpdateCheckService {
 public:
  int checks = 0;
  std::optional<bool> autoCheck;
  void checkForUpdates() override { ++checks; }
  void setAutoCheckEnabled(bool enabled) override { autoCheck = enabled; }
};

TEST_F(NotifierFixture, UpdateChecksAndAutoCheckPreference) {
  auto n = make();
  n->loadAutoUpdatePreference();
  EXPECT_TRUE(n->autoCheckUpdatesEnabled());  // absent means on

  n->toggleAutoCheckUpdates(false, sink);
  EXPECT_EQ(AppUpdatePreferences::isAutoCheckEnabled(), false);
  EXPECT_EQ(messages.back().text, "Auto-update Disabled: Automatic update checking is disabled");

  n->checkForUpdatesNow(sink);
  EXPECT_EQ(messages.back().text, "Failed to check for updates. Make sure you are running on desktop.");
  EXPECT_FALSE(n->isCheckingForUpdates());

  auto updates = std::make_shared<FakeUpdates>();
  ServiceContainer::instance().put<UpdateCheckService>(updates);
  n->checkForUpdatesNow(sink);
  EXPECT_EQ(updates->checks, 1);
  EXPECT_EQ(messages.back().text, "Update Check: Checking for updates...");
  n->toggleAutoCheckUpdates(true, sink);
  EXPECT_EQ(updates->autoCheck, true);
  EXPECT_EQ(messages.back().text, "Auto-update Enabled: The app will automatically check for updates");
}

class FakeAccount : public AccountState {
 public:
  std::map<int, std::function<void()>> listeners;
  bool fail = false;
  int deletions = 0;
  std::optional<AuthUser> currentUser() const override { return AuthUser{"u1", "a@b.test"}; }
  std::optional<KestrunUserInfo> userInfo() const override { return KestrunUserInfo{{"u1", "a@b.test"}}; }
  int addListener(std::function<void()> l) override {
    listeners[++next] = std::move(l);
    return next;
  }
  void removeListener(int id) override { listeners.erase(id); }
  void deleteSelf() override {
    if (fail) throw std::runtime_error("Failed to delete account, 500");
    ++deletions;
  }
  int next = 0;
};

TEST_F(NotifierFixture, AccountLinkAndDeletion) {
  auto n = make();
  n->deleteAccount(sink);
  EXPECT_TRUE(messages.empty());  // no account state: nothing happens

  auto account = std::make_shared<FakeAccount>();
  n->setAuthNotifier(account);
  for (auto& [id, l] : account->listeners) l();
  EXPECT_EQ(notifications, 1);
  EXPECT_EQ(n->currentUser()->user.email, "a@b.test");
  n->deleteAccount(sink);
  EXPECT_EQ(account->deletions, 1);
  EXPECT_EQ(messages.back().type, UserMessageType::success);
  account->fail = true;
  n->deleteAccount(sink);
  EXPECT_EQ(messages.back().text, "Failed to delete account. Please try again later.");
  n->dispose();
  EXPECT_TRUE(account->listeners.empty());
}

TEST_F(NotifierFixture, LoadSettingsNotifierRegistersTheState) {
  ServiceContainer::instance().put<AbstractSettingsRepository>(repository);
  const auto n = loadSettingsNotifier();
  EXPECT_EQ(ServiceContainer::instance().find<SettingsNotifier>(), n);
  EXPECT_EQ(n->appDirectory(), device.documents() + "/kestrun");
  EXPECT_TRUE(n->autoCheckUpdatesEnabled());
}

TEST(LocaleProvider, StoresOrRemovesTheCodeAndNotifiesOnce) {
  TemporaryDevice device;
  LocaleProvider provider(device.preferences());
  EXPECT_FALSE(provider.locale().has_value());
  int notified = 0;
  QObject::connect(&provider, &LocaleProvider::changed, [&] { ++notified; });
  provider.setLocaleCode("fi");
  EXPECT_EQ(device.preferences()->getString("locale_code"), "fi");
  EXPECT_EQ(LocaleProvider(device.preferences()).locale(), "fi");
  provider.setLocaleCode("");
  EXPECT_FALSE(device.preferences()->contains("locale_code"));
  EXPECT_FALSE(provider.locale().has_value());
  EXPECT_EQ(notified, 2);
}

}  // namespace
}  // namespace kestrun
