#include "core/features/agent/tools/agent_app_tool_table.h"

#include "core/features/agent/local/skills/skill_store.h"
#include "core/features/agent/tools/get_readiness_tool.h"
#include "core/features/agent/tools/get_training_session_tool.h"
#include "core/features/agent/tools/list_metrics_tool.h"
#include "core/features/agent/tools/metric_query_tool.h"
#include "core/features/agent/tools/run_code/sandboxed_code_executor.h"
#include "core/features/agent/tools/sqlite_query_tool.h"

namespace kestrun::agent {

const std::vector<AgentAppTool>& agentAppToolTable() {
  using enum AgentToolClass;
  static const std::vector<AgentAppTool> table = {
      {"sqlite_query", sqliteQueryTool, false, read},
      {"metric_query", metricQueryTool, true, read},
      {"create_training_template", {}, false, write},
      {"list_training_templates", {}, false, read},
      {"schedule_training_session", {}, false, write},
      {"list_sport_types", {}, true, read},
      {"list_tags", {}, true, read},
      {"list_metrics", listMetricsTool, true, read},
      {"get_readiness", getReadinessTool, false, read},
      {"assign_tag", {}, false, write},
      {"remove_tag", {}, true, write},
      {"create_tag", {}, false, write},
      {"delete_training_template", {}, false, write},
      {"delete_planned_session", {}, false, write},
      {"update_training_template", {}, false, write},
      {"update_planned_session", {}, false, write},
      {"get_planned_sessions", {}, false, read},
      {"list_scheduled_sessions", {}, false, read},
      {"get_training_session", getTrainingSessionTool, true, read},
      {"create_or_update_dashboard_widget", {}, false, write},
      {"run_code", runCodeTool, false, read},
      {"get_skill", kestrun::getSkillTool, false, read},
  };
  return table;
}

}  // namespace kestrun::agent
