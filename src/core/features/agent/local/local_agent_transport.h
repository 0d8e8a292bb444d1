#pragma once
// Keeps the agent's chat-model provider in step with the provider settings: on every notification of the
// settings state the wiring reads the agent settings, and when their fingerprint (the settings without the
// saved endpoint lists, plus the effective key or account token) changed it builds the provider, installs
// it in the agent with the context size, prompt builder and confirmation manager, publishes it and
// disposes the one it replaces. Updates run one at a time, in notification order.
#include <QObject>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/agent_settings/local_agent_settings.h"

namespace kestrun {

namespace agent {
class LLMProvider;
struct AgentConfig;
}  // namespace agent

class Agent;
class LocalAgentProviderHolder;
class LocalAgentSecretStore;
class SettingsNotifier;
class SkillStore;

struct UnsupportedError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The provider the settings describe, as they are (no key lookup, no base address filling). A kind this
// build cannot run throws UnsupportedError "<kind> is only available in debug builds.".
std::shared_ptr<agent::LLMProvider> createProviderFromSettings(const LocalAgentSettings& settings);
// Cloud settings with an empty base address get Kestrun Cloud's production address.
LocalAgentSettings resolveEffectiveSettings(const LocalAgentSettings& settings);
// The settings record's agent settings (its "localAgent" map), or the defaults when that is not a map.
LocalAgentSettings readLocalAgentSettings(const SettingsNotifier& notifier);

struct LocalAgentTransportServices {
  // Default: the registered settings state; without one the wiring stays unwired.
  std::shared_ptr<SettingsNotifier> settings;
  // Default: the keychain store of the agent's keys.
  std::shared_ptr<LocalAgentSecretStore> keys;
  // The signed-in account's access token. Default: the registered account state's; none without one.
  std::function<std::optional<std::string>()> accountToken;
  // Default: createProviderFromSettings.
  std::function<std::shared_ptr<agent::LLMProvider>(const LocalAgentSettings&)> createProvider;
  // The agent configuration held now. Default: the agent configuration service's, when it holds one.
  std::function<std::shared_ptr<const agent::AgentConfig>()> agentConfig;
  // Default: the process's store.
  SkillStore* skills = nullptr;
  // Default: the registered holder, looked up at each publication.
  std::shared_ptr<LocalAgentProviderHolder> holder;
};

// The wiring of one setup. Lives on the settings state's thread for as long as the settings state lives.
class LocalAgentTransportWiring : public QObject {
  Q_OBJECT
 public:
  LocalAgentTransportWiring(std::weak_ptr<Agent> agent, LocalAgentTransportServices services);

  // Appends an update for these settings after the updates already queued.
  void enqueue(LocalAgentSettings settings);
  bool isIdle() const { return !running_ && queue_.empty(); }
  // Providers built so far.
  int buildCount() const { return builds_; }
  std::shared_ptr<agent::LLMProvider> currentProvider() const { return current_; }

 signals:
  // After each update, whatever its outcome.
  void updateFinished();

 private:
  struct Prepared {
    std::string key;
    std::exception_ptr error;
  };
  void runNext();
  void finishUpdate();
  void applyUpdate(const LocalAgentSettings& settings, const std::string& key);
  std::shared_ptr<agent::LLMProvider> maybeUpdateTransport(Agent& agent, const LocalAgentSettings& settings,
                                                           const std::string& key);
  void publish(std::shared_ptr<agent::LLMProvider> provider);

  std::weak_ptr<Agent> agent_;
  LocalAgentTransportServices services_;
  std::deque<LocalAgentSettings> queue_;
  bool running_ = false;
  std::shared_ptr<agent::LLMProvider> current_;
  std::optional<std::string> lastFingerprint_;  // holds the key: memory only, never logged or written
  int builds_ = 0;
};

// Installs the core log bridge and starts following the settings state. Never throws: when the settings
// state cannot be reached the agent keeps its placeholder provider.
void setupLocalAgentTransport(std::shared_ptr<Agent> agent);
// The same with explicit services; answers the wiring (nullptr when it stayed unwired).
LocalAgentTransportWiring* setupLocalAgentTransport(std::shared_ptr<Agent> agent,
                                                    LocalAgentTransportServices services);

// Routes the agent core's log records into the app logger.
void bridgeCoreLogging();

}  // namespace kestrun
