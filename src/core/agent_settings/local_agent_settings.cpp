#include "core/agent_settings/local_agent_settings.h"

#include <functional>
#include <nlohmann/json.hpp>

#include "core/common/json_text.h"
#include "core/common/text.h"
#include "core/kernel/errors.h"

namespace kestrun {
namespace {

[[noreturn]] void wrongType(const char* key, const char* expected) {
  throw FormatError(std::string("LocalAgentSettings: \"") + key + "\" must be " + expected);
}

const Json* present(const Json& map, const char* key) {
  const auto it = map.find(key);
  if (it == map.end() || it->is_null()) return nullptr;
  return &*it;
}

bool readBool(const Json& map, const char* key, bool fallback) {
  const Json* v = present(map, key);
  if (!v) return fallback;
  if (!v->is_boolean()) wrongType(key, "a boolean");
  return v->get<bool>();
}
std::string readText(const Json& map, const char* key, const std::string& fallback) {
  const Json* v = present(map, key);
  if (!v) return fallback;
  if (!v->is_string()) wrongType(key, "a text");
  return v->get<std::string>();
}
int readInt(const Json& map, const char* key, int fallback) {
  const Json* v = present(map, key);
  if (!v) return fallback;
  if (!v->is_number_integer()) wrongType(key, "an integer");
  return v->get<int>();
}

LocalAgentProviderType wireFormatOf(const Json& map) {
  const Json* v = present(map, "wireFormat");
  if (v && v->is_string()) {
    if (auto t = localAgentProviderTypeFromName(v->get<std::string>())) return *t;
  }
  return LocalAgentProviderType::openAICompatible;
}

template <class T>
void mixHash(size_t& seed, const T& v) {
  seed = hashCombine(seed, std::hash<T>()(v));
}

}  // namespace

std::string localAgentProviderTypeName(LocalAgentProviderType type) { return std::string(toName(type)); }

std::optional<LocalAgentProviderType> localAgentProviderTypeFromName(const std::string& name) {
  return fromName<LocalAgentProviderType>(name);
}

bool isAgentProviderAvailableInBuild(LocalAgentProviderType type) {
  return type != LocalAgentProviderType::onDeviceLlama;
}

ApiProviderConfig ApiProviderConfig::fromMap(const Json& map) {
  ApiProviderConfig c;
  c.baseUrl = readText(map, "baseUrl", "");
  c.model = readText(map, "model", "");
  c.wireFormat = wireFormatOf(map);
  c.contextSize = readInt(map, "contextSize", kDefaultAgentContextSize);
  return c;
}

Json ApiProviderConfig::toMap() const {
  Json m = Json::object();
  m["baseUrl"] = baseUrl;
  m["model"] = model;
  m["wireFormat"] = localAgentProviderTypeName(wireFormat);
  m["contextSize"] = contextSize;
  return m;
}

std::string ApiProviderConfig::toString() const {
  return "ApiProviderConfig(baseUrl: " + baseUrl + ", model: " + model +
         ", wireFormat: " + localAgentProviderTypeName(wireFormat) + ", contextSize: " + std::to_string(contextSize) +
         ")";
}

SavedApiProviderConfig SavedApiProviderConfig::fromMap(const Json& map, const std::string& fallbackId) {
  SavedApiProviderConfig c;
  auto textOr = [&](const char* key, const std::string& fallback, bool nonBlank) {
    const Json* v = present(map, key);
    if (!v || !v->is_string()) return fallback;
    const auto s = v->get<std::string>();
    if (nonBlank && trimmed(s).empty()) return fallback;
    return s;
  };
  c.id = textOr("id", fallbackId, true);
  c.name = textOr("name", "Saved configuration", true);
  c.baseUrl = textOr("baseUrl", "", false);
  c.model = textOr("model", "", false);
  const Json* ctx = present(map, "contextSize");
  c.contextSize = ctx && ctx->is_number_integer() ? ctx->get<int>() : kDefaultAgentContextSize;
  c.wireFormat = wireFormatOf(map);
  return c;
}

Json SavedApiProviderConfig::toMap() const {
  Json m = ApiProviderConfig::toMap();
  m["id"] = id;
  m["name"] = name;
  return m;
}

LocalAgentSettings LocalAgentSettings::fromMap(const Json& map) {
  LocalAgentSettings s;
  s.enabled = readBool(map, "enabled", false);
  if (const Json* p = present(map, "provider"); p && p->is_string()) {
    const auto t = localAgentProviderTypeFromName(p->get<std::string>());
    // The on-device runtime is not part of this build: such a record falls back to the cloud.
    if (t && *t != LocalAgentProviderType::onDeviceLlama) s.provider = *t;
  }
  s.baseUrl = readText(map, "baseUrl", "");
  s.model = readText(map, "model", "auto");
  s.contextSize = readInt(map, "contextSize", kDefaultAgentContextSize);
  s.modelPath = readText(map, "modelPath", "");
  if (const Json* b = present(map, "modelPathBookmark"); b && b->is_string()) s.modelPathBookmark = b->get<std::string>();
  s.useBundledModel = readBool(map, "useBundledModel", true);
  s.bundledModelId = readText(map, "bundledModelId", s.bundledModelId);
  if (const Json* l = present(map, "lastApiProvider"); l && l->is_object()) s.lastApiProvider = ApiProviderConfig::fromMap(*l);
  if (const Json* list = present(map, "savedApiProviders"); list && list->is_array()) {
    for (size_t i = 0; i < list->size(); ++i) {
      const Json& e = (*list)[i];
      if (e.is_object()) s.savedApiProviders.push_back(SavedApiProviderConfig::fromMap(e, "saved-config-" + std::to_string(i)));
    }
  }
  if (const Json* o = present(map, "skillEnabledOverrides"); o && o->is_object()) {
    for (const auto& [k, v] : o->items())
      if (v.is_boolean()) s.skillEnabledOverrides[k] = v.get<bool>();
  }
  if (const Json* c = present(map, "customInstructions"); c && c->is_string()) s.customInstructions = c->get<std::string>();
  return s;
}

Json LocalAgentSettings::toMap() const {
  Json m = Json::object();
  m["enabled"] = enabled;
  m["provider"] = localAgentProviderTypeName(provider);
  m["baseUrl"] = baseUrl;
  m["model"] = model;
  m["contextSize"] = contextSize;
  m["modelPath"] = modelPath;
  m["modelPathBookmark"] = modelPathBookmark ? Json(*modelPathBookmark) : Json(nullptr);
  m["useBundledModel"] = useBundledModel;
  m["bundledModelId"] = bundledModelId;
  m["lastApiProvider"] = lastApiProvider ? lastApiProvider->toMap() : Json(nullptr);
  Json saved = Json::array();
  for (const auto& c : savedApiProviders) saved.push_back(c.toMap());
  m["savedApiProviders"] = std::move(saved);
  Json overrides = Json::object();
  for (const auto& [k, v] : skillEnabledOverrides) overrides[k] = v;
  m["skillEnabledOverrides"] = std::move(overrides);
  m["customInstructions"] = customInstructions;
  return m;
}

std::string LocalAgentSettings::toString() const {
  auto b = [](bool v) { return v ? std::string("true") : std::string("false"); };
  return "LocalAgentSettings(enabled: " + b(enabled) + ", provider: " + localAgentProviderTypeName(provider) +
         ", baseUrl: " + baseUrl + ", apiKey: " + (apiKey.empty() ? "" : "[HIDDEN]") + ", model: " + model +
         ", contextSize: " + std::to_string(contextSize) + ", modelPath: " + modelPath +
         ", modelPathBookmark: " + (modelPathBookmark ? "[BOOKMARK_DATA]" : "null") +
         ", useBundledModel: " + b(useBundledModel) + ", bundledModelId: " + bundledModelId +
         ", savedApiProviders: " + std::to_string(savedApiProviders.size()) +
         ", customInstructions: " + (customInstructions.empty() ? "" : "[SET]") + ")";
}

bool LocalAgentSettings::operator==(const LocalAgentSettings& o) const {
  return enabled == o.enabled && provider == o.provider && baseUrl == o.baseUrl && model == o.model &&
         contextSize == o.contextSize && modelPath == o.modelPath && modelPathBookmark == o.modelPathBookmark &&
         useBundledModel == o.useBundledModel && bundledModelId == o.bundledModelId &&
         lastApiProvider == o.lastApiProvider && savedApiProviders == o.savedApiProviders &&
         customInstructions == o.customInstructions;
}

size_t LocalAgentSettings::hash() const {
  size_t h = 0;
  mixHash(h, enabled);
  mixHash(h, static_cast<int>(provider));
  mixHash(h, baseUrl);
  mixHash(h, model);
  mixHash(h, contextSize);
  mixHash(h, modelPath);
  mixHash(h, modelPathBookmark.value_or("\x01"));
  mixHash(h, useBundledModel);
  mixHash(h, bundledModelId);
  if (lastApiProvider) {
    mixHash(h, lastApiProvider->baseUrl);
    mixHash(h, lastApiProvider->model);
  }
  for (const auto& c : savedApiProviders) {
    mixHash(h, c.id);
    mixHash(h, c.name);
    mixHash(h, c.baseUrl);
  }
  mixHash(h, customInstructions);
  return h;
}

const std::vector<ByokPreset>& byokPresets() {
  using T = LocalAgentProviderType;
  static const std::vector<ByokPreset> presets{
      {"ollama", "Ollama", "http://127.0.0.1:11434", "llama3.2", T::openAICompatible},
      {"lm_studio", "LM Studio", "http://127.0.0.1:1234", "", T::openAICompatible},
      {"openai", "OpenAI", "https://api.openai.com", "gpt-4o", T::openAICompatible},
      {"anthropic", "Anthropic", "https://api.anthropic.com", "claude-sonnet-4-5-20251001", T::anthropic},
      {"google", "Google AI", "https://generativelanguage.googleapis.com/v1beta/openai", "gemini-2.5-flash",
       T::openAICompatible},
      {"mistral", "Mistral", "https://api.mistral.ai/v1", "mistral-small-latest", T::openAICompatible},
      {"custom", "Custom", "", "", T::openAICompatible},
  };
  return presets;
}

}  // namespace kestrun
