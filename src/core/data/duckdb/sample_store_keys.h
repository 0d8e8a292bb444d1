#pragma once
// Keys and vocabularies shared by every table of the sample store.
#include <cstdint>
#include <string>
#include <string_view>

namespace kestrun {

class DuckDbConnection;

// Source codes of the `source` and `integration` columns.
int sourceToInt(std::string_view integration);       // 6 for a key outside the table
std::string formatSourceInt(std::string_view integration);  // "4" for "apple_health"
std::string intToSource(int64_t code);               // "unknown" outside 0 to 5

// The store key of a relational session id, created on first use; keys never move or disappear.
int64_t getOrCreateDuckDbSessionId(const DuckDbConnection& connection, const std::string& sqliteSessionId,
                                   bool* created = nullptr);

// The series a reader may ask for, in declared order (which is also the order of select lists).
enum class SampleColumn {
  hr,
  altitude,
  position,
  distance,
  speed,
  steps,
  activeEnergy,
  cadence,
  power,
  effortScore,
  estimatedEffortScore,
  physicalEffort,
  runningStrideLength,
  runningGroundContactTime,
  runningVerticalOscillation,
  stanceTimeBalance,
  leftRightBalance,
  leftTorqueEffectiveness,
  rightTorqueEffectiveness,
  leftPedalSmoothness,
  rightPedalSmoothness,
};
constexpr int kSampleColumnCount = 21;

enum class SleepSampleColumn { hr, hrv, breathingRate, sleepPhase, spo2, stress, movement };
constexpr int kSleepSampleColumnCount = 7;

enum class ActivitySampleColumn { hr, met, activityClass, steps, zoneIndex, zoneDuration };
constexpr int kActivitySampleColumnCount = 6;

// "SampleColumn.hr" and the like.
std::string toString(SampleColumn column);
std::string toString(SleepSampleColumn column);
std::string toString(ActivitySampleColumn column);

// The column of the table ("active_energy"); position has two, "latitude" and "longitude", and answers "".
std::string_view columnName(SampleColumn column);
std::string_view columnName(SleepSampleColumn column);
std::string_view columnName(ActivitySampleColumn column);

}  // namespace kestrun
