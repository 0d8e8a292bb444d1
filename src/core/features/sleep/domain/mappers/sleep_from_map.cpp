#include "core/features/sleep/domain/mappers/sleep_from_map.h"

#include <nlohmann/json.hpp>

#include "core/features/sleep/domain/models/sleep_map_fields.h"
#include "core/features/sleep/domain/utils/hypnogram_parser.h"
#include "core/kernel/errors.h"

namespace kestrun {

namespace {

bool anyKeyStartsWith(const Json& row, const std::string& prefix) {
  for (const auto& [key, value] : row.items())
    if (key.starts_with(prefix)) return true;
  return false;
}

// A sample map that must already be one: date-time keys, values of the series' kind; absent gives none.
template <class V>
std::map<DateTime, V> strictSampleMap(const sleep_map::PrefixedReader& read, std::string_view column) {
  std::map<DateTime, V> out;
  const Json* value = read.value(column);
  if (!value) return out;
  const std::string key = read.key(column);
  if (!value->is_object()) throw TypeError("\"" + key + "\" must be a map of samples, got " + value->dump());
  for (const auto& [name, v] : value->items()) {
    const auto time = DateTime::tryParse(name);
    if (!time) throw TypeError("\"" + key + "\" has a key that is not a date-time: " + name);
    if constexpr (std::is_same_v<V, double>) {
      if (!v.is_number()) throw TypeError("\"" + key + "\" holds a sample that is not a number: " + v.dump());
    } else if (!v.is_number_integer() && !v.is_number_unsigned()) {
      throw TypeError("\"" + key + "\" holds a sample that is not an integer: " + v.dump());
    }
    out.insert_or_assign(*time, v.template get<V>());
  }
  return out;
}

Hypnogram hypnogramOf(const std::string& integration, const sleep_map::PrefixedReader& read, const Sleep& s) {
  const Json* stages = read.value("sleep_phase");
  if (!stages || !stages->is_string()) return {};
  const auto& text = stages->get_ref<const std::string&>();
  if (integration == "oura") return parseOuraHypnogram(text, s.startTime);
  if (integration == "garmin") return parseGarminHypnogram(text, s.startTime);
  // The morning hours belong to the end's day; dating by the start would put an evening night a day early.
  if (integration == "polar") return parsePolarHypnogram(text, s.endTime);
  return {};
}

}  // namespace

std::string detectSleepIntegration(const Json& row) {
  for (const auto& [key, value] : row.items())
    if (key.find(".sleep.integration") != std::string::npos) {
      if (value.is_string() && !value.get_ref<const std::string&>().empty()) return value.get<std::string>();
      break;
    }
  for (const char* vendor : {"oura", "polar", "garmin"})
    if (anyKeyStartsWith(row, std::string(vendor) + ".")) return vendor;
  const auto it = row.find("integration");
  if (it == row.end() || it->is_null()) return "unknown";
  if (!it->is_string()) throw TypeError("\"integration\" must be text, got " + it->dump());
  return it->get<std::string>();
}

Sleep sleepFromMap(const Json& row) {
  if (!row.is_object()) throw TypeError("A sleep row must be a map, got " + row.dump());
  const std::string integration = detectSleepIntegration(row);
  const std::string prefix =
      anyKeyStartsWith(row, integration + ".") ? integration + ".sleep." : std::string("sleep.");
  const sleep_map::PrefixedReader r(row, prefix);

  Sleep s;
  sleep_map::readSharedFields(s, r);
  s.integration = integration;
  // Rows carry the device as its stored integer id; a text id is taken as it is.
  s.deviceId = r.textForm("device_id").value_or("");
  s.hrMax = r.integerOrZero("hr_max");
  s.startTimeFromMidnightMinutes = r.integerOrZero("start_time_from_midnight_minutes");
  s.startTimeFromMidnightSeconds = r.integerOrZero("start_time_from_midnight_seconds");
  s.endTimeFromMidnightMinutes = r.integerOrZero("end_time_from_midnight_minutes");
  s.endTimeFromMidnightSeconds = r.integerOrZero("end_time_from_midnight_seconds");
  s.startTimeFromMidnightHours = r.integerOrZero("start_time_from_midnight_hours");
  s.endTimeFromMidnightHours = r.integerOrZero("end_time_from_midnight_hours");
  s.hrSamples = strictSampleMap<int>(r, "hr_samples");
  s.hrvSamples = strictSampleMap<int>(r, "hrv_samples");
  s.breathingSamples = strictSampleMap<double>(r, "breathing_samples");
  s.spo2Samples = strictSampleMap<int>(r, "spo2_samples");
  s.stressSamples = strictSampleMap<int>(r, "stress_samples");
  s.hypnogram = hypnogramOf(integration, r, s);
  return s;
}

}  // namespace kestrun
