// The chat's records as values: factories, copies, conversation operations and interruption marking.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "core/features/agent/chat/agent_id_generator.h"
#include "core/features/agent/chat/chat_records.h"
#include "core/kernel/clock.h"

namespace kestrun {
namespace {

class ChatRecords : public ::testing::Test {
 protected:
  void SetUp() override { setClock(clock_); }
  void TearDown() override { setClock(nullptr); }

  static AgentMessage message(AgentMessageType type, AgentMessageStatus status, std::string content = "text") {
    AgentMessage m = type == AgentMessageType::user ? AgentMessage::user(std::move(content)) : AgentMessage::assistant();
    if (type != AgentMessageType::user) m.content = std::move(content);
    m.type = type;
    m.status = status;
    return m;
  }

  static PendingToolCallPtr call(const std::string& id, ToolCallApprovalStatus status) {
    auto c = std::make_shared<PendingToolCall>();
    c->id = id;
    c->toolName = "create_tag";
    c->status = status;
    return c;
  }

  static ConfirmationRequestData question(ConfirmationRequestStatus status) {
    ConfirmationRequestData q{"c1", std::nullopt, "Delete it?", {{"yes", "Yes", std::nullopt}}, std::nullopt, status};
    return q;
  }

  std::shared_ptr<FakeClock> clock_ = std::make_shared<FakeClock>(DateTime::local(2025, 3, 7, 9, 30));
};

TEST_F(ChatRecords, FactoriesGiveTheirKindsAndANewConversationStartsAtRevisionZero) {
  const auto user = AgentMessage::user("hi");
  EXPECT_EQ(user.id.rfind("user_", 0), 0u);
  EXPECT_EQ(user.status, AgentMessageStatus::sent);
  EXPECT_FALSE(user.isStreaming);
  const auto reply = AgentMessage::assistant();
  EXPECT_EQ(reply.id.rfind("assistant_", 0), 0u);
  EXPECT_EQ(reply.status, AgentMessageStatus::streaming);
  EXPECT_TRUE(reply.isStreaming);
  EXPECT_EQ(reply.content, "");
  const auto error = AgentMessage::error("boom", Json{{"code", 5}});
  EXPECT_EQ(error.status, AgentMessageStatus::failed);
  EXPECT_EQ((*error.metadata)["code"], 5);

  const auto c = AgentConversation::create("Chat");
  EXPECT_EQ(c.conversationRevision, 0);
  EXPECT_EQ(c.schemaVersion, 2);
  EXPECT_TRUE(c.isActive);
  EXPECT_EQ(c.createdAt, c.updatedAt);
  EXPECT_EQ(c.id, std::to_string(clock_->now().millisecondsSinceEpoch()));
}

TEST_F(ChatRecords, IdsOfTheSameMillisecondDifferByTheirCounter) {
  const auto a = AgentIdGenerator::generate("user");
  const auto b = AgentIdGenerator::generate("user");
  EXPECT_NE(a, b);
  const auto prefix = "user_" + std::to_string(clock_->now().millisecondsSinceEpoch()) + "_";
  EXPECT_EQ(a.rfind(prefix, 0), 0u);
  EXPECT_EQ(b.rfind(prefix, 0), 0u);
  const auto counterOf = [&](const std::string& id) { return std::stoll(id.substr(prefix.size())); };
  EXPECT_EQ(counterOf(b), counterOf(a) + 1);
}

TEST_F(ChatRecords, CopyTellsAFieldLeftAloneFromOneGivenAsAbsent) {
  auto m = AgentMessage::assistant();
  m.currentToolName = "metric_query";
  m.streamingContent = "partial";
  const auto kept = m.copyWith({.content = std::string("done")});
  EXPECT_EQ(kept.currentToolName, "metric_query");
  EXPECT_EQ(kept.streamingContent, "partial");
  EXPECT_EQ(kept.content, "done");

  AgentMessage::Changes clear;
  clear.currentToolName = std::optional<std::string>();
  const auto cleared = m.copyWith(clear);
  EXPECT_FALSE(cleared.currentToolName.has_value());
  EXPECT_EQ(cleared.streamingContent, "partial");
  EXPECT_EQ(cleared.timestamp, m.timestamp);
  EXPECT_EQ(cleared.id, m.id);
}

TEST_F(ChatRecords, EqualityIsByValueExceptForRecordsHeldByIdentity) {
  auto a = AgentMessage::user("hi");
  a.metadata = Json{{"a", 1}, {"b", 2}};
  auto b = a;
  b.metadata = Json{{"b", 2}, {"a", 1}};  // the same map in another key order
  EXPECT_EQ(a, b);
  EXPECT_EQ(a.hash(), b.hash());

  auto result = std::make_shared<AgentToolResult>();
  result->toolName = "t";
  auto sameContent = std::make_shared<AgentToolResult>(*result);
  a.toolResults = {result};
  b.toolResults = {sameContent};
  EXPECT_NE(a, b);  // separately built tool results are different records
  b.toolResults = {result};
  EXPECT_EQ(a, b);

  a.assistantContentBlocks = {std::make_shared<AssistantTextContentBlock>("x")};
  b.assistantContentBlocks = {std::make_shared<AssistantTextContentBlock>("x")};
  EXPECT_EQ(a, b);  // content blocks compare by value
}

TEST_F(ChatRecords, SettledConversationIsReturnedUnchangedByMarkInterruptedTurns) {
  auto c = AgentConversation::create("Chat")
               .addMessage(message(AgentMessageType::user, AgentMessageStatus::sent))
               .addMessage(message(AgentMessageType::assistant, AgentMessageStatus::completed));
  clock_->advance(std::chrono::minutes(5));
  const auto marked = c.markInterruptedTurns();
  EXPECT_EQ(marked, c);
  EXPECT_EQ(marked.conversationRevision, 2);
  EXPECT_EQ(marked.updatedAt, c.updatedAt);
}

TEST_F(ChatRecords, AStreamingReplyIsCancelledWithTheNoticeOnce) {
  const auto streaming = message(AgentMessageType::assistant, AgentMessageStatus::streaming, "Half an answer")
                             .copyWith({.currentToolMessage = std::optional<std::string>("Running"),
                                        .streamingContent = std::optional<std::string>("Half")});
  const auto marked = streaming.markInterrupted();
  EXPECT_EQ(marked.status, AgentMessageStatus::cancelled);
  EXPECT_EQ(marked.content, std::string("Half an answer\n\n") + kInterruptedTurnNotice);
  EXPECT_FALSE(marked.isStreaming);
  EXPECT_FALSE(marked.streamingContent.has_value());
  EXPECT_FALSE(marked.currentToolMessage.has_value());
  EXPECT_EQ((*marked.metadata)["wasInterrupted"], true);
  EXPECT_EQ((*marked.metadata)["previousStatus"], "streaming");
  EXPECT_EQ((*marked.metadata)["interruptedAt"], "2025-03-07T09:30:00.000");
  EXPECT_FALSE(marked.needsInterruptionMarker());

  const auto empty = message(AgentMessageType::assistant, AgentMessageStatus::processing, "").markInterrupted();
  EXPECT_EQ(empty.content, kInterruptedTurnNotice);
  auto already = message(AgentMessageType::assistant, AgentMessageStatus::streaming,
                         std::string("Before. ") + kInterruptedTurnNotice);
  EXPECT_EQ(already.markInterrupted().content, already.content);
}

TEST_F(ChatRecords, WhatNeedsAMarker) {
  struct Case {
    const char* name;
    AgentMessage message;
    bool needs;
  };
  auto withCalls = message(AgentMessageType::assistant, AgentMessageStatus::completed);
  withCalls.pendingToolCalls = {call("p", ToolCallApprovalStatus::pending), call("a", ToolCallApprovalStatus::approved)};
  auto answered = message(AgentMessageType::assistant, AgentMessageStatus::completed);
  answered.confirmationRequest = question(ConfirmationRequestStatus::answered);
  const std::vector<Case> cases = {
      {"sent user message", message(AgentMessageType::user, AgentMessageStatus::sent), false},
      {"sending user message", message(AgentMessageType::user, AgentMessageStatus::sending), true},
      {"completed with a pending call", withCalls, true},
      {"answered question", answered, false},
  };
  for (const auto& c : cases) EXPECT_EQ(c.message.needsInterruptionMarker(), c.needs) << c.name;
  for (auto status : {ConfirmationRequestStatus::pending, ConfirmationRequestStatus::submitting,
                      ConfirmationRequestStatus::failed}) {
    auto m = answered;
    m.confirmationRequest = question(status);
    EXPECT_TRUE(m.needsInterruptionMarker()) << toName(status);
  }

  const auto marked = withCalls.markInterrupted();
  ASSERT_EQ(marked.pendingToolCalls.size(), 2u);
  EXPECT_EQ(marked.pendingToolCalls[0]->status, ToolCallApprovalStatus::rejected);
  EXPECT_EQ(marked.pendingToolCalls[1], withCalls.pendingToolCalls[1]);  // the approved call is the same record
}

TEST_F(ChatRecords, AnExpiredQuestionMarkedOnceIsNotMarkedAgain) {
  auto m = message(AgentMessageType::assistant, AgentMessageStatus::completed);
  m.confirmationRequest = question(ConfirmationRequestStatus::pending).withSubmitting("yes");
  const auto once = AgentConversation::create("Chat").addMessage(m).markInterruptedTurns();
  EXPECT_EQ(once.conversationRevision, 2);
  const auto& stored = *once.messages[0];
  EXPECT_EQ(stored.confirmationRequest->status, ConfirmationRequestStatus::expired);
  EXPECT_EQ(stored.confirmationRequest->selectedOptionId, "yes");
  clock_->advance(std::chrono::seconds(30));
  const auto reloaded = AgentConversation::fromJson(once.toJson());
  const auto twice = reloaded.markInterruptedTurns();
  EXPECT_EQ(twice.conversationRevision, 2);
  EXPECT_EQ(twice.toJson(), once.toJson());
}

TEST_F(ChatRecords, ConversationOperations) {
  const auto u1 = message(AgentMessageType::user, AgentMessageStatus::sent, "q1");
  const auto a1 = message(AgentMessageType::assistant, AgentMessageStatus::completed, "a1");
  const auto u2 = message(AgentMessageType::user, AgentMessageStatus::sent, "q2");
  const auto e2 = AgentMessage::error("failed");
  const auto c = AgentConversation::create("Chat").addMessage(u1).addMessage(a1).addMessage(u2).addMessage(e2);
  ASSERT_EQ(c.conversationRevision, 4);
  const auto contents = [](const AgentConversation& conv) {
    std::vector<std::string> out;
    for (const auto& m : conv.messages) out.push_back(m->content);
    return out;
  };

  EXPECT_EQ(c.removeUserMessageAndResponse(a1.id), c);  // not a user message
  EXPECT_EQ(c.removeUserMessageAndResponse("missing"), c);
  const auto withoutFirst = c.removeUserMessageAndResponse(u1.id);
  EXPECT_EQ(contents(withoutFirst), (std::vector<std::string>{"q2", "failed"}));
  EXPECT_EQ(withoutFirst.conversationRevision, 5);
  // An error reply is not removed with its question.
  EXPECT_EQ(contents(c.removeUserMessageAndResponse(u2.id)), (std::vector<std::string>{"q1", "a1", "failed"}));

  const auto lastUser = AgentConversation::create("Chat").addMessage(a1).addMessage(u2);
  EXPECT_EQ(contents(lastUser.removeUserMessageAndResponse(u2.id)), (std::vector<std::string>{"a1"}));

  const auto cut = c.removeMessagesAfterPoint(a1.id);
  EXPECT_EQ(contents(cut), (std::vector<std::string>{"q1", "a1"}));
  const auto atEnd = c.removeMessagesAfterPoint(e2.id);
  EXPECT_EQ(contents(atEnd), contents(c));
  EXPECT_EQ(atEnd.conversationRevision, 5);
  EXPECT_EQ(c.removeMessagesAfterPoint("missing"), c);

  clock_->advance(std::chrono::seconds(10));
  const auto updated = c.updateMessage("missing", a1);
  EXPECT_EQ(contents(updated), contents(c));
  EXPECT_EQ(updated.conversationRevision, 5);
  EXPECT_EQ(updated.updatedAt, clock_->now());
  EXPECT_EQ(updated.createdAt, c.createdAt);
  // Unchanged messages are shared between the copies.
  EXPECT_EQ(updated.messages[0], c.messages[0]);
}

TEST_F(ChatRecords, PlanStepListsAndThinkingStepKeys) {
  const std::vector<PlanStep> steps = {{"1", "a", PlanStepStatus::pending},
                                       {"2", "b", PlanStepStatus::inProgress},
                                       {"3", "c", PlanStepStatus::completed}};
  std::vector<PlanStepStatus> done, frozen;
  for (const auto& s : finalizePlanStepsOnDone(steps)) done.push_back(s.status);
  for (const auto& s : freezeUnfinishedPlanStepsOnUserCancel(steps)) frozen.push_back(s.status);
  EXPECT_EQ(done, std::vector<PlanStepStatus>(3, PlanStepStatus::completed));
  EXPECT_EQ(frozen, (std::vector<PlanStepStatus>{PlanStepStatus::pending, PlanStepStatus::pending,
                                                 PlanStepStatus::completed}));

  struct Case {
    std::optional<std::string> key;
    std::optional<std::string> group;
    bool heartbeat;
  };
  const std::vector<Case> cases = {
      {".heartbeat", std::nullopt, true},        {"reasoning.heartbeat", "reasoning", true},
      {"heartbeat", std::nullopt, false},        {"tool.run.step", "tool", false},
      {std::nullopt, std::nullopt, false},       {"beat", std::nullopt, false},
  };
  for (const auto& c : cases) {
    ThinkingStep step;
    step.statusKey = c.key;
    EXPECT_EQ(step.statusKeyGroup(), c.group) << c.key.value_or("(none)");
    EXPECT_EQ(step.isHeartbeat(), c.heartbeat) << c.key.value_or("(none)");
  }
}

}  // namespace
}  // namespace kestrun
