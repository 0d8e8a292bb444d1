#pragma once
// The chat-model provider the agent currently uses, published for the one-shot widget features (nothing
// until the transport wiring installs one). Readable from any thread; `changed` is emitted on the thread
// that sets it.
#include <QObject>
#include <memory>
#include <mutex>

namespace kestrun {

namespace agent {
class LLMProvider;
}

class LocalAgentProviderHolder : public QObject {
  Q_OBJECT
 public:
  std::shared_ptr<agent::LLMProvider> value() const {
    std::lock_guard lock(mutex_);
    return value_;
  }
  void setValue(std::shared_ptr<agent::LLMProvider> provider) {
    {
      std::lock_guard lock(mutex_);
      if (value_ == provider) return;
      value_ = std::move(provider);
    }
    emit changed();
  }

 signals:
  void changed();

 private:
  mutable std::mutex mutex_;
  std::shared_ptr<agent::LLMProvider> value_;
};

}  // namespace kestrun
