#include "core/features/planning/templates/training_session_template.h"

#include <nlohmann/json.hpp>

#include "core/common/json_fields.h"
#include "core/common/text.h"
#include "core/kernel/errors.h"

namespace kestrun {
namespace jf = json_fields;
namespace {

// Steps read their enumerations case-insensitively ("WARMUP" and "warmUp" are one class); anything else,
// also a missing key, takes the fallback.
template <NamedEnum E>
E enumIgnoringCase(const Json& map, std::string_view key, E fallback) {
  const Json* value = jf::present(map, key);
  if (!value || !value->is_string()) return fallback;
  const std::string wanted = asciiLower(value->get_ref<const std::string&>());
  const auto names = enumNames<E>();
  for (size_t i = 0; i < names.size(); ++i)
    if (asciiLower(names[i]) == wanted) return static_cast<E>(i);
  return fallback;
}

// The first of two spellings that is present, else null.
const Json* eitherKey(const Json& map, std::string_view key, std::string_view older) {
  if (const Json* v = jf::present(map, key)) return v;
  return jf::present(map, older);
}

const Json& requireMap(const Json* value, std::string_view key) {
  if (!value->is_object()) jf::throwTypeMismatch(key, "a map", *value);
  return *value;
}

Json optionalNumber(const std::optional<double>& v) { return v ? Json(*v) : Json(nullptr); }

std::string numberText(double v) {
  Json j(v);
  return j.dump();
}

std::string optionalText(const std::optional<double>& v) { return v ? numberText(*v) : "null"; }

}  // namespace

WorkoutType workoutTypeFromName(std::string_view name) {
  return fromName<WorkoutType>(name).value_or(WorkoutType::other);
}

Json Length::toMap() const {
  Json map = Json::object();
  map["unit"] = std::string(toName(unit));
  map["value"] = value;
  return map;
}

Length Length::fromMap(const Json& map) {
  Length length;
  length.unit = enumIgnoringCase(map, "unit", LengthUnit::second);
  length.value = jf::number(map, "value", 0);
  return length;
}

std::string Length::toString() const { return "Length(unit: " + enumToString(unit) + ", value: " + numberText(value) + ")"; }

Json IntensityTarget::toMap() const {
  Json map = Json::object();
  map["unit"] = std::string(toName(unit));
  map["value"] = value;
  if (minValue) map["minValue"] = *minValue;
  if (maxValue) map["maxValue"] = *maxValue;
  return map;
}

IntensityTarget IntensityTarget::fromMap(const Json& map) {
  IntensityTarget target;
  target.unit = enumIgnoringCase(map, "unit", IntensityUnit::percentOfThresholdHr);
  target.value = jf::number(map, "value", 0);
  target.minValue = jf::optNumber(map, "minValue");
  target.maxValue = jf::optNumber(map, "maxValue");
  return target;
}

std::string IntensityTarget::toString() const {
  return "IntensityTarget(unit: " + enumToString(unit) + ", value: " + numberText(value) +
         ", minValue: " + optionalText(minValue) + ", maxValue: " + optionalText(maxValue) + ")";
}

Json CadenceTarget::toMap() const {
  Json map = Json::object();
  map["unit"] = unit;
  if (minValue) map["minValue"] = *minValue;
  if (maxValue) map["maxValue"] = *maxValue;
  return map;
}

CadenceTarget CadenceTarget::fromMap(const Json& map) {
  CadenceTarget target;
  target.unit = jf::text(map, "unit", "rpm");
  target.minValue = jf::optNumber(map, "minValue");
  target.maxValue = jf::optNumber(map, "maxValue");
  return target;
}

std::string CadenceTarget::toString() const {
  return "CadenceTarget(unit: " + unit + ", minValue: " + optionalText(minValue) + ", maxValue: " +
         optionalText(maxValue) + ")";
}

Json RepeatCondition::toMap() const {
  Json map = Json::object();
  map["type"] = std::string(toName(type));
  map["value"] = value;
  if (unit) map["unit"] = *unit;
  return map;
}

RepeatCondition RepeatCondition::fromMap(const Json& map) {
  RepeatCondition condition;
  condition.type = enumIgnoringCase(map, "type", RepeatConditionType::stepCount);
  condition.value = jf::number(map, "value", 1);
  condition.unit = jf::optText(map, "unit");
  return condition;
}

Json WorkoutStep::toMap() const {
  Json map = Json::object();
  map["intensityClass"] = std::string(toName(intensityClass));
  map["name"] = name;
  map["length"] = length.toMap();
  map["type"] = std::string(toName(type));
  if (intensityTarget) map["intensityTarget"] = intensityTarget->toMap();
  if (cadenceTarget) map["cadenceTarget"] = cadenceTarget->toMap();
  if (openDuration) map["openDuration"] = *openDuration;
  if (steps) {
    Json list = Json::array();
    for (const auto& s : *steps) list.push_back(s.toMap());
    map["steps"] = std::move(list);
  }
  if (repeatCondition) map["repeatCondition"] = repeatCondition->toMap();
  return map;
}

WorkoutStep WorkoutStep::fromMap(const Json& map) {
  if (!map.is_object()) jf::throwTypeMismatch("step", "a map", map);
  WorkoutStep step;
  step.intensityClass = enumIgnoringCase(map, "intensityClass", IntensityClass::active);
  step.name = jf::text(map, "name");
  const Json* length = jf::present(map, "length");
  if (!length) throw TypeError("A workout step needs a \"length\" map");
  step.length = Length::fromMap(requireMap(length, "length"));
  step.type = enumIgnoringCase(map, "type", StepType::step);
  if (const Json* t = eitherKey(map, "intensityTarget", "intensity_target"))
    step.intensityTarget = IntensityTarget::fromMap(requireMap(t, "intensityTarget"));
  if (const Json* t = eitherKey(map, "cadenceTarget", "cadence_target"))
    step.cadenceTarget = CadenceTarget::fromMap(requireMap(t, "cadenceTarget"));
  if (const Json* open = eitherKey(map, "openDuration", "open_duration")) {
    if (!open->is_boolean()) jf::throwTypeMismatch("openDuration", "a boolean", *open);
    step.openDuration = open->get<bool>();
  }
  if (jf::present(map, "steps"))
    step.steps = jf::objectList<WorkoutStep>(map, "steps", [](const Json& e) { return WorkoutStep::fromMap(e); });
  if (const Json* c = eitherKey(map, "repeatCondition", "repeat_condition"))
    step.repeatCondition = RepeatCondition::fromMap(requireMap(c, "repeatCondition"));
  return step;
}

std::string WorkoutStep::toString() const {
  std::string children = "null";
  if (steps) {
    children = "[";
    for (size_t i = 0; i < steps->size(); ++i) children += (i ? ", " : "") + (*steps)[i].toString();
    children += "]";
  }
  return "WorkoutStep(intensityClass: " + enumToString(intensityClass) + ", name: " + name +
         ", length: " + length.toString() + ", type: " + enumToString(type) +
         ", intensityTarget: " + (intensityTarget ? intensityTarget->toString() : "null") +
         ", cadenceTarget: " + (cadenceTarget ? cadenceTarget->toString() : "null") +
         ", openDuration: " + (openDuration ? (*openDuration ? "true" : "false") : "null") + ", steps: " + children +
         ", repeatCondition: " +
         (repeatCondition ? "Instance of 'RepeatCondition'" : "null") + ")";
}

Json TrainingSessionTemplate::toMap() const {
  Json map = Json::object();
  map["id"] = id;
  map["title"] = title;
  map["description"] = description ? Json(*description) : Json(nullptr);
  map["workoutType"] = std::string(toName(workoutType));
  map["totalTimePlanned"] = optionalNumber(totalTimePlanned);
  map["distancePlanned"] = optionalNumber(distancePlanned);
  map["tssPlanned"] = optionalNumber(tssPlanned);
  map["ifPlanned"] = optionalNumber(ifPlanned);
  map["caloriesPlanned"] = optionalNumber(caloriesPlanned);
  map["energyPlanned"] = optionalNumber(energyPlanned);
  map["elevationGainPlanned"] = optionalNumber(elevationGainPlanned);
  Json steps = Json::array();
  for (const auto& s : structure) steps.push_back(s.toMap());
  map["structure"] = std::move(steps);
  map["structureDisplayUnit"] = structureDisplayUnit;
  map["tagIds"] = tagIds;
  map["createdDate"] = createdDate.millisecondsSinceEpoch();
  map["modifiedDate"] = modifiedDate ? Json(modifiedDate->millisecondsSinceEpoch()) : Json(nullptr);
  if (garminWorkoutId) map["garminWorkoutId"] = *garminWorkoutId;
  map["integration"] = integration ? integration->toMap() : Json(nullptr);
  appendVersionTo(map);
  return map;
}

std::string TrainingSessionTemplate::toJson() const { return toMap().dump(); }

TrainingSessionTemplate TrainingSessionTemplate::fromMap(const Json& map) {
  if (!map.is_object()) jf::throwTypeMismatch("template", "a map", map);
  TrainingSessionTemplate t;
  t.id = jf::text(map, "id");
  t.title = jf::text(map, "title");
  t.description = jf::optText(map, "description");
  const Json* type = jf::present(map, "workoutType");
  t.workoutType = type && type->is_string() ? workoutTypeFromName(type->get_ref<const std::string&>()) : WorkoutType::other;
  t.totalTimePlanned = jf::optNumber(map, "totalTimePlanned");
  t.distancePlanned = jf::optNumber(map, "distancePlanned");
  t.tssPlanned = jf::optNumber(map, "tssPlanned");
  t.ifPlanned = jf::optNumber(map, "ifPlanned");
  t.caloriesPlanned = jf::optNumber(map, "caloriesPlanned");
  t.energyPlanned = jf::optNumber(map, "energyPlanned");
  t.elevationGainPlanned = jf::optNumber(map, "elevationGainPlanned");
  t.structure = jf::objectList<WorkoutStep>(map, "structure", [](const Json& e) { return WorkoutStep::fromMap(e); });
  t.structureDisplayUnit = jf::text(map, "structureDisplayUnit", "meter");
  if (auto ids = jf::optTextList(map, "tagIds"))
    t.tagIds = std::move(*ids);
  else if (auto older = jf::optTextList(map, "tags"))
    t.tagIds = std::move(*older);
  t.createdDate = DateTime::fromMillisecondsSinceEpoch(jf::requireInt(map, "createdDate"));
  if (const auto modified = jf::optInt(map, "modifiedDate"))
    t.modifiedDate = DateTime::fromMillisecondsSinceEpoch(*modified);
  t.garminWorkoutId = jf::optText(map, "garminWorkoutId");
  if (const Json* link = jf::optObject(map, "integration")) t.integration = IntegrationMetadata::fromMap(*link);
  static_cast<Versionable&>(t) = Versionable::parseVersion(map);
  return t;
}

TrainingSessionTemplate TrainingSessionTemplate::copyWith(const Changes& c) const {
  TrainingSessionTemplate t = *this;
  if (c.id) t.id = *c.id;
  if (c.title) t.title = *c.title;
  if (c.description) t.description = c.description;
  if (c.workoutType) t.workoutType = *c.workoutType;
  if (c.totalTimePlanned) t.totalTimePlanned = c.totalTimePlanned;
  if (c.distancePlanned) t.distancePlanned = c.distancePlanned;
  if (c.tssPlanned) t.tssPlanned = c.tssPlanned;
  if (c.ifPlanned) t.ifPlanned = c.ifPlanned;
  if (c.caloriesPlanned) t.caloriesPlanned = c.caloriesPlanned;
  if (c.energyPlanned) t.energyPlanned = c.energyPlanned;
  if (c.elevationGainPlanned) t.elevationGainPlanned = c.elevationGainPlanned;
  if (c.structure) t.structure = *c.structure;
  if (c.structureDisplayUnit) t.structureDisplayUnit = *c.structureDisplayUnit;
  if (c.tagIds) t.tagIds = *c.tagIds;
  if (c.createdDate) t.createdDate = *c.createdDate;
  if (c.modifiedDate) t.modifiedDate = c.modifiedDate;
  if (c.garminWorkoutId) t.garminWorkoutId = c.garminWorkoutId;
  if (c.integration) t.integration = c.integration;
  return t;
}

std::string TrainingSessionTemplate::toString() const {
  return "TrainingSessionTemplate(id: " + id + ", title: " + title + ", workoutType: " + enumToString(workoutType) +
         ", structure: " + std::to_string(structure.size()) + " steps)";
}

}  // namespace kestrun
