#include "core/local_agent_core/llm/llm_provider.h"

#include <QTimer>

#include "core/kernel/errors.h"

namespace kestrun::agent {

std::shared_ptr<LLMStream> LLMStream::create() {
  return std::shared_ptr<LLMStream>(new LLMStream, [](LLMStream* stream) { stream->deleteLater(); });
}

std::shared_ptr<LLMStream> LLMStream::failing(std::exception_ptr error) {
  auto stream = create();
  QTimer::singleShot(0, stream.get(), [s = stream.get(), error] { s->fail(error); });
  return stream;
}

void LLMStream::emitEvent(const LLMStreamEvent& event) {
  if (closed_) return;
  if (cancelled_) {
    if (errorAfterCancel_ || !std::holds_alternative<LLMErrorEvent>(event)) return;
    errorAfterCancel_ = true;
  }
  emit eventReceived(event);
}

void LLMStream::close() {
  if (closed_) return;
  closed_ = true;
  emit closed();
}

void LLMStream::fail(std::exception_ptr error) {
  emitEvent(LLMErrorEvent{std::move(error)});
  close();
}

void LLMStream::cancel() { cancelled_ = true; }

std::shared_ptr<NotReadyProvider> NotReadyProvider::instance() {
  static const auto provider = std::make_shared<NotReadyProvider>();
  return provider;
}

std::shared_ptr<LLMStream> NotReadyProvider::chatCompletion(const std::vector<LLMMessage>&, const LLMCompletionOptions&,
                                                            const std::optional<std::vector<LLMToolDefinition>>&) {
  return LLMStream::failing(std::make_exception_ptr(StateError("Agent provider not ready")));
}

QFuture<LLMMessage> NotReadyProvider::complete(const std::vector<LLMMessage>&, const LLMCompletionOptions&,
                                               const std::optional<std::vector<LLMToolDefinition>>&) {
  return QtFuture::makeExceptionalFuture<LLMMessage>(std::make_exception_ptr(StateError("Agent provider not ready")));
}

}  // namespace kestrun::agent
