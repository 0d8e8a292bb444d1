#include "core/common/enum_names.h"

#include <nlohmann/json.hpp>

#include "core/common/json_text.h"

namespace kestrun::enum_detail {

std::optional<size_t> matchEnumText(std::string_view text, std::string_view typeName,
                                    std::span<const std::string_view> names) {
  for (size_t i = 0; i < names.size(); ++i) {
    if (text.size() == typeName.size() + 1 + names[i].size() && text.substr(0, typeName.size()) == typeName &&
        text[typeName.size()] == '.' && text.substr(typeName.size() + 1) == names[i])
      return i;
  }
  const auto dot = text.rfind('.');
  const std::string_view shortName = dot == std::string_view::npos ? text : text.substr(dot + 1);
  for (size_t i = 0; i < names.size(); ++i)
    if (names[i] == shortName) return i;
  return std::nullopt;
}

std::optional<std::string> storedEnumText(const Json& stored) {
  if (stored.is_null()) return std::nullopt;
  return valueToText(stored);
}

}  // namespace kestrun::enum_detail
