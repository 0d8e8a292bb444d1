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
uint64_t invalidRawValue(BaseType type);
}  // namespace BaseTypeExtension

constexpr uint8_t baseTypeCode(BaseType type) { return static_cast<uint8_t>(type); }
uint32_t baseTypeSize(BaseType type);         // bytes per value; 1 for STRING
std::string_view baseTypeName(BaseType type);  // "UINT16"
std::string toString(BaseType type);           // "BaseType.UINT16"
bool isSignedType(BaseType type);
bool isFloatType(BaseType type);
bool isUnsigned64Type(BaseType type);  // UINT64, UINT64Z: raw values beyond int64

}  // namespace kestrun::fit
