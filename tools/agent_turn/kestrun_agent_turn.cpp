// kestrun-agent-turn: runs one agent turn against a chat-model server with fake tools and prints every
// agent event, so a model server (or the scripted fake) can be tried without the app.
//
//   kestrun-agent-turn --base <url> [--model <name>] [--format openai|anthropic] [--key <key>] "<question>"
//
// The key may also come from KESTRUN_AGENT_KEY. Exit status: 0 when the turn ended normally, 1 when it
// ended with an error, 2 for a usage error.
#include <QCoreApplication>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <optional>
#include <string>

#include "core/agent_settings/local_agent_settings.h"
#include "core/features/agent/agent/agent.h"
#include "core/features/agent/local/convert_history.h"
#include "core/features/agent/local/llm/anthropic_provider.h"
#include "core/features/agent/local/llm/openai_compatible_provider.h"
#include "core/features/agent/mcp/mcp.h"
#include <nlohmann/json.hpp>
#include "core/local_agent_core/llm/llm_provider.h"

namespace {

using kestrun::Json;

// Fake tools over a small, fixed data set: no database is opened.
std::shared_ptr<kestrun::agent::MCP> fakeTools() {
  auto mcp = std::make_shared<kestrun::agent::MCP>();
  mcp->registerTool("list_metrics", [](const Json&) {
    return Json{{"sleep", Json::array({Json{{"key", "sleep.sleep_score"}, {"kind", "measure"}},
                                      Json{{"key", "sleep.total_sleep_seconds"}, {"kind", "measure"}}})},
                {"training", Json::array({Json{{"key", "training.distance"}, {"kind", "measure"}, {"unit", "m"}}})}};
  });
  mcp->registerTool("metric_query", [](const Json&) {
    return Json::array({Json{{"date", "2026-01-12"}, {"sleep.sleep_score", 81}},
                        Json{{"date", "2026-01-13"}, {"sleep.sleep_score", 77}}});
  });
  mcp->registerTool("list_tags", [](const Json&) { return Json::array({Json{{"name", "race"}}}); });
  return mcp;
}

std::shared_ptr<kestrun::agent::LLMProvider> providerFor(const std::string& format, const std::string& base,
                                                         const std::string& model, const std::string& key) {
  if (format == "anthropic") {
    kestrun::agent::AnthropicConfig config;
    config.baseUrl = base;
    config.model = model;
    config.apiKey = key;
    return std::make_shared<kestrun::agent::AnthropicProvider>(config);
  }
  kestrun::agent::OpenAICompatibleConfig config;
  config.baseUrl = base;
  config.model = model;
  if (!key.empty()) config.apiKey = key;
  return std::make_shared<kestrun::agent::OpenAICompatibleProvider>(config);
}

void print(const std::string& line) {
  std::cout << line << "\n";
  std::cout.flush();
}

int usage() {
  std::cerr << "usage: kestrun-agent-turn --base <url> [--model <name>] [--format openai|anthropic] "
               "[--key <key>] \"<question>\"\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  std::string base, model = "default", format = "openai", question;
  std::string key = std::getenv("KESTRUN_AGENT_KEY") ? std::getenv("KESTRUN_AGENT_KEY") : "";
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const bool hasValue = i + 1 < argc;
    if (arg == "--base" && hasValue) base = argv[++i];
    else if (arg == "--model" && hasValue) model = argv[++i];
    else if (arg == "--format" && hasValue) format = argv[++i];
    else if (arg == "--key" && hasValue) key = argv[++i];
    else if (!arg.starts_with("--") && question.empty()) question = arg;
    else return usage();
  }
  if (base.empty() || question.empty() || (format != "openai" && format != "anthropic")) return usage();

  kestrun::AgentDataContext noData;
  noData.integrationsWithData = [] { return std::vector<std::string>{}; };
  noData.listSportTypes = [](const Json&) { return Json::object(); };
  kestrun::Agent agent(kestrun::agent::NotReadyProvider::instance(), fakeTools(),
                       [](const Json& history) { return kestrun::convertHistory(history); }, noData);
  agent.updateProvider(providerFor(format, base, model, key), kestrun::kDefaultAgentContextSize);

  int status = 0;
  std::string answer;
  auto turn = agent.runTurn(std::nullopt, "kestrun-agent-turn", Json::array(), question);
  QObject::connect(turn.get(), &kestrun::AgentTurnStream::eventReceived, &app, [&](const kestrun::SSEEvent& e) {
    using T = kestrun::SSEEventType;
    switch (e.type) {
      case T::assistantTextDelta:
        answer += e.delta.value_or("");
        return;  // printed whole when the message is done
      case T::assistantMessageDone:
        if (!answer.empty()) print("answer: " + answer);
        answer.clear();
        break;
      case T::toolInstruction: {
        const std::string tool = e.tool.value_or("");
        print("tool call: " + tool + " " + e.toolInput.value_or(Json::object()).dump());
        agent.executeTool(e.toolInput.value_or(Json::object()), e.toolCallId.value_or(""), tool)
            .then(&app, [](const kestrun::agent::ToolExecutionResult& r) {
              print("tool result: " + r.toolName + (r.success() ? " ok" : " failed: " + r.error.value_or("")));
            });
        return;
      }
      case T::error:
        status = 1;
        print("error: " + e.message.value_or(""));
        return;
      default:
        break;
    }
    print("event: " + std::string(kestrun::toName(e.type)));
  });
  QObject::connect(turn.get(), &kestrun::AgentTurnStream::failed, &app, [&](const QString& message) {
    status = 1;
    print("failed: " + message.toStdString());
  });
  QObject::connect(turn.get(), &kestrun::AgentTurnStream::finished, &app, [&] {
    if (!answer.empty()) print("answer: " + answer);
    QTimer::singleShot(0, &app, [&] { app.exit(status); });
  });
  return app.exec();
}
