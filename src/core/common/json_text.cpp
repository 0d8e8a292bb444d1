#include "core/common/json_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <functional>
#include <nlohmann/json.hpp>

namespace kestrun {

std::string realToText(double value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
  if (value == 0) return std::signbit(value) ? "-0.0" : "0.0";
  char buf[64];
  auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
  std::string sci(buf, res.ptr);
  // sci: [-]d[.ddd]e±xx
  const bool negative = sci[0] == '-';
  if (negative) sci.erase(0, 1);
  const auto ePos = sci.find('e');
  const int exponent = std::stoi(sci.substr(ePos + 1));
  std::string digits = sci.substr(0, ePos);
  digits.erase(std::remove(digits.begin(), digits.end(), '.'), digits.end());
  std::string out;
  if (exponent >= 21 || exponent < -6) {
    out = digits.substr(0, 1);
    if (digits.size() > 1) out += "." + digits.substr(1);
    out += exponent >= 0 ? "e+" : "e-";
    out += std::to_string(std::abs(exponent));
  } else if (exponent < 0) {
    out = "0." + std::string(static_cast<size_t>(-exponent - 1), '0') + digits;
  } else {
    const size_t intDigits = static_cast<size_t>(exponent) + 1;
    if (digits.size() <= intDigits) {
      out = digits + std::string(intDigits - digits.size(), '0') + ".0";
    } else {
      out = digits.substr(0, intDigits) + "." + digits.substr(intDigits);
    }
  }
  return negative ? "-" + out : out;
}

std::string valueToText(const Json& value) {
  switch (value.type()) {
    case Json::value_t::null: return "null";
    case Json::value_t::string: return value.get_ref<const std::string&>();
    case Json::value_t::boolean: return value.get<bool>() ? "true" : "false";
    case Json::value_t::number_integer: return std::to_string(value.get<int64_t>());
    case Json::value_t::number_unsigned: return std::to_string(value.get<uint64_t>());
    case Json::value_t::number_float: return realToText(value.get<double>());
    case Json::value_t::array: {
      std::string out = "[";
      bool first = true;
      for (const auto& e : value) {
        if (!first) out += ", ";
        first = false;
        out += valueToText(e);
      }
      return out + "]";
    }
    case Json::value_t::object: {
      std::string out = "{";
      bool first = true;
      for (const auto& [k, v] : value.items()) {
        if (!first) out += ", ";
        first = false;
        out += k + ": " + valueToText(v);
      }
      return out + "}";
    }
    default: return value.dump();
  }
}

size_t hashJson(const Json& value) {
  switch (value.type()) {
    case Json::value_t::null: return 0x51ed270b;
    case Json::value_t::string: return std::hash<std::string>()(value.get_ref<const std::string&>());
    case Json::value_t::boolean: return value.get<bool>() ? 0x4f1bbcdd : 0x2f1bbcdc;
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
    case Json::value_t::number_float: {
      // Numbers hash through their real value so that 5 and 5.0 (equal) hash alike.
      const double d = value.get<double>();
      if (d == 0) return std::hash<double>()(0.0);
      return std::hash<double>()(d);
    }
    case Json::value_t::array: {
      size_t h = 0x345678;
      for (const auto& e : value) h = hashCombine(h, hashJson(e));
      return h;
    }
    case Json::value_t::object: {
      size_t h = 0x9876;
      for (const auto& [k, v] : value.items())
        h = hashCombine(h, hashCombine(std::hash<std::string>()(k), hashJson(v)));
      return h;
    }
    default: return std::hash<std::string>()(value.dump());
  }
}

bool jsonEqualsIgnoringKeyOrder(const Json& a, const Json& b) {
  if (a.is_object() && b.is_object()) {
    if (a.size() != b.size()) return false;
    for (const auto& [key, value] : a.items()) {
      const auto other = b.find(key);
      if (other == b.end() || !jsonEqualsIgnoringKeyOrder(value, *other)) return false;
    }
    return true;
  }
  if (a.is_array() && b.is_array()) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
      if (!jsonEqualsIgnoringKeyOrder(a[i], b[i])) return false;
    return true;
  }
  return a == b;
}

}  // namespace kestrun
