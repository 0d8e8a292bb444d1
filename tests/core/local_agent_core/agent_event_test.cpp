#include <gtest/gtest.h>

#include "core/kernel/errors.h"
#include "core/local_agent_core/agent/agent_structured_error.h"
#include "core/local_agent_core/events/agent_event.h"
#include "core/local_agent_core/llm/llm_message_types.h"
#include "core/local_agent_core/tools/mcp_tool.h"

namespace kestrun::agent {
namespace {

struct HttpFailure : std::runtime_error, AgentStructuredError {
  HttpFailure() : std::runtime_error("HTTP 401") {}
  std::string eventMessage() const override { return "Your session has expired. Please sign in again."; }
  Json eventData() const override { return Json{{"errorCode", "sessionExpired"}, {"statusCode", 401}}; }
};

TEST(AgentEvent, SchemaValidationReportsTheCallTheSchemaAndTheAttempt) {
  MCPToolSchema schema;
  schema.properties = Json{{"metrics", Json{{"type", "array"}}}, {"dateRange", Json{{"type", "object"}}}};
  schema.required = std::vector<std::string>{"dateRange"};
  MCPToolSchema propertiesOnly;
  propertiesOnly.properties = Json{{"name", Json::object()}};
  const MCPToolSchema empty;

  struct Case {
    const char* name;
    std::string arguments;
    std::optional<std::string> error;
    const MCPToolSchema* schema;
    int attemptsUsed;
    const char* message;
    const char* data;
  };
  const std::vector<Case> cases = {
      {"object arguments and a full schema", R"({"metrics":["sleep.duration"]})", "dateRange is required", &schema, 0,
       "dateRange is required",
       R"({"tool_name":"metric_query","tool_call_id":"c1","arguments":{"metrics":["sleep.duration"]},"error_message":"dateRange is required","schema_description":"{required: dateRange, properties: metrics, dateRange}","attempt_number":1,"max_retries":2,"recovered":false})"},
      {"arguments that are not JSON, no validator text", "{metrics:", std::nullopt, &propertiesOnly, 1,
       "invalid tool call",
       R"({"tool_name":"metric_query","tool_call_id":"c1","arguments":{"raw":"{metrics:"},"error_message":"invalid tool call","schema_description":"{properties: name}","attempt_number":2,"max_retries":2,"recovered":false})"},
      {"a JSON array and a tool without schema", "[1]", "bad", nullptr, 2, "bad",
       R"({"tool_name":"metric_query","tool_call_id":"c1","arguments":{"raw":"[1]"},"error_message":"bad","schema_description":"unknown","attempt_number":3,"max_retries":2,"recovered":false})"},
      {"a schema without names", "{}", "bad", &empty, 0, "bad",
       R"({"tool_name":"metric_query","tool_call_id":"c1","arguments":{},"error_message":"bad","schema_description":"{}","attempt_number":1,"max_retries":2,"recovered":false})"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto event = AgentEvent::schemaValidation({"c1", "metric_query", c.arguments}, c.error, c.schema, c.attemptsUsed);
    EXPECT_EQ(event.type, AgentEventType::schemaValidation);
    EXPECT_EQ(event.message, c.message);
    ASSERT_TRUE(event.data);
    EXPECT_EQ(event.data->dump(), c.data);
  }
}

TEST(AgentEvent, ErrorCausesCarryTheirTextsAndData) {
  struct Case {
    const char* name;
    AgentEvent event;
    const char* message;
    const char* data;
  };
  const std::vector<Case> cases = {
      {"rejected confirmation", AgentEvent::invalidConfirmationResponse("The selected confirmation option is not valid."),
       "The selected confirmation option is not valid.", R"({"errorCode":"invalidConfirmationResponse"})"},
      {"rejected confirmation without reason", AgentEvent::invalidConfirmationResponse(std::nullopt),
       "Invalid confirmation response.", R"({"errorCode":"invalidConfirmationResponse"})"},
      {"saved batch gone", AgentEvent::staleConfirmation(),
       "This confirmation request is no longer valid. Please ask again.",
       R"({"errorCode":"invalidConfirmationResponse"})"},
      {"repair budget spent", AgentEvent::toolRepairExhausted(),
       "Something went wrong. Please try rephrasing your request.", R"({"source":"local_agent_loop_tool_repair"})"},
      {"structured failure", AgentEvent::failure(std::make_exception_ptr(HttpFailure())),
       "Your session has expired. Please sign in again.", R"({"errorCode":"sessionExpired","statusCode":401})"},
      {"state error", AgentEvent::failure(std::make_exception_ptr(StateError("Provider stream ended without a final response."))),
       "Provider stream ended without a final response.", R"({"source":"local_agent_loop"})"},
      {"other failure", AgentEvent::failure(std::make_exception_ptr(std::runtime_error("socket closed"))),
       "The local agent encountered an error. Please try again.", R"({"source":"local_agent_loop"})"},
      {"not an exception", AgentEvent::failure(std::make_exception_ptr(42)),
       "The local agent encountered an error. Please try again.", R"({"source":"local_agent_loop"})"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.event.type, AgentEventType::error);
    EXPECT_EQ(c.event.message, c.message);
    ASSERT_TRUE(c.event.data);
    EXPECT_EQ(c.event.data->dump(), c.data);
    EXPECT_FALSE(c.event.delta || c.event.tool || c.event.confirmation);
  }
}

TEST(AgentEvent, ToolInstructionAnnouncesTheCallAsWritten) {
  const auto event = AgentEvent::toolInstruction({"call_7", "kestrun_query", R"({"metrics":["training.distance"]})"});
  EXPECT_EQ(event.type, AgentEventType::toolInstruction);
  EXPECT_EQ(event.message, "Executing kestrun_query...");
  EXPECT_EQ(event.toolCallId, "call_7");
  EXPECT_EQ(event.tool, "kestrun_query");  // a legacy alias is not made canonical here
  EXPECT_EQ(event.arguments->dump(), R"({"metrics":["training.distance"]})");
  EXPECT_EQ(AgentEvent::toolInstruction({"c", "get_readiness", "not json"}).arguments->dump(), "{}");

  const auto text = AgentEvent::assistantTextDelta("Hi");
  EXPECT_EQ(text.delta, "Hi");
  EXPECT_FALSE(text.message || text.data);
  for (auto [event, type] : {std::pair{AgentEvent::assistantMessageStart(), AgentEventType::assistantMessageStart},
                             std::pair{AgentEvent::assistantMessageDone(), AgentEventType::assistantMessageDone},
                             std::pair{AgentEvent::done(), AgentEventType::done}}) {
    EXPECT_EQ(event.type, type);
    EXPECT_FALSE(event.message || event.delta || event.data || event.arguments);
  }
}

TEST(AgentEvent, ConfirmationRecordsWriteTheirJson) {
  const ConfirmationRequestData request{
      "local_1700000000000000",
      "create_training_templates",
      "I can create those running templates.",
      {{"create_training_templates.confirm", "Create templates", "Proceed."},
       {"create_training_templates.cancel", "Not now", std::nullopt}}};
  const auto event = AgentEvent::confirmationRequest(request);
  EXPECT_EQ(event.type, AgentEventType::confirmationRequest);
  EXPECT_EQ(event.confirmation, request);
  EXPECT_EQ(request.toJson().dump(),
            R"({"confirmationId":"local_1700000000000000","confirmationPurpose":"create_training_templates",)"
            R"("confirmationPrompt":"I can create those running templates.","confirmationOptions":[)"
            R"({"id":"create_training_templates.confirm","label":"Create templates","description":"Proceed."},)"
            R"({"id":"create_training_templates.cancel","label":"Not now"}],"status":"pending"})");
  EXPECT_EQ((ConfirmationRequestData{"x", std::nullopt, std::nullopt, {}}).toJson().dump(),
            R"({"confirmationId":"x","confirmationPurpose":null,"confirmationPrompt":null,"confirmationOptions":[],"status":"pending"})");
  EXPECT_EQ((ConfirmationResponsePayload{"x", "x.confirm"}).toJson().dump(), R"({"confirmationId":"x","optionId":"x.confirm"})");
}

TEST(AgentEvent, ConfirmationOptionsReadBackEqualAndRefuseWrongTypes) {
  const std::vector<ConfirmationOption> options = {{"a", "Yes", "Go ahead"}, {"b", "No", std::nullopt}};
  for (const auto& option : options) EXPECT_EQ(ConfirmationOption::fromJson(option.toJson()), option);
  EXPECT_EQ(ConfirmationOption::fromJson(Json::parse(R"({"id":"a","label":"Yes","description":null})")),
            (ConfirmationOption{"a", "Yes", std::nullopt}));
  // Equality takes all three fields.
  EXPECT_NE((ConfirmationOption{"a", "Yes", "x"}), (ConfirmationOption{"a", "Yes", std::nullopt}));
  EXPECT_NE((ConfirmationOption{"a", "Yes", std::nullopt}), (ConfirmationOption{"a", "Ok", std::nullopt}));
  for (const char* bad : {R"({"label":"Yes"})", R"({"id":1,"label":"Yes"})", R"({"id":"a","label":null})",
                          R"({"id":"a","label":"Yes","description":3})", "[]"})
    EXPECT_THROW(ConfirmationOption::fromJson(Json::parse(bad)), TypeError) << bad;
}

}  // namespace
}  // namespace kestrun::agent
