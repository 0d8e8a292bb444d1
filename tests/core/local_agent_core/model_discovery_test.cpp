#include <gtest/gtest.h>

#include "core/features/agent/local/llm/model_discovery.h"
#include "core/kernel/errors.h"
#include "provider_test_support.h"
#include "support/fake_llm_server.h"

namespace kestrun::agent {
namespace {

using provider_test::waitFor;
using test::FakeLlmServer;

// The models, or the failure's text prefixed with its type ("api: …", "format: …").
std::string listed(ModelListApi& api, const std::string& key, const std::string& base) {
  auto future = api.listModels(key, base);
  waitFor(future);
  try {
    std::string out;
    for (const auto& m : future.result()) out += (out.empty() ? "" : ", ") + m.id + (m.displayName != m.id ? "=" + m.displayName : "");
    return out;
  } catch (const LocalServerApiException& e) {
    return "api: " + e.message();
  } catch (const FormatError& e) {
    return std::string("format: ") + e.what();
  }
}

TEST(ModelDiscoveryTest, ModelsAddressesFollowTheBase) {
  const std::pair<std::string, std::string> openAi[] = {
      {"https://api.openai.com", "https://api.openai.com/v1/models"},
      {" https://api.openai.com/v1/ ", "https://api.openai.com/v1/models"},
      {"http://127.0.0.1:11434/", "http://127.0.0.1:11434/v1/models"},
      {"https://host/proxy/openai/v1", "https://host/proxy/openai/v1/models"},
  };
  for (const auto& [base, uri] : openAi) {
    EXPECT_EQ(OpenAiApi().modelsUri(base), uri) << base;
    EXPECT_EQ(OllamaApi().modelsUri(base), uri) << base;
  }
  EXPECT_EQ(LmStudioApi().modelsUri("http://localhost:1234/v1/"), "http://localhost:1234/api/v1/models");
  EXPECT_EQ(LmStudioApi().modelsUri("http://localhost:1234"), "http://localhost:1234/api/v1/models");
  EXPECT_THROW(OpenAiApi().modelsUri("localhost:1234"), FormatError);
  EXPECT_THROW(LmStudioApi().modelsUri("127.0.0.1:1234"), FormatError);
}

TEST(ModelDiscoveryTest, ListsAreFilteredAndSortedByDisplayName) {
  FakeLlmServer server(Json::parse(R"({"routes":[
    {"method":"GET","path":"/v1/models","answers":[{"json":{"data":[
      {"id":"gpt-4o"},{"id":"o3-mini"},{"id":"o3"},{"id":"text-embedding-3-small"},{"id":"chatgpt-4o-latest"},
      {"id":"  "},{"id":"Zeta-local"},"not an object"]}}]},
    {"method":"GET","path":"/api/v1/models","answers":[{"json":{"models":[
      {"key":"qwen3-8b","display_name":"Qwen3 8B","type":"llm"},
      {"key":"nomic-embed","display_name":"Nomic","type":"embedding"},
      {"key":"gemma-3","display_name":"  "},
      {"key":"","display_name":"Nameless"}]}}]}]})"));
  server.start();
  OpenAiApi openAi;
  OllamaApi ollama;
  LmStudioApi lmStudio;
  EXPECT_EQ(listed(openAi, "sk-test", server.baseUrl()), "chatgpt-4o-latest, gpt-4o, o3-mini");
  EXPECT_EQ(listed(ollama, "", server.baseUrl()), "Zeta-local, chatgpt-4o-latest, gpt-4o, o3, o3-mini, text-embedding-3-small");
  EXPECT_EQ(listed(lmStudio, "  ", server.baseUrl() + "/anything"), "qwen3-8b=Qwen3 8B, gemma-3");
  const auto requests = server.requests();
  ASSERT_EQ(requests.size(), 3u);
  EXPECT_EQ(requests[0].header("Authorization"), "Bearer sk-test");
  EXPECT_FALSE(requests[1].hasHeader("Authorization"));  // Ollama without a key
  EXPECT_FALSE(requests[2].hasHeader("Authorization"));
}

TEST(ModelDiscoveryTest, FailuresGiveTheScreensTexts) {
  FakeLlmServer server(Json::parse(R"({"routes":[
    {"method":"GET","path":"/v1/models","checks":[{"header":"Authorization","equals":"Bearer good","status":401}],
     "answers":[{"status":500,"body":"down"}]},
    {"method":"GET","path":"/bad/models","answers":[{"json":{"data":{"id":"x"}}}]},
    {"method":"GET","path":"/api/v1/models","answers":[{"json":{"data":[]}}]}]})"));
  server.start();
  OpenAiApi openAi;
  OllamaApi ollama;
  LmStudioApi lmStudio;
  EXPECT_EQ(listed(openAi, "wrong", server.baseUrl()), "api: Invalid API key.");
  EXPECT_EQ(listed(ollama, "wrong", server.baseUrl()), "api: Ollama returned HTTP 401.");
  EXPECT_EQ(listed(openAi, "good", server.baseUrl()), "api: OpenAI returned HTTP 500.");
  EXPECT_EQ(listed(ollama, "", server.baseUrl() + "/bad/"), "format: Ollama returned an invalid models response.");
  EXPECT_EQ(listed(lmStudio, "", server.baseUrl()), "format: LM Studio returned an invalid models response.");
  EXPECT_EQ(listed(openAi, "", "api.openai.com"), "format: Enter a valid OpenAI base URL.");
  EXPECT_EQ(listed(lmStudio, "", "localhost:1234"), "format: Enter a valid LM Studio base URL.");
  EXPECT_EQ(server.requests().size(), 5u);  // invalid bases never ask

  // Nothing listening: the connection texts, with the address asked.
  const std::string closed = server.baseUrl();
  server.stop();
  auto future = lmStudio.listModels("", closed);
  waitFor(future);
  try {
    future.result();
    ADD_FAILURE() << "listed models from a stopped server";
  } catch (const LocalServerApiException& e) {
    EXPECT_EQ(e.toString(), "Could not connect to LM Studio. Request: " + closed + "/api/v1/models");
  }
  EXPECT_EQ(listed(openAi, "k", closed), "api: Could not connect to OpenAI.");
}

}  // namespace
}  // namespace kestrun::agent
