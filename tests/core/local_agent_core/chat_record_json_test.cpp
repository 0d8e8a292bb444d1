// The stored JSON of chat records: exact key order, lenient defaults of older files, strict failures.
#include <gtest/gtest.h>

#include <QFile>
#include <nlohmann/json.hpp>

#include "core/features/agent/chat/chat_records.h"
#include "core/kernel/errors.h"

namespace kestrun {
namespace {

Json minimalMessage() {
  return Json{{"id", "m1"}, {"type", "assistant"}, {"content", "hi"}, {"status", "completed"},
              {"timestamp", "2025-03-07T09:30:00.000"}};
}

Json conversationOf(std::vector<Json> messages) {
  return Json{{"id", "1"}, {"title", "t"}, {"messages", messages}, {"createdAt", "2025-03-07T09:30:00.000"},
              {"updatedAt", "2025-03-07T09:30:00.000"}};
}

TEST(ChatRecordJson, AConversationWithEveryRecordKindIsWrittenBackByteForByte) {
  QFile file(QStringLiteral(KESTRUN_TEST_FIXTURES "/chat/conversation_every_record.json"));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const std::string stored = file.readAll().toStdString();
  const auto conversation = AgentConversation::fromJson(Json::parse(stored));
  EXPECT_EQ(conversation.toJson().dump(), stored);

  const auto& reply = *conversation.messages[1];
  EXPECT_EQ(reply.processingTime, std::chrono::milliseconds(1500));
  EXPECT_EQ(reply.planSteps[1].status, PlanStepStatus::inProgress);
  EXPECT_EQ(reply.timestamp.microsecond(), 123);
  EXPECT_FALSE(reply.timestamp.isUtc());
  EXPECT_TRUE(reply.toolResults[1]->timestamp.isUtc());
  EXPECT_EQ(conversation.messages[0]->attachments.size(), 6u);
  // The same file read twice gives equal conversations apart from the identity-held records.
  const auto again = AgentConversation::fromJson(Json::parse(stored));
  EXPECT_NE(again, conversation);
  EXPECT_EQ(again.toJson(), conversation.toJson());
}

TEST(ChatRecordJson, KeysOfAWrittenMessageFollowTheStoredOrder) {
  std::vector<std::string> keys;
  const Json written = AgentMessage::fromJson(minimalMessage()).toJson();
  for (const auto& [key, value] : written.items()) keys.push_back(key);
  const std::vector<std::string> expected = {
      "id", "type", "content", "status", "timestamp", "toolResults", "assistantContentBlocks", "pendingToolCalls",
      "processingTime", "currentToolName", "currentToolIndex", "totalTools", "progressPercentage",
      "streamingContent", "isStreaming", "interpretingResults", "attachments", "thinkingSteps",
      "currentToolMessage", "planSteps"};
  EXPECT_EQ(keys, expected);
}

TEST(ChatRecordJson, OlderFilesReadWithTheirDefaults) {
  const auto old = AgentConversation::fromJson(conversationOf({minimalMessage(), minimalMessage(), minimalMessage()}));
  EXPECT_EQ(old.schemaVersion, 1);
  EXPECT_EQ(old.conversationRevision, 3);
  EXPECT_TRUE(old.isActive);
  const Json written = old.toJson();
  EXPECT_EQ(written["schemaVersion"], 1);
  EXPECT_EQ(written["conversationRevision"], 3);
  EXPECT_FALSE(written.contains("context"));
  EXPECT_TRUE(written["lastHydratedAt"].is_null());

  const Json message = written["messages"][0];
  EXPECT_EQ(message["isStreaming"], false);
  EXPECT_EQ(message["toolResults"], Json::array());
  EXPECT_TRUE(message["processingTime"].is_null());
  for (const char* key : {"metadata", "elicitationData", "tokenUsage", "confirmationRequest"})
    EXPECT_FALSE(message.contains(key)) << key;

  Json step = Json{{"id", "1"}, {"title", "a"}, {"status", "in_progress"}};
  EXPECT_EQ(PlanStep::fromJson(step).toJson()["status"], "inProgress");
  step["status"] = "someday";
  EXPECT_EQ(PlanStep::fromJson(step).status, PlanStepStatus::pending);
  EXPECT_EQ(ThinkingStep::fromJson(Json{{"type", "pondering"}, {"title", "t"}, {"timestamp", "2025-03-07"}})->type,
            ThinkingType::reasoning);
  EXPECT_EQ(PendingToolCall::fromJson(Json{{"id", "p"}, {"toolName", "t"}, {"arguments", Json::object()},
                                           {"status", "maybe"}, {"timestamp", "2025-03-07"}})
                ->status,
            ToolCallApprovalStatus::pending);
}

TEST(ChatRecordJson, ContentBlocksReadByTheirType) {
  const auto prompt = AssistantContentBlock::fromJson(Json{{"type", "question_prompt"}});
  const auto* q = dynamic_cast<const AssistantQuestionPromptContentBlock*>(prompt.get());
  ASSERT_NE(q, nullptr);
  EXPECT_EQ(q->model, QuestionPromptWidgetModel{});
  EXPECT_EQ(AssistantContentBlock::fromJson(Json{{"type", "widget"}, {"widgetId", "w"}})->toJson(),
            (Json{{"type", "widget"}, {"widgetId", "w"}}));
  for (const auto& [block, message] : std::vector<std::pair<Json, std::string>>{
           {Json{{"type", "x"}}, "Unknown AssistantContentBlock type: x"},
           {Json{{"text", "a"}}, "Unknown AssistantContentBlock type: null"}}) {
    try {
      AssistantContentBlock::fromJson(block);
      ADD_FAILURE() << message;
    } catch (const ArgumentError& e) {
      EXPECT_EQ(std::string(e.what()), message);
    }
  }
}

TEST(ChatRecordJson, MalformedValuesFailTheWholeConversation) {
  const auto withChange = [](const char* key, Json value) {
    Json m = minimalMessage();
    m[key] = std::move(value);
    return conversationOf({minimalMessage(), m});
  };
  const std::vector<std::pair<const char*, Json>> cases = {
      {"type", withChange("type", "robot")},
      {"status", withChange("status", "done")},
      {"timestamp", withChange("timestamp", "yesterday")},
      {"processingTime", withChange("processingTime", 1.5)},
      {"toolResults", withChange("toolResults", Json::array({"not a map"}))},
      {"block", withChange("assistantContentBlocks", Json::array({Json{{"type", "video"}}}))},
      {"attachment", withChange("attachments", Json::array({Json{{"type", "sleep"}}}))},
      {"tokenUsage", withChange("tokenUsage", Json{{"session", Json::object()}})},
      {"messages", Json{{"id", "1"}, {"title", "t"}, {"createdAt", "2025-03-07"}, {"updatedAt", "2025-03-07"}}},
  };
  for (const auto& [name, conversation] : cases)
    EXPECT_ANY_THROW(AgentConversation::fromJson(conversation)) << name;
}

TEST(ChatRecordJson, DateTimesInFreeMapsAndRecordsKeepTheirForm) {
  AgentMessage m = AgentMessage::fromJson(minimalMessage());
  m.timestamp = DateTime::local(2025, 3, 7, 9, 30, 0, 0, 250);
  m.metadata = Json{{"at", DateTime::local(2025, 3, 7).toIso8601String()}};
  const Json written = m.toJson();
  EXPECT_EQ(written["timestamp"], "2025-03-07T09:30:00.000250");
  EXPECT_EQ(written["metadata"]["at"], "2025-03-07T00:00:00.000");
  const auto read = AgentMessage::fromJson(written);
  EXPECT_EQ(read.timestamp, m.timestamp);
  EXPECT_EQ(read, m);
}

TEST(ConfirmationRequests, StatusIsReadFromTheSelectionWhenMissing) {
  const Json base{{"confirmationId", "c"}, {"confirmationOptions", Json::array({Json{{"id", "y"}, {"label", "Yes"}}})}};
  Json selected = base;
  selected["selectedOptionId"] = "y";
  EXPECT_EQ(ConfirmationRequestData::fromJson(selected).status, ConfirmationRequestStatus::answered);
  selected["status"] = "submitting";
  EXPECT_EQ(ConfirmationRequestData::fromJson(selected).status, ConfirmationRequestStatus::submitting);
  Json unknown = base;
  unknown["status"] = "someday";
  EXPECT_EQ(ConfirmationRequestData::fromJson(unknown).status, ConfirmationRequestStatus::pending);
  EXPECT_THROW(ConfirmationRequestData::fromJson(Json{{"confirmationId", 5}}), TypeError);

  const auto request = ConfirmationRequestData::fromJson(base).withAnswered("y");
  const auto expired = request.expire();
  EXPECT_EQ(expired.status, ConfirmationRequestStatus::expired);
  EXPECT_EQ(expired.selectedOptionId, "y");
  const Json written = request.toJson();
  EXPECT_FALSE(written.contains("confirmationPurpose"));
  EXPECT_EQ(written["confirmationOptions"][0], (Json{{"id", "y"}, {"label", "Yes"}}));
  EXPECT_EQ(ConfirmationRequestData::fromJson(written), request);
  EXPECT_EQ(ConfirmationRequestData::fromJson(written).hash(), request.hash());
}

}  // namespace
}  // namespace kestrun
