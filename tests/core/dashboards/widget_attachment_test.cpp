// The widget kind of the agent's attachments: its stored and context forms and its reading.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "core/features/agent/attachments/models/agent_attachment.h"
#include "core/kernel/errors.h"
#include "dashboard_test_support.h"

namespace kestrun {
namespace {

TEST(AiPanelsAttachment, WidgetAttachmentForms) {
  const auto spec = test::widgetAt("w9", 0, 0, 4, 3, "chart");
  const auto a = WidgetAttachment::fromSpecification(spec);
  EXPECT_EQ(a->id(), "w9");
  EXPECT_EQ(a->type(), AgentAttachmentType::widget);
  EXPECT_EQ(a->getDisplayName(), "Widget: Widget w9");
  EXPECT_EQ(a->getPreviewText("dd.MM.yyyy"), "Widget w9");

  const Json context = a->toContextJson();
  std::vector<std::string> keys;
  for (const auto& [k, v] : context.items()) keys.push_back(k);
  EXPECT_EQ(keys, (std::vector<std::string>{"type", "id", "widgetName", "widgetType", "widgetConfig"}));
  EXPECT_EQ(context["type"], "widget");
  EXPECT_EQ(context["widgetType"], "chart");
  EXPECT_EQ(context["widgetConfig"], spec.toMap());

  const Json stored = a->toJson();
  keys.clear();
  for (const auto& [k, v] : stored.items()) keys.push_back(k);
  EXPECT_EQ(keys, (std::vector<std::string>{"type", "id", "widgetId", "widgetName", "widgetType", "widgetConfig",
                                            "metadata"}));
  EXPECT_TRUE(stored["metadata"].is_object() && stored["metadata"].empty());

  const auto read = WidgetAttachment::fromJson(stored);
  EXPECT_EQ(read->toJson(), stored);

  const auto bare = WidgetAttachment::fromJson(Json{{"type", "widget"}, {"id", "ignored"}, {"widgetId", "w1"},
                                                    {"widgetName", "Sleep"}});
  EXPECT_EQ(bare->id(), "w1");
  EXPECT_EQ(bare->toContextJson(), (Json{{"type", "widget"}, {"id", "w1"}, {"widgetName", "Sleep"}}));
}

TEST(AiPanelsAttachment, ReadingRefusesWrongKindsAndUnknownTypes) {
  EXPECT_THROW(WidgetAttachment::fromJson(Json{{"widgetName", "x"}}), TypeError);
  EXPECT_THROW(WidgetAttachment::fromJson(Json{{"widgetId", 3}, {"widgetName", "x"}}), TypeError);
  EXPECT_THROW(WidgetAttachment::fromJson(Json{{"widgetId", "w"}, {"widgetName", "x"}, {"widgetConfig", "{}"}}),
               TypeError);
  EXPECT_EQ(agentAttachmentTypeFromValue("planned_training_session"), AgentAttachmentType::plannedTrainingSession);
  try {
    agentAttachmentTypeFromValue("sleep");
    FAIL();
  } catch (const ArgumentError& e) {
    EXPECT_STREQ(e.what(), "Unknown attachment type: sleep");
  }
}

}  // namespace
}  // namespace kestrun
