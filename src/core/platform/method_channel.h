#pragma once
// Named channels between the host and the app code. Calls travel as encoded bytes, as they would
// between two runtimes, so both sides only share the codec.
#include <functional>
#include <map>
#include <mutex>
#include <stdexcept>
#include <string>

#include "core/platform/standard_message_codec.h"

namespace kestrun {

// A call on a channel that nothing handles (the app code sees a missing-handler failure).
struct MissingPluginError : std::runtime_error {
  using std::runtime_error::runtime_error;
};
// An error answer, as the app code receives it.
struct PlatformError : std::runtime_error {
  PlatformError(std::string c, std::optional<std::string> m, EncodableValue d)
      : std::runtime_error(c + (m ? ": " + *m : std::string())), code(std::move(c)), message(std::move(m)),
        details(std::move(d)) {}
  std::string code;
  std::optional<std::string> message;
  EncodableValue details;
};

class BinaryMessenger {
 public:
  using Handler = std::function<ByteBuffer(const ByteBuffer&)>;
  static BinaryMessenger& instance();

  void setHandler(const std::string& channel, Handler handler);  // an empty handler removes it
  bool hasHandler(const std::string& channel) const;
  // Throws MissingPluginError when no handler is set.
  ByteBuffer send(const std::string& channel, const ByteBuffer& message) const;

 private:
  mutable std::mutex mutex_;
  std::map<std::string, Handler> handlers_;
};

class MethodChannel {
 public:
  using MethodHandler = std::function<MethodResult(const MethodCall&)>;
  explicit MethodChannel(std::string name, BinaryMessenger& messenger = BinaryMessenger::instance())
      : name_(std::move(name)), messenger_(messenger) {}

  void setMethodCallHandler(MethodHandler handler);
  // Answers the raw result; MissingPluginError when the channel has no handler.
  MethodResult invoke(const std::string& method, const EncodableValue& arguments = {}) const;
  // The value of a success; throws PlatformError for an error, MissingPluginError for not-implemented.
  EncodableValue invokeMethod(const std::string& method, const EncodableValue& arguments = {}) const;
  const std::string& name() const { return name_; }

 private:
  std::string name_;
  BinaryMessenger& messenger_;
};

}  // namespace kestrun
