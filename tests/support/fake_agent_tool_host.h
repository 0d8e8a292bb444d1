#pragma once
// The tool host as the app's start-up fills it: the 22 agent tools, and a second entry under the legacy
// name of each tool that has one. Tools never run here; tests complete announced calls themselves.
#include <string>
#include <vector>

#include "core/local_agent_core/tools/mcp_tool.h"
#include "core/local_agent_core/tools/tool_aliases.h"

namespace kestrun::test {

class FakeAgentToolHost : public agent::LocalAgentToolHost {
 public:
  std::vector<std::string> registeredToolNames() const override {
    std::vector<std::string> names;
    for (const char* name : {"sqlite_query", "metric_query", "create_training_template", "list_training_templates",
                             "schedule_training_session", "list_sport_types", "list_tags", "list_metrics",
                             "get_readiness", "assign_tag", "remove_tag", "create_tag", "delete_training_template",
                             "delete_planned_session", "update_training_template", "update_planned_session",
                             "get_planned_sessions", "list_scheduled_sessions", "get_training_session",
                             "create_or_update_dashboard_widget", "run_code", "get_skill"})
      for (const auto& wrapper : agent::wrapperNamesFor(name)) names.push_back(wrapper);
    return names;
  }
};

}  // namespace kestrun::test
