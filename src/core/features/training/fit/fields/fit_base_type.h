#pragma once
// The 17 FIT base types: code byte, width and invalid raw value.
#include <cstdint>
#include <string>
#include <string_view>

namespace kestrun::fit {

enum class BaseType : uint8_t {
  ENUM = 0x00,
  SINT8 = 0x01,
  UINT8 = 0x02,
  SINT16 = 0x83,
  UINT16 = 0x84,
  SINT32 = 0x85,
  UINT32 = 0x86,
  STRING = 0x07,
  FLOAT32 = 0x88,
  FLOAT64 = 0x89,
  UINT8Z = 0x0A,
  UINT16Z = 0x8B,
  UINT32Z = 0x8C,
  BYTE = 0x0D,
  SINT64 = 0x8E,
  UINT64 = 0x8F,
  UINT64Z = 0x90,
};

enum class Endian : uint8_t { little, big };

namespace BaseTypeExtension {
inline constexpr int64_t sint64Max = 9223372036854775807LL;
inline constexpr uint64_t uint64Max = 18446744073709551615ULL;

// Base type of a definition's type byte, matched whole; anything else fails with
// FitArgumentError("value", "Not a valid base type", code).
BaseType fromValue(int code);
// Invalid raw value as the bit pattern the codec stores: signed types sign-extended, floats as their
// IEEE bits (all ones), STRING 0 (no text equals it).
constexpr uint64_t invalidRawValue(BaseType type) {
  switch (type) {
    case BaseType::ENUM:
    case BaseType::UINT8:
    case BaseType::BYTE:
      return 0xFF;
    case BaseType::SINT8:
      return 0x7F;
    case BaseType::SINT16:
      return 0x7FFF;
    case BaseType::UINT16:
      return 0xFFFF;
    case BaseType::SINT32:
      return 0x7FFFFFFF;
    case BaseType::UINT32:
    case BaseType::FLOAT32:
      return 0xFFFFFFFF;
    case BaseType::FLOAT64:
    case BaseType::UINT64:
      return uint64Max;
    case BaseType::SINT64:
      return static_cast<uint64_t>(sint64Max);
    case BaseType::STRING:
    case BaseType::UINT8Z:
    case BaseType::UINT16Z:
    case BaseType::UINT32Z:
    case BaseType::UINT64Z:
      return 0;
  }
  return 0;
}
}  // namespace BaseTypeExtension

constexpr uint8_t baseTypeCode(BaseType type) { return static_cast<uint8_t>(type); }
// Bytes per value; 1 for STRING.
constexpr uint32_t baseTypeSize(BaseType type) {
  switch (type) {
    case BaseType::SINT16:
    case BaseType::UINT16:
    case BaseType::UINT16Z:
      return 2;
    case BaseType::SINT32:
    case BaseType::UINT32:
    case BaseType::FLOAT32:
    case BaseType::UINT32Z:
      return 4;
    case BaseType::FLOAT64:
    case BaseType::SINT64:
    case BaseType::UINT64:
    case BaseType::UINT64Z:
      return 8;
    default:
      return 1;
  }
}
std::string_view baseTypeName(BaseType type);  // "UINT16"
std::string toString(BaseType type);           // "BaseType.UINT16"
constexpr bool isSignedType(BaseType type) {
  return type == BaseType::SINT8 || type == BaseType::SINT16 || type == BaseType::SINT32 || type == BaseType::SINT64;
}
constexpr bool isFloatType(BaseType type) { return type == BaseType::FLOAT32 || type == BaseType::FLOAT64; }
constexpr bool isUnsigned64Type(BaseType type) { return type == BaseType::UINT64 || type == BaseType::UINT64Z; }

}  // namespace kestrun::fit
