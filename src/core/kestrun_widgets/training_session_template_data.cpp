#include "core/kestrun_widgets/training_session_template_data.h"

#include <nlohmann/json.hpp>

#include "core/common/optional_json.h"

namespace kestrun {

Json TrainingSessionTemplateConfiguration::toMap() const {
  Json m = Json::object();
  m["templateId"] = templateId;
  if (embeddedInCard) m["embeddedInCard"] = true;
  return m;
}

Json WorkoutStepData::toMap() const {
  Json m = Json::object();
  m["name"] = name;
  m["intensityClass"] = intensityClass;
  m["lengthValue"] = lengthValue;
  m["lengthUnit"] = lengthUnit;
  m["intensityTarget"] = orNull(intensityTarget);
  if (subSteps) {
    Json steps = Json::array();
    for (const auto& s : *subSteps) steps.push_back(s.toMap());
    m["subSteps"] = std::move(steps);
  } else {
    m["subSteps"] = nullptr;
  }
  m["repeatCount"] = orNull(repeatCount);
  return m;
}

Json TemplateTagData::toMap() const {
  Json m = Json::object();
  m["name"] = name;
  m["colorHex"] = colorHex;
  return m;
}

Json TrainingSessionTemplateData::toMap() const {
  Json m = Json::object();
  m["id"] = id;
  m["title"] = title;
  m["description"] = orNull(description);
  m["workoutType"] = workoutType;
  m["totalTimePlanned"] = orNull(totalTimePlanned);
  m["distancePlanned"] = orNull(distancePlanned);
  m["tssPlanned"] = orNull(tssPlanned);
  m["ifPlanned"] = orNull(ifPlanned);
  m["caloriesPlanned"] = orNull(caloriesPlanned);
  m["elevationGainPlanned"] = orNull(elevationGainPlanned);
  Json steps = Json::array();
  for (const auto& s : structure) steps.push_back(s.toMap());
  m["structure"] = std::move(steps);
  m["structureDisplayUnit"] = orNull(structureDisplayUnit);
  Json tagList = Json::array();
  for (const auto& t : tags) tagList.push_back(t.toMap());
  m["tags"] = std::move(tagList);
  m["createdDate"] = createdDate.toIso8601String();
  m["modifiedDate"] = modifiedDate ? Json(modifiedDate->toIso8601String()) : Json(nullptr);
  return m;
}

}  // namespace kestrun
