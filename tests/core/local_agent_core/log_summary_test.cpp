#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "core/local_agent_core/local_agent_logger.h"
#include "core/local_agent_core/log_summary.h"

#include <QString>

namespace kestrun::agent {
namespace {

std::string summary(const char* json) { return LogSummary::summarizeToolResult(Json::parse(json)); }

TEST(LogSummary, KnownKeysAreSummarisedInTheirOrder) {
  struct Case {
    const char* name;
    const char* result;
    const char* summary;
  };
  const std::vector<Case> cases = {
      {"keys in the summary's order, unknown keys dropped",
       R"({"result":[1,2],"extra":1,"error":null,"tool_name":"metric_query","success":true,"arguments":{"a":"b"}})",
       R"({"tool_name":"metric_query","success":true,"error":null,"result":{"length":2,"items":[1,2]},"arguments":{"a":"b"}})"},
      {"a long list gives its length only", R"({"result":[1,2,3,4]})", R"({"result":{"length":4}})"},
      {"empty list and map", R"({"result":[],"arguments":{}})", R"({"result":"[]","arguments":"{}"})"},
      {"lists and maps two levels down",
       R"({"result":{"rows":[[1,2]],"meta":{"a":{"b":1}}}})",
       R"j({"result":{"rows":{"length":1,"items":["List(length=2)"]},"meta":{"a":"Map(keys=[b])"}}})j"},
      {"maps at the third level show their keys", R"({"result":{"a":{"b":{"c":1}}}})",
       R"j({"result":{"a":{"b":"Map(keys=[c])"}}})j"},
      {"numbers and booleans stay", R"({"status":200,"timestamp":1.5,"success":false})",
       R"({"status":200,"success":false,"timestamp":1.5})"},
  };
  for (const auto& c : cases) EXPECT_EQ(summary(c.result), c.summary) << c.name;
}

TEST(LogSummary, AResultWithoutKnownKeysIsSummarisedAsAWhole) {
  EXPECT_EQ(summary(R"({"rows":[{"a":1}]})"), "{rows: {length: 1, items: [Map(keys=[a])]}}");
  EXPECT_EQ(summary(R"([1,"two"])"), "{length: 2, items: [1, two]}");
  EXPECT_EQ(summary(R"("plain")"), "plain");
  EXPECT_EQ(summary("null"), "null");
}

TEST(LogSummary, LargeMapsAndLongTextsAreCut) {
  Json big = Json::object();
  for (int i = 0; i < 15; ++i) big["k" + std::to_string(i)] = i;
  const Json summarised = Json::parse(LogSummary::summarizeToolResult(Json{{"result", big}}))["result"];
  EXPECT_EQ(summarised.size(), 13u);
  EXPECT_EQ(summarised["k11"], 11);
  EXPECT_FALSE(summarised.contains("k12"));
  EXPECT_EQ(summarised["..."], "3 more");

  std::string text;
  for (int i = 0; i < 40; ++i) text += i % 2 ? "word\n" : "word\t";  // 200 characters
  const std::string error = Json::parse(LogSummary::summarizeToolResult(Json{{"error", text}}))["error"];
  EXPECT_EQ(error.find('\n'), std::string::npos);
  EXPECT_EQ(error.substr(0, 15), "word word word ");
  EXPECT_EQ(QString::fromStdString(error).size(), 161);
  EXPECT_EQ(error.substr(error.size() - 3), "…");
  // Exactly 160 characters stay whole.
  EXPECT_EQ(Json::parse(LogSummary::summarizeToolResult(Json{{"error", std::string(160, 'x')}}))["error"],
            std::string(160, 'x'));
}

TEST(LocalAgentLogger, RecordsReachTheHostOnlyOnceItInstalledItsFunction) {
  struct Record {
    LocalAgentLogLevel level;
    std::string message;
    std::optional<std::string> error;
    std::optional<std::string> stackTrace;
  };
  std::vector<Record> records;
  getLogger().d("[LocalAgent] before the host");  // the category only
  setLocalAgentLogFunction([&](LocalAgentLogLevel level, const std::string& message,
                               const std::optional<std::string>& error, const std::optional<std::string>& stack) {
    records.push_back({level, message, error, stack});
  });
  getLogger().d("[LocalAgent] step 1");
  getLogger().w("[LocalAgent] slow tool");
  getLogger().e("boom", "#0 main");
  setLocalAgentLogFunction(nullptr);
  getLogger().w("[LocalAgent] after the host");

  ASSERT_EQ(records.size(), 3u);
  EXPECT_EQ(records[0].level, LocalAgentLogLevel::debug);
  EXPECT_EQ(records[0].message, "[LocalAgent] step 1");
  EXPECT_EQ(records[1].level, LocalAgentLogLevel::warning);
  EXPECT_EQ(records[2].level, LocalAgentLogLevel::error);
  EXPECT_EQ(records[2].message, "LocalAgentLoop error");
  EXPECT_EQ(records[2].error, "boom");
  EXPECT_EQ(records[2].stackTrace, "#0 main");
  EXPECT_EQ(getLogger().name(), "local_agent_core");
}

}  // namespace
}  // namespace kestrun::agent
