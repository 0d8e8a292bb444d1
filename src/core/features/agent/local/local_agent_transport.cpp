#include "core/features/agent/local/local_agent_transport.h"

#include <nlohmann/json.hpp>

#include <QCoreApplication>
#include <QThread>
#include <QtConcurrent/QtConcurrentRun>

#include "core/account/auth_notifier.h"
#include "core/account/auth_repository.h"
#include "core/common/text.h"
#include "core/agent_settings/local_agent_secret_store.h"
#include "core/config/kestrun_config.h"
#include "core/features/agent/agent/agent.h"
#include "core/features/agent/local/llm/anthropic_provider.h"
#include "core/features/agent/local/llm/kestrun_backend_provider.h"
#include "core/features/agent/local/llm/openai_compatible_provider.h"
#include "core/features/agent/local/local_agent_provider_holder.h"
#include "core/features/agent/local/skills/skill_store.h"
#include "core/kernel/future_callbacks.h"
#include "core/kernel/service_container.h"
#include "core/local_agent_core/agent/local_confirmation_manager.h"
#include "core/local_agent_core/agent/local_prompt_builder.h"
#include "core/local_agent_core/config/agent_config.h"
#include "core/local_agent_core/config/agent_config_service.h"
#include "core/local_agent_core/llm/llm_provider.h"
#include "core/local_agent_core/local_agent_logger.h"
#include "core/logging/kestrun_logger.h"
#include "core/metric_catalogue/canonical_metrics.h"
#include "core/settings/settings_notifier.h"

namespace kestrun {
namespace {

constexpr int kCloudContextSize = 128000;
constexpr std::chrono::milliseconds kProviderTimeout{120'000};

// The settings as JSON without the endpoint lists, with the effective key last: equal texts mean that the
// provider would be built the same. Kept in memory only.
std::string configurationFingerprint(const LocalAgentSettings& settings, const std::string& key) {
  Json map = settings.toMap();
  map.erase("lastApiProvider");
  map.erase("savedApiProviders");
  map["apiKey"] = key;
  return map.dump();
}

agent::KestrunBackendFormat kestrunFormatFromModel(const std::string& model) {
  return model.rfind("anthropic:", 0) == 0 ? agent::KestrunBackendFormat::anthropic
                                           : agent::KestrunBackendFormat::openAI;
}

LocalAgentTransportServices withDefaults(LocalAgentTransportServices s) {
  if (!s.keys) s.keys = std::make_shared<DefaultLocalAgentSecretStore>();
  if (!s.accountToken)
    s.accountToken = []() -> std::optional<std::string> {
      const auto auth = ServiceContainer::instance().tryFind<AuthNotifier>();
      return auth ? auth->idToken() : std::nullopt;
    };
  if (!s.createProvider) s.createProvider = createProviderFromSettings;
  if (!s.agentConfig) s.agentConfig = [] { return agent::AgentConfigService::instance()->configIfLoaded(); };
  if (!s.skills) s.skills = &SkillStore::instance();
  return s;
}

}  // namespace

std::shared_ptr<agent::LLMProvider> createProviderFromSettings(const LocalAgentSettings& s) {
  if (!isAgentProviderAvailableInBuild(s.provider))
    throw UnsupportedError(localAgentProviderTypeName(s.provider) + " is only available in debug builds.");
  switch (s.provider) {
    case LocalAgentProviderType::openAICompatible: {
      agent::OpenAICompatibleConfig config;
      config.baseUrl = s.baseUrl;
      if (!s.apiKey.empty()) config.apiKey = s.apiKey;
      config.model = s.model;
      config.timeout = kProviderTimeout;
      return std::make_shared<agent::OpenAICompatibleProvider>(std::move(config));
    }
    case LocalAgentProviderType::anthropic: {
      agent::AnthropicConfig config;
      config.apiKey = s.apiKey;
      config.model = s.model;
      config.baseUrl = s.baseUrl;
      config.anthropicVersion = "2023-06-01";
      config.timeout = kProviderTimeout;
      return std::make_shared<agent::AnthropicProvider>(std::move(config));
    }
    case LocalAgentProviderType::kestrunBackend: {
      agent::KestrunBackendConfig config;
      config.baseUrl = s.baseUrl;
      config.model = s.model;
      config.format = kestrunFormatFromModel(s.model);
      config.timeout = kProviderTimeout;
      return agent::KestrunBackendProvider::create(std::move(config),
                                                   ServiceContainer::instance().find<AuthRepository>());
    }
    case LocalAgentProviderType::onDeviceLlama:
      break;
  }
  throw UnsupportedError(localAgentProviderTypeName(s.provider) + " is only available in debug builds.");
}

LocalAgentSettings resolveEffectiveSettings(const LocalAgentSettings& settings) {
  if (settings.provider != LocalAgentProviderType::kestrunBackend || !trimmed(settings.baseUrl).empty()) return settings;
  LocalAgentSettings resolved = settings;
  resolved.baseUrl = KestrunConfig::production().apiBaseUrl;
  return resolved;
}

LocalAgentSettings readLocalAgentSettings(const SettingsNotifier& notifier) {
  const Json map = notifier.settings().toMap();
  const auto it = map.find("localAgent");
  if (it != map.end() && it->is_object()) return LocalAgentSettings::fromMap(*it);
  return LocalAgentSettings{};
}

// ---- wiring ----

LocalAgentTransportWiring::LocalAgentTransportWiring(std::weak_ptr<Agent> agent, LocalAgentTransportServices services)
    : agent_(std::move(agent)), services_(withDefaults(std::move(services))) {}

void LocalAgentTransportWiring::enqueue(LocalAgentSettings settings) {
  queue_.push_back(std::move(settings));
  if (!running_) runNext();
}

void LocalAgentTransportWiring::runNext() {
  if (queue_.empty()) return;
  running_ = true;
  LocalAgentSettings settings = std::move(queue_.front());
  queue_.pop_front();
  // The keychain and the account service block: read them on a worker.
  const auto keys = services_.keys;
  const auto accountToken = services_.accountToken;
  SkillStore* skills = services_.skills;
  const bool cloud = settings.provider == LocalAgentProviderType::kestrunBackend;
  const SkillOverrides overrides = settings.skillEnabledOverrides;
  QFuture<Prepared> prepared = QtConcurrent::run([keys, accountToken, skills, cloud, overrides] {
    Prepared out;
    try {
      out.key = cloud ? accountToken().value_or("") : keys->readApiKey();
      // The prompt builder lists the enabled skills: load them once before the first provider is built.
      if (!skills->isLoaded()) skills->load(overrides);
    } catch (...) {
      out.error = std::current_exception();
    }
    return out;
  });
  whenFinished(
      this, prepared,
      [this, settings](Prepared done) {
        if (done.error)
          getLogger().error("Failed to update local agent transport", exceptionMessage(done.error));
        else
          applyUpdate(settings, done.key);
        finishUpdate();
      },
      [this](std::exception_ptr error) {
        getLogger().error("Failed to update local agent transport", exceptionMessage(error));
        finishUpdate();
      });
}

void LocalAgentTransportWiring::finishUpdate() {
  running_ = false;
  emit updateFinished();
  runNext();
}

void LocalAgentTransportWiring::applyUpdate(const LocalAgentSettings& settings, const std::string& key) {
  const auto agent = agent_.lock();
  if (!agent) return;
  std::string fingerprint = configurationFingerprint(settings, key);
  if (fingerprint == lastFingerprint_) return;
  try {
    current_ = maybeUpdateTransport(*agent, settings, key);
    lastFingerprint_ = std::move(fingerprint);
  } catch (const std::exception& e) {
    getLogger().error("Failed to update local agent transport", e.what());
  }
}

std::shared_ptr<agent::LLMProvider> LocalAgentTransportWiring::maybeUpdateTransport(Agent& agent,
                                                                                    const LocalAgentSettings& settings,
                                                                                    const std::string& key) {
  const auto previous = current_;
  if (!isAgentProviderAvailableInBuild(settings.provider)) {
    agent.updateProvider(agent::NotReadyProvider::instance());
    publish(nullptr);
    if (previous) previous->dispose();
    return nullptr;
  }
  const LocalAgentSettings effective = resolveEffectiveSettings(settings);
  LocalAgentSettings keyed = effective;
  keyed.apiKey = key;
  auto provider = services_.createProvider(keyed);
  ++builds_;
  getLogger().info("Activating local agent provider: provider=" + localAgentProviderTypeName(settings.provider) +
                   ", endpoint=" + effective.baseUrl + ", model=" + effective.model);
  const int contextSize =
      settings.provider == LocalAgentProviderType::kestrunBackend ? kCloudContextSize : settings.contextSize;
  const auto config = services_.agentConfig();
  SkillStore* skills = services_.skills;
  auto promptBuilder = std::make_shared<agent::LocalPromptBuilder>(
      config, kAllQueryableVariables(), [skills] { return skills->cachedEnabledSkills(); },
      settings.customInstructions);
  auto confirmations = std::make_shared<agent::LocalConfirmationManager>(
      config ? config->confirmationRules : agent::AgentConfig::defaults().confirmationRules);
  agent.updateProvider(provider, contextSize, std::move(promptBuilder), std::move(confirmations));
  publish(provider);
  if (previous) previous->dispose();
  return provider;
}

void LocalAgentTransportWiring::publish(std::shared_ptr<agent::LLMProvider> provider) {
  auto holder = services_.holder ? services_.holder : ServiceContainer::instance().tryFind<LocalAgentProviderHolder>();
  if (holder) holder->setValue(std::move(provider));
}

// ---- setup ----

void bridgeCoreLogging() {
  agent::setLocalAgentLogFunction([](agent::LocalAgentLogLevel level, const std::string& message,
                                     const std::optional<std::string>& error,
                                     const std::optional<std::string>& stackTrace) {
    Logger& log = getLogger();
    switch (level) {
      case agent::LocalAgentLogLevel::debug:
        log.debug(message);
        break;
      case agent::LocalAgentLogLevel::info:
        log.info(message);
        break;
      case agent::LocalAgentLogLevel::warning:
        log.warning(message);
        break;
      case agent::LocalAgentLogLevel::error:
        log.error(message, error, stackTrace);
        break;
    }
  });
}

LocalAgentTransportWiring* setupLocalAgentTransport(std::shared_ptr<Agent> agent, LocalAgentTransportServices services) {
  try {
    bridgeCoreLogging();
    std::shared_ptr<SettingsNotifier> settings =
        services.settings ? services.settings : ServiceContainer::instance().find<SettingsNotifier>();
    // Lives as long as the settings state's connection that holds it; deleted on its own thread.
    std::shared_ptr<LocalAgentTransportWiring> wiring(new LocalAgentTransportWiring(agent, std::move(services)),
                                                      [](LocalAgentTransportWiring* w) { w->deleteLater(); });
    if (wiring->thread() != settings->thread()) wiring->moveToThread(settings->thread());
    SettingsNotifier* notifier = settings.get();
    QObject::connect(
        notifier, &SettingsNotifier::changed, notifier,
        [wiring, notifier] {
          // The settings as they are at the notification, queued behind the updates before it.
          try {
            LocalAgentSettings current = readLocalAgentSettings(*notifier);
            QMetaObject::invokeMethod(wiring.get(), [w = wiring.get(), current] { w->enqueue(current); });
          } catch (const std::exception& e) {
            getLogger().error("Failed to update local agent transport", e.what());
          }
        },
        Qt::DirectConnection);
    LocalAgentSettings current = readLocalAgentSettings(*notifier);
    QMetaObject::invokeMethod(wiring.get(), [w = wiring.get(), current] { w->enqueue(current); });
    return wiring.get();
  } catch (const std::exception& e) {
    getLogger().debug(std::string("Local agent transport not wired: ") + e.what());
    return nullptr;
  }
}

void setupLocalAgentTransport(std::shared_ptr<Agent> agent) { setupLocalAgentTransport(std::move(agent), {}); }

}  // namespace kestrun
