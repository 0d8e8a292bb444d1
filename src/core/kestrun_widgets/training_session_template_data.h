#pragma once
// The flat view record of one structured workout template that the template card draws: planned load and
// size, description, tags and the step structure (repeat blocks hold their steps). Built from a stored
// template by the template model, or directly by callers and tests.
#include <optional>
#include <string>
#include <vector>

#include "core/kernel/date_time.h"
#include "core/kernel/json.h"

namespace kestrun {

struct TrainingSessionTemplateConfiguration {
  std::string templateId;
  bool embeddedInCard = false;

  // "templateId" always, "embeddedInCard" only when true.
  Json toMap() const;
  bool operator==(const TrainingSessionTemplateConfiguration&) const = default;
};

struct WorkoutStepData {
  std::string name;
  std::string intensityClass;  // active, warmUp, rest, coolDown
  double lengthValue = 0;
  std::string lengthUnit;  // second, meter, mile, kilometer, yard, repetition
  std::optional<std::string> intensityTarget;  // display text: "200-250 power", "220 power"
  std::optional<std::vector<WorkoutStepData>> subSteps;
  std::optional<int64_t> repeatCount;

  Json toMap() const;  // "subSteps" null when absent
  bool operator==(const WorkoutStepData&) const = default;
};

struct TemplateTagData {
  std::string name;
  std::string colorHex;

  Json toMap() const;
  bool operator==(const TemplateTagData&) const = default;
};

struct TrainingSessionTemplateData {
  std::string id;
  std::string title;
  std::optional<std::string> description;
  std::string workoutType;  // swim, bike, run, xTrain, mtb, strength, xcSki, rowing, walk, other
  std::optional<double> totalTimePlanned;  // hours
  std::optional<double> distancePlanned;   // metres
  std::optional<double> tssPlanned;
  std::optional<double> ifPlanned;
  std::optional<double> caloriesPlanned;       // kcal
  std::optional<double> elevationGainPlanned;  // metres
  std::vector<WorkoutStepData> structure;
  std::optional<std::string> structureDisplayUnit;
  std::vector<TemplateTagData> tags;
  DateTime createdDate;
  std::optional<DateTime> modifiedDate;

  // Every field under its own name, in order; dates as ISO-8601 text, absent values as null.
  Json toMap() const;
  bool operator==(const TrainingSessionTemplateData&) const = default;
};

}  // namespace kestrun
