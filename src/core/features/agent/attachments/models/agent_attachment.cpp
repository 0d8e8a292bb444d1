#include "core/features/agent/attachments/models/agent_attachment.h"

#include <array>
#include <cstdio>

#include "core/common/date_helpers.h"
#include "core/common/json_fields.h"
#include "core/kernel/errors.h"
#include "core/widget_spec/widget_spec_v2.h"

namespace kestrun {
namespace {

constexpr std::array<std::string_view, 6> kWireNames = {
    "training_session", "sleep_data", "daily_activity", "widget", "training_session_template",
    "planned_training_session"};

// Year, month and day as the value holds them (local or UTC), whatever the user's date format.
std::string dateText(const DateTime& value) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d", value.year(), value.month(), value.day());
  return buffer;
}

std::string formatted(const DateTime& value, const std::string& pattern) {
  return formatDate(value, pattern.empty() ? kDefaultDatePattern : std::string_view(pattern));
}

AttachmentTags optTags(const Json& map) {
  if (!json_fields::optArray(map, "tags")) return nullptr;
  Json list = Json::array();
  for (auto& tag : json_fields::objectList<Json>(map, "tags", [](const Json& tag) { return tag; }))
    list.push_back(std::move(tag));
  return std::make_shared<const Json>(std::move(list));
}

Json head(const AgentAttachment& a, bool withId = true) {
  Json out = Json::object();
  out["type"] = std::string(agentAttachmentWireName(a.type()));
  if (withId) out["id"] = a.id();
  return out;
}

template <class T>
void putIf(Json& out, const char* key, const std::optional<T>& value) {
  if (value) out[key] = *value;
}

void putIf(Json& out, const char* key, const std::optional<DateTime>& value) {
  if (value) out[key] = value->toIso8601String();
}

void putTags(Json& out, const AttachmentTags& tags) {
  if (tags) out["tags"] = *tags;
}

}  // namespace

std::string_view agentAttachmentWireName(AgentAttachmentType type) { return kWireNames.at(static_cast<size_t>(type)); }

AgentAttachmentType agentAttachmentTypeFromValue(std::string_view wireName) {
  for (size_t i = 0; i < kWireNames.size(); ++i)
    if (kWireNames[i] == wireName) return static_cast<AgentAttachmentType>(i);
  throw ArgumentError("Unknown attachment type: " + std::string(wireName));
}

std::shared_ptr<const AgentAttachment> AgentAttachment::fromJson(const Json& map) {
  switch (agentAttachmentTypeFromValue(json_fields::requireText(map, "type"))) {
    case AgentAttachmentType::trainingSession: return TrainingSessionAttachment::fromJson(map);
    case AgentAttachmentType::sleepData: return SleepDataAttachment::fromJson(map);
    case AgentAttachmentType::dailyActivity: return DailyActivityAttachment::fromJson(map);
    case AgentAttachmentType::widget: return WidgetAttachment::fromJson(map);
    case AgentAttachmentType::trainingSessionTemplate: return TrainingSessionTemplateAttachment::fromJson(map);
    case AgentAttachmentType::plannedTrainingSession: return PlannedTrainingSessionAttachment::fromJson(map);
  }
  throw ArgumentError("Unknown attachment type");
}

// ---- training session ----

TrainingSessionAttachment::TrainingSessionAttachment(Fields fields)
    : AgentAttachment(fields.trainingSessionId, AgentAttachmentType::trainingSession), f_(std::move(fields)) {}

std::shared_ptr<const TrainingSessionAttachment> TrainingSessionAttachment::fromJson(const Json& map) {
  using namespace json_fields;
  return std::make_shared<const TrainingSessionAttachment>(Fields{
      requireText(map, "trainingSessionId"), optText(map, "sportType"), requireDateTime(map, "startTime"),
      optDateTime(map, "endTime"), optNumber(map, "distance"), optInt(map, "durationMinutes"),
      optText(map, "integration"), optTags(map)});
}

Json TrainingSessionAttachment::toJson() const {
  Json out = head(*this);
  out["trainingSessionId"] = f_.trainingSessionId;
  out["sportType"] = f_.sportType ? Json(*f_.sportType) : Json(nullptr);
  out["startTime"] = f_.startTime.toIso8601String();
  putIf(out, "endTime", f_.endTime);
  if (f_.distance) out["distance"] = static_cast<double>(*f_.distance);
  putIf(out, "durationMinutes", f_.durationMinutes);
  putIf(out, "integration", f_.integration);
  putTags(out, f_.tags);
  out["metadata"] = Json::object();
  return out;
}

Json TrainingSessionAttachment::toContextJson() const {
  Json out = head(*this);
  out["sportType"] = f_.sportType ? Json(*f_.sportType) : Json(nullptr);
  out["startTime"] = f_.startTime.toIso8601String();
  putIf(out, "endTime", f_.endTime);
  putIf(out, "durationMinutes", f_.durationMinutes);
  if (f_.distance) out["distance"] = static_cast<double>(*f_.distance);
  return out;
}

std::string TrainingSessionAttachment::getDisplayName() const {
  return "Training: " + f_.sportType.value_or("Session") + " \u2022 " + dateText(f_.startTime);
}

std::string TrainingSessionAttachment::getPreviewText(const std::string& dateFormat) const {
  return f_.sportType.value_or("Training") + " on " + formatted(f_.startTime, dateFormat);
}

// ---- sleep ----

SleepDataAttachment::SleepDataAttachment(Fields fields)
    : AgentAttachment(fields.sleepSessionId, AgentAttachmentType::sleepData), f_(std::move(fields)) {}

std::shared_ptr<const SleepDataAttachment> SleepDataAttachment::fromJson(const Json& map) {
  using namespace json_fields;
  return std::make_shared<const SleepDataAttachment>(Fields{
      requireText(map, "sleepSessionId"), requireDateTime(map, "sleepStart"), requireDateTime(map, "sleepEnd"),
      optInt(map, "totalSleepMinutes"), optText(map, "sleepQuality"), optInt(map, "sleepScore"),
      optText(map, "integration"), optTags(map)});
}

Json SleepDataAttachment::toJson() const {
  Json out = head(*this);
  out["sleepSessionId"] = f_.sleepSessionId;
  out["sleepStart"] = f_.sleepStart.toIso8601String();
  out["sleepEnd"] = f_.sleepEnd.toIso8601String();
  putIf(out, "totalSleepMinutes", f_.totalSleepMinutes);
  putIf(out, "sleepQuality", f_.sleepQuality);
  putIf(out, "sleepScore", f_.sleepScore);
  putIf(out, "integration", f_.integration);
  putTags(out, f_.tags);
  out["metadata"] = Json::object();
  return out;
}

Json SleepDataAttachment::toContextJson() const {
  Json out = head(*this);
  out["sleepStart"] = f_.sleepStart.toIso8601String();
  out["sleepEnd"] = f_.sleepEnd.toIso8601String();
  putIf(out, "totalSleepMinutes", f_.totalSleepMinutes);
  putIf(out, "sleepQuality", f_.sleepQuality);
  return out;
}

std::string SleepDataAttachment::getDisplayName() const { return "Sleep: " + dateText(f_.sleepStart); }

std::string SleepDataAttachment::getPreviewText(const std::string& dateFormat) const {
  return "Sleep on " + formatted(f_.sleepStart, dateFormat);
}

// ---- daily activity ----

DailyActivityAttachment::DailyActivityAttachment(Fields fields)
    : AgentAttachment("daily_activity_" + dateText(fields.date), AgentAttachmentType::dailyActivity),
      f_(std::move(fields)) {}

std::shared_ptr<const DailyActivityAttachment> DailyActivityAttachment::fromJson(const Json& map) {
  using namespace json_fields;
  return std::make_shared<const DailyActivityAttachment>(Fields{requireDateTime(map, "date"), optInt(map, "steps"),
                                                                optInt(map, "caloriesBurned"),
                                                                optInt(map, "activeMinutes"),
                                                                optText(map, "integration"), optTags(map)});
}

Json DailyActivityAttachment::toJson() const {
  Json out = head(*this);
  out["date"] = f_.date.toIso8601String();
  putIf(out, "steps", f_.steps);
  putIf(out, "caloriesBurned", f_.caloriesBurned);
  putIf(out, "activeMinutes", f_.activeMinutes);
  putIf(out, "integration", f_.integration);
  putTags(out, f_.tags);
  out["metadata"] = Json::object();
  return out;
}

Json DailyActivityAttachment::toContextJson() const {
  Json out = head(*this, false);
  out["date"] = f_.date.toIso8601String();
  putIf(out, "steps", f_.steps);
  putIf(out, "caloriesBurned", f_.caloriesBurned);
  putIf(out, "activeMinutes", f_.activeMinutes);
  return out;
}

std::string DailyActivityAttachment::getDisplayName() const { return "Activity: " + dateText(f_.date); }

std::string DailyActivityAttachment::getPreviewText(const std::string& dateFormat) const {
  return "Daily activity on " + formatted(f_.date, dateFormat);
}

// ---- workout template ----

TrainingSessionTemplateAttachment::TrainingSessionTemplateAttachment(Fields fields)
    : AgentAttachment(fields.templateId, AgentAttachmentType::trainingSessionTemplate), f_(std::move(fields)) {}

std::shared_ptr<const TrainingSessionTemplateAttachment> TrainingSessionTemplateAttachment::fromJson(const Json& map) {
  using namespace json_fields;
  return std::make_shared<const TrainingSessionTemplateAttachment>(
      Fields{requireText(map, "templateId"), requireText(map, "templateName"), optText(map, "workoutType"),
             optInt(map, "phaseCount"), optText(map, "description")});
}

Json TrainingSessionTemplateAttachment::toJson() const {
  Json out = head(*this);
  out["templateId"] = f_.templateId;
  const Json context = toContextJson();
  for (const auto& [key, value] : context.items())
    if (key != "type" && key != "id") out[key] = value;
  out["metadata"] = Json::object();
  return out;
}

Json TrainingSessionTemplateAttachment::toContextJson() const {
  Json out = head(*this);
  out["templateName"] = f_.templateName;
  putIf(out, "workoutType", f_.workoutType);
  putIf(out, "phaseCount", f_.phaseCount);
  putIf(out, "description", f_.description);
  return out;
}

std::string TrainingSessionTemplateAttachment::getDisplayName() const { return "Template: " + f_.templateName; }

std::string TrainingSessionTemplateAttachment::getPreviewText(const std::string&) const { return f_.templateName; }

// ---- planned session ----

PlannedTrainingSessionAttachment::PlannedTrainingSessionAttachment(Fields fields)
    : AgentAttachment(fields.plannedSessionId, AgentAttachmentType::plannedTrainingSession), f_(std::move(fields)) {}

std::shared_ptr<const PlannedTrainingSessionAttachment> PlannedTrainingSessionAttachment::fromJson(const Json& map) {
  using namespace json_fields;
  return std::make_shared<const PlannedTrainingSessionAttachment>(
      Fields{requireText(map, "plannedSessionId"), requireText(map, "sessionName"), requireDateTime(map, "scheduledDate"),
             optText(map, "templateId"), optText(map, "status"), optInt(map, "estimatedDurationMinutes"),
             optText(map, "workoutType")});
}

Json PlannedTrainingSessionAttachment::toJson() const {
  Json out = head(*this);
  out["plannedSessionId"] = f_.plannedSessionId;
  const Json context = toContextJson();
  for (const auto& [key, value] : context.items())
    if (key != "type" && key != "id") out[key] = value;
  out["metadata"] = Json::object();
  return out;
}

Json PlannedTrainingSessionAttachment::toContextJson() const {
  Json out = head(*this);
  out["sessionName"] = f_.sessionName;
  out["scheduledDate"] = f_.scheduledDate.toIso8601String();
  putIf(out, "templateId", f_.templateId);
  putIf(out, "status", f_.status);
  putIf(out, "estimatedDurationMinutes", f_.estimatedDurationMinutes);
  putIf(out, "workoutType", f_.workoutType);
  return out;
}

std::string PlannedTrainingSessionAttachment::getDisplayName() const {
  return f_.sessionName + " \u2022 " + dateText(f_.scheduledDate);
}

std::string PlannedTrainingSessionAttachment::getPreviewText(const std::string& dateFormat) const {
  return f_.sessionName + " on " + formatted(f_.scheduledDate, dateFormat);
}

// ---- widget ----

WidgetAttachment::WidgetAttachment(std::string widgetId, std::string widgetName, std::optional<std::string> widgetType,
                                   std::shared_ptr<const Json> widgetConfig)
    : AgentAttachment(std::move(widgetId), AgentAttachmentType::widget),
      widgetName_(std::move(widgetName)),
      widgetType_(std::move(widgetType)),
      widgetConfig_(std::move(widgetConfig)) {}

std::shared_ptr<const WidgetAttachment> WidgetAttachment::fromSpecification(const KestrunWidgetSpecV2& specification) {
  return std::make_shared<const WidgetAttachment>(specification.id(), specification.title(),
                                                  std::string(toName(specification.view())),
                                                  std::make_shared<const Json>(specification.toMap()));
}

std::shared_ptr<const WidgetAttachment> WidgetAttachment::fromJson(const Json& map) {
  std::shared_ptr<const Json> config;
  if (const Json* c = json_fields::present(map, "widgetConfig")) {
    if (!c->is_object()) json_fields::throwTypeMismatch("widgetConfig", "a map", *c);
    config = std::make_shared<const Json>(*c);
  }
  return std::make_shared<const WidgetAttachment>(json_fields::requireText(map, "widgetId"),
                                                  json_fields::requireText(map, "widgetName"),
                                                  json_fields::optText(map, "widgetType"), std::move(config));
}

Json WidgetAttachment::toJson() const {
  Json out = Json::object();
  out["type"] = std::string(agentAttachmentWireName(type()));
  out["id"] = id();
  out["widgetId"] = id();
  out["widgetName"] = widgetName_;
  if (widgetType_) out["widgetType"] = *widgetType_;
  if (widgetConfig_) out["widgetConfig"] = *widgetConfig_;
  out["metadata"] = Json::object();
  return out;
}

Json WidgetAttachment::toContextJson() const {
  Json out = Json::object();
  out["type"] = std::string(agentAttachmentWireName(type()));
  out["id"] = id();
  out["widgetName"] = widgetName_;
  if (widgetType_) out["widgetType"] = *widgetType_;
  if (widgetConfig_) out["widgetConfig"] = *widgetConfig_;
  return out;
}

std::string WidgetAttachment::getDisplayName() const { return "Widget: " + widgetName_; }

std::string WidgetAttachment::getPreviewText(const std::string&) const { return widgetName_; }

}  // namespace kestrun
