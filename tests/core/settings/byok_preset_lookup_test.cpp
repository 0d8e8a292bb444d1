// Matching stored agent settings against the provider presets, and the labels and hints derived from it.
#include <gtest/gtest.h>

#include "core/agent_settings/byok_preset_lookup.h"

namespace kestrun {
namespace {

using T = LocalAgentProviderType;

LocalAgentSettings settingsOf(T provider, const std::string& baseUrl) {
  LocalAgentSettings s;
  s.provider = provider;
  s.baseUrl = baseUrl;
  return s;
}

TEST(ByokPresetLookupTest, MatchesOnlyTheExactBaseUrlAndWireFormat) {
  struct Case {
    T provider;
    std::string baseUrl;
    std::string label;
  } cases[] = {
      {T::openAICompatible, "http://127.0.0.1:11434", "Ollama"},
      {T::openAICompatible, "https://api.openai.com", "OpenAI"},
      {T::anthropic, "https://api.anthropic.com", "Anthropic"},
      {T::openAICompatible, "https://api.mistral.ai/v1", "Mistral"},
      {T::openAICompatible, "https://api.openai.com/", "Custom Provider"},  // trailing slash
      {T::openAICompatible, "https://API.openai.com", "Custom Provider"},   // letter case
      {T::anthropic, "https://api.openai.com", "Custom Provider"},         // wrong wire format
      {T::openAICompatible, "", "Custom Provider"},                        // "custom" itself never matches
      {T::kestrunBackend, "https://api.openai.com", "Kestrun Cloud"},
      {T::onDeviceLlama, "http://127.0.0.1:11434", "Local Model"},
  };
  for (const auto& c : cases) {
    const auto s = settingsOf(c.provider, c.baseUrl);
    EXPECT_EQ(currentAgentProviderLabel(s), c.label) << c.baseUrl;
    const bool api = c.provider == T::openAICompatible || c.provider == T::anthropic;
    EXPECT_EQ(byokPresetForLocalAgent(s).has_value(), api && c.label != "Custom Provider") << c.baseUrl;
  }
}

TEST(ByokPresetLookupTest, KeyHintFollowsThePreset) {
  std::vector<std::string> hints;
  for (const auto& preset : byokPresets()) hints.push_back(preset.id + ":" + byokPresetApiKeyHint(preset));
  EXPECT_EQ(hints, (std::vector<std::string>{
                       "ollama:Optional for local servers", "lm_studio:Optional for local servers", "openai:Required",
                       "anthropic:Required", "google:Required", "mistral:Required", "custom:Optional for local servers"}));
}

}  // namespace
}  // namespace kestrun
