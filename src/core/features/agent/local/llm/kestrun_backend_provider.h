#pragma once
// The chat-model provider of the hosted service's AI proxy, the app's default. It carries no key of its own:
// requests carry the account's access token and the accepted cloud-AI consent version, and an inner
// OpenAI-format or Anthropic-format provider does the talking. The proxy is never asked to force a tool call.
#include <chrono>
#include <memory>
#include <string>

#include "core/http/http_client.h"
#include "core/local_agent_core/llm/llm_provider.h"

namespace kestrun {
class AuthRepository;
class Preferences;
}  // namespace kestrun

namespace kestrun::agent {

// Value names "openAI", "anthropic".
enum class KestrunBackendFormat { openAI, anthropic };
std::string kestrunBackendFormatName(KestrunBackendFormat format);

struct KestrunBackendConfig {
  std::string baseUrl;
  std::string model;
  KestrunBackendFormat format = KestrunBackendFormat::openAI;
  std::chrono::milliseconds timeout{120'000};
};

// Sends the stored consent version when it is the current one; a 428 answer clears the stored consent and
// says so in the failure's message, so the next cloud request asks the user again.
class CloudAiConsentInterceptor final : public http::Interceptor {
 public:
  static constexpr const char* kHeader = "X-Kestrun-Cloud-AI-Consent-Version";
  static constexpr const char* kRenewMessage =
      "Cloud AI permission needs to be renewed. Try again to review the disclosure. If this continues, update Kestrun.";
  // Over the given preferences, or the app's when none are given.
  explicit CloudAiConsentInterceptor(std::shared_ptr<Preferences> preferences = nullptr)
      : preferences_(std::move(preferences)) {}
  void onRequest(http::HttpRequest request, RequestHandler handler) override;
  void onError(http::HttpError error, ErrorHandler handler) override;

 private:
  std::shared_ptr<Preferences> preferences_;
};

class KestrunBackendProvider : public LLMProvider {
 public:
  KestrunBackendProvider(KestrunBackendConfig config, std::shared_ptr<LLMProvider> delegate);
  // The config's provider over a client that carries the account's token and the consent version.
  static std::shared_ptr<KestrunBackendProvider> create(KestrunBackendConfig config,
                                                        std::shared_ptr<AuthRepository> repository,
                                                        std::shared_ptr<Preferences> preferences = nullptr);

  // The inner provider of the config's format, over the proxy's base without its trailing slash.
  static std::shared_ptr<LLMProvider> buildDelegate(const KestrunBackendConfig& config,
                                                    std::shared_ptr<AuthRepository> repository,
                                                    std::shared_ptr<Preferences> preferences = nullptr);
  // A client with the account interceptor, then the consent interceptor.
  static std::shared_ptr<http::HttpClient> clientWithConsentHeader(http::HttpClientOptions options,
                                                                   std::shared_ptr<AuthRepository> repository,
                                                                   std::shared_ptr<Preferences> preferences = nullptr,
                                                                   http::Headers defaultHeaders = {});
  // A required tool choice becomes auto; everything else stays.
  static LLMCompletionOptions downgradeToolChoice(const LLMCompletionOptions& options);

  const KestrunBackendConfig& config() const { return config_; }
  LLMProvider& delegate() const { return *delegate_; }
  std::string providerId() const override;
  std::shared_ptr<LLMStream> chatCompletion(const std::vector<LLMMessage>& messages, const LLMCompletionOptions& options,
                                            const std::optional<std::vector<LLMToolDefinition>>& tools) override;
  QFuture<LLMMessage> complete(const std::vector<LLMMessage>& messages, const LLMCompletionOptions& options,
                               const std::optional<std::vector<LLMToolDefinition>>& tools = std::nullopt) override;
  void cancel() override { delegate_->cancel(); }
  void dispose() override { delegate_->dispose(); }

 private:
  KestrunBackendConfig config_;
  std::shared_ptr<LLMProvider> delegate_;
};

}  // namespace kestrun::agent
