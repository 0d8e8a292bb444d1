#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "core/features/agent/tools/get_readiness_tool.h"
#include "core/features/agent/tools/get_training_session_tool.h"
#include "core/kernel/errors.h"
#include "core/kernel/service_container.h"

namespace kestrun::agent {
namespace {

Json storedSession() {
  return Json::parse(R"({
    "training.id": "s1",
    "training.hr_average": 142,
    "training.hr_samples": [120, 130],
    "training.laps": [{"lap": 1, "power_samples": [200, 210], "power_average": 205}, {"lap": 2}],
    "script.extra": {"deep": {"cadence_samples": [1], "kept": true}},
    "_script_processing_errors_Bad script": ["boom"]
  })");
}

TrainingSessionAsMap fakeSessions(std::vector<std::string>* asked = nullptr) {
  return [asked](const std::string& id) -> std::optional<Json> {
    if (asked) asked->push_back(id);
    if (id == "s1") return storedSession();
    if (id == "broken") throw std::runtime_error("store closed");
    return std::nullopt;
  };
}

TEST(SessionTool, AnswersTheSessionMapWithoutSampleSeries) {
  std::vector<std::string> asked;
  const Json answer = getTrainingSessionToolWith(fakeSessions(&asked), {{"sessionId", "s1"}});
  EXPECT_EQ(answer["success"], true);
  EXPECT_EQ(answer["message"], "Training session retrieved successfully (summary data only, no time-series samples)");
  EXPECT_EQ(answer["data"], Json::parse(R"({
    "training.id": "s1",
    "training.hr_average": 142,
    "training.laps": [{"lap": 1, "power_average": 205}, {"lap": 2}],
    "script.extra": {"deep": {"kept": true}},
    "_script_processing_errors_Bad script": ["boom"]
  })"));
  EXPECT_EQ(asked, std::vector<std::string>{"s1"});
}

TEST(SessionTool, AnswersEachFailureWithItsEnvelope) {
  struct Case {
    Json arguments;
    std::string error;
    std::string message;
  };
  const std::string missing = "Session ID is required to fetch training session data";
  const std::string internal = "Failed to retrieve training session due to an internal error";
  const Case cases[] = {
      {Json::object(), "Missing or empty sessionId parameter", missing},
      {{{"sessionId", nullptr}}, "Missing or empty sessionId parameter", missing},
      {{{"sessionId", ""}}, "Missing or empty sessionId parameter", missing},
      {{{"sessionId", "nope"}}, "Training session not found", "No training session found with the specified ID"},
      {{{"sessionId", 42}}, "\"sessionId\" must be a text, got number", internal},
      {{{"sessionId", "broken"}}, "store closed", internal},
  };
  for (const auto& c : cases) {
    const Json answer = getTrainingSessionToolWith(fakeSessions(), c.arguments);
    EXPECT_EQ(answer, (Json{{"success", false}, {"error", c.error}, {"message", c.message}})) << c.arguments.dump();
  }
}

ReadinessReading reading() {
  ReadinessReading r;
  r.score = 72;
  r.level = ReadinessReading::Level::good;
  r.sleep = 80;
  r.restingHeartRate = 65;
  r.tsb = -4;
  return r;
}

TEST(ReadinessTool, WritesTheScoreFactorsAndInsightsAsText) {
  const DateTime now = DateTime::local(2026, 3, 4, 9, 30);
  DateTime askedFor;
  auto calculate = [&](ReadinessReading r) {
    return [&askedFor, r](const DateTime& at) {
      askedFor = at;
      return r;
    };
  };
  EXPECT_EQ(getReadinessText(calculate(reading()), now),
            "Readiness: 72/100 (Good)\n\nFactors:\n  Sleep: 80\n  HRV: unavailable\n  RHR: 65\n  TSB: -4");
  EXPECT_EQ(askedFor, now);

  ReadinessReading full = reading();
  full.level = ReadinessReading::Level::reduced;
  full.hrv = 55;
  full.advice = "Keep it easy today.";
  full.insights = {"Short sleep", "HRV below baseline"};
  EXPECT_EQ(getReadinessText(calculate(full), now),
            "Readiness: 72/100 (Reduced)\nRecommendation: Keep it easy today.\n\nFactors:\n  Sleep: 80\n  HRV: 55\n"
            "  RHR: 65\n  TSB: -4\n\nInsights:\n  - Short sleep\n  - HRV below baseline");

  const std::pair<ReadinessReading::Level, std::string> labels[] = {{ReadinessReading::Level::optimal, "(Optimal)"},
                                                                     {ReadinessReading::Level::poor, "(Poor)"}};
  for (const auto& [level, label] : labels) {
    ReadinessReading r = reading();
    r.level = level;
    EXPECT_NE(getReadinessText(calculate(r), now).find(label), std::string::npos) << label;
  }
}

TEST(ReadinessTool, FailuresAreTheTextOfTheAnswer) {
  const auto noInputs = [](const DateTime&) -> ReadinessReading { throw StateError("No element"); };
  EXPECT_EQ(getReadinessText(noInputs, DateTime::local(2026, 3, 4)),
            "Error retrieving readiness score: Bad state: No element");
  // Until the daily-activity side registers its calculator the tool says so, as a successful answer.
  ASSERT_FALSE(ServiceContainer::instance().isRegistered<ReadinessCalculator>());
  EXPECT_EQ(getReadinessTool(Json::object()), "Error retrieving readiness score: readiness is not available");
}

}  // namespace
}  // namespace kestrun::agent
