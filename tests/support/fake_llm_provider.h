#pragma once
// A scripted chat-model provider for the agent's loop and facade tests. Each chatCompletion takes the next
// scripted reply and delivers its events one per pass of the event loop, then closes; every request's
// messages, options and tools are recorded. One-shot completions answer from their own script.
#include <QTimer>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/kernel/errors.h"
#include "core/local_agent_core/llm/llm_provider.h"

namespace kestrun::test {

class FakeLlmProvider : public agent::LLMProvider {
 public:
  struct Reply {
    std::vector<agent::LLMStreamEvent> events;
    bool keepOpen = false;  // after the events the stream stays open until cancel
  };
  struct Request {
    std::vector<agent::LLMMessage> messages;
    agent::LLMCompletionOptions options;
    std::optional<std::vector<agent::LLMToolDefinition>> tools;
  };

  explicit FakeLlmProvider(std::string id = "fake") : id_(std::move(id)) {}

  void addReply(Reply reply) { replies_.push_back(std::move(reply)); }
  void addReply(std::vector<agent::LLMStreamEvent> events) { replies_.push_back({std::move(events)}); }
  // A reply of text only, then done.
  void addTextReply(const std::string& text) {
    addReply({agent::LLMTextDeltaEvent{text}, agent::LLMDoneEvent{}});
  }
  // A reply with one tool call, then done.
  void addToolCallReply(const std::string& id, const std::string& name, const std::string& arguments) {
    addReply({agent::LLMToolCallStartEvent{id, name, 0}, agent::LLMToolCallDeltaEvent{0, arguments},
              agent::LLMToolCallEndEvent{}, agent::LLMDoneEvent{}});
  }
  void addCompletion(agent::LLMMessage reply) { completions_.push_back(std::move(reply)); }

  const std::vector<Request>& requests() const { return requests_; }
  const std::vector<Request>& completeRequests() const { return completeRequests_; }
  int cancelCount() const { return cancels_; }
  int disposeCount() const { return disposes_; }

  std::string providerId() const override { return id_; }

  std::shared_ptr<agent::LLMStream> chatCompletion(
      const std::vector<agent::LLMMessage>& messages, const agent::LLMCompletionOptions& options,
      const std::optional<std::vector<agent::LLMToolDefinition>>& tools) override {
    requests_.push_back({messages, options, tools});
    if (replies_.empty())
      return agent::LLMStream::failing(std::make_exception_ptr(StateError("FakeLlmProvider: no scripted reply")));
    Reply reply = std::move(replies_.front());
    replies_.pop_front();
    auto stream = agent::LLMStream::create();
    current_ = stream;
    deliver(stream.get(), std::make_shared<Reply>(std::move(reply)), 0);
    return stream;
  }

  QFuture<agent::LLMMessage> complete(const std::vector<agent::LLMMessage>& messages,
                                      const agent::LLMCompletionOptions& options,
                                      const std::optional<std::vector<agent::LLMToolDefinition>>& tools) override {
    completeRequests_.push_back({messages, options, tools});
    if (completions_.empty())
      return QtFuture::makeExceptionalFuture<agent::LLMMessage>(
          std::make_exception_ptr(StateError("FakeLlmProvider: no scripted completion")));
    agent::LLMMessage reply = std::move(completions_.front());
    completions_.pop_front();
    return QtFuture::makeReadyFuture(std::move(reply));
  }

  // Like a real provider: the stream in flight drops what is left and closes.
  void cancel() override {
    ++cancels_;
    if (auto stream = current_.lock()) {
      stream->cancel();
      stream->close();
    }
  }
  void dispose() override { ++disposes_; }

 private:
  static void deliver(agent::LLMStream* stream, std::shared_ptr<Reply> reply, size_t next) {
    QTimer::singleShot(0, stream, [stream, reply, next] {
      if (next < reply->events.size()) {
        stream->emitEvent(reply->events[next]);
        deliver(stream, reply, next + 1);
      } else if (!reply->keepOpen) {
        stream->close();
      }
    });
  }

  std::string id_;
  std::deque<Reply> replies_;
  std::deque<agent::LLMMessage> completions_;
  std::vector<Request> requests_;
  std::vector<Request> completeRequests_;
  std::weak_ptr<agent::LLMStream> current_;
  int cancels_ = 0;
  int disposes_ = 0;
};

}  // namespace kestrun::test
