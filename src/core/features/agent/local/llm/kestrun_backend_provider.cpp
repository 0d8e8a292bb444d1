#include "core/features/agent/local/llm/kestrun_backend_provider.h"

#include "core/features/agent/local/consent/cloud_ai_consent_preferences.h"
#include "core/features/agent/local/llm/anthropic_provider.h"
#include "core/features/agent/local/llm/openai_compatible_provider.h"
#include "core/http/auth_interceptor.h"
#include "core/local_agent_core/local_agent_logger.h"

namespace kestrun::agent {

namespace {

// The client's own headers, set on every request before the other interceptors run.
class DefaultHeadersInterceptor final : public http::Interceptor {
 public:
  explicit DefaultHeadersInterceptor(http::Headers headers) : headers_(std::move(headers)) {}
  void onRequest(http::HttpRequest request, RequestHandler handler) override {
    for (const auto& [name, value] : headers_)
      if (!http::findHeader(request.headers, name)) http::setHeader(request.headers, name, value);
    handler.next(std::move(request));
  }

 private:
  http::Headers headers_;
};

std::string withoutTrailingSlash(std::string base) {
  const auto begin = base.find_first_not_of(" \t\r\n");
  base = begin == std::string::npos ? std::string() : base.substr(begin, base.find_last_not_of(" \t\r\n") - begin + 1);
  if (!base.empty() && base.back() == '/') base.pop_back();
  return base;
}

}  // namespace

std::string kestrunBackendFormatName(KestrunBackendFormat format) {
  return format == KestrunBackendFormat::anthropic ? "anthropic" : "openAI";
}

void CloudAiConsentInterceptor::onRequest(http::HttpRequest request, RequestHandler handler) {
  try {
    if (CloudAiConsentPreferences::readStoredVersion(preferences_) == CloudAiConsentPreferences::kCurrentVersion)
      http::setHeader(request.headers, kHeader, std::to_string(CloudAiConsentPreferences::kCurrentVersion));
  } catch (const std::exception& e) {
    getLogger().w(std::string("[LocalAgent] Could not read the cloud AI consent: ") + e.what());
  }
  handler.next(std::move(request));
}

void CloudAiConsentInterceptor::onError(http::HttpError error, ErrorHandler handler) {
  if (error.response && error.response->statusCode == 428) {
    try {
      CloudAiConsentPreferences::invalidateStoredConsent(preferences_);
    } catch (const std::exception& e) {
      getLogger().w(std::string("[LocalAgent] Could not clear the cloud AI consent: ") + e.what());
    }
    error.message = kRenewMessage;
  }
  handler.next(std::move(error));
}

KestrunBackendProvider::KestrunBackendProvider(KestrunBackendConfig config, std::shared_ptr<LLMProvider> delegate)
    : config_(std::move(config)), delegate_(std::move(delegate)) {}

std::shared_ptr<KestrunBackendProvider> KestrunBackendProvider::create(KestrunBackendConfig config,
                                                                       std::shared_ptr<AuthRepository> repository,
                                                                       std::shared_ptr<Preferences> preferences) {
  auto delegate = buildDelegate(config, std::move(repository), std::move(preferences));
  return std::make_shared<KestrunBackendProvider>(std::move(config), std::move(delegate));
}

std::shared_ptr<http::HttpClient> KestrunBackendProvider::clientWithConsentHeader(
    http::HttpClientOptions options, std::shared_ptr<AuthRepository> repository,
    std::shared_ptr<Preferences> preferences, http::Headers defaultHeaders) {
  auto client = std::make_shared<http::HttpClient>(std::move(options));
  client->addInterceptor(std::make_shared<DefaultHeadersInterceptor>(std::move(defaultHeaders)));
  client->addInterceptor(std::make_shared<http::AuthInterceptor>(std::move(repository), client));
  client->addInterceptor(std::make_shared<CloudAiConsentInterceptor>(std::move(preferences)));
  return client;
}

std::shared_ptr<LLMProvider> KestrunBackendProvider::buildDelegate(const KestrunBackendConfig& config,
                                                                   std::shared_ptr<AuthRepository> repository,
                                                                   std::shared_ptr<Preferences> preferences) {
  const std::string base = withoutTrailingSlash(config.baseUrl);
  http::HttpClientOptions options;
  options.connectTimeout = config.timeout;
  options.receiveTimeout = config.timeout;
  if (config.format == KestrunBackendFormat::openAI) {
    options.baseUrl = base + "/v1";
    auto client = clientWithConsentHeader(std::move(options), std::move(repository), std::move(preferences),
                                          {{"Content-Type", "application/json"}});
    return std::make_shared<OpenAICompatibleProvider>(
        OpenAICompatibleConfig{base + "/v1", std::nullopt, config.model, config.timeout}, std::move(client));
  }
  options.baseUrl = base;
  AnthropicConfig anthropic;
  anthropic.model = config.model;
  anthropic.baseUrl = base;
  anthropic.timeout = config.timeout;
  auto client = clientWithConsentHeader(std::move(options), std::move(repository), std::move(preferences),
                                        {{"Content-Type", "application/json"}, {"anthropic-version", anthropic.anthropicVersion}});
  return std::make_shared<AnthropicProvider>(std::move(anthropic), std::move(client));
}

LLMCompletionOptions KestrunBackendProvider::downgradeToolChoice(const LLMCompletionOptions& options) {
  if (options.toolChoice != LLMToolChoice::required) return options;
  LLMCompletionOptions downgraded = options;
  downgraded.toolChoice = LLMToolChoice::automatic;
  return downgraded;
}

std::string KestrunBackendProvider::providerId() const {
  return "kestrun_backend_" + kestrunBackendFormatName(config_.format) + "_" + config_.baseUrl;
}

std::shared_ptr<LLMStream> KestrunBackendProvider::chatCompletion(const std::vector<LLMMessage>& messages,
                                                                  const LLMCompletionOptions& options,
                                                                  const std::optional<std::vector<LLMToolDefinition>>& tools) {
  return delegate_->chatCompletion(messages, downgradeToolChoice(options), tools);
}

QFuture<LLMMessage> KestrunBackendProvider::complete(const std::vector<LLMMessage>& messages,
                                                     const LLMCompletionOptions& options,
                                                     const std::optional<std::vector<LLMToolDefinition>>& tools) {
  return delegate_->complete(messages, downgradeToolChoice(options), tools);
}

}  // namespace kestrun::agent
