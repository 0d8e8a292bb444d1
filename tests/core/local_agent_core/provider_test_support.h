#pragma once
// Shared by the provider tests: stream events as short texts, and running a stream or a future to its end
// on the event loop (with a generous guard in case a fault leaves it open).
#include <gtest/gtest.h>

#include <QEventLoop>
#include <QFuture>
#include <QTimer>
#include <string>
#include <vector>

#include "core/local_agent_core/llm/llm_provider.h"

namespace kestrun::agent::provider_test {

using Events = std::vector<LLMStreamEvent>;

inline std::string describe(const LLMStreamEvent& event) {
  return std::visit(
      [](const auto& e) -> std::string {
        using T = std::decay_t<decltype(e)>;
        if constexpr (std::is_same_v<T, LLMTextDeltaEvent>) return "text:" + e.text;
        if constexpr (std::is_same_v<T, LLMThinkingDeltaEvent>) return "think:" + e.text;
        if constexpr (std::is_same_v<T, LLMToolCallStartEvent>) return "start:" + std::to_string(e.index) + ":" + e.id + ":" + e.name;
        if constexpr (std::is_same_v<T, LLMToolCallDeltaEvent>) return "delta:" + std::to_string(e.index) + ":" + e.argumentsDelta;
        if constexpr (std::is_same_v<T, LLMToolCallEndEvent>) return "end";
        if constexpr (std::is_same_v<T, LLMDoneEvent>)
          return e.usage ? "done:" + std::to_string(e.usage->promptTokens.value_or(-1)) + "/" +
                               std::to_string(e.usage->completionTokens.value_or(-1)) + "/" +
                               std::to_string(e.usage->totalTokens.value_or(-1))
                         : "done";
        if constexpr (std::is_same_v<T, LLMErrorEvent>) return "error:" + e.message();
      },
      event);
}

inline std::vector<std::string> describeAll(const Events& events) {
  std::vector<std::string> out;
  for (const auto& e : events) out.push_back(describe(e));
  return out;
}

// Runs the stream to its close.
inline Events runStream(const std::shared_ptr<LLMStream>& stream) {
  Events events;
  QEventLoop loop;
  QObject::connect(stream.get(), &LLMStream::eventReceived, &loop, [&](const LLMStreamEvent& e) { events.push_back(e); });
  QObject::connect(stream.get(), &LLMStream::closed, &loop, &QEventLoop::quit);
  QTimer::singleShot(10000, &loop, &QEventLoop::quit);
  if (!stream->isClosed()) loop.exec();
  EXPECT_TRUE(stream->isClosed());
  return events;
}

template <typename T>
void waitFor(QFuture<T>& future) {
  QEventLoop loop;
  future.then(&loop, [&](QFuture<T>) { loop.quit(); });
  QTimer::singleShot(10000, &loop, &QEventLoop::quit);
  if (!future.isFinished()) loop.exec();
  EXPECT_TRUE(future.isFinished());
}

// The error event's exception rethrown as `E`, or a test failure.
template <typename E>
E errorAs(const LLMStreamEvent& event) {
  const auto* error = std::get_if<LLMErrorEvent>(&event);
  if (!error) throw std::runtime_error("not an error event: " + describe(event));
  try {
    std::rethrow_exception(error->error);
  } catch (const E& e) {
    return e;
  }
}

}  // namespace kestrun::agent::provider_test
