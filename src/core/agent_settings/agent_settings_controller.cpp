#include "core/agent_settings/agent_settings_controller.h"

#include <QFileInfo>
#include <QPointer>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>
#include <charconv>
#include <chrono>

#include "core/account/auth_notifier.h"
#include "core/agent_settings/local_agent_secret_store.h"
#include "core/common/text.h"
#include "core/config/kestrun_config.h"
#include "core/features/agent/local/llm/model_discovery.h"
#include "core/features/agent/local/local_agent_transport.h"
#include "core/http/http_types.h"
#include "core/kernel/error_text.h"
#include "core/kernel/errors.h"
#include "core/kernel/future_callbacks.h"
#include "core/kernel/service_container.h"
#include "core/local_agent_core/llm/llm_provider.h"
#include "core/logging/kestrun_logger.h"
#include "core/settings/settings_notifier.h"

namespace kestrun {

namespace {

using T = LocalAgentProviderType;
constexpr const char* kDefaultBundledModelId = "liquid-lfm2.5-1.2b-instruct-q4_k_m";

bool isApiProvider(T type) { return type == T::openAICompatible || type == T::anthropic; }

std::optional<int> parseWholeNumber(const std::string& text) {
  int value = 0;
  const auto* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value);
  if (ec != std::errc() || ptr != end || text.empty()) return std::nullopt;
  return value;
}

struct ConnectionTimeout : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// "0:00:30.000000", the way the limit is shown in the timeout text.
std::string durationText(std::chrono::milliseconds limit) {
  const long long micros = limit.count() * 1000;
  const long long hours = micros / 3'600'000'000LL;
  const long long minutes = micros / 60'000'000LL % 60;
  const long long seconds = micros / 1'000'000LL % 60;
  char text[48];
  std::snprintf(text, sizeof text, "%lld:%02lld:%02lld.%06lld", hours, minutes, seconds, micros % 1'000'000LL);
  return text;
}

// The text of a failure as the form shows it.
std::string failureText(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const agent::LocalServerApiException& e) {
    return e.toString();
  } catch (const ConnectionTimeout& e) {
    return e.what();
  } catch (...) {
    return errorTextForm(error);
  }
}

}  // namespace

ApiConfigNameDialogTexts apiConfigNameDialogTexts(bool finnish) {
  if (finnish) return {"Tallenna asetus", "Asetuksen nimi", "esim. Työ OpenAI", "Peruuta", "Tallenna"};
  return {"Save configuration", "Configuration name", "e.g. Work OpenAI", "Cancel", "Save"};
}

AgentSettingsController::AgentSettingsController(AgentSettingsServices services, QObject* parent)
    : QObject(parent), services_(std::move(services)), selectedPreset_(byokPresets().front()),
      discoveredModels_(std::make_shared<std::vector<agent::LmStudioModel>>()) {
  if (!services_.settings) services_.settings = ServiceContainer::instance().tryFind<SettingsNotifier>();
  if (!services_.accountToken)
    services_.accountToken = []() -> std::optional<std::string> {
      const auto auth = ServiceContainer::instance().tryFind<AuthNotifier>();
      return auth ? auth->idToken() : std::nullopt;
    };
  if (!services_.secrets) services_.secrets = std::make_shared<DefaultLocalAgentSecretStore>();
  if (!services_.modelStore) services_.modelStore = std::make_shared<LocalModelStore>();
  if (!services_.lmStudioApi) services_.lmStudioApi = std::make_shared<agent::LmStudioApi>();
  if (!services_.ollamaApi) services_.ollamaApi = std::make_shared<agent::OllamaApi>();
  if (!services_.openAiApi) services_.openAiApi = std::make_shared<agent::OpenAiApi>();
  if (!services_.createProvider)
    services_.createProvider = [](const LocalAgentSettings& s) { return createProviderFromSettings(resolveEffectiveSettings(s)); };
  if (!services_.nowMicros)
    services_.nowMicros = [] {
      return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::system_clock::now().time_since_epoch()).count();
    };
  if (!services_.createBookmark)
    services_.createBookmark = [](const std::string& path) -> std::optional<std::string> {
      const QString canonical = QFileInfo(QString::fromStdString(path)).canonicalFilePath();
      if (canonical.isEmpty()) return std::nullopt;
      return canonical.toStdString();
    };
}

AgentSettingsController::~AgentSettingsController() = default;

const std::vector<agent::LmStudioModel>& AgentSettingsController::discoveredModels() const { return *discoveredModels_; }

template <class V>
void AgentSettingsController::set(V& field, V value, bool affectsDirty) {
  if (field == value) return;
  field = std::move(value);
  emit changed();
  if (affectsDirty && listening_) recomputeFormDirty();
}

void AgentSettingsController::say(UserMessageType type, const std::string& text) const { tell(services_.messages, type, text); }

LocalAgentSettings AgentSettingsController::stored() const {
  return services_.settings ? services_.settings->settings().localAgent : LocalAgentSettings{};
}

void AgentSettingsController::init() {
  syncFromSettings();
  listening_ = true;
  recomputeFormDirty();
}

void AgentSettingsController::dispose() {
  cancelDownload();
  listening_ = false;
}

// ---- text fields ----

void AgentSettingsController::setBaseUrlText(const std::string& text) {
  if (text == baseUrlText_) return;
  baseUrlText_ = text;
  emit changed();
  if (!listening_) return;
  invalidateConnectionTest();
  clearSelectedSavedApiProvider();
  recomputeFormDirty();
}

void AgentSettingsController::setApiKeyText(const std::string& text) {
  if (text == apiKeyText_) return;
  apiKeyText_ = text;
  emit changed();
  if (!listening_) return;
  invalidateConnectionTest();
  recomputeFormDirty();
}

void AgentSettingsController::setModelText(const std::string& text) {
  if (text == modelText_) return;
  modelText_ = text;
  emit changed();
  if (!listening_) return;
  invalidateConnectionTest();
  recomputeFormDirty();
}

void AgentSettingsController::setContextSizeText(const std::string& text) {
  if (text == contextSizeText_) return;
  contextSizeText_ = text;
  emit changed();
  if (!listening_) return;
  invalidateConnectionTest();
  recomputeFormDirty();
}

void AgentSettingsController::setModelPathText(const std::string& text) {
  if (text == modelPathText_) return;
  modelPathText_ = text;
  emit changed();
  if (!listening_) return;
  handleModelPathChanged();
  recomputeFormDirty();
}

void AgentSettingsController::setShowApiKey(bool show) { set(showApiKey_, show); }
void AgentSettingsController::setLocalProviderType(LocalAgentProviderType type) { set(localProviderType_, type, true); }
void AgentSettingsController::setUseBundledModel(bool use) { set(useBundledModel_, use, true); }

// ---- loading and dirty tracking ----

void AgentSettingsController::syncFromSettings() {
  const LocalAgentSettings s = stored();
  set(selectedTab_, s.provider == T::kestrunBackend ? SettingsTab::kestrunCloud : SettingsTab::custom, true);
  set(advancedOption_, s.provider == T::onDeviceLlama ? AdvancedOption::localModel : AdvancedOption::apiProvider);
  set(apiProviderType_, s.provider == T::anthropic ? T::anthropic : T::openAICompatible, true);
  setBaseUrlText(s.baseUrl);
  setModelText(s.model);
  set(savedApiProviders_, s.savedApiProviders);
  selectedPreset_ = matchPreset(s.baseUrl, s.provider);
  emit changed();
  storedBaseUrl_ = s.baseUrl;
  storedProviderType_ = s.provider;
  const auto match = isApiProvider(s.provider) ? findSavedApiProvider(s.baseUrl, s.contextSize, s.model, s.provider)
                                               : std::nullopt;
  const std::optional<std::string> matchId = match ? std::optional(match->id) : std::nullopt;
  set(selectedSavedApiProviderId_, matchId);
  storedApiKeyConfigId_ = matchId;
  apiProviderDraftHydrated_ = isApiProvider(s.provider);
  set(localProviderType_, T::onDeviceLlama, true);
  set(useBundledModel_, s.useBundledModel, true);
  set(bundledModelId_, s.bundledModelId.empty() ? std::string(kDefaultBundledModelId) : s.bundledModelId, true);
  bookmarkedModelPath_ = s.modelPath;
  set(modelPathBookmark_, s.modelPathBookmark, true);
  setModelPathText(s.modelPath);
  setContextSizeText(std::to_string(s.contextSize));
  holdStoredKey(services_.secrets->readApiKey(matchId), matchId, s.baseUrl, s.provider);
  setApiKeyText("");
  if (selectedTab_ == SettingsTab::custom) refreshBundledStatus();
  recomputeFormDirty();
}

bool AgentSettingsController::computeFormDirty() const {
  if (!trimmed(apiKeyText_).empty()) return true;
  return !(buildLocalAgentSettingsForSave() == stored());
}

void AgentSettingsController::recomputeFormDirty() { set(formDirty_, computeFormDirty()); }

ByokPreset AgentSettingsController::matchPreset(const std::string& baseUrl, LocalAgentProviderType type) const {
  for (const auto& preset : byokPresets()) {
    if (preset.id == "custom") continue;
    if (preset.baseUrl == baseUrl && preset.wireFormat == type) return preset;
  }
  return byokPresets().back();
}

std::optional<SavedApiProviderConfig> AgentSettingsController::findSavedApiProvider(const std::string& baseUrl,
                                                                                    int contextSize,
                                                                                    const std::string& model,
                                                                                    LocalAgentProviderType type) const {
  for (const auto& saved : savedApiProviders_)
    if (saved.baseUrl == baseUrl && saved.model == model && saved.wireFormat == type && saved.contextSize == contextSize)
      return saved;
  return std::nullopt;
}

LocalAgentSettings AgentSettingsController::buildLocalAgentSettingsForSave() const {
  const LocalAgentSettings s = stored();
  LocalAgentSettings built;
  built.enabled = true;
  built.modelPath = trimmed(modelPathText_);
  built.modelPathBookmark = modelPathBookmark_.value_or("");
  built.useBundledModel = useBundledModel_;
  built.bundledModelId = bundledModelId_;
  built.savedApiProviders = savedApiProviders_;
  built.skillEnabledOverrides = s.skillEnabledOverrides;
  built.customInstructions = s.customInstructions;
  built.lastApiProvider = s.lastApiProvider;
  if (isCloudTab()) {
    built.provider = T::kestrunBackend;
    built.baseUrl = KestrunConfig::production().apiBaseUrl;
    built.model = "auto";
    built.contextSize = 128000;
    return built;
  }
  built.provider = advancedOption_ == AdvancedOption::localModel ? localProviderType_ : apiProviderType_;
  built.baseUrl = trimmed(baseUrlText_);
  built.model = trimmed(modelText_);
  built.contextSize = parseWholeNumber(contextSizeText_).value_or(8192);
  if (advancedOption_ == AdvancedOption::apiProvider)
    built.lastApiProvider = ApiProviderConfig{built.baseUrl, built.model, apiProviderType_, built.contextSize};
  return built;
}

// ---- the held key ----

void AgentSettingsController::holdStoredKey(std::string key, std::optional<std::string> configId, std::string baseUrl,
                                            LocalAgentProviderType wireFormat) {
  storedApiKey_ = std::move(key);
  storedApiKeyConfigId_ = std::move(configId);
  storedApiKeyBaseUrl_ = trimmed(baseUrl);
  storedApiKeyWireFormat_ = wireFormat;
}

bool AgentSettingsController::heldKeyFitsFields() const {
  return trimmed(baseUrlText_) == storedApiKeyBaseUrl_ && storedApiKeyWireFormat_ == apiProviderType_;
}

std::string AgentSettingsController::effectiveApiKey() const {
  const std::string typed = trimmed(apiKeyText_);
  if (!typed.empty()) return typed;
  // A held key goes only to the endpoint it was stored for, whatever the ids say.
  if (!heldKeyFitsFields()) return "";
  if (selectedSavedApiProviderId_ && selectedSavedApiProviderId_ == storedApiKeyConfigId_) return storedApiKey_;
  if (trimmed(baseUrlText_) == trimmed(storedBaseUrl_) && storedProviderType_ == apiProviderType_) return storedApiKey_;
  return "";
}

// ---- edits ----

void AgentSettingsController::clearSelectedSavedApiProvider() {
  if (applyingApiProviderConfig_) return;
  set(selectedSavedApiProviderId_, std::optional<std::string>());
  storedApiKeyConfigId_.reset();
}

void AgentSettingsController::invalidateConnectionTest() {
  set(connectionTestMessage_, std::optional<std::string>());
  set(restoredApiProviderDraft_, false);
  if (listening_) recomputeFormDirty();
}

void AgentSettingsController::handleModelPathChanged() {
  if (!bookmarkedModelPath_) return;
  if (trimmed(modelPathText_) != *bookmarkedModelPath_) {
    bookmarkedModelPath_.reset();
    set(modelPathBookmark_, std::optional<std::string>(), true);
  }
}

void AgentSettingsController::onTabChanged(SettingsTab tab) {
  set(selectedTab_, tab, true);
  invalidateConnectionTest();
  if (tab == SettingsTab::custom) {
    hydrateApiProviderDraftIfNeeded();
    refreshBundledStatus();
  }
}

void AgentSettingsController::onAdvancedOptionChanged(AdvancedOption option) {
  set(advancedOption_, option, true);
  invalidateConnectionTest();
  if (option == AdvancedOption::apiProvider) hydrateApiProviderDraftIfNeeded();
  else refreshBundledStatus();
}

void AgentSettingsController::hydrateApiProviderDraftIfNeeded() {
  if (apiProviderDraftHydrated_) return;
  apiProviderDraftHydrated_ = true;
  const auto last = stored().lastApiProvider;
  if (!last) {
    applyApiProviderConfig(ApiProviderConfig{"", "", T::openAICompatible, kDefaultAgentContextSize}, std::nullopt);
    set(restoredApiProviderDraft_, false);
    return;
  }
  const auto match = findSavedApiProvider(last->baseUrl, last->contextSize, last->model, last->wireFormat);
  const std::optional<std::string> matchId = match ? std::optional(match->id) : std::nullopt;
  applyApiProviderConfig(*last, matchId);
  setContextSizeText(std::to_string(last->contextSize));
  if (!match) {
    holdStoredKey("", std::nullopt, "", last->wireFormat);
    setApiKeyText("");
  } else {
    const std::string key = services_.secrets->readApiKey(match->id);
    if (selectedSavedApiProviderId_ == match->id) holdStoredKey(key, match->id, match->baseUrl, match->wireFormat);
  }
  set(restoredApiProviderDraft_, true);
  recomputeFormDirty();
}

void AgentSettingsController::applyApiProviderConfig(const ApiProviderConfig& config,
                                                     const std::optional<std::string>& savedConfigId) {
  applyingApiProviderConfig_ = true;
  try {
    set(apiProviderType_, config.wireFormat == T::anthropic ? T::anthropic : T::openAICompatible, true);
    setBaseUrlText(config.baseUrl);
    setModelText(config.model);
    selectedPreset_ = matchPreset(config.baseUrl, config.wireFormat);
    set(selectedSavedApiProviderId_, savedConfigId);
    discoveredModels_ = std::make_shared<std::vector<agent::LmStudioModel>>();
    set(modelDiscoveryError_, std::optional<std::string>());
  } catch (...) {
    applyingApiProviderConfig_ = false;
    throw;
  }
  applyingApiProviderConfig_ = false;
  emit changed();
  if (listening_) recomputeFormDirty();
}

void AgentSettingsController::onPresetChanged(const ByokPreset& preset) {
  clearSelectedSavedApiProvider();
  selectedPreset_ = preset;
  setApiKeyText("");
  discoveredModels_ = std::make_shared<std::vector<agent::LmStudioModel>>();
  set(modelDiscoveryError_, std::optional<std::string>());
  invalidateConnectionTest();
  if (preset.id != "custom") {
    setBaseUrlText(preset.baseUrl);
    setModelText(preset.defaultModel);
    set(apiProviderType_, preset.wireFormat, true);
  }
  emit changed();
  recomputeFormDirty();
}

void AgentSettingsController::onProviderTypeChanged(LocalAgentProviderType type) {
  clearSelectedSavedApiProvider();
  set(apiProviderType_, type, true);
  invalidateConnectionTest();
}

void AgentSettingsController::onSavedApiProviderChanged(const SavedApiProviderConfig& config) {
  applyApiProviderConfig(config, config.id);
  setApiKeyText("");
  holdStoredKey("", config.id, config.baseUrl, config.wireFormat);
  const std::string key = services_.secrets->readApiKey(config.id);
  if (selectedSavedApiProviderId_ == config.id) {
    holdStoredKey(key, config.id, config.baseUrl, config.wireFormat);
    set(restoredApiProviderDraft_, false);
    recomputeFormDirty();
  }
}

void AgentSettingsController::onDiscoveredModelChanged(const agent::LmStudioModel& model) { setModelText(model.id); }

// ---- saving ----

void AgentSettingsController::saveCurrentApiProviderConfig() {
  if (isSavingApiProviderConfig_) return;
  if (!services_.askConfigurationName) return;
  const auto entered = services_.askConfigurationName(apiConfigNameDialogTexts(services_.finnish));
  if (!entered) return;
  const std::string name = trimmed(*entered);
  if (name.empty()) {
    say(UserMessageType::error, services_.finnish ? "Anna asetukselle nimi" : "Enter a configuration name");
    recomputeFormDirty();
    return;
  }
  try {
    std::optional<size_t> index;
    const std::string lowered = QString::fromStdString(name).toLower().toStdString();
    for (size_t i = 0; i < savedApiProviders_.size(); ++i)
      if (QString::fromStdString(trimmed(savedApiProviders_[i].name)).toLower().toStdString() == lowered) {
        index = i;
        break;
      }
    const std::string id = index ? savedApiProviders_[*index].id : "api-" + std::to_string(services_.nowMicros());
    SavedApiProviderConfig entry;
    entry.id = id;
    entry.name = name;
    entry.baseUrl = trimmed(baseUrlText_);
    entry.model = trimmed(modelText_);
    entry.wireFormat = apiProviderType_;
    entry.contextSize = parseWholeNumber(contextSizeText_).value_or(kDefaultAgentContextSize);
    auto list = savedApiProviders_;
    if (index) list[*index] = entry;
    else list.push_back(entry);
    set(isSavingApiProviderConfig_, true);
    // effectiveApiKey offers only a key typed now or one held for exactly these fields.
    if (!services_.settings) throw StateError("Settings are not available");
    const std::string key = effectiveApiKey();
    const std::string previousKey = services_.secrets->readApiKey(id);
    services_.secrets->saveApiKey(key, id);
    SettingsModel model = services_.settings->settings();
    model.localAgent.savedApiProviders = list;
    const SettingsSaveResult result = services_.settings->saveSettings(model, services_.messages);
    if (!result.succeeded()) {
      services_.secrets->saveApiKey(previousKey, id);
      throw std::runtime_error(result.error.empty() ? result.failureMessage() : result.error);
    }
    set(savedApiProviders_, list);
    set(selectedSavedApiProviderId_, std::optional(id));
    holdStoredKey(key, id, entry.baseUrl, entry.wireFormat);
    setApiKeyText("");
    say(UserMessageType::success, services_.finnish ? "API-asetus tallennettu" : "API configuration saved");
  } catch (const std::exception& e) {
    say(UserMessageType::error, std::string("Failed to save API configuration: ") + e.what());
  }
  set(isSavingApiProviderConfig_, false);
  recomputeFormDirty();
}

void AgentSettingsController::saveSettings() {
  set(isSaving_, true);
  try {
    if (!services_.settings) throw StateError("Settings are not available");
    const LocalAgentSettings built = buildLocalAgentSettingsForSave();
    const bool apiFields = selectedTab_ == SettingsTab::custom && advancedOption_ == AdvancedOption::apiProvider;
    // What step 2 replaces, so a failed write can put it back.
    std::optional<std::string> previousDefaultKey, previousSelectedKey;
    const auto sel = selectedSavedApiProviderId_;
    std::string key;
    bool keyChanged = false;
    if (apiFields) {
      const std::string typed = trimmed(apiKeyText_);
      const bool unchanged = built.baseUrl == trimmed(storedBaseUrl_) && built.provider == storedProviderType_;
      if (!typed.empty() || sel || !unchanged) {
        key = typed.empty() ? effectiveApiKey() : typed;
        previousDefaultKey = services_.secrets->readApiKey(std::nullopt);
        if (sel) previousSelectedKey = services_.secrets->readApiKey(sel);
        keyChanged = true;
        services_.secrets->saveApiKey(key, std::nullopt);
        if (sel) services_.secrets->saveApiKey(key, sel);
      }
    }
    SettingsModel model = services_.settings->settings();
    model.localAgent = built;
    const SettingsSaveResult result = services_.settings->saveSettings(model, services_.messages);
    if (!result.succeeded()) {
      if (previousDefaultKey) services_.secrets->saveApiKey(*previousDefaultKey, std::nullopt);
      if (previousSelectedKey) services_.secrets->saveApiKey(*previousSelectedKey, sel);
      throw std::runtime_error(result.error.empty() ? result.failureMessage() : result.error);
    }
    if (keyChanged) holdStoredKey(key, sel, built.baseUrl, built.provider);
    storedBaseUrl_ = built.baseUrl;
    storedProviderType_ = built.provider;
    setApiKeyText("");
    set(restoredApiProviderDraft_, false);
    if (apiFields) apiProviderDraftHydrated_ = true;
    say(UserMessageType::success, "Agent settings saved successfully");
  } catch (const std::exception& e) {
    say(UserMessageType::error, std::string("Failed to save agent settings: ") + e.what());
  }
  set(isSaving_, false);
  recomputeFormDirty();
}

// ---- connection test and discovery ----

bool AgentSettingsController::supportsModelDiscovery() const {
  return selectedPreset_.id == "ollama" || selectedPreset_.id == "lm_studio" || selectedPreset_.id == "openai";
}

QFuture<void> AgentSettingsController::refreshLocalServerModels() {
  auto promise = std::make_shared<QPromise<void>>();
  promise->start();
  auto future = promise->future();
  if (isLoadingModels_) {
    promise->finish();
    return future;
  }
  set(isLoadingModels_, true);
  set(modelDiscoveryError_, std::optional<std::string>());
  const std::string server = localServerName();
  auto onList = [this, promise](std::vector<agent::LmStudioModel> models) {
    discoveredModels_ = std::make_shared<std::vector<agent::LmStudioModel>>(std::move(models));
    if (discoveredModels_->empty()) set(modelDiscoveryError_, std::optional<std::string>("No language models found."));
    else if (trimmed(modelText_).empty()) setModelText(discoveredModels_->front().id);
    set(isLoadingModels_, false);
    emit changed();
    promise->finish();
  };
  auto onError = [this, promise, server](std::exception_ptr error) {
    discoveredModels_ = std::make_shared<std::vector<agent::LmStudioModel>>();
    std::string text = "Could not load models from " + server + ".";
    try {
      std::rethrow_exception(error);
    } catch (const agent::LocalServerApiException& e) {
      text = e.toString();
    } catch (...) {
    }
    set(modelDiscoveryError_, std::optional(text));
    set(isLoadingModels_, false);
    emit changed();
    promise->finish();
  };
  try {
    const std::string id = selectedPreset_.id;
    std::shared_ptr<agent::ModelListApi> api;
    if (id == "openai" && effectiveApiKey().empty()) {
      std::string uri;
      try {
        uri = services_.openAiApi->modelsUri(baseUrlText_);
      } catch (...) {
        uri = baseUrlText_;
      }
      throw agent::LocalServerApiException("Enter your OpenAI API key first.", uri);
    }
    if (id == "ollama") api = services_.ollamaApi;
    else if (id == "lm_studio") api = services_.lmStudioApi;
    else if (id == "openai") api = services_.openAiApi;
    if (!api) {
      onList({});
      return future;
    }
    whenFinished(this, api->listModels(effectiveApiKey(), baseUrlText_), onList, onError);
  } catch (...) {
    onError(std::current_exception());
  }
  return future;
}

std::shared_ptr<agent::LLMProvider> AgentSettingsController::buildProvider() const {
  LocalAgentSettings s;
  if (isCloudTab()) {
    s.provider = T::kestrunBackend;
    s.baseUrl = KestrunConfig::production().apiBaseUrl;
    s.apiKey = services_.accountToken ? services_.accountToken().value_or("") : "";
    s.model = "auto";
  } else if (advancedOption_ == AdvancedOption::localModel) {
    s.provider = localProviderType_;
    s.baseUrl = trimmed(baseUrlText_);
    s.apiKey = apiKeyText_;
    s.model = trimmed(modelText_);
  } else {
    s.provider = apiProviderType_;
    s.baseUrl = trimmed(baseUrlText_);
    s.apiKey = effectiveApiKey();
    s.model = trimmed(modelText_);
  }
  s.enabled = false;
  s.contextSize = parseWholeNumber(contextSizeText_).value_or(8192);
  s.modelPath = trimmed(modelPathText_);
  s.modelPathBookmark = bookmarkedModelPath_ == s.modelPath ? modelPathBookmark_ : std::nullopt;
  s.useBundledModel = useBundledModel_;
  s.bundledModelId = bundledModelId_;
  s.customInstructions = "";
  return services_.createProvider(s);
}

void AgentSettingsController::finishTest(const std::shared_ptr<agent::LLMProvider>& provider,
                                         std::optional<std::string> error, const std::shared_ptr<QPromise<void>>& promise) {
  if (provider) provider->dispose();
  if (error) {
    set(connectionTestMessage_, std::optional("Error: " + *error));
    say(UserMessageType::error, "Connection Error: Failed to test connection: " + *error);
  } else {
    set(connectionTestMessage_, std::optional<std::string>("Model responded successfully"));
    say(UserMessageType::success, "Connection Test: The selected model responded successfully.");
  }
  set(isTestingConnection_, false);
  promise->finish();
}

QFuture<void> AgentSettingsController::testConnection() {
  auto promise = std::make_shared<QPromise<void>>();
  promise->start();
  auto future = promise->future();
  set(isTestingConnection_, true);
  set(connectionTestMessage_, std::optional<std::string>());

  // Steps after the model is known: build, ask, wait at most the limit.
  auto ask = [this, promise] {
    std::shared_ptr<agent::LLMProvider> provider;
    try {
      const std::string model = isCloudTab() ? "auto" : trimmed(modelText_);
      if (model.empty()) throw StateError("Select or enter a model before testing.");
      provider = buildProvider();
      agent::LLMCompletionOptions options;
      options.temperature = 0;
      options.maxTokens = 4;
      options.toolChoice = agent::LLMToolChoice::automatic;
      auto answer = provider->complete({agent::LLMMessage::user("Reply with OK.")}, options);
      auto settled = std::make_shared<bool>(false);
      auto guard = new QObject(this);
      const auto limit = services_.connectionTestLimit;
      QTimer::singleShot(limit, guard, [this, provider, promise, settled, guard, limit] {
        if (*settled) return;
        *settled = true;
        guard->deleteLater();
        provider->cancel();
        finishTest(provider, "TimeoutException after " + durationText(limit) + ": Future not completed", promise);
      });
      whenFinished(
          guard, answer,
          [this, provider, promise, settled, guard](agent::LLMMessage) {
            if (*settled) return;
            *settled = true;
            guard->deleteLater();
            finishTest(provider, std::nullopt, promise);
          },
          [this, provider, promise, settled, guard](std::exception_ptr error) {
            if (*settled) return;
            *settled = true;
            guard->deleteLater();
            finishTest(provider, failureText(error), promise);
          });
    } catch (...) {
      finishTest(provider, failureText(std::current_exception()), promise);
    }
  };
  // Discovery first where the preset offers it.
  auto discoverThenAsk = [this, promise, ask] {
    if (!isCloudTab() && advancedOption_ == AdvancedOption::apiProvider && supportsModelDiscovery()) {
      refreshLocalServerModels().then(this, [this, promise, ask](QFuture<void>) {
        if (modelDiscoveryError_)
          return finishTest(nullptr, failureText(std::make_exception_ptr(StateError(*modelDiscoveryError_))), promise);
        ask();
      });
      return;
    }
    ask();
  };
  if (!isCloudTab() && advancedOption_ == AdvancedOption::localModel && localProviderType_ == T::onDeviceLlama &&
      useBundledModel_ && !bundledModelDownloaded_) {
    say(UserMessageType::info, "Downloading model: " + bundledModel().displayName + " is missing. Downloading it now.");
    downloadBundledModel().then(this, [this, promise, discoverThenAsk](QFuture<bool> done) {
      if (done.resultCount() == 0 || !done.result()) {
        set(connectionTestMessage_, std::optional<std::string>("Model download failed"));
        set(isTestingConnection_, false);
        promise->finish();
        return;
      }
      discoverThenAsk();
    });
    return future;
  }
  discoverThenAsk();
  return future;
}

// ---- local model files ----

QFuture<void> AgentSettingsController::refreshBundledStatus() {
  // The check hashes a file of gigabytes: off the UI thread.
  auto store = services_.modelStore;
  const BundledModel model = bundledModel();
  auto promise = std::make_shared<QPromise<void>>();
  promise->start();
  auto future = promise->future();
  whenFinished(
      this, QtConcurrent::run([store, model] { return store->isDownloaded(model); }),
      [this, promise, id = model.id](bool present) {
        // A later choice of model has its own check.
        if (bundledModel().id == id) set(bundledModelDownloaded_, present);
        promise->finish();
      },
      [this, promise, id = model.id](std::exception_ptr error) {
        getLogger().warning("Could not check the model file: " + errorTextForm(error));
        if (bundledModel().id == id) set(bundledModelDownloaded_, false);
        promise->finish();
      });
  return future;
}

QFuture<void> AgentSettingsController::onBundledModelChanged(const std::string& id) {
  set(bundledModelId_, id, true);
  return refreshBundledStatus();
}

QFuture<bool> AgentSettingsController::downloadBundledModel() {
  auto promise = std::make_shared<QPromise<bool>>();
  promise->start();
  auto future = promise->future();
  if (isDownloading_) {
    promise->addResult(false);
    promise->finish();
    return future;
  }
  set(isDownloading_, true);
  set(downloadProgress_, std::optional<double>());
  downloadCancelToken_ = std::make_shared<http::CancelToken>();
  const BundledModel model = bundledModel();
  auto end = [this, promise](bool ok) {
    set(isDownloading_, false);
    set(downloadProgress_, std::optional<double>());
    downloadCancelToken_.reset();
    promise->addResult(ok);
    promise->finish();
  };
  QPointer<AgentSettingsController> self(this);
  auto onProgress = [self](ModelDownloadProgress progress) {
    if (!self) return;
    self->set(self->downloadProgress_, progress.total > 0 ? std::optional(static_cast<double>(progress.received) / progress.total)
                                                          : std::optional<double>());
  };
  whenFinished(
      this, services_.modelStore->download(model, downloadCancelToken_, onProgress),
      [this, end, model](std::string) {
        set(bundledModelDownloaded_, true);
        say(UserMessageType::success, "Model ready: " + model.displayName + " downloaded");
        end(true);
      },
      [this, end](std::exception_ptr error) {
        try {
          std::rethrow_exception(error);
        } catch (const ModelDownloadCancelled&) {
        } catch (const ModelDownloadCorrupted& e) {
          say(UserMessageType::error, formatKestrunSnackbarMessage("Download corrupted", e.message()));
        } catch (...) {
          say(UserMessageType::error, "Download failed: Could not download model: " + errorTextForm(error));
        }
        end(false);
      });
  return future;
}

void AgentSettingsController::cancelDownload() {
  if (downloadCancelToken_) downloadCancelToken_->cancel();
}

void AgentSettingsController::deleteBundledModel() {
  const BundledModel model = bundledModel();
  services_.modelStore->remove(model);
  set(bundledModelDownloaded_, false);
  say(UserMessageType::success, "Model removed: " + model.displayName + " deleted");
}

void AgentSettingsController::pickCustomModelFile() {
  try {
    if (!services_.pickModelFile) return;
    const auto path = services_.pickModelFile();
    if (!path || path->empty()) return;
    const auto bookmark = services_.createBookmark(*path);
    bookmarkedModelPath_ = *path;
    set(modelPathBookmark_, bookmark, true);
    setModelPathText(*path);
    say(UserMessageType::success, std::string("Model selected: Custom GGUF model path updated.") +
                                      (bookmark ? " File access will persist across app restarts."
                                                : " File access may need to be re-selected after restart."));
  } catch (const std::exception& e) {
    say(UserMessageType::error, std::string("Model selection failed: Could not select model file: ") + e.what());
  }
}

}  // namespace kestrun
