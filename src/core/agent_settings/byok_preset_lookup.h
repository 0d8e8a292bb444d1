#pragma once
// Matching stored agent settings against the built-in provider presets, and the texts derived from that.
#include <optional>
#include <string>

#include "core/agent_settings/local_agent_settings.h"

namespace kestrun {

// The preset whose base URL (exactly, no trimming or slash normalisation) and wire format equal the
// settings'; "custom" never matches, and neither do the cloud and on-device providers.
std::optional<ByokPreset> byokPresetForLocalAgent(const LocalAgentSettings& settings);
// "Kestrun Cloud", "Local Model", the matching preset's name, or "Custom Provider".
std::string currentAgentProviderLabel(const LocalAgentSettings& settings);
// Hosted presets need a key; local servers and "custom" do not.
bool byokPresetRequiresApiKey(const ByokPreset& preset);
// The hint of the API key field: "Required" or "Optional for local servers".
std::string byokPresetApiKeyHint(const ByokPreset& preset);

}  // namespace kestrun
