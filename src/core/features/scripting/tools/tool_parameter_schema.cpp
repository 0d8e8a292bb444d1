#include "core/features/scripting/tools/tool_parameter_schema.h"

namespace kestrun {

const std::vector<ToolParameterSchema>& namedParamToolSchemas() {
  static const std::vector<ToolParameterSchema> schemas = {
      {"metric_query",
       {{"metrics", "List<String>", true},
        {"dateRange", "Map<String, dynamic>?", false},
        {"filters", "List<Map<String, dynamic>>?", false},
        {"rollupType", "String?", false},
        {"rollupTimeframe", "String?", false},
        {"limit", "int?", false},
        {"orderBy", "String?", false},
        {"orderDirection", "String?", false}},
       "Query Kestrun metrics with flexible date ranges and filters"},
      {"sqlite_query",
       {{"sql", "String", true}, {"parameters", "List<dynamic>?", false}, {"skipValidation", "bool?", false}},
       "Execute read-only SQLite queries on the local database"},
      {"list_metrics",
       {{"metric", "String?", false},
        {"domain", "String?", false},
        {"integration", "String?", false},
        {"onlyAvailable", "bool?", false},
        {"search", "String?", false}},
       "Discover available metrics in the user's database"},
      {"list_tags", {}, "Get all user-defined tags as [{tagId, name}, ...] (id is a legacy alias of tagId)"},
      {"create_tag",
       {{"name", "String", true}, {"color", "String?", false}, {"integration", "String?", false}},
       "Create a tag (or return existing tagId if the name already exists, idempotent)"},
      {"assign_tag",
       {{"tagId", "String", true},
        {"dates", "List<String>?", false},
        {"sessionIds", "List<String>?", false},
        {"templateIds", "List<String>?", false},
        {"comment", "String?", false}},
       "Assign a tag to dates, sessions, or templates"},
      {"remove_tag",
       {{"tagId", "String", true},
        {"dates", "List<String>?", false},
        {"sessionIds", "List<String>?", false},
        {"templateIds", "List<String>?", false}},
       "Remove a tag from dates, sessions, or templates"},
      {"get_planned_sessions",
       {{"startDate", "String?", false}, {"endDate", "String?", false}},
       "Get planned training sessions for a date range"},
      {"delete_planned_session", {{"sessionId", "String", true}}, "Delete a planned training session"},
      {"delete_training_template", {{"templateId", "String", true}}, "Delete a training template"},
      {"list_sport_types", {}, "Get available sport types for the user"},
      {"get_training_session", {{"sessionId", "String", true}}, "Get a specific training session by ID"},
  };
  return schemas;
}

const std::vector<std::string>& mapArgumentToolNames() {
  static const std::vector<std::string> names = {"create_or_update_dashboard_widget", "create_training_template",
                                                 "list_training_templates", "schedule_training_session",
                                                 "list_scheduled_sessions"};
  return names;
}

const ToolParameterSchema* namedParamToolSchema(std::string_view toolName) {
  for (const auto& schema : namedParamToolSchemas())
    if (schema.name == toolName) return &schema;
  return nullptr;
}

}  // namespace kestrun
