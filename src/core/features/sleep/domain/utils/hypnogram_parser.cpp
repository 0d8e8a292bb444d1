#include "core/features/sleep/domain/utils/hypnogram_parser.h"

#include <chrono>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "core/common/date_helpers.h"
#include "core/common/text.h"
#include "core/data/duckdb/payload_number.h"
#include "core/logging/kestrun_logger.h"

namespace kestrun {

namespace {

bool isEmptyHypnogramInput(std::string_view text) { return text == "null" || trimmed(text).empty(); }

std::string inQuotes(std::string_view text) { return "\"" + std::string(text) + "\""; }

// The name the decoded value's kind goes by in the refusal message.
std::string jsonKindName(const Json& value) {
  switch (value.type()) {
    case Json::value_t::array:
      return "List<dynamic>";
    case Json::value_t::string:
      return "String";
    case Json::value_t::boolean:
      return "bool";
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
      return "int";
    case Json::value_t::number_float:
      return "double";
    case Json::value_t::null:
      return "Null";
    default:
      return "Map<String, dynamic>";
  }
}

// A member value as text: a JSON text as it is, anything else in its JSON form.
std::string textForm(const Json& value) {
  return value.is_string() ? value.get<std::string>() : value.dump();
}

// The JSON object of a Garmin or Polar stage text, or none (with the reason logged).
std::optional<Json> parseJsonSafely(std::string_view text, std::string_view label) {
  const std::string name(label);
  if (isEmptyHypnogramInput(text)) {
    getLogger().debug(name + ": Empty input, returning empty map");
    return std::nullopt;
  }
  if (text.size() > kMaxHypnogramJsonLength) {
    getLogger().error(name + ": Input too large (" + std::to_string(text.size()) + " chars), max is " +
                      std::to_string(kMaxHypnogramJsonLength));
    return std::nullopt;
  }
  Json decoded;
  try {
    decoded = Json::parse(text);
  } catch (const Json::parse_error& e) {
    getLogger().error(name + ": Invalid JSON - " + e.what());
    return std::nullopt;
  }
  if (!decoded.is_object()) {
    getLogger().error(name + ": Expected Map<String,dynamic>, got " + jsonKindName(decoded));
    return std::nullopt;
  }
  return decoded;
}

SleepPhase garminSleepPhaseFromString(const std::string& value) {
  const std::string level = asciiLower(trimmed(value));
  if (level == "light") return SleepPhase::light;
  if (level == "deep") return SleepPhase::deep;
  if (level == "rem") return SleepPhase::rem;
  if (level == "awake") return SleepPhase::awake;
  getLogger().warning("Unknown Garmin sleep level: " + inQuotes(value) + ", defaulting to awake");
  return SleepPhase::awake;
}

// "H:M" split at every colon.
std::vector<std::string_view> splitAtColons(std::string_view name) {
  std::vector<std::string_view> parts;
  size_t from = 0;
  for (;;) {
    const size_t colon = name.find(':', from);
    parts.push_back(name.substr(from, colon == std::string_view::npos ? std::string_view::npos : colon - from));
    if (colon == std::string_view::npos) return parts;
    from = colon + 1;
  }
}

// A night with early hours has some member "H:…" (colon after the first character) with H below 12.
bool hasEarlyHours(const Json& object) {
  for (const auto& [name, value] : object.items()) {
    const size_t colon = name.find(':');
    if (colon == std::string::npos || colon == 0) continue;
    const auto hour = readPayloadNumber<int64_t>(std::string_view(name).substr(0, colon));
    if (hour && *hour < 12) return true;
  }
  return false;
}

SleepPhase polarPhaseFromCode(int64_t code) {
  switch (code) {
    case 1:
      return SleepPhase::light;
    case 2:
      return SleepPhase::deep;
    case 3:
      return SleepPhase::rem;
    default:
      return SleepPhase::awake;
  }
}

}  // namespace

Hypnogram parseOuraHypnogram(std::string_view text, const DateTime& bedtimeStart) {
  Hypnogram out;
  if (isEmptyHypnogramInput(text)) return out;
  if (text.size() > kMaxOuraHypnogramLength) {
    getLogger().error("Oura hypnogram too long: " + std::to_string(text.size()) + " chars, max is " +
                      std::to_string(kMaxOuraHypnogramLength));
    return out;
  }
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    SleepPhase phase = SleepPhase::awake;
    switch (c) {
      case '1':
        phase = SleepPhase::rem;
        break;
      case '2':
      case '3':
        phase = SleepPhase::light;
        break;
      case '4':
        phase = SleepPhase::deep;
        break;
      case '0':
        break;
      default:
        getLogger().warning("Invalid Oura phase at position " + std::to_string(i) + ": " + inQuotes(std::string(1, c)) +
                            " (code " + std::to_string(static_cast<unsigned char>(c)) + "), defaulting to awake");
    }
    out.insert_or_assign(bedtimeStart.add(std::chrono::seconds(static_cast<int64_t>(i) * 300)), phase);
  }
  return out;
}

Hypnogram parseGarminHypnogram(std::string_view text, const DateTime& sleepStart) {
  Hypnogram out;
  const auto object = parseJsonSafely(text, "Garmin hypnogram");
  if (!object) return out;
  const DateTime start = sleepStart.toLocal();
  for (const auto& [name, value] : object->items()) {
    const auto offset = readPayloadNumber<int64_t>(name);
    if (!offset || *offset < 0 || *offset > 86'400) {
      getLogger().warning("Invalid Garmin timestamp offset: " + inQuotes(name) + " (must be 0-86400 seconds), skipping");
      continue;
    }
    out.insert_or_assign(start.add(std::chrono::seconds(*offset)), garminSleepPhaseFromString(textForm(value)));
  }
  return out;
}

Hypnogram parsePolarHypnogram(std::string_view text, const DateTime& reference) {
  Hypnogram out;
  const auto object = parseJsonSafely(text, "Polar hypnogram");
  if (!object) return out;
  const bool earlyHours = hasEarlyHours(*object);
  const DateTime morningDay = dateOnly(reference);
  const DateTime eveningDay = dateOnly(reference.subtract(std::chrono::hours(24)));
  for (const auto& [name, value] : object->items()) {
    const auto parts = splitAtColons(name);
    if (parts.size() != 2) {
      getLogger().warning("Invalid Polar time format: " + inQuotes(name) + ", skipping");
      continue;
    }
    const auto hour = readPayloadNumber<int64_t>(parts[0]);
    const auto minute = readPayloadNumber<int64_t>(parts[1]);
    if (!hour || !minute || *hour < 0 || *hour > 23 || *minute < 0 || *minute > 59) {
      getLogger().warning("Invalid Polar time: " + inQuotes(name) + ", skipping");
      continue;
    }
    const DateTime& day = earlyHours && *hour >= 12 ? eveningDay : morningDay;
    const DateTime time =
        DateTime::local(day.year(), day.month(), day.day(), static_cast<int>(*hour), static_cast<int>(*minute));
    std::optional<int64_t> code;
    if (value.is_number_integer() || value.is_number_unsigned())
      code = value.get<int64_t>();
    else
      code = readPayloadNumber<int64_t>(textForm(value));
    if (!code) getLogger().warning("Invalid Polar phase value: " + inQuotes(textForm(value)) + ", defaulting to awake");
    out.insert_or_assign(time, code ? polarPhaseFromCode(*code) : SleepPhase::awake);
  }
  return out;
}

}  // namespace kestrun
