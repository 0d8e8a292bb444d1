#pragma once
// The logic behind the agent provider form: loads the stored agent settings into editable values, tracks
// whether the form differs from them, saves them and named API configurations with their keys in the
// keychain, tests a connection, lists a server's models and manages the downloadable model files.
// A held API key is only ever offered for the base URL and wire format it was stored with.
#include <QFuture>
#include <QObject>
#include <QPromise>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/agent_settings/local_agent_settings.h"
#include "core/agent_settings/local_model_store.h"
#include "core/settings/user_message.h"

namespace kestrun::http {
class CancelToken;
}
namespace kestrun::agent {
class LLMProvider;
class ModelListApi;
struct LmStudioModel;
}  // namespace kestrun::agent

namespace kestrun {

class LocalAgentSecretStore;
class SettingsNotifier;

// The texts of the dialog that names a saved API configuration.
struct ApiConfigNameDialogTexts {
  std::string title, label, hint, cancel, save;
};
ApiConfigNameDialogTexts apiConfigNameDialogTexts(bool finnish);

struct AgentSettingsServices {
  std::shared_ptr<SettingsNotifier> settings;      // default: the registered settings state
  std::shared_ptr<LocalAgentSecretStore> secrets;  // default: the keychain
  std::shared_ptr<LocalModelStore> modelStore;     // default: the application-support models folder
  std::shared_ptr<agent::ModelListApi> lmStudioApi, ollamaApi, openAiApi;  // defaults: 10 s time-outs
  // Default: resolveEffectiveSettings, then createProviderFromSettings.
  std::function<std::shared_ptr<agent::LLMProvider>(const LocalAgentSettings&)> createProvider;
  std::function<std::optional<std::string>()> accountToken;  // default: none
  // The name dialog: the entered text after "Save", none after "Cancel" or when the form is gone.
  std::function<std::optional<std::string>(const ApiConfigNameDialogTexts&)> askConfigurationName;
  // The file picker for one ".gguf" file: its path, or none. May throw.
  std::function<std::optional<std::string>()> pickModelFile;
  // Lasting access to a picked file: on Linux its canonical path; none when refused. May throw.
  std::function<std::optional<std::string>(const std::string&)> createBookmark;
  MessageSink messages;  // the snackbars; empty: dropped
  std::chrono::milliseconds connectionTestLimit{30'000};
  std::function<int64_t()> nowMicros;  // default: the system clock
  bool finnish = false;
};

class AgentSettingsController : public QObject {
  Q_OBJECT
 public:
  enum class SettingsTab { kestrunCloud, custom };
  enum class AdvancedOption { apiProvider, localModel };

  explicit AgentSettingsController(AgentSettingsServices services = {}, QObject* parent = nullptr);
  ~AgentSettingsController() override;

  void init();
  void dispose();

  // Observable values; `changed` follows every change.
  SettingsTab selectedTab() const { return selectedTab_; }
  AdvancedOption advancedOption() const { return advancedOption_; }
  const ByokPreset& selectedPreset() const { return selectedPreset_; }
  LocalAgentProviderType apiProviderType() const { return apiProviderType_; }
  const std::vector<SavedApiProviderConfig>& savedApiProviders() const { return savedApiProviders_; }
  const std::optional<std::string>& selectedSavedApiProviderId() const { return selectedSavedApiProviderId_; }
  LocalAgentProviderType localProviderType() const { return localProviderType_; }
  bool useBundledModel() const { return useBundledModel_; }
  const std::string& bundledModelId() const { return bundledModelId_; }
  const std::optional<std::string>& modelPathBookmark() const { return modelPathBookmark_; }
  bool isTestingConnection() const { return isTestingConnection_; }
  const std::optional<std::string>& connectionTestMessage() const { return connectionTestMessage_; }
  bool restoredApiProviderDraft() const { return restoredApiProviderDraft_; }
  bool showApiKey() const { return showApiKey_; }
  bool isLoadingModels() const { return isLoadingModels_; }
  const std::vector<agent::LmStudioModel>& discoveredModels() const;
  const std::optional<std::string>& modelDiscoveryError() const { return modelDiscoveryError_; }
  bool formDirty() const { return formDirty_; }
  bool isSaving() const { return isSaving_; }
  bool isSavingApiProviderConfig() const { return isSavingApiProviderConfig_; }
  bool bundledModelDownloaded() const { return bundledModelDownloaded_; }
  bool isDownloading() const { return isDownloading_; }
  std::optional<double> downloadProgress() const { return downloadProgress_; }
  bool isCloudTab() const { return selectedTab_ == SettingsTab::kestrunCloud; }

  // The five text fields. Setting one runs its listeners once init has attached them.
  const std::string& baseUrlText() const { return baseUrlText_; }
  const std::string& apiKeyText() const { return apiKeyText_; }
  const std::string& modelText() const { return modelText_; }
  const std::string& contextSizeText() const { return contextSizeText_; }
  const std::string& modelPathText() const { return modelPathText_; }
  void setBaseUrlText(const std::string& text);
  void setApiKeyText(const std::string& text);
  void setModelText(const std::string& text);
  void setContextSizeText(const std::string& text);
  void setModelPathText(const std::string& text);

  void setShowApiKey(bool show);
  void setLocalProviderType(LocalAgentProviderType type);
  void setUseBundledModel(bool use);

  LocalAgentSettings buildLocalAgentSettingsForSave() const;
  void onTabChanged(SettingsTab tab);
  void onAdvancedOptionChanged(AdvancedOption option);
  void onPresetChanged(const ByokPreset& preset);
  void onProviderTypeChanged(LocalAgentProviderType type);
  void onSavedApiProviderChanged(const SavedApiProviderConfig& config);
  void onDiscoveredModelChanged(const agent::LmStudioModel& model);
  void saveCurrentApiProviderConfig();
  void saveSettings();
  std::string effectiveApiKey() const;

  // Connection test and model discovery. Both never fail; the futures finish when the values are set.
  bool supportsModelDiscovery() const;
  std::string localServerName() const { return selectedPreset_.name; }
  QFuture<void> refreshLocalServerModels();
  QFuture<void> testConnection();
  std::shared_ptr<agent::LLMProvider> buildProvider() const;

  // Local model files.
  BundledModel bundledModel() const { return bundledModelById(bundledModelId_); }
  QFuture<void> refreshBundledStatus();  // finishes when `bundledModelDownloaded` is set
  QFuture<void> onBundledModelChanged(const std::string& id);
  QFuture<bool> downloadBundledModel();  // true when the file is ready
  void cancelDownload();
  void deleteBundledModel();
  void pickCustomModelFile();

 signals:
  void changed();

 private:
  template <class T>
  void set(T& field, T value, bool affectsDirty = false);
  LocalAgentSettings stored() const;
  void syncFromSettings();
  void recomputeFormDirty();
  bool computeFormDirty() const;
  ByokPreset matchPreset(const std::string& baseUrl, LocalAgentProviderType type) const;
  std::optional<SavedApiProviderConfig> findSavedApiProvider(const std::string& baseUrl, int contextSize,
                                                             const std::string& model, LocalAgentProviderType type) const;
  void clearSelectedSavedApiProvider();
  void invalidateConnectionTest();
  void handleModelPathChanged();
  void hydrateApiProviderDraftIfNeeded();
  void applyApiProviderConfig(const ApiProviderConfig& config, const std::optional<std::string>& savedConfigId);
  // Holds `key` as the key stored for the endpoint (base URL, wire format) and configuration id.
  void holdStoredKey(std::string key, std::optional<std::string> configId, std::string baseUrl,
                     LocalAgentProviderType wireFormat);
  bool heldKeyFitsFields() const;
  void say(UserMessageType type, const std::string& text) const;
  void finishTest(const std::shared_ptr<agent::LLMProvider>& provider, std::optional<std::string> error,
                  const std::shared_ptr<QPromise<void>>& promise);

  AgentSettingsServices services_;
  bool listening_ = false;

  SettingsTab selectedTab_ = SettingsTab::kestrunCloud;
  AdvancedOption advancedOption_ = AdvancedOption::apiProvider;
  ByokPreset selectedPreset_;
  LocalAgentProviderType apiProviderType_ = LocalAgentProviderType::openAICompatible;
  std::vector<SavedApiProviderConfig> savedApiProviders_;
  std::optional<std::string> selectedSavedApiProviderId_;
  LocalAgentProviderType localProviderType_ = LocalAgentProviderType::onDeviceLlama;
  bool useBundledModel_ = true;
  std::string bundledModelId_ = "liquid-lfm2.5-1.2b-instruct-q4_k_m";
  std::optional<std::string> modelPathBookmark_;
  bool isTestingConnection_ = false;
  std::optional<std::string> connectionTestMessage_;
  bool restoredApiProviderDraft_ = false;
  bool showApiKey_ = false;
  bool isLoadingModels_ = false;
  std::shared_ptr<std::vector<agent::LmStudioModel>> discoveredModels_;
  std::optional<std::string> modelDiscoveryError_;
  bool formDirty_ = false;
  bool isSaving_ = false;
  bool isSavingApiProviderConfig_ = false;
  bool bundledModelDownloaded_ = false;
  bool isDownloading_ = false;
  std::optional<double> downloadProgress_;

  std::string baseUrlText_, apiKeyText_, modelText_, contextSizeText_, modelPathText_;

  std::shared_ptr<http::CancelToken> downloadCancelToken_;
  std::string storedApiKey_;
  std::optional<std::string> storedApiKeyConfigId_;
  // The endpoint the held key was stored for: it is offered for no other.
  std::string storedApiKeyBaseUrl_;
  std::optional<LocalAgentProviderType> storedApiKeyWireFormat_;
  std::string storedBaseUrl_;
  std::optional<LocalAgentProviderType> storedProviderType_;
  bool applyingApiProviderConfig_ = false;
  bool apiProviderDraftHydrated_ = false;
  std::optional<std::string> bookmarkedModelPath_;
};

}  // namespace kestrun
