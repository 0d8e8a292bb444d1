#pragma once
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "core/kernel/json.h"

namespace kestrun::script {

// A result the host delivers later, from any thread (a data tool's answer). The run waits for it when
// the script awaits the future made from it.
class HostFuture {
 public:
  void complete(Json value);
  void fail(std::string message);  // the awaiting script sees an Exception with this message

  // Waits until completed or until `stop` says so (checked every few milliseconds).
  bool waitUntil(const std::function<bool()>& stop);
  bool isDone() const;
  const Json& value() const { return value_; }
  const std::optional<std::string>& error() const { return error_; }

 private:
  mutable std::mutex mutex_;
  std::condition_variable done_;
  bool completed_ = false;
  Json value_;
  std::optional<std::string> error_;
};

}  // namespace kestrun::script
