#include "core/platform/standard_message_codec.h"

#include <gtest/gtest.h>

#include "core/kernel/errors.h"
#include "core/platform/method_channel.h"

using namespace kestrun;

TEST(StandardMessageCodec, KnownEncodings) {
  struct Case {
    EncodableValue value;
    ByteBuffer bytes;
  } cases[] = {
      {EncodableValue(), {0}},
      {EncodableValue(true), {1}},
      {EncodableValue(int32_t(-2)), {3, 0xfe, 0xff, 0xff, 0xff}},
      {EncodableValue(int64_t(1) << 40), {4, 0, 0, 0, 0, 0, 1, 0, 0}},
      {EncodableValue(1.0), {6, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xf0, 0x3f}},  // aligned to 8
      {EncodableValue("hi"), {7, 2, 'h', 'i'}},
      {EncodableValue(std::vector<uint8_t>{9, 8}), {8, 2, 9, 8}},
      {EncodableValue(EncodableList{EncodableValue(false)}), {12, 1, 2}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(StandardMessageCodec::encode(c.value), c.bytes);
    EXPECT_EQ(StandardMessageCodec::decode(c.bytes), c.value);
  }
}

TEST(StandardMessageCodec, NestedValuesAndLongSizesRoundTrip) {
  EncodableMap map;
  map[EncodableValue("width")] = EncodableValue(1280.5);
  map[EncodableValue(int32_t(3))] = EncodableValue(EncodableList{EncodableValue(std::string(300, 'x')), EncodableValue()});
  map[EncodableValue("arrays")] = EncodableValue(EncodableList{
      EncodableValue(std::vector<int32_t>{1, -1}), EncodableValue(std::vector<int64_t>{5}),
      EncodableValue(std::vector<double>{0.5, 2}), EncodableValue(std::vector<float>{1.5f})});
  map[EncodableValue("big")] = EncodableValue(std::vector<uint8_t>(70000, 7));
  const EncodableValue value(map);
  EXPECT_EQ(StandardMessageCodec::decode(StandardMessageCodec::encode(value)), value);
}

TEST(StandardMessageCodec, MalformedBytesAreRefusedNotOverread) {
  const ByteBuffer cases[] = {
      {},                          // nothing
      {7, 10, 'a'},                // string longer than the buffer
      {12, 255, 255, 255, 255, 0}, // list claiming four billion items
      {11, 3, 0, 0, 0, 0, 0, 0, 0}, // float64 list past the end
      {99},                        // unknown type
      {1, 1},                      // trailing bytes
  };
  for (const auto& bytes : cases) EXPECT_THROW(StandardMessageCodec::decode(bytes), FormatError);
}

TEST(StandardMethodCodec, EnvelopesCarrySuccessErrorAndNotImplemented) {
  const auto success = StandardMethodCodec::decodeEnvelope(StandardMethodCodec::encodeSuccessEnvelope("ok"));
  EXPECT_EQ(success.kind, MethodResult::Kind::success);
  EXPECT_EQ(success.value, EncodableValue("ok"));

  const auto error = StandardMethodCodec::decodeEnvelope(
      StandardMethodCodec::encodeErrorEnvelope("DIRECTORY_ERROR", "Failed", EncodableValue("denied")));
  EXPECT_EQ(error.kind, MethodResult::Kind::error);
  EXPECT_EQ(error.errorCode, "DIRECTORY_ERROR");
  EXPECT_EQ(error.errorMessage, "Failed");
  EXPECT_EQ(error.errorDetails, EncodableValue("denied"));

  EXPECT_EQ(StandardMethodCodec::decodeEnvelope({}).kind, MethodResult::Kind::notImplemented);
  const auto call = StandardMethodCodec::decodeMethodCall(StandardMethodCodec::encodeMethodCall({"setSize", {}}));
  EXPECT_EQ(call.method, "setSize");
}

TEST(MethodChannel, CallsTravelThroughTheMessenger) {
  BinaryMessenger messenger;
  MethodChannel channel("test/echo", messenger);
  EXPECT_THROW(channel.invoke("anything"), MissingPluginError);
  channel.setMethodCallHandler([](const MethodCall& call) {
    if (call.method == "echo") return MethodResult::success(call.arguments);
    if (call.method == "fail") return MethodResult::error("BAD", "bad call");
    return MethodResult::notImplemented();
  });
  EXPECT_EQ(channel.invokeMethod("echo", EncodableValue(int32_t(5))), EncodableValue(int32_t(5)));
  try {
    channel.invokeMethod("fail");
    FAIL();
  } catch (const PlatformError& e) {
    EXPECT_EQ(e.code, "BAD");
  }
  EXPECT_THROW(channel.invokeMethod("other"), MissingPluginError);
  channel.setMethodCallHandler(nullptr);
  EXPECT_FALSE(messenger.hasHandler("test/echo"));
}
