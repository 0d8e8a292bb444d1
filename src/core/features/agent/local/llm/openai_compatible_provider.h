#pragma once
// The chat-model provider of every endpoint that speaks the OpenAI chat-completions protocol with
// server-sent events: OpenAI, Google AI and Mistral through their compatible paths, Ollama, LM Studio, and
// the cloud proxy in its OpenAI format.
#include <QByteArray>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/features/agent/local/llm/sse_line_reader.h"
#include "core/local_agent_core/llm/llm_provider.h"

namespace kestrun::http {
class HttpClient;
class CancelToken;
}  // namespace kestrun::http

namespace kestrun::agent {

struct OpenAICompatibleConfig {
  std::string baseUrl;  // as the user typed it
  std::optional<std::string> apiKey;  // none or empty: no "Authorization" header
  std::string model;
  std::chrono::milliseconds timeout{120'000};

  // Trimmed, one trailing slash dropped, and "/v1" added when the address has no path.
  std::string normalizedBaseUrl() const;
};

// One tool call being streamed.
struct ToolCallBuffer {
  int index = 0;
  std::string id;
  std::string name;
  std::string arguments;
};

// Tool-call buffers keyed by index, kept in the order each index was first buffered.
class ToolCallBuffers {
 public:
  // Stores a new buffer for the index; a replaced index keeps its first position.
  void start(int index, std::string id, std::string name);
  ToolCallBuffer* find(int index);
  const std::vector<ToolCallBuffer>& inOrder() const { return buffers_; }
  size_t size() const { return buffers_.size(); }

 private:
  std::vector<ToolCallBuffer> buffers_;
};

// Turns an OpenAI chat-completions event stream into stream events. A malformed body (bad UTF-8, a tool
// call without an index) throws; the caller ends the stream with that error.
class OpenAISseParser {
 public:
  using Emit = std::function<void(LLMStreamEvent)>;
  OpenAISseParser(std::string model, Emit onEvent);

  // Returns true once the stream has ended: "[DONE]" or an error chunk. Later pieces are ignored.
  bool feed(std::string_view piece);
  // The body ended without "[DONE]".
  void finish();
  bool ended() const { return ended_; }

 private:
  void line(const std::string& text);
  void chunk(const std::string& raw);
  void end(bool sawDone);

  std::string model_;
  Emit emit_;
  SseLineReader reader_;
  ToolCallBuffers buffers_;
  std::optional<std::string> usageChunk_;
  std::string lastFinishReason_;
  int dataChunks_ = 0, contentDeltas_ = 0, toolCallDeltas_ = 0, emptyDeltas_ = 0;
  bool ended_ = false;
};

// The usage of a chunk's "usage" object; none when it is not an object or a count is not an integer.
std::optional<LLMUsage> parseOpenAiUsage(const Json& usage);
// "Model provider error (<model>): <text>" for the "error" value of a chunk or body.
std::string describeProviderError(const std::string& model, const Json& error);
bool isOpenAiReasoningModel(const std::string& model);

class OpenAICompatibleProvider : public LLMProvider {
 public:
  // Without a client the provider makes its own from the config (key header, 120 s time-outs); an injected
  // client brings its own headers.
  explicit OpenAICompatibleProvider(OpenAICompatibleConfig config, std::shared_ptr<http::HttpClient> client = nullptr);
  ~OpenAICompatibleProvider() override;

  const OpenAICompatibleConfig& config() const { return config_; }
  std::string providerId() const override;
  std::shared_ptr<LLMStream> chatCompletion(const std::vector<LLMMessage>& messages, const LLMCompletionOptions& options,
                                            const std::optional<std::vector<LLMToolDefinition>>& tools) override;
  QFuture<LLMMessage> complete(const std::vector<LLMMessage>& messages, const LLMCompletionOptions& options,
                               const std::optional<std::vector<LLMToolDefinition>>& tools = std::nullopt) override;
  void cancel() override;
  void dispose() override;

  // The request body, keys in wire order.
  Json requestBody(const std::vector<LLMMessage>& messages, const LLMCompletionOptions& options,
                   const std::optional<std::vector<LLMToolDefinition>>& tools) const;

 private:
  OpenAICompatibleConfig config_;
  std::shared_ptr<http::HttpClient> client_;
  bool ownClient_ = false;
  std::shared_ptr<http::CancelToken> inFlight_;
};

// The pieces of a streamed answer handed to `onPiece` on the stream's thread. A request repeated by an
// interceptor (a refreshed token) delivers its pieces on the network thread; they are posted over, in order.
std::function<void(QByteArray)> onStreamThread(const std::shared_ptr<LLMStream>& stream,
                                               std::function<void(QByteArray)> onPiece);

// Reads a stream to its end into one assistant message: text joined, tool calls by index in first-seen
// order, the done event's usage; the first error event fails the future once the stream has closed.
QFuture<LLMMessage> collectCompletion(std::shared_ptr<LLMStream> stream);

}  // namespace kestrun::agent
