#pragma once
// The interface of every chat-model backend, and the stream object a streaming request answers with.
#include <QFuture>
#include <QObject>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/local_agent_core/llm/llm_message_types.h"

namespace kestrun::agent {

// The events of one streaming request. Emits each event, then `closed` once. Producers call `emitEvent`
// and `close` on the stream's thread, never before the requester had the stream in hand (a request's
// first bytes arrive from the event loop anyway). After `cancel` at most one error event precedes `closed`.
class LLMStream : public QObject {
  Q_OBJECT
 public:
  // Deleted through deleteLater, so a consumer may drop its reference inside a handler of this stream.
  static std::shared_ptr<LLMStream> create();
  // A stream that delivers one error event and closes on the next pass of the event loop.
  static std::shared_ptr<LLMStream> failing(std::exception_ptr error);

  void emitEvent(const LLMStreamEvent& event);
  void close();
  void fail(std::exception_ptr error);  // the error event, then closed
  void cancel();
  bool isClosed() const { return closed_; }
  bool isCancelled() const { return cancelled_; }

 signals:
  void eventReceived(const kestrun::agent::LLMStreamEvent& event);
  void closed();

 private:
  LLMStream() = default;
  bool closed_ = false;
  bool cancelled_ = false;
  bool errorAfterCancel_ = false;
};

class LLMProvider {
 public:
  virtual ~LLMProvider() = default;

  // Stable id of the backend and its configuration, for logs ("not-ready", "openai_compatible_<base>", …).
  virtual std::string providerId() const = 0;
  // `messages` in order, the system message first when there is one. `tools` absent means none offered.
  // Answers at once; failures of the request arrive as an error event. Throws only when the request cannot
  // be started.
  virtual std::shared_ptr<LLMStream> chatCompletion(const std::vector<LLMMessage>& messages,
                                                    const LLMCompletionOptions& options,
                                                    const std::optional<std::vector<LLMToolDefinition>>& tools) = 0;
  // One assistant message with the reply's text, tool calls and usage; a failed request fails the future.
  virtual QFuture<LLMMessage> complete(const std::vector<LLMMessage>& messages, const LLMCompletionOptions& options,
                                       const std::optional<std::vector<LLMToolDefinition>>& tools = std::nullopt) = 0;
  // Aborts the request in flight, if any.
  virtual void cancel() = 0;
  // Releases the provider's HTTP client; called when the provider is replaced.
  virtual void dispose() = 0;
};

// The placeholder until a configured provider is installed: every request fails with the state error
// "Agent provider not ready".
class NotReadyProvider final : public LLMProvider {
 public:
  static std::shared_ptr<NotReadyProvider> instance();

  std::string providerId() const override { return "not-ready"; }
  std::shared_ptr<LLMStream> chatCompletion(const std::vector<LLMMessage>& messages, const LLMCompletionOptions& options,
                                            const std::optional<std::vector<LLMToolDefinition>>& tools) override;
  QFuture<LLMMessage> complete(const std::vector<LLMMessage>& messages, const LLMCompletionOptions& options,
                               const std::optional<std::vector<LLMToolDefinition>>& tools = std::nullopt) override;
  void cancel() override {}
  void dispose() override {}
};

}  // namespace kestrun::agent
