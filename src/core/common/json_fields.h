#pragma once
// Typed reads of one key of a JSON object as vendor records and stored maps arrive: an absent key and a null
// value read as "no value"; a value of another kind is a TypeError naming the key. Whole numbers are JSON
// integers only (28800.5 is not one); "number" takes integers and reals alike; "real" takes reals only.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/kernel/json.h"

namespace kestrun::json_fields {

// The value under `key` when it is present and not null; nullptr otherwise (also when `map` is no object).
const Json* present(const Json& map, std::string_view key);

std::optional<int64_t> optionalWhole(const Json& map, std::string_view key);
std::optional<double> optionalNumber(const Json& map, std::string_view key);
// A JSON real only: a whole number where a real belongs is a TypeError too.
std::optional<double> optionalReal(const Json& map, std::string_view key);
std::optional<std::string> optionalText(const Json& map, std::string_view key);

// The same for a key that must hold a value: an absent or null one is a TypeError too.
int64_t requireWhole(const Json& map, std::string_view key);
double requireNumber(const Json& map, std::string_view key);
std::string requireText(const Json& map, std::string_view key);

}  // namespace kestrun::json_fields
