// The six attachment kinds: stored and context forms, labels and previews.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "core/features/agent/attachments/models/agent_attachment.h"
#include "core/kernel/errors.h"

namespace kestrun {
namespace {

std::vector<std::string> keysOf(const Json& map) {
  std::vector<std::string> out;
  for (const auto& [key, value] : map.items()) out.push_back(key);
  return out;
}

using Keys = std::vector<std::string>;

TEST(ChatAttachments, EveryKindHasItsFormsAndLabels) {
  const DateTime day = DateTime::local(2025, 3, 7, 18, 15);
  struct Case {
    AgentAttachmentPtr attachment;
    Keys stored;
    Keys context;
    std::string label;
    std::string preview;  // with the date format "dd.MM.yyyy"
  };
  const std::vector<Case> cases = {
      {std::make_shared<TrainingSessionAttachment>(
           TrainingSessionAttachment::Fields{"s1", std::nullopt, day, std::nullopt, 10000.0, 45, "garmin"}),
       {"type", "id", "trainingSessionId", "sportType", "startTime", "distance", "durationMinutes", "integration",
        "metadata"},
       {"type", "id", "sportType", "startTime", "durationMinutes", "distance"},
       "Training: Session \u2022 2025-03-07",
       "Training on 07.03.2025"},
      {std::make_shared<SleepDataAttachment>(
           SleepDataAttachment::Fields{"n1", day, day.addDays(1), 430, "82/100", 82, "oura"}),
       {"type", "id", "sleepSessionId", "sleepStart", "sleepEnd", "totalSleepMinutes", "sleepQuality", "sleepScore",
        "integration", "metadata"},
       {"type", "id", "sleepStart", "sleepEnd", "totalSleepMinutes", "sleepQuality"},
       "Sleep: 2025-03-07",
       "Sleep on 07.03.2025"},
      {std::make_shared<DailyActivityAttachment>(DailyActivityAttachment::Fields{day, 12000}),
       {"type", "id", "date", "steps", "metadata"},
       {"type", "date", "steps"},
       "Activity: 2025-03-07",
       "Daily activity on 07.03.2025"},
      {std::make_shared<WidgetAttachment>("w1", "Weekly load", "chart"),
       {"type", "id", "widgetId", "widgetName", "widgetType", "metadata"},
       {"type", "id", "widgetName", "widgetType"},
       "Widget: Weekly load",
       "Weekly load"},
      {std::make_shared<TrainingSessionTemplateAttachment>(
           TrainingSessionTemplateAttachment::Fields{"tp1", "Threshold", "run", 3}),
       {"type", "id", "templateId", "templateName", "workoutType", "phaseCount", "metadata"},
       {"type", "id", "templateName", "workoutType", "phaseCount"},
       "Template: Threshold",
       "Threshold"},
      {std::make_shared<PlannedTrainingSessionAttachment>(
           PlannedTrainingSessionAttachment::Fields{"pl1", "Tempo run", day, "tp1"}),
       {"type", "id", "plannedSessionId", "sessionName", "scheduledDate", "templateId", "metadata"},
       {"type", "id", "sessionName", "scheduledDate", "templateId"},
       "Tempo run \u2022 2025-03-07",
       "Tempo run on 07.03.2025"},
  };
  for (const auto& c : cases) {
    const auto& a = *c.attachment;
    const std::string kind(agentAttachmentWireName(a.type()));
    EXPECT_EQ(keysOf(a.toJson()), c.stored) << kind;
    EXPECT_EQ(keysOf(a.toContextJson()), c.context) << kind;
    EXPECT_EQ(a.toJson()["metadata"], Json::object()) << kind;
    EXPECT_EQ(a.getDisplayName(), c.label) << kind;
    EXPECT_EQ(a.getPreviewText("dd.MM.yyyy"), c.preview) << kind;
    // Read back from the stored form, the attachment writes the same form again.
    EXPECT_EQ(AgentAttachment::fromJson(a.toJson())->toJson(), a.toJson()) << kind;
  }
  EXPECT_EQ(cases[0].attachment->toJson()["sportType"], nullptr);
  EXPECT_EQ(cases[2].attachment->id(), "daily_activity_2025-03-07");
  EXPECT_EQ(cases[5].attachment->getPreviewText(""), "Tempo run on 2025-03-07");
}

TEST(ChatAttachments, ReadingDerivesIdsAndKeepsTags) {
  const Json stored{{"type", "daily_activity"}, {"id", "ignored"}, {"date", "2025-03-07T00:00:00.000"},
                    {"tags", Json::array({Json{{"tagId", "t1"}, {"name", "Race"}}})}};
  const auto read = AgentAttachment::fromJson(stored);
  EXPECT_EQ(read->id(), "daily_activity_2025-03-07");
  EXPECT_EQ(read->toJson()["tags"], stored["tags"]);

  try {
    AgentAttachment::fromJson(Json{{"type", "sleep"}});
    ADD_FAILURE();
  } catch (const ArgumentError& e) {
    EXPECT_EQ(std::string(e.what()), "Unknown attachment type: sleep");
  }
  EXPECT_THROW(AgentAttachment::fromJson(Json{{"sleepSessionId", "n"}}), TypeError);
  EXPECT_ANY_THROW(AgentAttachment::fromJson(
      Json{{"type", "sleep_data"}, {"sleepSessionId", "n"}, {"sleepStart", "last night"}, {"sleepEnd", "2025-03-07"}}));
  EXPECT_THROW(AgentAttachment::fromJson(Json{{"type", "training_session_template"}, {"templateId", "t"}}), TypeError);
}

}  // namespace
}  // namespace kestrun
