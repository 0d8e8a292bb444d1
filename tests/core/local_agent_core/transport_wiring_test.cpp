// The transport wiring: which settings changes rebuild the provider, what the agent and the holder get,
// failures, the order of quick successive saves, the provider factory and the history converter.
#include <gtest/gtest.h>

#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>
#include <stdexcept>

#include "core/agent_settings/local_agent_secret_store.h"
#include "core/config/kestrun_config.h"
#include "core/features/agent/agent/agent.h"
#include "core/features/agent/local/convert_history.h"
#include "core/features/agent/local/llm/anthropic_provider.h"
#include "core/features/agent/local/llm/kestrun_backend_provider.h"
#include "core/features/agent/local/llm/openai_compatible_provider.h"
#include "core/features/agent/local/local_agent_provider_holder.h"
#include "core/features/agent/local/local_agent_transport.h"
#include "core/features/agent/local/skills/skill_store.h"
#include "core/kernel/service_container.h"
#include "core/local_agent_core/agent/local_confirmation_manager.h"
#include "core/local_agent_core/config/agent_config.h"
#include "core/settings/file_settings_repository.h"
#include "core/settings/secret_store.h"
#include "core/settings/settings_notifier.h"
#include "support/fake_llm_provider.h"
#include "support/log_capture.h"

namespace kestrun {
namespace {

void waitForWiring(const std::function<bool()>& done) {
  QEventLoop wait;
  QTimer guard;
  guard.setSingleShot(true);
  bool expired = false;
  QObject::connect(&guard, &QTimer::timeout, &wait, [&] { expired = true; });
  guard.start(10000);
  while (!done() && !expired) wait.processEvents(QEventLoop::WaitForMoreEvents);
  ASSERT_FALSE(expired) << "the wiring did not get there";
}

LocalAgentSettings openAiSettings() {
  LocalAgentSettings s;
  s.enabled = true;
  s.provider = LocalAgentProviderType::openAICompatible;
  s.baseUrl = "http://127.0.0.1:11434";
  s.model = "qwen3";
  s.contextSize = 32768;
  return s;
}

class TransportWiring : public ::testing::Test {
 protected:
  void SetUp() override {
    secrets_ = std::make_shared<InMemorySecretStore>();
    keys_ = std::make_shared<DefaultLocalAgentSecretStore>(secrets_);
    skills_ = std::make_unique<SkillStore>(SkillStoreOptions{
        [this] { return dir_.path().toStdString() + "/agent_skills"; },
        [](const std::string&) { return std::string("---\nname: s\ndescription: d\n---\nbody"); }});
    agent_ = std::make_shared<Agent>(agent::NotReadyProvider::instance(), std::make_shared<agent::MCP>(),
                                     convertHistory, AgentDataContext{});
  }

  void start(const LocalAgentSettings& agentSettings) {
    SettingsModel model;
    model.localAgent = agentSettings;
    settings_ = std::make_shared<SettingsNotifier>(model, std::make_shared<FileSettingsRepository>(nullptr, secrets_));
    LocalAgentTransportServices services;
    services.settings = settings_;
    services.keys = keys_;
    services.accountToken = [this] { return token_; };
    services.createProvider = [this](const LocalAgentSettings& s) -> std::shared_ptr<agent::LLMProvider> {
      if (failBuilds_) throw std::runtime_error("cannot build");
      built_.push_back(s);
      providers_.push_back(std::make_shared<test::FakeLlmProvider>("p" + std::to_string(providers_.size())));
      return providers_.back();
    };
    services.agentConfig = [] { return std::shared_ptr<const agent::AgentConfig>(); };
    services.skills = skills_.get();
    services.holder = holder_;
    wiring_ = setupLocalAgentTransport(agent_, services);
    ASSERT_NE(wiring_, nullptr);
    settle();
  }
  void settle() { waitForWiring([this] { return wiring_->isIdle(); }); }
  void change(const std::function<void(LocalAgentSettings&)>& edit) {
    SettingsModel model = settings_->settings();
    edit(model.localAgent);
    settings_->saveSettings(model);
    settle();
  }
  void notifyUnchanged() {
    emit settings_->changed();
    settle();
  }

  QTemporaryDir dir_;
  std::shared_ptr<InMemorySecretStore> secrets_;
  std::shared_ptr<DefaultLocalAgentSecretStore> keys_;
  std::unique_ptr<SkillStore> skills_;
  std::shared_ptr<Agent> agent_;
  std::shared_ptr<SettingsNotifier> settings_;
  std::shared_ptr<LocalAgentProviderHolder> holder_ = std::make_shared<LocalAgentProviderHolder>();
  LocalAgentTransportWiring* wiring_ = nullptr;
  std::optional<std::string> token_;
  bool failBuilds_ = false;
  std::vector<LocalAgentSettings> built_;
  std::vector<std::shared_ptr<test::FakeLlmProvider>> providers_;
};

TEST_F(TransportWiring, InstallsTheConfiguredProvider) {
  testing::LogCapture log;
  keys_->saveApiKey("sk-local");
  start(openAiSettings());
  ASSERT_EQ(wiring_->buildCount(), 1);
  EXPECT_EQ(built_[0].apiKey, "sk-local");
  EXPECT_EQ(agent_->provider(), providers_[0]);
  EXPECT_EQ(holder_->value(), providers_[0]);
  EXPECT_EQ(agent_->loop().options().contextSize, 32768);
  EXPECT_TRUE(agent_->loop().options().promptBuilder);
  ASSERT_TRUE(agent_->loop().options().confirmationManager);
  EXPECT_EQ(agent_->loop().options().confirmationManager->rules(), agent::AgentConfig::defaults().confirmationRules);
  EXPECT_TRUE(skills_->isLoaded());
  EXPECT_TRUE(log.contains(
      "Activating local agent provider: provider=openAICompatible, endpoint=http://127.0.0.1:11434, model=qwen3"));
  for (const auto& line : log.lines()) EXPECT_EQ(line.find("sk-local"), std::string::npos) << line;
}

TEST_F(TransportWiring, OnlyChangesThatAffectTheProviderRebuildIt) {
  start(openAiSettings());
  change([](LocalAgentSettings& s) {
    s.savedApiProviders.push_back(SavedApiProviderConfig{{"http://other", "m"}, "id1", "Other"});
    s.lastApiProvider = ApiProviderConfig{"http://last", "m"};
  });
  notifyUnchanged();
  EXPECT_EQ(wiring_->buildCount(), 1);

  change([](LocalAgentSettings& s) { s.customInstructions = "Answer in Finnish."; });
  EXPECT_EQ(wiring_->buildCount(), 2);
  EXPECT_EQ(built_[1].baseUrl, "http://127.0.0.1:11434");
  EXPECT_EQ(providers_[0]->disposeCount(), 1);
  EXPECT_EQ(agent_->provider(), providers_[1]);

  change([](LocalAgentSettings& s) { s.skillEnabledOverrides["sleep-analysis"] = false; });
  EXPECT_EQ(wiring_->buildCount(), 3);

  keys_->saveApiKey("sk-new");
  notifyUnchanged();
  EXPECT_EQ(wiring_->buildCount(), 4);
  EXPECT_EQ(built_[3].apiKey, "sk-new");
}

TEST_F(TransportWiring, TheCloudProviderFollowsTheAccountToken) {
  testing::LogCapture log;
  LocalAgentSettings cloud;
  cloud.provider = LocalAgentProviderType::kestrunBackend;
  cloud.contextSize = 4096;
  start(cloud);
  ASSERT_EQ(wiring_->buildCount(), 1);
  EXPECT_EQ(built_[0].baseUrl, KestrunConfig::production().apiBaseUrl);
  EXPECT_EQ(built_[0].apiKey, "");
  EXPECT_EQ(agent_->loop().options().contextSize, 128000);
  EXPECT_TRUE(log.contains("Activating local agent provider: provider=kestrunBackend, endpoint=" +
                           KestrunConfig::production().apiBaseUrl + ", model=auto"));

  token_ = "token-a";  // signed in
  notifyUnchanged();
  EXPECT_EQ(wiring_->buildCount(), 2);
  notifyUnchanged();
  EXPECT_EQ(wiring_->buildCount(), 2);
  token_.reset();  // signed out
  notifyUnchanged();
  EXPECT_EQ(wiring_->buildCount(), 3);
}

TEST_F(TransportWiring, TheOnDeviceKindInstallsThePlaceholder) {
  start(openAiSettings());
  // The settings record reads this kind as the cloud (the runtime is not in this build): feed it directly.
  LocalAgentSettings onDevice = openAiSettings();
  onDevice.provider = LocalAgentProviderType::onDeviceLlama;
  wiring_->enqueue(onDevice);
  settle();
  EXPECT_EQ(wiring_->buildCount(), 1);
  EXPECT_EQ(agent_->provider(), agent::NotReadyProvider::instance());
  EXPECT_EQ(holder_->value(), nullptr);
  EXPECT_EQ(providers_[0]->disposeCount(), 1);
  EXPECT_EQ(wiring_->currentProvider(), nullptr);
}

TEST_F(TransportWiring, AFailedUpdateKeepsTheProviderAndIsTriedAgain) {
  testing::LogCapture log;
  start(openAiSettings());
  failBuilds_ = true;
  change([](LocalAgentSettings& s) { s.model = "llama3"; });
  EXPECT_TRUE(log.contains("Failed to update local agent transport"));
  EXPECT_EQ(agent_->provider(), providers_[0]);
  EXPECT_EQ(providers_[0]->disposeCount(), 0);
  failBuilds_ = false;
  notifyUnchanged();
  EXPECT_EQ(wiring_->buildCount(), 2);
  EXPECT_EQ(built_[1].model, "llama3");
}

TEST_F(TransportWiring, QuickSavesActivateInOrder) {
  testing::LogCapture log;
  start(LocalAgentSettings{});
  log.clear();
  for (const char* model : {"first-model", "second-model"}) {
    SettingsModel model_ = settings_->settings();
    model_.localAgent = openAiSettings();
    model_.localAgent.model = model;
    settings_->saveSettings(model_);
  }
  settle();
  std::vector<std::string> activations;
  for (const auto& line : log.lines())
    if (line.find("Activating local agent provider") != std::string::npos) activations.push_back(line);
  ASSERT_EQ(activations.size(), 2u);
  EXPECT_NE(activations[0].find("model=first-model"), std::string::npos);
  EXPECT_NE(activations[1].find("model=second-model"), std::string::npos);
  const auto first = providers_[providers_.size() - 2];
  EXPECT_EQ(first->disposeCount(), 1);
  EXPECT_EQ(agent_->provider(), providers_.back());
}

TEST_F(TransportWiring, WithoutASettingsStateTheAgentKeepsThePlaceholder) {
  ServiceContainer::instance().remove<SettingsNotifier>();
  EXPECT_EQ(setupLocalAgentTransport(agent_, LocalAgentTransportServices{}), nullptr);
  EXPECT_EQ(agent_->provider(), agent::NotReadyProvider::instance());
}

TEST(TransportWiringFactory, BuildsTheProviderOfEachKind) {
  LocalAgentSettings s = openAiSettings();
  s.apiKey = "sk";
  auto openAi = std::dynamic_pointer_cast<agent::OpenAICompatibleProvider>(createProviderFromSettings(s));
  ASSERT_TRUE(openAi);
  EXPECT_EQ(openAi->config().apiKey, "sk");
  EXPECT_EQ(openAi->config().timeout, std::chrono::seconds(120));
  s.apiKey.clear();
  EXPECT_EQ(std::dynamic_pointer_cast<agent::OpenAICompatibleProvider>(createProviderFromSettings(s))->config().apiKey,
            std::nullopt);

  s.provider = LocalAgentProviderType::anthropic;
  s.baseUrl = "https://api.anthropic.com";
  auto anthropic = std::dynamic_pointer_cast<agent::AnthropicProvider>(createProviderFromSettings(s));
  ASSERT_TRUE(anthropic);
  EXPECT_EQ(anthropic->config().anthropicVersion, "2023-06-01");
  EXPECT_EQ(anthropic->config().baseUrl, "https://api.anthropic.com");

  s.provider = LocalAgentProviderType::onDeviceLlama;
  try {
    createProviderFromSettings(s);
    FAIL() << "the on-device kind built";
  } catch (const UnsupportedError& e) {
    EXPECT_STREQ(e.what(), "onDeviceLlama is only available in debug builds.");
  }
}

TEST(TransportWiringFactory, OnlyCloudSettingsWithoutABaseGetTheProductionBase) {
  LocalAgentSettings cloud;
  cloud.provider = LocalAgentProviderType::kestrunBackend;
  cloud.baseUrl = "  ";
  EXPECT_EQ(resolveEffectiveSettings(cloud).baseUrl, KestrunConfig::production().apiBaseUrl);
  cloud.baseUrl = "https://staging.example";
  EXPECT_EQ(resolveEffectiveSettings(cloud).baseUrl, "https://staging.example");
  LocalAgentSettings local = openAiSettings();
  local.baseUrl = "";
  EXPECT_EQ(resolveEffectiveSettings(local).baseUrl, "");
}

TEST(TransportWiringHistory, ConvertsChatHistory) {
  using agent::LLMMessage;
  using agent::LLMToolCall;
  const Json history = Json::array({
      Json{{"role", "user"}, {"content", "How far did I run?"}},
      Json{{"role", "assistant"},
           {"content", ""},
           {"toolResults", Json::array({
                               Json{{"toolCallId", "c1"},
                                    {"toolName", "metric_query"},
                                    {"arguments", {{"metrics", {"training.distance"}}}},
                                    {"success", true},
                                    {"result", Json::array({Json{{"d", 5000}}})}},
                               Json{{"toolCallId", "c2"}, {"arguments", "{}"}, {"result", "x"}},
                               Json{{"toolCallId", "c3"},
                                    {"toolName", "list_tags"},
                                    {"success", false},
                                    {"error", "no tags"},
                                    {"result", "ignored"}},
                           })}},
      Json{{"role", "assistant"}, {"content", "5 km."}, {"toolResults", Json::array()}},
      Json{{"role", "developer"}, {"content", "be brief"}},
      Json{{"content", "no role"}},
  });
  const std::vector<LLMMessage> expected = {
      LLMMessage::user("How far did I run?"),
      LLMMessage::assistant(std::nullopt, std::vector<LLMToolCall>{{"c1", "metric_query", R"({"metrics":["training.distance"]})"},
                                                                   {"c3", "list_tags", "{}"}}),
      LLMMessage::tool(R"([{"d":5000}])", "c1", "metric_query"),
      LLMMessage::tool("no tags", "c3", "list_tags"),
      LLMMessage::assistant("5 km."),
      LLMMessage::user("be brief"),
      LLMMessage::user("no role"),
  };
  EXPECT_EQ(convertHistory(history), expected);
  EXPECT_TRUE(convertHistory(nullptr).empty());

  // Every result dropped: the entry stays one plain message.
  const Json dropped = Json::array({Json{{"role", "assistant"}, {"content", "Done"}, {"toolResults", {Json{{"toolName", "x"}}}}}});
  EXPECT_EQ(convertHistory(dropped), std::vector<LLMMessage>{LLMMessage::assistant("Done")});
}

}  // namespace
}  // namespace kestrun
