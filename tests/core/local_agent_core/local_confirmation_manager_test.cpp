#include <gtest/gtest.h>

#include <memory>

#include "core/kernel/clock.h"
#include "core/local_agent_core/agent/local_confirmation_manager.h"

namespace kestrun::agent {
namespace {

ConfirmationRule guardRule(std::optional<std::string> tool, std::optional<std::string> pattern = std::nullopt,
                           std::string intent = "training_management") {
  ConfirmationRule rule;
  rule.intentType = std::move(intent);
  rule.toolName = std::move(tool);
  rule.matchesInputPattern = std::move(pattern);
  rule.prompt = "Go ahead?";
  return rule;
}

class ConfirmationManagerTest : public ::testing::Test {
 protected:
  std::shared_ptr<FakeClock> clock_ = std::make_shared<FakeClock>(DateTime::utc(2026, 1, 14, 9));
};

TEST_F(ConfirmationManagerTest, TheFirstRuleOfTheToolWhosePatternMatchesGuardsTheCall) {
  const std::string catastrophic = "(a+)+$";
  const std::string noMatchInTime(40, 'a');
  struct Case {
    const char* name;
    std::vector<ConfirmationRule> rules;
    std::string message;
    std::optional<std::string> matchedIntent;
  };
  const std::vector<Case> cases = {
      {"no pattern", {guardRule("create_tag")}, "anything", "training_management"},
      {"an empty pattern", {guardRule("create_tag", "")}, "anything", "training_management"},
      {"a pattern found anywhere, any case", {guardRule("create_tag", "new\\s+TAG")}, "please add a New  tag", "training_management"},
      {"a pattern not found", {guardRule("create_tag", "^delete")}, "please add a tag", std::nullopt},
      {"a pattern that does not compile", {guardRule("create_tag", "([unclosed")}, "anything", "training_management"},
      {"a pattern whose search fails in the engine", {guardRule("create_tag", catastrophic)}, noMatchInTime + "b",
       "training_management"},
      {"another tool", {guardRule("delete_tag")}, "anything", std::nullopt},
      {"a rule without a tool", {guardRule(std::nullopt)}, "anything", std::nullopt},
      {"the first matching rule decides",
       {guardRule("create_tag", "^never"), guardRule("create_tag", "", "first"), guardRule("create_tag", "", "second")},
       "anything", "first"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const LocalConfirmationManager manager(c.rules, clock_);
    const auto rule = manager.matchForToolCall("create_tag", c.message);
    EXPECT_EQ(rule ? std::optional(rule->intentType) : std::nullopt, c.matchedIntent);
  }
}

TEST_F(ConfirmationManagerTest, RequestsTakeTheRuleTextsOrTheirDefaults) {
  LocalConfirmationManager manager({}, clock_);
  ConfirmationRule bare = guardRule("create_tag");
  bare.purpose = "tag.create";
  const ConfirmationRequestData first = manager.createConfirmation(bare, "s1");
  EXPECT_EQ(first.toJson(), Json::parse(R"({"confirmationId":"local_1768381200000000","confirmationPurpose":"tag.create",
    "confirmationPrompt":"Go ahead?","confirmationOptions":[{"id":"tag.create.confirm","label":"Confirm"},
    {"id":"tag.create.cancel","label":"Cancel"}],"status":"pending"})"));

  // Without a purpose the intent stands in; ids stay unique at the same microsecond.
  ConfirmationRule full = guardRule("create_tag");
  full.confirmOptionId = "yes";
  full.confirmLabel = "Create it";
  full.confirmDescription = "Adds the tag";
  full.cancelOptionId = "no";
  full.cancelLabel = "Keep as is";
  const ConfirmationRequestData second = manager.createConfirmation(full, "s1");
  EXPECT_EQ(second.confirmationId, "local_1768381200000001");
  EXPECT_EQ(second.confirmationPurpose, "training_management");
  EXPECT_EQ(second.confirmationOptions, (std::vector<ConfirmationOption>{{"yes", "Create it", "Adds the tag"},
                                                                         {"no", "Keep as is", std::nullopt}}));
  const ConfirmationRequestData third = manager.createConfirmation(guardRule("create_tag"), "s1");
  EXPECT_EQ(third.confirmationOptions[0].id, "training_management.confirm");
  EXPECT_EQ(third.confirmationId, "local_1768381200000002");
}

TEST_F(ConfirmationManagerTest, AnswersAreCheckedInOrderAndAcceptedOnce) {
  LocalConfirmationManager manager({}, clock_);
  const ConfirmationRequestData a = manager.createConfirmation(guardRule("create_tag"), "s1");
  clock_->advance(std::chrono::seconds(1));
  const ConfirmationRequestData b = manager.createConfirmation(guardRule("create_tag"), "s1");
  const std::string& confirm = a.confirmationOptions[0].id;
  const std::string& cancel = a.confirmationOptions[1].id;

  struct Case {
    const char* name;
    ConfirmationResponsePayload payload;
    std::string session;
    LocalConfirmationOutcome outcome;
    std::optional<std::string> reason;
  };
  const std::vector<Case> cases = {
      {"an unknown id", {"local_1", confirm}, "s1", LocalConfirmationOutcome::invalid,
       "This confirmation request is no longer valid. Please ask again."},
      {"another conversation", {a.confirmationId, confirm}, "s2", LocalConfirmationOutcome::invalid,
       "This confirmation does not belong to the current session."},
      {"an option of no such id", {a.confirmationId, "training_management.maybe"}, "s1", LocalConfirmationOutcome::invalid,
       "The selected confirmation option is not valid."},
      {"approved", {a.confirmationId, confirm}, "s1", LocalConfirmationOutcome::approved, std::nullopt},
      {"answered twice", {a.confirmationId, cancel}, "s1", LocalConfirmationOutcome::invalid,
       "This confirmation has already been used or expired."},
      {"declined", {b.confirmationId, cancel}, "s1", LocalConfirmationOutcome::cancelled, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const LocalConfirmationResolution r = manager.resolve(c.payload, c.session);
    EXPECT_EQ(r.outcome, c.outcome);
    EXPECT_EQ(r.reason, c.reason);
    if (r.isInvalid()) continue;
    EXPECT_EQ(r.purpose, "training_management");
    EXPECT_EQ(r.optionId, c.payload.optionId);
    EXPECT_EQ(r.isCancelled(), c.outcome == LocalConfirmationOutcome::cancelled);
  }
}

}  // namespace
}  // namespace kestrun::agent
