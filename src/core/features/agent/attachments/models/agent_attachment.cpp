#include "core/features/agent/attachments/models/agent_attachment.h"

#include <array>

#include "core/common/json_fields.h"
#include "core/kernel/errors.h"
#include "core/widget_spec/widget_spec_v2.h"

namespace kestrun {
namespace {

constexpr std::array<std::string_view, 6> kWireNames = {
    "training_session", "sleep_data", "daily_activity", "widget", "training_session_template",
    "planned_training_session"};

}  // namespace

std::string_view agentAttachmentWireName(AgentAttachmentType type) { return kWireNames.at(static_cast<size_t>(type)); }

AgentAttachmentType agentAttachmentTypeFromValue(std::string_view wireName) {
  for (size_t i = 0; i < kWireNames.size(); ++i)
    if (kWireNames[i] == wireName) return static_cast<AgentAttachmentType>(i);
  throw ArgumentError("Unknown attachment type: " + std::string(wireName));
}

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
