#include "core/agent_settings/byok_preset_lookup.h"

namespace kestrun {

std::optional<ByokPreset> byokPresetForLocalAgent(const LocalAgentSettings& settings) {
  if (settings.provider != LocalAgentProviderType::openAICompatible &&
      settings.provider != LocalAgentProviderType::anthropic)
    return std::nullopt;
  for (const auto& preset : byokPresets()) {
    if (preset.id == "custom") continue;
    if (preset.baseUrl == settings.baseUrl && preset.wireFormat == settings.provider) return preset;
  }
  return std::nullopt;
}

std::string currentAgentProviderLabel(const LocalAgentSettings& settings) {
  switch (settings.provider) {
    case LocalAgentProviderType::kestrunBackend:
      return "Kestrun Cloud";
    case LocalAgentProviderType::onDeviceLlama:
      return "Local Model";
    default:
      break;
  }
  const auto preset = byokPresetForLocalAgent(settings);
  return preset ? preset->name : "Custom Provider";
}

bool byokPresetRequiresApiKey(const ByokPreset& preset) {
  return preset.id == "openai" || preset.id == "anthropic" || preset.id == "google" || preset.id == "mistral";
}

std::string byokPresetApiKeyHint(const ByokPreset& preset) {
  return byokPresetRequiresApiKey(preset) ? "Required" : "Optional for local servers";
}

}  // namespace kestrun
