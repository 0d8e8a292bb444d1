// The agent settings controller: loading, dirty tracking, presets and saved configurations, the keys it
// offers and stores, saving (also when the write fails), the connection test and model discovery.
#include <gtest/gtest.h>

#include <QEventLoop>
#include <atomic>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>

#include "core/agent_settings/agent_settings_controller.h"
#include "core/agent_settings/local_agent_secret_store.h"
#include "core/http/http_types.h"
#include "core/features/agent/local/llm/model_discovery.h"
#include "core/kernel/service_container.h"
#include "core/settings/secret_store.h"
#include "core/settings/settings_notifier.h"
#include "settings_test_support.h"
#include "support/fake_llm_server.h"

namespace kestrun {
namespace {

using T = LocalAgentProviderType;
using Tab = AgentSettingsController::SettingsTab;
using Option = AgentSettingsController::AdvancedOption;
using test::FakeLlmServer;

template <typename V>
void settle(QFuture<V> future) {
  QEventLoop loop;
  future.then(&loop, [&](QFuture<V>) { loop.quit(); });
  QTimer::singleShot(20000, &loop, &QEventLoop::quit);  // guard only; completion quits the loop
  if (!future.isFinished()) loop.exec();
}

// Writes fail with a reason, as a full disk would.
class FailingAgentSettingsRepository : public AbstractSettingsRepository {
 public:
  SettingsModel loadSettings() override { return {}; }
  SettingsSaveResult saveSettings(const SettingsModel&) override {
    SettingsSaveResult r;
    r.error = "disk full";
    return r;
  }
};

const ByokPreset& preset(const std::string& id) {
  for (const auto& p : byokPresets())
    if (p.id == id) return p;
  throw std::logic_error(id);
}

SavedApiProviderConfig savedConfig(const std::string& id, const std::string& name, const std::string& baseUrl) {
  SavedApiProviderConfig c;
  c.id = id;
  c.name = name;
  c.baseUrl = baseUrl;
  c.model = "m1";
  return c;
}

struct AgentSettingsFixture : ::testing::Test {
  testing::TemporaryDevice device;
  std::shared_ptr<InMemorySecretStore> keychain = std::make_shared<InMemorySecretStore>();
  std::shared_ptr<LocalAgentSecretStore> keys = std::make_shared<DefaultLocalAgentSecretStore>(keychain);
  std::shared_ptr<AbstractSettingsRepository> repository =
      std::make_shared<FileSettingsRepository>(device.preferences(), keychain);
  std::shared_ptr<SettingsNotifier> notifier;
  std::vector<UserMessage> messages;
  std::optional<std::string> nameAnswer;
  std::optional<std::string> pickedFile;
  std::vector<ApiConfigNameDialogTexts> dialogs;
  QTemporaryDir modelsDir;
  std::shared_ptr<LocalModelStore> modelStore;  // default: a real store over a temporary folder
  std::unique_ptr<AgentSettingsController> controller;

  void SetUp() override { SecretStore::setShared(keychain); }
  void TearDown() override {
    if (controller) controller->dispose();
    SecretStore::setShared(nullptr);
    ServiceContainer::instance().deleteAll();
  }

  AgentSettingsController& load(const LocalAgentSettings& agent, std::chrono::milliseconds limit = std::chrono::seconds(30)) {
    SettingsModel model;
    model.localAgent = agent;
    notifier = std::make_shared<SettingsNotifier>(model, repository);
    AgentSettingsServices services;
    services.settings = notifier;
    services.secrets = keys;
    services.modelStore = modelStore ? modelStore : std::make_shared<LocalModelStore>(modelsDir.path().toStdString());
    services.messages = [this](const UserMessage& m) { messages.push_back(m); };
    services.askConfigurationName = [this](const ApiConfigNameDialogTexts& texts) {
      dialogs.push_back(texts);
      return nameAnswer;
    };
    services.pickModelFile = [this] { return pickedFile; };
    services.connectionTestLimit = limit;
    services.nowMicros = [] { return int64_t{1700000000000000}; };
    controller = std::make_unique<AgentSettingsController>(services);
    controller->init();
    return *controller;
  }
  static LocalAgentSettings apiSettings(const std::string& baseUrl, T provider = T::openAICompatible) {
    LocalAgentSettings s;
    s.enabled = true;
    s.provider = provider;
    s.baseUrl = baseUrl;
    s.model = "m1";
    s.modelPathBookmark = "";
    return s;
  }
  UserMessage lastMessage() const { return messages.empty() ? UserMessage{} : messages.back(); }
};

TEST_F(AgentSettingsFixture, LoadsTheStoredProviderIntoTheForm) {
  LocalAgentSettings cloud;
  cloud.provider = T::kestrunBackend;
  auto& c1 = load(cloud);
  EXPECT_EQ(c1.selectedTab(), Tab::kestrunCloud);
  EXPECT_TRUE(c1.formDirty());  // enabled false and no bookmark: the built record differs

  LocalAgentSettings local = apiSettings("");
  local.provider = T::onDeviceLlama;
  local.bundledModelId = "";
  auto& c2 = load(local);
  EXPECT_EQ(c2.selectedTab(), Tab::custom);
  EXPECT_EQ(c2.advancedOption(), Option::localModel);
  EXPECT_EQ(c2.bundledModelId(), "liquid-lfm2.5-1.2b-instruct-q4_k_m");

  auto anthropic = apiSettings("https://api.anthropic.com", T::anthropic);
  anthropic.model = "claude";
  anthropic.lastApiProvider = ApiProviderConfig{"https://api.anthropic.com", "claude", T::anthropic, 16384};
  auto& c3 = load(anthropic);
  EXPECT_EQ(c3.selectedPreset().id, "anthropic");
  EXPECT_EQ(c3.apiProviderType(), T::anthropic);
  EXPECT_EQ(c3.contextSizeText(), "16384");
  EXPECT_FALSE(c3.formDirty());
  c3.setApiKeyText("  sk-new ");
  EXPECT_TRUE(c3.formDirty());  // a typed key alone makes the form dirty
  c3.setApiKeyText("");
  EXPECT_FALSE(c3.formDirty());
}

TEST_F(AgentSettingsFixture, CloudTabHydratesTheRememberedApiProviderOnce) {
  LocalAgentSettings cloud;
  cloud.provider = T::kestrunBackend;
  cloud.savedApiProviders = {savedConfig("api-1", "Work", "https://api.mistral.ai/v1")};
  cloud.lastApiProvider = ApiProviderConfig{"https://api.mistral.ai/v1", "m1", T::openAICompatible, 16384};
  keys->saveApiKey("sk-work", std::string("api-1"));
  auto& c = load(cloud);
  c.onTabChanged(Tab::custom);
  EXPECT_EQ(c.baseUrlText(), "https://api.mistral.ai/v1");
  EXPECT_EQ(c.selectedPreset().id, "mistral");
  EXPECT_EQ(c.selectedSavedApiProviderId(), "api-1");
  EXPECT_TRUE(c.restoredApiProviderDraft());
  EXPECT_EQ(c.effectiveApiKey(), "sk-work");
  c.setModelText("m2");  // any edit of a connection field hides the note
  EXPECT_FALSE(c.restoredApiProviderDraft());

  LocalAgentSettings bare;
  bare.provider = T::kestrunBackend;
  bare.baseUrl = "https://cloud";
  auto& d = load(bare);
  d.onTabChanged(Tab::custom);
  EXPECT_EQ(d.baseUrlText(), "");
  EXPECT_EQ(d.modelText(), "");
  EXPECT_FALSE(d.restoredApiProviderDraft());
}

TEST_F(AgentSettingsFixture, HeldKeyGoesOnlyToTheEndpointItWasStoredFor) {
  auto s = apiSettings("http://127.0.0.1:11434");
  s.savedApiProviders = {savedConfig("api-1", "Work", "https://work.example/v1")};
  keys->saveApiKey("sk-default");
  keys->saveApiKey("sk-work", std::string("api-1"));
  auto& c = load(s);
  EXPECT_EQ(c.effectiveApiKey(), "sk-default");

  c.onSavedApiProviderChanged(s.savedApiProviders[0]);
  EXPECT_EQ(c.effectiveApiKey(), "sk-work");
  c.onPresetChanged(preset("openai"));
  EXPECT_EQ(c.selectedSavedApiProviderId(), std::nullopt);
  c.setBaseUrlText("http://127.0.0.1:11434");  // the active stored base URL typed back
  EXPECT_EQ(c.effectiveApiKey(), "");          // the saved configuration's key stays with its endpoint
  c.setApiKeyText(" typed ");
  EXPECT_EQ(c.effectiveApiKey(), "typed");

  // Saving there stores no key of another endpoint as the default one.
  c.setApiKeyText("");
  c.saveSettings();
  EXPECT_EQ(keys->readApiKey(), "sk-default");
  EXPECT_EQ(keys->readApiKey(std::string("api-1")), "sk-work");
}

TEST_F(AgentSettingsFixture, PresetsAndWireFormatEdits) {
  auto& c = load(apiSettings("https://my.server/v1"));
  EXPECT_EQ(c.selectedPreset().id, "custom");
  c.setApiKeyText("k");
  c.onPresetChanged(preset("custom"));
  EXPECT_EQ(c.baseUrlText(), "https://my.server/v1");
  EXPECT_EQ(c.modelText(), "m1");
  EXPECT_EQ(c.apiKeyText(), "");
  c.onPresetChanged(preset("anthropic"));
  EXPECT_EQ(c.baseUrlText(), "https://api.anthropic.com");
  EXPECT_EQ(c.modelText(), "claude-sonnet-4-5-20251001");
  EXPECT_EQ(c.apiProviderType(), T::anthropic);
  EXPECT_FALSE(c.supportsModelDiscovery());
  EXPECT_TRUE(c.formDirty());
  const auto built = c.buildLocalAgentSettingsForSave();
  EXPECT_EQ(built.provider, T::anthropic);
  EXPECT_TRUE(built.enabled);
  ASSERT_TRUE(built.lastApiProvider);
  EXPECT_EQ(built.lastApiProvider->baseUrl, "https://api.anthropic.com");
  c.setContextSizeText("lots");
  EXPECT_EQ(c.buildLocalAgentSettingsForSave().contextSize, 8192);
}

TEST_F(AgentSettingsFixture, SavedConfigurationNameReplacesInPlaceIgnoringCaseAndBlanks) {
  auto s = apiSettings("https://api.mistral.ai/v1");
  s.savedApiProviders = {savedConfig("api-1", "Work OpenAI", "https://old.example"), savedConfig("api-2", "Home", "x")};
  auto& c = load(s);
  c.setApiKeyText("sk-mistral");
  nameAnswer = "  work openai ";
  c.saveCurrentApiProviderConfig();
  EXPECT_EQ(dialogs.back().title, "Save configuration");
  ASSERT_EQ(c.savedApiProviders().size(), 2u);
  EXPECT_EQ(c.savedApiProviders()[0].id, "api-1");
  EXPECT_EQ(c.savedApiProviders()[0].name, "work openai");
  EXPECT_EQ(c.savedApiProviders()[0].baseUrl, "https://api.mistral.ai/v1");
  EXPECT_EQ(notifier->settings().localAgent.savedApiProviders, c.savedApiProviders());
  EXPECT_EQ(keys->readApiKey(std::string("api-1")), "sk-mistral");
  EXPECT_EQ(c.selectedSavedApiProviderId(), "api-1");
  EXPECT_EQ(c.apiKeyText(), "");
  EXPECT_EQ(lastMessage(), (UserMessage{UserMessageType::success, "API configuration saved"}));

  nameAnswer = "New";
  c.saveCurrentApiProviderConfig();
  ASSERT_EQ(c.savedApiProviders().size(), 3u);
  EXPECT_EQ(c.savedApiProviders()[2].id, "api-1700000000000000");

  nameAnswer = "   ";
  c.saveCurrentApiProviderConfig();
  EXPECT_EQ(lastMessage(), (UserMessage{UserMessageType::error, "Enter a configuration name"}));
  nameAnswer.reset();  // cancelled: nothing happens
  const size_t count = messages.size();
  c.saveCurrentApiProviderConfig();
  EXPECT_EQ(messages.size(), count);
  EXPECT_EQ(apiConfigNameDialogTexts(true).title, "Tallenna asetus");
  EXPECT_EQ(apiConfigNameDialogTexts(true).hint, "esim. Työ OpenAI");
}

TEST_F(AgentSettingsFixture, SaveMovesTheDefaultKeyWithTheEndpoint) {
  keys->saveApiKey("sk-old");
  auto& c = load(apiSettings("https://api.openai.com"));
  c.setBaseUrlText("https://elsewhere.example/v1");
  c.saveSettings();
  EXPECT_EQ(lastMessage(), (UserMessage{UserMessageType::success, "Agent settings saved successfully"}));
  EXPECT_EQ(keys->readApiKey(), "");  // a new endpoint without a key clears the default key
  EXPECT_EQ(notifier->settings().localAgent.baseUrl, "https://elsewhere.example/v1");
  EXPECT_FALSE(c.formDirty());

  c.setApiKeyText("sk-new");
  c.saveSettings();
  EXPECT_EQ(keys->readApiKey(), "sk-new");
  EXPECT_EQ(c.effectiveApiKey(), "sk-new");
}

TEST_F(AgentSettingsFixture, FailedWriteKeepsTheKeychainAndTheForm) {
  repository = std::make_shared<FailingAgentSettingsRepository>();
  keys->saveApiKey("sk-old");
  auto& c = load(apiSettings("https://api.openai.com"));
  c.setApiKeyText("sk-new");
  c.saveSettings();
  EXPECT_EQ(lastMessage(), (UserMessage{UserMessageType::error, "Failed to save agent settings: disk full"}));
  EXPECT_EQ(keys->readApiKey(), "sk-old");
  EXPECT_TRUE(c.formDirty());
  EXPECT_EQ(c.apiKeyText(), "sk-new");
  EXPECT_FALSE(c.isSaving());
}

// ---- connection test and discovery ----

using AgentSettingsConnectionTest = AgentSettingsFixture;

FakeLlmServer::Json chatRoute(FakeLlmServer::Json answer) {
  return {{"path", "/v1/chat/completions"}, {"answers", {answer}}};
}

TEST_F(AgentSettingsConnectionTest, AnyAnswerPassesAndAHangingServerTimesOut) {
  FakeLlmServer server(FakeLlmServer::Json{
      {"routes", {chatRoute({{"body", "data: {\"choices\":[{\"delta\":{\"content\":\"OK\"}}]}\n\ndata: [DONE]\n\n"}})}}});
  server.start();
  auto& c = load(apiSettings(server.baseUrl()));
  settle(c.testConnection());
  EXPECT_EQ(c.connectionTestMessage(), "Model responded successfully");
  EXPECT_EQ(lastMessage(), (UserMessage{UserMessageType::success, "Connection Test: The selected model responded successfully."}));
  EXPECT_FALSE(c.isTestingConnection());
  const auto body = server.requests().at(0).json();
  EXPECT_EQ(body["messages"][0]["content"], "Reply with OK.");
  EXPECT_EQ(body["max_tokens"], 4);

  FakeLlmServer hanging(FakeLlmServer::Json{{"routes", {chatRoute({{"body", ""}, {"hang", true}})}}});
  hanging.start();
  auto& d = load(apiSettings(hanging.baseUrl()), std::chrono::milliseconds(300));
  settle(d.testConnection());
  EXPECT_EQ(d.connectionTestMessage(), "Error: TimeoutException after 0:00:00.300000: Future not completed");
  EXPECT_EQ(lastMessage().text, "Connection Error: Failed to test connection: TimeoutException after 0:00:00.300000: Future not completed");
  d.setModelText("other");  // an edit clears the shown result
  EXPECT_EQ(d.connectionTestMessage(), std::nullopt);
}

TEST_F(AgentSettingsConnectionTest, DiscoveryFailuresEndTheTest) {
  FakeLlmServer server(FakeLlmServer::Json::parse(R"({"routes":[
    {"method":"GET","path":"/v1/models","checks":[{"header":"Authorization","equals":"Bearer good","status":401}],
     "answers":[{"json":{"data":[]}}]}]})"));
  server.start();
  auto& c = load(apiSettings(server.baseUrl()));
  c.onPresetChanged(preset("openai"));
  c.setBaseUrlText(server.baseUrl());
  settle(c.testConnection());
  EXPECT_EQ(c.connectionTestMessage(),
            "Error: Bad state: Enter your OpenAI API key first. Request: " + server.baseUrl() + "/v1/models");
  EXPECT_TRUE(server.requests().empty());

  c.setApiKeyText("wrong");
  settle(c.testConnection());
  EXPECT_EQ(c.connectionTestMessage(), "Error: Bad state: Invalid API key. Request: " + server.baseUrl() + "/v1/models");
  EXPECT_EQ(c.modelDiscoveryError(), "Invalid API key. Request: " + server.baseUrl() + "/v1/models");

  c.setApiKeyText("good");  // answers an empty list
  settle(c.testConnection());
  EXPECT_EQ(c.connectionTestMessage(), "Error: Bad state: No language models found.");

  c.onPresetChanged(preset("custom"));
  c.setModelText("");
  settle(c.testConnection());
  EXPECT_EQ(c.connectionTestMessage(), "Error: Bad state: Select or enter a model before testing.");
}

TEST_F(AgentSettingsConnectionTest, DiscoveryFillsAnEmptyModelFieldThenTests) {
  FakeLlmServer server(FakeLlmServer::Json::parse(R"({"routes":[
    {"method":"GET","path":"/v1/models","answers":[{"json":{"data":[{"id":"zeta"},{"id":"alpha"}]}}]},
    {"path":"/v1/chat/completions","answers":[{"body":"data: [DONE]\n\n"}]}]})"));
  server.start();
  auto& c = load(apiSettings("http://127.0.0.1:11434"));
  c.setBaseUrlText(server.baseUrl());
  c.setModelText("");
  settle(c.testConnection());
  EXPECT_EQ(c.modelText(), "alpha");
  EXPECT_EQ(c.discoveredModels().size(), 2u);
  EXPECT_EQ(c.connectionTestMessage(), "Model responded successfully");
}

TEST_F(AgentSettingsConnectionTest, LocalModelWithoutASourceFailsItsDownload) {
  LocalAgentSettings local = apiSettings("");
  local.provider = T::onDeviceLlama;
  auto& c = load(local);
  settle(c.testConnection());
  EXPECT_EQ(c.connectionTestMessage(), "Model download failed");
  EXPECT_EQ(messages.at(messages.size() - 2).text,
            "Downloading model: Liquid LFM2.5-1.2B Instruct (Q4_K_M) is missing. Downloading it now.");
  EXPECT_EQ(lastMessage().text,
            "Download failed: Could not download model: No download source is configured for Liquid LFM2.5-1.2B "
            "Instruct (Q4_K_M).");
  EXPECT_FALSE(c.isDownloading());
  EXPECT_FALSE(c.isTestingConnection());

  // A picked file keeps its bookmark (the canonical path here) until the path is edited.
  QTemporaryDir files;
  const std::string gguf = files.filePath("mine.gguf").toStdString();
  {
    QFile file(QString::fromStdString(gguf));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  }
  pickedFile = gguf;
  c.pickCustomModelFile();
  EXPECT_EQ(c.modelPathText(), gguf);
  EXPECT_EQ(c.modelPathBookmark(), QFileInfo(QString::fromStdString(gguf)).canonicalFilePath().toStdString());
  EXPECT_EQ(lastMessage().text,
            "Model selected: Custom GGUF model path updated. File access will persist across app restarts.");
  EXPECT_EQ(c.buildLocalAgentSettingsForSave().modelPathBookmark, c.modelPathBookmark());
  c.setModelPathText(gguf + "x");
  EXPECT_EQ(c.modelPathBookmark(), std::nullopt);
  pickedFile = files.filePath("gone.gguf").toStdString();  // no canonical path: no bookmark
  c.pickCustomModelFile();
  EXPECT_EQ(lastMessage().text,
            "Model selected: Custom GGUF model path updated. File access may need to be re-selected after restart.");
}

// ---- catalogue model downloads ----

// Each download waits until the test finishes it; the test sees the cancel handle and the progress callback.
class ManualModelStore : public LocalModelStore {
 public:
  std::atomic<bool> present = false;
  int removed = 0;
  std::shared_ptr<QPromise<std::string>> pending;
  std::shared_ptr<http::CancelToken> cancel;
  std::function<void(ModelDownloadProgress)> progress;

  bool isDownloaded(const BundledModel&) const override { return present; }
  QFuture<std::string> download(const BundledModel&, std::shared_ptr<http::CancelToken> token,
                                std::function<void(ModelDownloadProgress)> onProgress) override {
    pending = std::make_shared<QPromise<std::string>>();
    pending->start();
    cancel = std::move(token);
    progress = std::move(onProgress);
    return pending->future();
  }
  void remove(const BundledModel&) override { ++removed; }
  void succeed() {
    pending->addResult("/models/file.gguf");
    pending->finish();
  }
  template <class E>
  void fail(E error) {
    pending->setException(std::make_exception_ptr(error));
    pending->finish();
  }
};

using AgentSettingsDownloadTest = AgentSettingsFixture;

TEST_F(AgentSettingsDownloadTest, ProgressSuccessAndDelete) {
  auto store = std::make_shared<ManualModelStore>();
  modelStore = store;
  auto& c = load(LocalAgentSettings{});
  auto future = c.downloadBundledModel();
  EXPECT_TRUE(c.isDownloading());
  EXPECT_EQ(c.downloadProgress(), std::nullopt);
  store->progress({512, 1024});
  EXPECT_EQ(c.downloadProgress(), 0.5);
  store->progress({512, 0});
  EXPECT_EQ(c.downloadProgress(), std::nullopt);  // no total: indeterminate
  auto second = c.downloadBundledModel();         // one download at a time
  ASSERT_TRUE(second.isFinished());
  EXPECT_FALSE(second.result());
  store->succeed();
  settle(future);
  EXPECT_TRUE(future.result());
  EXPECT_TRUE(c.bundledModelDownloaded());
  EXPECT_FALSE(c.isDownloading());
  EXPECT_EQ(lastMessage(), (UserMessage{UserMessageType::success, "Model ready: Liquid LFM2.5-1.2B Instruct (Q4_K_M) downloaded"}));

  c.deleteBundledModel();
  EXPECT_EQ(store->removed, 1);
  EXPECT_FALSE(c.bundledModelDownloaded());
  EXPECT_EQ(lastMessage().text, "Model removed: Liquid LFM2.5-1.2B Instruct (Q4_K_M) deleted");

  store->present = true;
  settle(c.onBundledModelChanged("unknown-id"));  // shown as the first entry, the id kept as chosen
  EXPECT_TRUE(c.bundledModelDownloaded());
  EXPECT_EQ(c.bundledModelId(), "unknown-id");
  EXPECT_EQ(c.bundledModel().id, "liquid-lfm2.5-1.2b-instruct-q4_k_m");
}

TEST_F(AgentSettingsDownloadTest, CancelAndCorruptionEndTheDownload) {
  auto store = std::make_shared<ManualModelStore>();
  modelStore = store;
  auto& c = load(LocalAgentSettings{});
  auto cancelled = c.downloadBundledModel();
  const size_t before = messages.size();
  c.cancelDownload();
  EXPECT_TRUE(store->cancel->isCancelled());
  store->fail(ModelDownloadCancelled());
  settle(cancelled);
  EXPECT_FALSE(cancelled.result());
  EXPECT_EQ(messages.size(), before);  // no message for a cancel
  EXPECT_FALSE(c.isDownloading());

  auto corrupted = c.downloadBundledModel();
  store->fail(ModelDownloadCorrupted("Model checksum mismatch. Download may be corrupted, please retry."));
  settle(corrupted);
  EXPECT_FALSE(corrupted.result());
  EXPECT_EQ(lastMessage(),
            (UserMessage{UserMessageType::error,
                         formatKestrunSnackbarMessage("Download corrupted",
                                                      "Model checksum mismatch. Download may be corrupted, please retry.")}));
  EXPECT_FALSE(c.bundledModelDownloaded());
}

}  // namespace
}  // namespace kestrun
