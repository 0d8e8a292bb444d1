#include "core/local_agent_core/agent/tool_schema_converter.h"

#include <algorithm>
#include <string_view>
#include <utility>

#include "core/kernel/errors.h"
#include "core/local_agent_core/tools/tool_aliases.h"

namespace kestrun::agent {
namespace {

constexpr std::pair<std::string_view, std::string_view> kShortDescriptions[] = {
    {"metric_query", "Query training, sleep, or activity data by date range and metrics"},
    {"create_training_template", "Create a new training session template"},
    {"schedule_training_session", "Schedule a training session from a template"},
    {"list_training_templates", "List training templates"},
    {"get_training_session", "Get full details of a training session"},
    {"get_planned_sessions", "Get planned training sessions for a date range"},
    {"list_scheduled_sessions", "List scheduled sessions"},
    {"delete_training_template", "Delete a training template"},
    {"delete_planned_session", "Delete a planned training session"},
    {"list_metrics", "List available metrics"},
    {"list_sport_types", "List sport types"},
    {"list_tags", "List tags"},
    {"remove_tag", "Remove a tag from dates, sessions, or templates"},
    {"create_or_update_dashboard_widget",
     "Add or update a widget on the user's persistent dashboard (NOT for inline chat display)"},
    {"run_code",
     "Execute Dart code in a sandbox for multi-step calculations and conditional logic. Available globals: "
     "metric_query, list_metrics, create_training_template, and more. For ad-hoc charts, call "
     "emit_visualization(...) so the app renders the data directly. See system prompt for full sandbox guide and "
     "code examples."},
};

std::string descriptionOf(const MCPTool& tool) {
  for (const auto& [name, text] : kShortDescriptions)
    if (name == tool.name) return std::string(text);
  return tool.description;
}

bool hasType(const Json& schema, const char* type) {
  const auto it = schema.find("type");
  return it != schema.end() && it->is_string() && it->get_ref<const std::string&>() == type;
}

bool isObjectMap(const Json& value) { return value.is_object() && hasType(value, "object"); }

// No property is an object or an array of objects.
bool isFlat(const Json& schema) {
  const auto properties = schema.find("properties");
  if (properties == schema.end() || !properties->is_object()) return true;
  for (const auto& property : *properties) {
    if (!property.is_object()) continue;
    if (hasType(property, "object")) return false;
    if (hasType(property, "array")) {
      const auto items = property.find("items");
      if (items != property.end() && isObjectMap(*items)) return false;
    }
  }
  return true;
}

std::optional<std::string> descriptionOf(const std::string& name, const Json& property) {
  const auto it = property.find("description");
  if (it == property.end() || it->is_null()) return std::nullopt;
  if (!it->is_string()) throw TypeError("Tool parameter \"" + name + "\": its description is not a text");
  return it->get<std::string>();
}

Json replacement(const char* type, const std::optional<std::string>& description, std::string fallback) {
  return Json{{"type", type}, {"description", description.value_or(std::move(fallback))}};
}

Json mild(const std::string& name, const Json& property) {
  const auto description = descriptionOf(name, property);
  if (hasType(property, "array")) {
    const auto items = property.find("items");
    if (items != property.end() && isObjectMap(*items) && !isFlat(*items))
      return Json{{"type", "array"}, {"items", Json{{"type", "string"}}},
                  {"description", description.value_or("Array of strings")}};
  }
  if (hasType(property, "object") && !isFlat(property)) return replacement("string", description, "JSON object as string");
  return property;
}

Json strong(const std::string& name, const Json& property) {
  const auto description = descriptionOf(name, property);
  if (hasType(property, "array") || hasType(property, "object"))
    return replacement("string", description, "Comma-separated " + name);
  return property;
}

Json flattened(const Json& schema, bool simplify) {
  const auto properties = schema.find("properties");
  if (properties == schema.end() || !properties->is_object()) return Json{{"type", "object"}};
  Json rewritten = Json::object();
  for (auto it = properties->begin(); it != properties->end(); ++it) {
    if (!it.value().is_object()) continue;
    rewritten[it.key()] = simplify ? strong(it.key(), it.value()) : mild(it.key(), it.value());
  }
  Json out{{"type", "object"}, {"properties", rewritten}};
  Json required = Json::array();
  if (const auto listed = schema.find("required"); listed != schema.end() && listed->is_array())
    for (auto it = rewritten.begin(); it != rewritten.end(); ++it)
      if (std::find(listed->begin(), listed->end(), Json(it.key())) != listed->end()) required.push_back(it.key());
  if (!required.empty()) out["required"] = std::move(required);
  return out;
}

}  // namespace

std::vector<LLMToolDefinition> ToolSchemaConverter::toOnDeviceTools(const std::vector<MCPTool>& tools,
                                                                    bool simplifyToolSchemas) {
  std::vector<LLMToolDefinition> out;
  for (const auto& tool : filterModelFacingTools(tools, [](const MCPTool& t) { return t.name; }))
    out.push_back({tool.name, descriptionOf(tool), flattened(tool.inputSchema.toJson(), simplifyToolSchemas)});
  return out;
}

}  // namespace kestrun::agent
