// The advanced settings' state: credentials, port text rules, the server's running state and later changes
// of the settings record.
#include "core/settings/advanced_settings_controller.h"

#include <gtest/gtest.h>

#include <map>

#include "core/settings/neighbours/http_api_server_state.h"
#include "core/settings/secret_store.h"
#include "core/settings/settings_notifier.h"
#include "settings_test_support.h"

namespace kestrun {
namespace {

class FakeServer : public HttpApiServerState {
 public:
  bool running = false;
  std::map<int, std::function<void(bool)>> listeners;
  int next = 0;
  bool isHttpApiServerRunning() const override { return running; }
  int subscribe(std::function<void(bool)> l) override {
    listeners[++next] = std::move(l);
    return next;
  }
  void unsubscribe(int id) override { listeners.erase(id); }
  void emitRunning(bool r) {
    running = r;
    for (auto& [id, l] : listeners) l(r);
  }
};

struct Advanced : ::testing::Test {
  testing::TemporaryDevice device;
  std::shared_ptr<FakeServer> server = std::make_shared<FakeServer>();
  std::shared_ptr<SettingsNotifier> make(const SettingsModel& s) {
    return std::make_shared<SettingsNotifier>(
        s, std::make_shared<FileSettingsRepository>(device.preferences(), std::make_shared<InMemorySecretStore>()));
  }
};

TEST_F(Advanced, CredentialsNeedBothUserNameAndPassword) {
  for (const auto& username : {std::optional<std::string>(), std::optional<std::string>("me")}) {
    SettingsModel s;
    s.httpServer.username = username;
    AdvancedSettingsController c(make(s), server);
    c.onInit();
    EXPECT_EQ(c.usernameText, "kestrun");
    EXPECT_EQ(c.passwordText, "");
    EXPECT_FALSE(c.httpAuthEnabled);
  }
  SettingsModel s;
  s.httpServer = {true, 8080, "me", "pw"};
  s.openRouteService = {true, "ors", "https://ors.test"};
  AdvancedSettingsController c(make(s), server);
  c.onInit();
  EXPECT_EQ(c.usernameText, "me");
  EXPECT_EQ(c.passwordText, "pw");
  EXPECT_TRUE(c.httpAuthEnabled);
  EXPECT_EQ(c.portText(), "8080");
  EXPECT_EQ(c.routingApiKeyText, "ors");
  EXPECT_TRUE(c.openRouteServiceEnabled);
}

TEST_F(Advanced, PortTextAcceptsOnlyUnprivilegedPorts) {
  AdvancedSettingsController c(make({}), server);
  c.onInit();
  for (const char* text : {"80", "70000", "abc", ""}) {
    c.setPortText(text);
    EXPECT_EQ(c.httpServerPort, 19001) << text;
  }
  for (const auto& [text, port] : std::vector<std::pair<std::string, int>>{{"8080", 8080}, {"1024", 1024}, {"65535", 65535}}) {
    c.setPortText(text);
    EXPECT_EQ(c.httpServerPort, port);
  }
}

TEST_F(Advanced, FollowsTheServerAndLaterRecordChanges) {
  server->running = true;
  SettingsModel s;
  s.httpServer = {false, 19001, "me", "pw"};
  auto notifier = make(s);
  AdvancedSettingsController c(notifier, server);
  c.onInit();
  EXPECT_TRUE(c.httpServerEnabled);  // running while the record says disabled
  server->emitRunning(false);
  EXPECT_FALSE(c.httpServerRunning);

  c.onReady();
  s.httpServer.username.reset();
  s.httpServer.password.reset();
  notifier->updateSettings(s);
  EXPECT_FALSE(c.httpAuthEnabled);
  EXPECT_EQ(c.usernameText, "me");  // the texts keep the old credentials
  EXPECT_EQ(c.passwordText, "pw");
  c.onClose();
  EXPECT_TRUE(server->listeners.empty());
}

}  // namespace
}  // namespace kestrun
