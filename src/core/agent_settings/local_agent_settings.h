#pragma once
// Which chat-model provider the agent uses and how it is reached. Travels inside the settings record under
// "localAgent"; API keys never do (they live in the keychain, see LocalAgentSecretStore).
#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/common/enum_names.h"
#include "core/kernel/json.h"

namespace kestrun {

enum class LocalAgentProviderType { openAICompatible, anthropic, kestrunBackend, onDeviceLlama };
KESTRUN_ENUM_NAMES(LocalAgentProviderType, "openAICompatible", "anthropic", "kestrunBackend", "onDeviceLlama");

std::string localAgentProviderTypeName(LocalAgentProviderType type);
// Exact value name; nullopt for any other text.
std::optional<LocalAgentProviderType> localAgentProviderTypeFromName(const std::string& name);
bool isAgentProviderAvailableInBuild(LocalAgentProviderType type);

inline constexpr int kDefaultAgentContextSize = 16384;

struct ApiProviderConfig {
  std::string baseUrl;
  std::string model;
  LocalAgentProviderType wireFormat = LocalAgentProviderType::openAICompatible;
  int contextSize = kDefaultAgentContextSize;

  static ApiProviderConfig fromMap(const Json& map);  // throws FormatError on a wrongly typed value
  Json toMap() const;
  std::string toString() const;
  // Any config (a saved one too) with equal base fields.
  bool operator==(const ApiProviderConfig& other) const {
    return baseUrl == other.baseUrl && model == other.model && wireFormat == other.wireFormat &&
           contextSize == other.contextSize;
  }
};

struct SavedApiProviderConfig : ApiProviderConfig {
  std::string id;
  std::string name;

  // Lenient: wrongly typed values fall back; `fallbackId` stands in for a missing or blank id.
  static SavedApiProviderConfig fromMap(const Json& map, const std::string& fallbackId);
  Json toMap() const;
  bool operator==(const SavedApiProviderConfig& other) const {
    return id == other.id && name == other.name && ApiProviderConfig::operator==(other);
  }
};

struct LocalAgentSettings {
  bool enabled = false;
  LocalAgentProviderType provider = LocalAgentProviderType::kestrunBackend;
  std::string baseUrl;
  std::string apiKey;  // memory only
  std::string model = "auto";
  int contextSize = kDefaultAgentContextSize;
  std::string modelPath;
  std::optional<std::string> modelPathBookmark;
  bool useBundledModel = true;
  std::string bundledModelId = "liquid-lfm2.5-1.2b-instruct-q4_k_m";
  std::optional<ApiProviderConfig> lastApiProvider;
  std::vector<SavedApiProviderConfig> savedApiProviders;
  std::map<std::string, bool> skillEnabledOverrides;
  std::string customInstructions;

  // Missing or null keys take the defaults; a wrongly typed scalar throws FormatError.
  static LocalAgentSettings fromMap(const Json& map);
  Json toMap() const;  // no key for apiKey
  std::string toString() const;  // never shows the key or the bookmark

  // apiKey and skillEnabledOverrides take no part.
  bool operator==(const LocalAgentSettings& other) const;
  size_t hash() const;
};

struct ByokPreset {
  std::string id;
  std::string name;
  std::string baseUrl;
  std::string defaultModel;
  LocalAgentProviderType wireFormat;
};

// The built-in endpoints, "custom" last.
const std::vector<ByokPreset>& byokPresets();

}  // namespace kestrun
