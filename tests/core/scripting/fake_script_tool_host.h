#pragma once
// Test helpers for script runs: a tool host with realistic answers for list_tags and metric_query that
// fails on demand and records every call, registered in the service container while it lives; and an
// installed agent configuration with an alias table of the test's choosing.
#include <QObject>
#include <QThread>
#include <QtConcurrent/QtConcurrentRun>
#include <functional>
#include <mutex>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "core/features/scripting/tools/script_tool_host.h"
#include "core/kernel/service_container.h"
#include "core/local_agent_core/config/agent_config.h"
#include "core/local_agent_core/config/agent_config_service.h"

namespace kestrun::testing {

class FakeScriptToolHost final : public ScriptToolHost {
 public:
  struct Call {
    std::string tool;
    Json arguments;
    QThread* thread;
  };

  agent::ToolExecutionResult execute(const std::string& toolName, const Json& arguments) override {
    std::function<void()> hook;
    {
      std::lock_guard lock(mutex_);
      calls_.push_back({toolName, arguments, QThread::currentThread()});
      hook = beforeAnswer;
    }
    if (hook) hook();
    agent::ToolExecutionResult result;
    result.toolName = toolName;
    result.arguments = arguments;
    if (failing.contains(toolName))
      result.error = "No data for the requested range";
    else if (toolName == "list_tags")
      result.data = tags();
    else if (toolName == "metric_query")
      result.data = Json::parse(R"({"rows": [
          {"date": "2024-03-01T00:00:00.000", "training.distance": 12450.0, "training.duration": 3720},
          {"date": "2024-03-02T00:00:00.000", "training.distance": 8015.5, "training.duration": 2405}],
        "count": 2})");
    else
      result.error = "Unknown tool: " + toolName;
    return result;
  }
  QObject* executionContext() const override { return context; }

  static Json tags() {
    return Json::parse(R"([{"tagId": "t-race", "name": "Race", "id": "t-race"},
                           {"tagId": "t-sick", "name": "Sick", "id": "t-sick"}])");
  }
  std::vector<Call> calls() const {
    std::lock_guard lock(mutex_);
    return calls_;
  }
  std::vector<std::string> toolsCalled() const {
    std::vector<std::string> names;
    for (const auto& call : calls()) names.push_back(call.tool);
    return names;
  }

  std::set<std::string> failing;       // tools that answer an error
  QObject* context = nullptr;          // the thread the host wants, none: any
  std::function<void()> beforeAnswer;  // runs inside each call, before the answer

 private:
  mutable std::mutex mutex_;
  std::vector<Call> calls_;
};

// The host registered as the app's tool host for as long as this lives.
class RegisteredToolHost {
 public:
  RegisteredToolHost() : host(std::make_shared<FakeScriptToolHost>()) {
    ServiceContainer::instance().put<ScriptToolHost>(host);
  }
  ~RegisteredToolHost() { ServiceContainer::instance().remove<ScriptToolHost>(); }
  RegisteredToolHost(const RegisteredToolHost&) = delete;
  RegisteredToolHost& operator=(const RegisteredToolHost&) = delete;
  FakeScriptToolHost* operator->() const { return host.get(); }

  std::shared_ptr<FakeScriptToolHost> host;
};

// An agent configuration with this alias table installed for as long as this lives; the built-in table
// comes back afterwards.
class InstalledToolAliases {
 public:
  explicit InstalledToolAliases(const Json& aliases) {
    service().resetForTesting();
    Json document = agent::AgentConfig::defaults().toJson();
    document["version"] = "served";
    document["tools"]["aliases"] = aliases;
    service().initialize(
        nullptr, [document](const std::string&, const auto&) { return QtFuture::makeReadyFuture(document); }, nullptr);
    auto fetched = service().fetchConfig();
    fetched.waitForFinished();
  }
  ~InstalledToolAliases() { service().resetForTesting(); }
  InstalledToolAliases(const InstalledToolAliases&) = delete;
  InstalledToolAliases& operator=(const InstalledToolAliases&) = delete;

 private:
  static agent::AgentConfigService& service() { return *agent::AgentConfigService::instance(); }
};

}  // namespace kestrun::testing
