#include "core/platform/standard_message_codec.h"

#include <algorithm>
#include <cstring>

#include "core/kernel/errors.h"

namespace kestrun {
namespace {

enum Type : uint8_t {
  kNull = 0,
  kTrue = 1,
  kFalse = 2,
  kInt32 = 3,
  kInt64 = 4,
  kLargeInt = 5,
  kFloat64 = 6,
  kString = 7,
  kUint8List = 8,
  kInt32List = 9,
  kInt64List = 10,
  kFloat64List = 11,
  kList = 12,
  kMap = 13,
  kFloat32List = 14,
};

template <class T>
void putRaw(ByteBuffer& out, T v) {
  uint8_t bytes[sizeof(T)];
  std::memcpy(bytes, &v, sizeof(T));  // the wire is little-endian, as is every supported host
  out.insert(out.end(), bytes, bytes + sizeof(T));
}

void align(ByteBuffer& out, size_t alignment) {
  while (out.size() % alignment) out.push_back(0);
}

void putSize(ByteBuffer& out, size_t size) {
  if (size < 254) {
    out.push_back(static_cast<uint8_t>(size));
  } else if (size <= 0xffff) {
    out.push_back(254);
    putRaw<uint16_t>(out, static_cast<uint16_t>(size));
  } else {
    out.push_back(255);
    putRaw<uint32_t>(out, static_cast<uint32_t>(size));
  }
}

template <class T>
void putArray(ByteBuffer& out, const std::vector<T>& values) {
  putSize(out, values.size());
  align(out, sizeof(T));
  for (const T& v : values) putRaw(out, v);
}

void need(const ByteBuffer& in, size_t pos, size_t n) {
  if (pos > in.size() || in.size() - pos < n) throw FormatError("Message corrupted");
}

template <class T>
T getRaw(const ByteBuffer& in, size_t& pos) {
  need(in, pos, sizeof(T));
  T v;
  std::memcpy(&v, in.data() + pos, sizeof(T));
  pos += sizeof(T);
  return v;
}

size_t getSize(const ByteBuffer& in, size_t& pos) {
  const uint8_t b = getRaw<uint8_t>(in, pos);
  if (b < 254) return b;
  if (b == 254) return getRaw<uint16_t>(in, pos);
  return getRaw<uint32_t>(in, pos);
}

void skipAlign(const ByteBuffer& in, size_t& pos, size_t alignment) {
  while (pos % alignment) {
    need(in, pos, 1);
    ++pos;
  }
}

template <class T>
std::vector<T> getArray(const ByteBuffer& in, size_t& pos) {
  const size_t n = getSize(in, pos);
  skipAlign(in, pos, sizeof(T));
  if (n > (in.size() - std::min(pos, in.size())) / sizeof(T)) throw FormatError("Message corrupted");
  std::vector<T> out(n);
  if (n) std::memcpy(out.data(), in.data() + pos, n * sizeof(T));
  pos += n * sizeof(T);
  return out;
}

}  // namespace

bool EncodableValue::operator<(const EncodableValue& o) const {
  if (index() != o.index()) return index() < o.index();
  return std::visit(
      [&](const auto& a) -> bool {
        using T = std::decay_t<decltype(a)>;
        const T& b = std::get<T>(o.variant());
        if constexpr (std::is_same_v<T, std::monostate>) {
          return false;
        } else if constexpr (std::is_same_v<T, EncodableList>) {
          return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end());
        } else if constexpr (std::is_same_v<T, EncodableMap>) {
          return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](const auto& x, const auto& y) {
            if (x.first < y.first) return true;
            if (y.first < x.first) return false;
            return x.second < y.second;
          });
        } else {
          return a < b;
        }
      },
      v_);
}

bool EncodableValue::operator==(const EncodableValue& o) const { return !(*this < o) && !(o < *this); }

bool EncodableValue::isNumber() const {
  return get<int32_t>() || get<int64_t>() || get<double>();
}

double EncodableValue::toDouble() const {
  if (auto p = get<int32_t>()) return *p;
  if (auto p = get<int64_t>()) return static_cast<double>(*p);
  if (auto p = get<double>()) return *p;
  return 0;
}

void StandardMessageCodec::writeValue(ByteBuffer& out, const EncodableValue& value) {
  std::visit(
      [&](const auto& v) {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, std::monostate>) {
          out.push_back(kNull);
        } else if constexpr (std::is_same_v<T, bool>) {
          out.push_back(v ? kTrue : kFalse);
        } else if constexpr (std::is_same_v<T, int32_t>) {
          out.push_back(kInt32);
          putRaw(out, v);
        } else if constexpr (std::is_same_v<T, int64_t>) {
          out.push_back(kInt64);
          putRaw(out, v);
        } else if constexpr (std::is_same_v<T, double>) {
          out.push_back(kFloat64);
          align(out, 8);
          putRaw(out, v);
        } else if constexpr (std::is_same_v<T, std::string>) {
          out.push_back(kString);
          putSize(out, v.size());
          out.insert(out.end(), v.begin(), v.end());
        } else if constexpr (std::is_same_v<T, std::vector<uint8_t>>) {
          out.push_back(kUint8List);
          putSize(out, v.size());
          out.insert(out.end(), v.begin(), v.end());
        } else if constexpr (std::is_same_v<T, std::vector<int32_t>>) {
          out.push_back(kInt32List);
          putArray(out, v);
        } else if constexpr (std::is_same_v<T, std::vector<int64_t>>) {
          out.push_back(kInt64List);
          putArray(out, v);
        } else if constexpr (std::is_same_v<T, std::vector<double>>) {
          out.push_back(kFloat64List);
          putArray(out, v);
        } else if constexpr (std::is_same_v<T, std::vector<float>>) {
          out.push_back(kFloat32List);
          putArray(out, v);
        } else if constexpr (std::is_same_v<T, EncodableList>) {
          out.push_back(kList);
          putSize(out, v.size());
          for (const auto& item : v) writeValue(out, item);
        } else if constexpr (std::is_same_v<T, EncodableMap>) {
          out.push_back(kMap);
          putSize(out, v.size());
          for (const auto& [k, item] : v) {
            writeValue(out, k);
            writeValue(out, item);
          }
        }
      },
      value.variant());
}

EncodableValue StandardMessageCodec::readValue(const ByteBuffer& in, size_t& pos) {
  const uint8_t type = getRaw<uint8_t>(in, pos);
  switch (type) {
    case kNull: return EncodableValue();
    case kTrue: return EncodableValue(true);
    case kFalse: return EncodableValue(false);
    case kInt32: return EncodableValue(getRaw<int32_t>(in, pos));
    case kInt64: return EncodableValue(getRaw<int64_t>(in, pos));
    case kFloat64:
      skipAlign(in, pos, 8);
      return EncodableValue(getRaw<double>(in, pos));
    case kLargeInt:
    case kString: {
      const size_t n = getSize(in, pos);
      need(in, pos, n);
      std::string s(reinterpret_cast<const char*>(in.data() + pos), n);
      pos += n;
      return EncodableValue(std::move(s));
    }
    case kUint8List: {
      const size_t n = getSize(in, pos);
      need(in, pos, n);
      std::vector<uint8_t> bytes(in.begin() + static_cast<ptrdiff_t>(pos), in.begin() + static_cast<ptrdiff_t>(pos + n));
      pos += n;
      return EncodableValue(std::move(bytes));
    }
    case kInt32List: return EncodableValue(getArray<int32_t>(in, pos));
    case kInt64List: return EncodableValue(getArray<int64_t>(in, pos));
    case kFloat64List: return EncodableValue(getArray<double>(in, pos));
    case kFloat32List: return EncodableValue(getArray<float>(in, pos));
    case kList: {
      const size_t n = getSize(in, pos);
      if (n > in.size() - pos) throw FormatError("Message corrupted");  // each item takes a byte at least
      EncodableList list;
      list.reserve(n);
      for (size_t i = 0; i < n; ++i) list.push_back(readValue(in, pos));
      return EncodableValue(std::move(list));
    }
    case kMap: {
      const size_t n = getSize(in, pos);
      if (n > in.size() - pos) throw FormatError("Message corrupted");
      EncodableMap map;
      for (size_t i = 0; i < n; ++i) {
        EncodableValue key = readValue(in, pos);
        map[std::move(key)] = readValue(in, pos);
      }
      return EncodableValue(std::move(map));
    }
    default: throw FormatError("Message corrupted");
  }
}

ByteBuffer StandardMessageCodec::encode(const EncodableValue& value) {
  ByteBuffer out;
  writeValue(out, value);
  return out;
}

EncodableValue StandardMessageCodec::decode(const ByteBuffer& bytes) {
  size_t pos = 0;
  EncodableValue v = readValue(bytes, pos);
  if (pos != bytes.size()) throw FormatError("Message corrupted");
  return v;
}

ByteBuffer StandardMethodCodec::encodeMethodCall(const MethodCall& call) {
  ByteBuffer out;
  StandardMessageCodec::writeValue(out, EncodableValue(call.method));
  StandardMessageCodec::writeValue(out, call.arguments);
  return out;
}

MethodCall StandardMethodCodec::decodeMethodCall(const ByteBuffer& bytes) {
  size_t pos = 0;
  EncodableValue method = StandardMessageCodec::readValue(bytes, pos);
  EncodableValue args = StandardMessageCodec::readValue(bytes, pos);
  if (!method.string() || pos != bytes.size()) throw FormatError("Invalid method call");
  return {*method.string(), std::move(args)};
}

ByteBuffer StandardMethodCodec::encodeSuccessEnvelope(const EncodableValue& value) {
  ByteBuffer out{0};
  StandardMessageCodec::writeValue(out, value);
  return out;
}

ByteBuffer StandardMethodCodec::encodeErrorEnvelope(const std::string& code,
                                                    const std::optional<std::string>& message,
                                                    const EncodableValue& details) {
  ByteBuffer out{1};
  StandardMessageCodec::writeValue(out, EncodableValue(code));
  StandardMessageCodec::writeValue(out, message ? EncodableValue(*message) : EncodableValue());
  StandardMessageCodec::writeValue(out, details);
  return out;
}

ByteBuffer StandardMethodCodec::encodeResult(const MethodResult& r) {
  switch (r.kind) {
    case MethodResult::Kind::success: return encodeSuccessEnvelope(r.value);
    case MethodResult::Kind::error: return encodeErrorEnvelope(r.errorCode, r.errorMessage, r.errorDetails);
    case MethodResult::Kind::notImplemented: return {};
  }
  return {};
}

MethodResult StandardMethodCodec::decodeEnvelope(const ByteBuffer& bytes) {
  if (bytes.empty()) return MethodResult::notImplemented();
  size_t pos = 1;
  if (bytes[0] == 0) {
    EncodableValue v = StandardMessageCodec::readValue(bytes, pos);
    if (pos != bytes.size()) throw FormatError("Invalid envelope");
    return MethodResult::success(std::move(v));
  }
  if (bytes[0] != 1) throw FormatError("Invalid envelope");
  EncodableValue code = StandardMessageCodec::readValue(bytes, pos);
  EncodableValue message = StandardMessageCodec::readValue(bytes, pos);
  EncodableValue details = StandardMessageCodec::readValue(bytes, pos);
  if (pos < bytes.size()) StandardMessageCodec::readValue(bytes, pos);  // optional stack trace
  if (!code.string() || (!message.isNull() && !message.string()) || pos != bytes.size())
    throw FormatError("Invalid envelope");
  return MethodResult::error(*code.string(),
                             message.string() ? std::optional<std::string>(*message.string()) : std::nullopt,
                             std::move(details));
}

}  // namespace kestrun
