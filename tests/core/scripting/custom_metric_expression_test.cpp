#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>

#include "core/features/custom_metrics/custom_metric_evaluator.h"

namespace kestrun {
namespace {

struct ExpressionCase {
  const char* expression;
  double expected;
};

class CustomMetricExpression : public ::testing::Test {
 protected:
  CustomMetricEvaluator evaluator;
  std::unordered_map<std::string, double> variables{{"a", 2}, {"b", 5}, {"a.b.c", 2}, {"training.distance", 10000},
                                                    {"training.duration", 2500}, {"x", 7}};
};

TEST_F(CustomMetricExpression, EvaluatesPrecedenceAndIeeeRules) {
  // Reference values of fmod and pow as Python's math.fmod / math.pow give them.
  const ExpressionCase cases[] = {
      {"-2^2", 4},          {"2^3^2", 512},      {"(2^3)^2", 64},     {"2^-1", 0.5},
      {"3 -2", 1},          {"3 - -2", 5},       {"--3", 3},          {"1-2+3", 2},
      {"8/2*2", 8},         {"50%", 0},          {"7.5%", 0.5},       {"-0.25%", 0.75},
      {"5.25%", 0.25},      {"-5.25%", 0.75},    {"3%", 0},           {"-x%", 0},
      {"a.b.c + 1", 3},     {"( 1+2 ) * 3", 9},  {"007.50", 7.5},     {"2^0.5", std::sqrt(2.0)},
      {"2^10", 1024},       {"10^-2", 0.01},     {"1.5^2.5", 2.7556759606310752},
      {"training.distance / training.duration", 4}, {"a*b+a^b", 42},  {"\t1 +\n2 ", 3},
  };
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(evaluator.evaluate(c.expression, variables), c.expected) << c.expression;
}

TEST_F(CustomMetricExpression, KeepsInfinitiesNaNAndNegativeZero) {
  const double minusZero = evaluator.evaluate("-0", {});
  EXPECT_EQ(minusZero, 0.0);
  EXPECT_TRUE(std::signbit(minusZero));
  EXPECT_EQ(evaluator.evaluate("1/0", {}), std::numeric_limits<double>::infinity());
  EXPECT_EQ(evaluator.evaluate("-1/0", {}), -std::numeric_limits<double>::infinity());
  EXPECT_TRUE(std::isnan(evaluator.evaluate("0/0", {})));
  EXPECT_TRUE(std::isnan(evaluator.evaluate("(-8)^(1/3)", {})));
  EXPECT_TRUE(std::isnan(evaluator.evaluate("(1/0)%", {})));
  EXPECT_EQ(evaluator.evaluate("(0/0)^0", {}), 1);  // exponent 0 wins over a NaN base
  EXPECT_EQ(evaluator.evaluate("1^(0/0)", {}), 1);
  const double sqrtZero = evaluator.evaluate("(-0)^0.5", {});
  EXPECT_FALSE(std::signbit(sqrtZero));
  EXPECT_FALSE(std::signbit(evaluator.evaluate("-3%", {})));
}

TEST_F(CustomMetricExpression, RejectsWhatTheGrammarDoesNotHold) {
  for (const char* bad : {"", "   ", ".5", "5.", "a..b", "a.", "2x", "1 2", "1 +", "(1", "1)", "a-b.", "f(1)",
                          "1 % 2", "1 < 2", "+1", "training.duration-1d", "a/"}) {
    try {
      evaluator.evaluate(bad, variables);
      ADD_FAILURE() << "parsed: " << bad;
    } catch (const MetricEvaluationException& e) {
      EXPECT_EQ(std::string(e.what()).rfind("Could not parse expression: " + std::string(bad), 0), 0u) << e.what();
    }
  }
}

TEST_F(CustomMetricExpression, MissingVariableGivesTheExpressionErrorText) {
  try {
    evaluator.evaluate("x * 2", {});
    FAIL();
  } catch (const MetricEvaluationException& e) {
    EXPECT_STREQ(e.what(),
                 "Expression error in \"x * 2\": Variable \"x\" does not have a value. Make sure the metric is "
                 "enabled and has data for this calculation.");
  }
}

TEST_F(CustomMetricExpression, ExtractsDistinctVariablesInOrder) {
  EXPECT_EQ(evaluator.extractVariables("a+b*a"), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(evaluator.extractVariables("sleep.sleepScore - (custom.my_ratio ^ sleep.sleepScore)%"),
            (std::vector<std::string>{"sleep.sleepScore", "custom.my_ratio"}));
  EXPECT_TRUE(evaluator.extractVariables("1+2").empty());
  EXPECT_THROW(evaluator.extractVariables("a+"), MetricEvaluationException);
}

TEST_F(CustomMetricExpression, RandomTokenStringsParseOrFailCleanly) {
  const char* tokens[] = {"1", "2.5", "a", "b.c", "+", "-", "*", "/", "^", "%", "(", ")", " ", ".", "x_1", "0"};
  std::mt19937 random(1234);
  std::uniform_int_distribution<int> pick(0, std::size(tokens) - 1);
  std::uniform_int_distribution<int> length(0, 24);
  const std::unordered_map<std::string, double> values{{"a", 1.5}, {"b.c", -2}, {"x_1", 0}};
  int parsed = 0;
  for (int run = 0; run < 20000; ++run) {
    std::string text;
    for (int n = length(random); n > 0; --n) text += tokens[pick(random)];
    try {
      evaluator.evaluate(text, values);
      ++parsed;
    } catch (const MetricEvaluationException& e) {
      const std::string message = e.what();
      const bool unknownName = message.find("does not have a value") != std::string::npos;  // such as "b.c.a"
      ASSERT_TRUE(message.starts_with("Could not parse expression: ") || unknownName) << text << " -> " << message;
    }
  }
  EXPECT_GT(parsed, 0);
}

TEST_F(CustomMetricExpression, DeepInputFailsToParseInsteadOfOverflowing) {
  const int n = 100000;
  for (const std::string& deep : {std::string(n, '(') + "1" + std::string(n, ')'), std::string(n, '-') + "1",
                                  "1" + std::string(n, '%'), [] {
                                    std::string chain = "1";
                                    for (int i = 0; i < n; ++i) chain += "+1";
                                    return chain;
                                  }(),
                                  [] {
                                    std::string chain = "1";
                                    for (int i = 0; i < n; ++i) chain += "^1";
                                    return chain;
                                  }()}) {
    EXPECT_THROW(evaluator.evaluate(deep, {}), MetricEvaluationException);
  }
  // Ordinary nesting stays well within the limits.
  EXPECT_EQ(evaluator.evaluate(std::string(100, '(') + "2" + std::string(100, ')'), {}), 2);
}

}  // namespace
}  // namespace kestrun
