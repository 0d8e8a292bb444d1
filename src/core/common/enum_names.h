#pragma once
// Enums are stored by value name ("stackedBar100") and shown by their text form ("GraphType.stackedBar100").
// Each enum declares its names once, in declaration order, through an EnumNames specialisation;
// every reader and writer goes through the functions here instead of its own switch.
#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/kernel/json.h"

namespace kestrun {

template <class E>
struct EnumNames;  // specialise with: static constexpr std::string_view typeName; static constexpr std::array names;

template <class E>
concept NamedEnum = std::is_enum_v<E> && requires {
  EnumNames<E>::typeName;
  EnumNames<E>::names;
};

template <NamedEnum E>
constexpr std::span<const std::string_view> enumNames() {
  return std::span<const std::string_view>(EnumNames<E>::names.data(), EnumNames<E>::names.size());
}

template <NamedEnum E>
std::vector<E> enumValues() {
  std::vector<E> out;
  for (size_t i = 0; i < EnumNames<E>::names.size(); ++i) out.push_back(static_cast<E>(i));
  return out;
}

template <NamedEnum E>
constexpr std::string_view toName(E value) {
  return EnumNames<E>::names.at(static_cast<size_t>(value));
}

// "GraphType.bar"
template <NamedEnum E>
std::string enumToString(E value) {
  std::string out(EnumNames<E>::typeName);
  out += '.';
  out += toName(value);
  return out;
}

// Exact, case-sensitive match of a bare value name.
template <NamedEnum E>
std::optional<E> fromName(std::string_view name) {
  const auto names = enumNames<E>();
  for (size_t i = 0; i < names.size(); ++i)
    if (names[i] == name) return static_cast<E>(i);
  return std::nullopt;
}

namespace enum_detail {
// Index of the value that `text` names among `names`: the full text form "Type.name" first, then the part
// after the last dot (the whole text when it has none). Case-sensitive; never by number.
std::optional<size_t> matchEnumText(std::string_view text, std::string_view typeName,
                                    std::span<const std::string_view> names);
// A stored JSON value as the text the parser compares: absent for null, numbers and booleans in text form.
std::optional<std::string> storedEnumText(const Json& stored);
}  // namespace enum_detail

// Tolerant reader of a stored enum text: empty or unknown text gives `defaultValue`.
template <NamedEnum E>
std::optional<E> attemptToParseEnum(std::string_view text, std::optional<E> defaultValue = std::nullopt) {
  if (text.empty()) return defaultValue;
  if (auto i = enum_detail::matchEnumText(text, EnumNames<E>::typeName, enumNames<E>())) return static_cast<E>(*i);
  return defaultValue;
}

template <NamedEnum E>
std::optional<E> attemptToParseEnum(const char* text, std::optional<E> defaultValue = std::nullopt) {
  return attemptToParseEnum<E>(std::string_view(text ? text : ""), defaultValue);
}
template <NamedEnum E>
std::optional<E> attemptToParseEnum(const std::string& text, std::optional<E> defaultValue = std::nullopt) {
  return attemptToParseEnum<E>(std::string_view(text), defaultValue);
}

// The same for a stored JSON value (null gives the default; 1 is compared as the text "1").
template <NamedEnum E>
std::optional<E> attemptToParseEnum(const Json& stored, std::optional<E> defaultValue = std::nullopt) {
  auto text = enum_detail::storedEnumText(stored);
  if (!text) return defaultValue;
  return attemptToParseEnum<E>(std::string_view(*text), defaultValue);
}

// With a default that is always given, the result is never absent.
template <NamedEnum E>
E parseEnumOr(const Json& stored, E defaultValue) {
  return *attemptToParseEnum<E>(stored, std::optional<E>(defaultValue));
}

}  // namespace kestrun

// Declares the value names of an enum, in declaration order; use inside namespace kestrun.
#define KESTRUN_ENUM_NAMES(Enum, ...)                                                \
  template <>                                                                        \
  struct EnumNames<Enum> {                                                           \
    static constexpr std::string_view typeName = #Enum;                              \
    static constexpr auto names = std::to_array<std::string_view>({__VA_ARGS__});   \
  }
