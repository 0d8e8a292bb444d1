#include "core/data/duckdb/sample_store_keys.h"

#include <array>

#include "core/data/duckdb/duckdb_connection.h"
#include "core/data/duckdb/integration_type_converter.h"

namespace kestrun {
namespace {

struct Names {
  std::string_view value;
  std::string_view column;
};

constexpr std::array<Names, kSampleColumnCount> kSample = {{
    {"hr", "hr"},
    {"altitude", "altitude"},
    {"position", ""},
    {"distance", "distance"},
    {"speed", "speed"},
    {"steps", "steps"},
    {"activeEnergy", "active_energy"},
    {"cadence", "cadence"},
    {"power", "power"},
    {"effortScore", "effort_score"},
    {"estimatedEffortScore", "estimated_effort_score"},
    {"physicalEffort", "physical_effort"},
    {"runningStrideLength", "running_stride_length"},
    {"runningGroundContactTime", "running_ground_contact_time"},
    {"runningVerticalOscillation", "running_vertical_oscillation"},
    {"stanceTimeBalance", "stance_time_balance"},
    {"leftRightBalance", "left_right_balance"},
    {"leftTorqueEffectiveness", "left_torque_effectiveness"},
    {"rightTorqueEffectiveness", "right_torque_effectiveness"},
    {"leftPedalSmoothness", "left_pedal_smoothness"},
    {"rightPedalSmoothness", "right_pedal_smoothness"},
}};

constexpr std::array<Names, kSleepSampleColumnCount> kSleep = {{
    {"hr", "hr"},
    {"hrv", "hrv"},
    {"breathingRate", "breathing_rate"},
    {"sleepPhase", "sleep_phase"},
    {"spo2", "spo2"},
    {"stress", "stress"},
    {"movement", "movement"},
}};

constexpr std::array<Names, kActivitySampleColumnCount> kActivity = {{
    {"hr", "hr"},
    {"met", "met"},
    {"activityClass", "activity_class"},
    {"steps", "steps"},
    {"zoneIndex", "zone_index"},
    {"zoneDuration", "zone_duration"},
}};

constexpr std::array<std::string_view, 6> kSources = {"polar", "oura", "garmin", "kestrun", "apple_health",
                                                      "intervals"};

}  // namespace

int sourceToInt(std::string_view integration) { return IntegrationTypeConverter::toSql(integration); }

std::string formatSourceInt(std::string_view integration) { return std::to_string(sourceToInt(integration)); }

std::string intToSource(int64_t code) {
  if (code < 0 || code >= static_cast<int64_t>(kSources.size())) return "unknown";
  return std::string(kSources[static_cast<size_t>(code)]);
}

int64_t getOrCreateDuckDbSessionId(const DuckDbConnection& connection, const std::string& sqliteSessionId,
                                   bool* created) {
  const char* select = "SELECT duckdb_session_id FROM session_mapping WHERE sqlite_session_id = $1";
  auto rows = connection.query(select, {sqliteSessionId}).rows;
  if (created) *created = rows.empty();
  if (rows.empty()) {
    connection.execute(
        "INSERT INTO session_mapping (duckdb_session_id, sqlite_session_id) VALUES (nextval('session_id_seq'), $1)",
        {sqliteSessionId});
    rows = connection.query(select, {sqliteSessionId}).rows;
  }
  return std::get<int64_t>(rows.at(0).at(0));
}

std::string toString(SampleColumn c) { return "SampleColumn." + std::string(kSample[size_t(c)].value); }
std::string toString(SleepSampleColumn c) { return "SleepSampleColumn." + std::string(kSleep[size_t(c)].value); }
std::string toString(ActivitySampleColumn c) {
  return "ActivitySampleColumn." + std::string(kActivity[size_t(c)].value);
}

std::string_view columnName(SampleColumn c) { return kSample[size_t(c)].column; }
std::string_view columnName(SleepSampleColumn c) { return kSleep[size_t(c)].column; }
std::string_view columnName(ActivitySampleColumn c) { return kActivity[size_t(c)].column; }

}  // namespace kestrun
