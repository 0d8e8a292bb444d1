#pragma once
// The workout template: a structured workout planned once and scheduled many times, with its map form.
// The map form is the one serialised form of a template: the legacy template file, the structure column of
// the template table, the assistant's template tools and the REST routes all read and write it.
//
// Pace targets (`IntensityUnit::pace`) hold seconds per kilometre, the step editor's scale: every reader and
// writer converts at its own edge (the FIT export to metres per second, an outside service to its own unit).
#include <optional>
#include <string>
#include <vector>

#include "core/common/enum_names.h"
#include "core/common/versionable.h"
#include "core/features/planning/templates/workout_type.h"
#include "core/integrations/integration_metadata.h"
#include "core/kernel/date_time.h"
#include "core/kernel/json.h"

namespace kestrun {

enum class IntensityClass { warmUp, active, rest, coolDown };
KESTRUN_ENUM_NAMES(IntensityClass, "warmUp", "active", "rest", "coolDown");

enum class StepType { step, repetition };
KESTRUN_ENUM_NAMES(StepType, "step", "repetition");

enum class LengthUnit { second, meter, mile, kilometer, yard, repetition };
KESTRUN_ENUM_NAMES(LengthUnit, "second", "meter", "mile", "kilometer", "yard", "repetition");

enum class IntensityUnit { percentOfThresholdHr, heartRate, heartRateZone, pace, paceZone, power, rpe, none };
KESTRUN_ENUM_NAMES(IntensityUnit, "percentOfThresholdHr", "heartRate", "heartRateZone", "pace", "paceZone", "power",
                   "rpe", "none");

enum class RepeatConditionType { stepCount, time, distance, calories, heartRateBelow };
KESTRUN_ENUM_NAMES(RepeatConditionType, "stepCount", "time", "distance", "calories", "heartRateBelow");

// Not stored: the step editor derives it from a length's unit.
enum class DurationType { time, distance };
KESTRUN_ENUM_NAMES(DurationType, "time", "distance");

struct Length {
  LengthUnit unit = LengthUnit::second;
  double value = 0;  // seconds, the named distance unit, or a count

  Json toMap() const;
  static Length fromMap(const Json& map);
  std::string toString() const;
};

struct IntensityTarget {
  IntensityUnit unit = IntensityUnit::percentOfThresholdHr;
  double value = 0;  // the single target; the midpoint when both bounds are given
  std::optional<double> minValue;
  std::optional<double> maxValue;

  Json toMap() const;
  static IntensityTarget fromMap(const Json& map);
  std::string toString() const;
};

struct CadenceTarget {
  std::string unit = "rpm";
  std::optional<double> minValue;
  std::optional<double> maxValue;

  Json toMap() const;
  static CadenceTarget fromMap(const Json& map);
  std::string toString() const;
};

struct RepeatCondition {
  RepeatConditionType type = RepeatConditionType::stepCount;
  double value = 1;
  std::optional<std::string> unit;  // a label only

  static RepeatCondition stepCount(double count) { return {RepeatConditionType::stepCount, count, "repetitions"}; }
  static RepeatCondition time(double seconds) { return {RepeatConditionType::time, seconds, "seconds"}; }
  static RepeatCondition distance(double meters) { return {RepeatConditionType::distance, meters, "meters"}; }
  static RepeatCondition calories(double value) { return {RepeatConditionType::calories, value, "calories"}; }
  static RepeatCondition heartRateBelow(double bpm) { return {RepeatConditionType::heartRateBelow, bpm, "bpm"}; }

  Json toMap() const;
  static RepeatCondition fromMap(const Json& map);
};

// One step, or a repeat block (`type` repetition) whose `steps` run in order as its condition says.
struct WorkoutStep {
  IntensityClass intensityClass = IntensityClass::active;
  std::string name;
  Length length;
  StepType type = StepType::step;
  std::optional<IntensityTarget> intensityTarget;
  std::optional<CadenceTarget> cadenceTarget;
  std::optional<bool> openDuration;             // carried and written back only
  std::optional<std::vector<WorkoutStep>> steps;  // absent is not the same as empty
  std::optional<RepeatCondition> repeatCondition;

  Json toMap() const;
  // TypeError for a missing or malformed "length", or any member of the wrong shape.
  static WorkoutStep fromMap(const Json& map);
  std::string toString() const;
};

struct TrainingSessionTemplate : Versionable {
  std::string id;
  std::string title;
  std::optional<std::string> description;
  WorkoutType workoutType = WorkoutType::other;
  std::optional<double> totalTimePlanned;  // hours
  std::optional<double> distancePlanned;   // metres
  std::optional<double> tssPlanned;
  std::optional<double> ifPlanned;
  std::optional<double> caloriesPlanned;  // kcal
  std::optional<double> energyPlanned;    // carried unchanged
  std::optional<double> elevationGainPlanned;  // metres
  std::vector<WorkoutStep> structure;
  std::string structureDisplayUnit = "meter";
  std::vector<std::string> tagIds;
  DateTime createdDate;
  std::optional<DateTime> modifiedDate;
  std::optional<std::string> garminWorkoutId;
  std::optional<IntegrationMetadata> integration;

  TrainingSessionTemplate() = default;
  TrainingSessionTemplate(std::string id, std::string title, WorkoutType workoutType, DateTime createdDate)
      : id(std::move(id)), title(std::move(title)), workoutType(workoutType), createdDate(createdDate) {}

  Json toMap() const;
  std::string toJson() const;
  // TypeError when "createdDate" is missing or no integer, or any member has the wrong shape.
  static TrainingSessionTemplate fromMap(const Json& map);

  // The changed fields of copyWith: an absent one keeps the current value (so no field can be cleared).
  struct Changes {
    std::optional<std::string> id{}, title{}, description{};
    std::optional<WorkoutType> workoutType{};
    std::optional<double> totalTimePlanned{}, distancePlanned{}, tssPlanned{}, ifPlanned{}, caloriesPlanned{},
        energyPlanned{}, elevationGainPlanned{};
    std::optional<std::vector<WorkoutStep>> structure{};
    std::optional<std::string> structureDisplayUnit{};
    std::optional<std::vector<std::string>> tagIds{};
    std::optional<DateTime> createdDate{}, modifiedDate{};
    std::optional<std::string> garminWorkoutId{};
    std::optional<IntegrationMetadata> integration{};
  };
  // The version fields are copied unchanged.
  TrainingSessionTemplate copyWith(const Changes& changes) const;

  // Identity only: id, title and sport. Never use it to tell whether a template was edited.
  bool operator==(const TrainingSessionTemplate& other) const {
    return id == other.id && title == other.title && workoutType == other.workoutType;
  }
  std::string toString() const;
};

}  // namespace kestrun

template <>
struct std::hash<kestrun::TrainingSessionTemplate> {
  size_t operator()(const kestrun::TrainingSessionTemplate& t) const noexcept {
    return std::hash<std::string>()(t.id) ^ std::hash<std::string>()(t.title) ^
           std::hash<int>()(static_cast<int>(t.workoutType));
  }
};
