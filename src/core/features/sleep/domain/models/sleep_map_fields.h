#pragma once
// Shared by the two readers of sleep maps (Sleep::fromDomainPrefixedMap and sleepFromMap): the typed reads
// of one prefixed key and the fields both readers take back the same way. Internal to the sleep model.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/features/sleep/domain/models/sleep_model.h"

namespace kestrun::sleep_map {

// Reads of map[prefix + column]; null counts as absent. A value of the wrong kind throws TypeError naming
// the key.
class PrefixedReader {
 public:
  PrefixedReader(const Json& map, std::string prefix) : map_(map), prefix_(std::move(prefix)) {}

  const Json* value(std::string_view column) const;  // nullptr when absent or null
  std::string key(std::string_view column) const { return prefix_ + std::string(column); }

  // A number as an integer, a real cut toward zero.
  std::optional<int64_t> integer(std::string_view column) const;
  int64_t integerOrZero(std::string_view column) const { return integer(column).value_or(0); }
  int64_t requiredInteger(std::string_view column) const;
  std::optional<double> real(std::string_view column) const;
  // A value that must be text.
  std::optional<std::string> text(std::string_view column) const;
  // Any value written as text.
  std::optional<std::string> textForm(std::string_view column) const;
  // Epoch milliseconds (integer or digit text) or ISO text; the current time when absent.
  DateTime dateValue(std::string_view column) const;

 private:
  const Json& map_;
  std::string prefix_;
};

// Every field the two readers take back alike: data, provider overrides, id, type, the three date-times,
// durations, heart-rate and HRV figures except hr_max, breathing, scores, stress, the Garmin qualifiers,
// latency and the weekday.
void readSharedFields(Sleep& sleep, const PrefixedReader& read);

}  // namespace kestrun::sleep_map
