#pragma once
// The standard binary message codec and the method-call envelope built on it.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/platform/encodable_value.h"

namespace kestrun {

using ByteBuffer = std::vector<uint8_t>;

struct MethodCall {
  std::string method;
  EncodableValue arguments;
};

// The answer to a method call: a value, an error (code, message, details), or "not implemented".
struct MethodResult {
  enum class Kind { success, error, notImplemented };
  Kind kind = Kind::success;
  EncodableValue value;
  std::string errorCode;
  std::optional<std::string> errorMessage;
  EncodableValue errorDetails;

  static MethodResult success(EncodableValue v = {}) { return {Kind::success, std::move(v), {}, {}, {}}; }
  static MethodResult error(std::string code, std::optional<std::string> message = {}, EncodableValue details = {}) {
    return {Kind::error, {}, std::move(code), std::move(message), std::move(details)};
  }
  static MethodResult notImplemented() { return {Kind::notImplemented, {}, {}, {}, {}}; }
};

class StandardMessageCodec {
 public:
  static ByteBuffer encode(const EncodableValue& value);
  static EncodableValue decode(const ByteBuffer& bytes);  // throws FormatError on malformed input
  static void writeValue(ByteBuffer& out, const EncodableValue& value);
  static EncodableValue readValue(const ByteBuffer& in, size_t& pos);
};

class StandardMethodCodec {
 public:
  static ByteBuffer encodeMethodCall(const MethodCall& call);
  static MethodCall decodeMethodCall(const ByteBuffer& bytes);
  // An empty envelope is the not-implemented answer.
  static ByteBuffer encodeSuccessEnvelope(const EncodableValue& value);
  static ByteBuffer encodeErrorEnvelope(const std::string& code, const std::optional<std::string>& message,
                                        const EncodableValue& details);
  static ByteBuffer encodeResult(const MethodResult& result);
  static MethodResult decodeEnvelope(const ByteBuffer& bytes);
};

}  // namespace kestrun
