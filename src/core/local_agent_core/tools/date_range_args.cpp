#include "core/local_agent_core/tools/date_range_args.h"

#include <array>
#include <utility>

#include <nlohmann/json.hpp>

#include "core/widget_spec/widget_enums.h"

namespace kestrun::agent {
namespace {

// Lower-case letters and digits only.
std::string normalised(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c >= 'A' && c <= 'Z') out += static_cast<char>(c - 'A' + 'a');
    else if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) out += c;
  }
  return out;
}

constexpr std::array<std::pair<std::string_view, std::string_view>, 42> kAliases{{
    {"7days", "pastRolling7Days"},        {"past7days", "pastRolling7Days"},
    {"last7days", "pastRolling7Days"},    {"pastweek", "pastRolling7Days"},
    {"lastweek", "pastRolling7Days"},     {"last1week", "pastRolling7Days"},
    {"rolling7days", "pastRolling7Days"}, {"pastrolling7days", "pastRolling7Days"},
    {"thisweek", "currentCalendarWeek"},  {"currentweek", "currentCalendarWeek"},
    {"28days", "pastRolling28Days"},      {"past28days", "pastRolling28Days"},
    {"30days", "pastRolling28Days"},      {"past30days", "pastRolling28Days"},
    {"last30days", "pastRolling28Days"},  {"pastmonth", "pastRolling28Days"},
    {"lastmonth", "pastRolling28Days"},   {"last4weeks", "pastRolling28Days"},
    {"rolling28days", "pastRolling28Days"}, {"thismonth", "currentCalendarMonth"},
    {"currentmonth", "currentCalendarMonth"}, {"6months", "pastRolling6Months"},
    {"past6months", "pastRolling6Months"}, {"last6months", "pastRolling6Months"},
    {"365days", "pastRolling365Days"},    {"past365days", "pastRolling365Days"},
    {"last365days", "pastRolling365Days"}, {"12months", "pastRolling365Days"},
    {"last12months", "pastRolling365Days"}, {"pastyear", "pastRolling365Days"},
    {"lastyear", "pastRolling365Days"},   {"last1year", "pastRolling365Days"},
    {"year", "pastRolling365Days"},       {"rolling365days", "pastRolling365Days"},
    {"thisyear", "currentCalendarYear"},  {"currentyear", "currentCalendarYear"},
    {"ytd", "currentCalendarYearToDate"}, {"yeartodate", "currentCalendarYearToDate"},
    {"alltime", "allTime"},               {"all", "allTime"},
    {"everything", "allTime"},            {"alldata", "allTime"},
}};

std::string typeName(const Json& value) {
  switch (value.type()) {
    case Json::value_t::null: return "Null";
    case Json::value_t::boolean: return "bool";
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned: return "int";
    case Json::value_t::number_float: return "double";
    case Json::value_t::array: return "List";
    case Json::value_t::object: return "Map";
    default: return value.type_name();
  }
}

}  // namespace

std::span<const std::string_view> canonicalKestrunDateRangeTypes() {
  return enumNames<KestrunTimeRangeQuickSelection>();
}

std::optional<std::string> canonicalKestrunDateRangeType(std::string_view text) {
  const std::string key = normalised(text);
  if (key.empty()) return std::nullopt;
  for (std::string_view name : canonicalKestrunDateRangeTypes())
    if (normalised(name) == key) return std::string(name);
  for (const auto& [alias, name] : kAliases)
    if (alias == key) return std::string(name);
  return std::nullopt;
}

std::optional<Json> tryCoerceKestrunDateRangeArg(const Json& value) {
  if (value.is_string()) {
    if (auto name = canonicalKestrunDateRangeType(value.get_ref<const std::string&>())) return Json{{"type", *name}};
    return std::nullopt;
  }
  if (!value.is_object()) return std::nullopt;
  Json copy = value;
  const auto type = copy.find("type");
  if (type == copy.end() || !type->is_string()) return copy;
  auto name = canonicalKestrunDateRangeType(type->get_ref<const std::string&>());
  if (!name) return std::nullopt;
  *type = *name;
  return copy;
}

std::string describeInvalidKestrunDateRange(const Json& value) {
  std::string out = "Invalid dateRange (";
  out += value.is_string() ? "\"" + value.get<std::string>() + "\"" : typeName(value);
  out += R"(). Pass an object, e.g. {"type": "pastRolling7Days"} or {"start": "2025-01-01T00:00:00Z", "end": "2025-12-31T00:00:00Z"}. Valid types: )";
  bool first = true;
  for (std::string_view name : canonicalKestrunDateRangeTypes()) {
    if (!first) out += ", ";
    out += name;
    first = false;
  }
  return out + ".";
}

}  // namespace kestrun::agent
