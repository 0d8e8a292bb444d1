// Agent provider settings: lenient map reading, the key-free map form, equality and the key store.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "core/agent_settings/local_agent_secret_store.h"
#include "core/agent_settings/local_agent_settings.h"
#include "core/kernel/errors.h"
#include "core/settings/secret_store.h"

namespace kestrun {
namespace {

TEST(LocalAgentSettings, EmptyMapGivesDefaults) {
  const auto s = LocalAgentSettings::fromMap(Json::object());
  EXPECT_EQ(s.provider, LocalAgentProviderType::kestrunBackend);
  EXPECT_EQ(s.model, "auto");
  EXPECT_EQ(s.contextSize, 16384);
  EXPECT_TRUE(s.useBundledModel);
  EXPECT_FALSE(s.enabled);
  EXPECT_EQ(s, LocalAgentSettings{});
}

TEST(LocalAgentSettings, ProviderAndWireFormatFallBacks) {
  const std::vector<std::pair<Json, LocalAgentProviderType>> providers{
      {"onDeviceLlama", LocalAgentProviderType::kestrunBackend},
      {5, LocalAgentProviderType::kestrunBackend},
      {"gemini", LocalAgentProviderType::kestrunBackend},
      {"anthropic", LocalAgentProviderType::anthropic},
      {"openAICompatible", LocalAgentProviderType::openAICompatible},
  };
  for (const auto& [value, expected] : providers)
    EXPECT_EQ(LocalAgentSettings::fromMap({{"provider", value}}).provider, expected) << value.dump();
  EXPECT_EQ(ApiProviderConfig::fromMap({{"wireFormat", "grpc"}}).wireFormat, LocalAgentProviderType::openAICompatible);
  EXPECT_EQ(ApiProviderConfig::fromMap({{"wireFormat", "anthropic"}}).wireFormat, LocalAgentProviderType::anthropic);
}

TEST(LocalAgentSettings, WronglyTypedScalarsFail) {
  for (const char* key : {"enabled", "baseUrl", "model", "contextSize", "modelPath", "useBundledModel", "bundledModelId"}) {
    Json map = {{key, Json::array()}};
    EXPECT_THROW(LocalAgentSettings::fromMap(map), FormatError) << key;
  }
  EXPECT_THROW(ApiProviderConfig::fromMap({{"contextSize", 1.5}}), FormatError);
}

TEST(LocalAgentSettings, SavedProvidersUsePositionalFallbackIds) {
  const Json map = {{"savedApiProviders", Json::array({Json{{"baseUrl", "http://a"}}, 5,
                                                       Json{{"id", "mine"}, {"name", "Mine"}}})}};
  const auto s = LocalAgentSettings::fromMap(map);
  ASSERT_EQ(s.savedApiProviders.size(), 2u);
  EXPECT_EQ(s.savedApiProviders[0].id, "saved-config-0");
  EXPECT_EQ(s.savedApiProviders[0].name, "Saved configuration");
  EXPECT_EQ(s.savedApiProviders[1].id, "mine");
  EXPECT_EQ(s.savedApiProviders[1].name, "Mine");
}

TEST(LocalAgentSettings, MapFormHasNoKeyAndEqualityIgnoresKeyAndSkillOverrides) {
  LocalAgentSettings s;
  s.apiKey = "sk-123";
  s.lastApiProvider = ApiProviderConfig{"http://x", "m", LocalAgentProviderType::anthropic, 100};
  SavedApiProviderConfig saved;
  saved.id = "c1";
  saved.name = "Work";
  s.savedApiProviders.push_back(saved);
  const Json m = s.toMap();
  EXPECT_EQ(m.dump().find("sk-123"), std::string::npos);
  std::vector<std::string> keys;
  for (const auto& [k, v] : m.items()) keys.push_back(k);
  EXPECT_EQ(keys, (std::vector<std::string>{"enabled", "provider", "baseUrl", "model", "contextSize", "modelPath",
                                            "modelPathBookmark", "useBundledModel", "bundledModelId", "lastApiProvider",
                                            "savedApiProviders", "skillEnabledOverrides", "customInstructions"}));
  const auto back = LocalAgentSettings::fromMap(m);
  EXPECT_TRUE(back.apiKey.empty());
  EXPECT_EQ(back, s);
  LocalAgentSettings other = s;
  other.apiKey = "different";
  other.skillEnabledOverrides["x"] = false;
  EXPECT_EQ(other, s);
  EXPECT_EQ(other.hash(), s.hash());
  other.customInstructions = "be brief";
  EXPECT_NE(other, s);
  EXPECT_EQ(s.toString().find("sk-123"), std::string::npos);
  EXPECT_NE(s.toString().find("apiKey: [HIDDEN]"), std::string::npos);
}

TEST(LocalAgentSecretStore, StorageKeysAndEmptyKeyDeletes) {
  EXPECT_EQ(localAgentApiKeyRef(std::nullopt), "kestrun_local_agent_api_key");
  EXPECT_EQ(localAgentApiKeyRef("   "), "kestrun_local_agent_api_key");
  EXPECT_EQ(localAgentApiKeyRef(" abc "), "kestrun_local_agent_api_key_abc");

  auto memory = std::make_shared<InMemorySecretStore>();
  DefaultLocalAgentSecretStore store(memory);
  EXPECT_EQ(store.readApiKey("abc"), "");
  store.saveApiKey("k1", "abc");
  store.saveApiKey("k0");
  EXPECT_EQ(store.readApiKey("abc"), "k1");
  EXPECT_EQ(store.readApiKey(), "k0");
  EXPECT_EQ(memory->read(kLocalAgentKeychainAccount, "kestrun_local_agent_api_key_abc").value, "k1");
  store.saveApiKey("", "abc");
  EXPECT_EQ(store.readApiKey("abc"), "");
  EXPECT_EQ(memory->size(), 1u);
  store.deleteApiKey("never-stored");  // absent entry: no error

  memory->setUnavailable(true);
  EXPECT_EQ(store.readApiKey(), "");
  EXPECT_THROW(store.saveApiKey("k2"), SecretStoreError);
}

}  // namespace
}  // namespace kestrun
