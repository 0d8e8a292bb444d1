#pragma once
// Values carried by method channels: null, bool, 32/64-bit integers, doubles, strings, byte data,
// typed arrays, lists and maps, as the standard message codec knows them.
#include <cstdint>
#include <map>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace kestrun {

class EncodableValue;
using EncodableList = std::vector<EncodableValue>;
using EncodableMap = std::map<EncodableValue, EncodableValue>;

using EncodableVariant =
    std::variant<std::monostate, bool, int32_t, int64_t, double, std::string, std::vector<uint8_t>,
                 std::vector<int32_t>, std::vector<int64_t>, std::vector<double>, EncodableList, EncodableMap,
                 std::vector<float>>;

class EncodableValue {
 public:
  EncodableValue() = default;
  template <class T, class = std::enable_if_t<std::is_constructible_v<EncodableVariant, T&&> &&
                                               !std::is_same_v<std::decay_t<T>, EncodableValue>>>
  EncodableValue(T&& v) : v_(std::forward<T>(v)) {}
  EncodableValue(const char* s) : v_(std::string(s)) {}

  const EncodableVariant& variant() const { return v_; }
  EncodableVariant& variant() { return v_; }
  size_t index() const { return v_.index(); }

  bool isNull() const { return std::holds_alternative<std::monostate>(v_); }
  bool isNumber() const;    // an integer of either width or a double
  double toDouble() const;  // 0 when not a number
  template <class T>
  const T* get() const { return std::get_if<T>(&v_); }
  const std::string* string() const { return get<std::string>(); }
  const EncodableMap* map() const { return get<EncodableMap>(); }
  const EncodableList* list() const { return get<EncodableList>(); }

  // Kind first, then value; lists and maps element by element.
  bool operator<(const EncodableValue& o) const;
  bool operator==(const EncodableValue& o) const;

 private:
  EncodableVariant v_;
};

}  // namespace kestrun
