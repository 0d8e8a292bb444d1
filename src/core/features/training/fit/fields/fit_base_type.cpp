#include "core/features/training/fit/fields/fit_base_type.h"

#include "core/features/training/fit/fit_errors.h"

namespace kestrun::fit {

namespace {
struct Info {
  BaseType type;
  std::string_view name;
  uint32_t size;
  uint64_t invalid;
};
constexpr Info kInfos[] = {
    {BaseType::ENUM, "ENUM", 1, 0xFF},
    {BaseType::SINT8, "SINT8", 1, 0x7F},
    {BaseType::UINT8, "UINT8", 1, 0xFF},
    {BaseType::SINT16, "SINT16", 2, 0x7FFF},
    {BaseType::UINT16, "UINT16", 2, 0xFFFF},
    {BaseType::SINT32, "SINT32", 4, 0x7FFFFFFF},
    {BaseType::UINT32, "UINT32", 4, 0xFFFFFFFF},
    {BaseType::STRING, "STRING", 1, 0},
    {BaseType::FLOAT32, "FLOAT32", 4, 0xFFFFFFFF},
    {BaseType::FLOAT64, "FLOAT64", 8, 0xFFFFFFFFFFFFFFFFULL},
    {BaseType::UINT8Z, "UINT8Z", 1, 0},
    {BaseType::UINT16Z, "UINT16Z", 2, 0},
    {BaseType::UINT32Z, "UINT32Z", 4, 0},
    {BaseType::BYTE, "BYTE", 1, 0xFF},
    {BaseType::SINT64, "SINT64", 8, 0x7FFFFFFFFFFFFFFFULL},
    {BaseType::UINT64, "UINT64", 8, 0xFFFFFFFFFFFFFFFFULL},
    {BaseType::UINT64Z, "UINT64Z", 8, 0},
};

const Info* find(int code) {
  for (const Info& info : kInfos)
    if (static_cast<int>(info.type) == code) return &info;
  return nullptr;
}
const Info& info(BaseType type) { return *find(static_cast<int>(type)); }
}  // namespace

BaseType BaseTypeExtension::fromValue(int code) {
  const Info* info = find(code);
  if (!info) throw FitArgumentError("value", "Not a valid base type", std::to_string(code));
  return info->type;
}

std::string_view baseTypeName(BaseType type) { return info(type).name; }
std::string toString(BaseType type) { return "BaseType." + std::string(baseTypeName(type)); }

// The inline table in the header and this one must agree.
static_assert([] {
  for (const Info& i : kInfos)
    if (baseTypeSize(i.type) != i.size || BaseTypeExtension::invalidRawValue(i.type) != i.invalid) return false;
  return true;
}());

}  // namespace kestrun::fit
