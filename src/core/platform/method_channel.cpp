#include "core/platform/method_channel.h"

namespace kestrun {

BinaryMessenger& BinaryMessenger::instance() {
  static BinaryMessenger messenger;
  return messenger;
}

void BinaryMessenger::setHandler(const std::string& channel, Handler handler) {
  std::lock_guard lock(mutex_);
  if (handler)
    handlers_[channel] = std::move(handler);
  else
    handlers_.erase(channel);
}

bool BinaryMessenger::hasHandler(const std::string& channel) const {
  std::lock_guard lock(mutex_);
  return handlers_.count(channel) > 0;
}

ByteBuffer BinaryMessenger::send(const std::string& channel, const ByteBuffer& message) const {
  Handler handler;
  {
    std::lock_guard lock(mutex_);
    const auto it = handlers_.find(channel);
    if (it == handlers_.end())
      throw MissingPluginError("No implementation found for channel " + channel);
    handler = it->second;
  }
  return handler(message);
}

void MethodChannel::setMethodCallHandler(MethodHandler handler) {
  if (!handler) {
    messenger_.setHandler(name_, nullptr);
    return;
  }
  messenger_.setHandler(name_, [handler = std::move(handler)](const ByteBuffer& bytes) {
    MethodCall call;
    try {
      call = StandardMethodCodec::decodeMethodCall(bytes);
    } catch (const std::exception&) {
      return StandardMethodCodec::encodeErrorEnvelope("INVALID_CALL", "Malformed method call", {});
    }
    return StandardMethodCodec::encodeResult(handler(call));
  });
}

MethodResult MethodChannel::invoke(const std::string& method, const EncodableValue& arguments) const {
  const ByteBuffer reply = messenger_.send(name_, StandardMethodCodec::encodeMethodCall({method, arguments}));
  return StandardMethodCodec::decodeEnvelope(reply);
}

EncodableValue MethodChannel::invokeMethod(const std::string& method, const EncodableValue& arguments) const {
  MethodResult r = invoke(method, arguments);
  switch (r.kind) {
    case MethodResult::Kind::success: return std::move(r.value);
    case MethodResult::Kind::error: throw PlatformError(r.errorCode, r.errorMessage, r.errorDetails);
    case MethodResult::Kind::notImplemented:
      throw MissingPluginError("No implementation found for method " + method + " on channel " + name_);
  }
  return {};
}

}  // namespace kestrun
