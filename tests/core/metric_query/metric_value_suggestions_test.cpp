// Value suggestions for filter editors: what is asked of the metric query, what is kept and for how long.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "core/kernel/clock.h"
#include "core/metric_catalogue/metric_value_suggestions_provider.h"

namespace kestrun {
namespace {

class MetricValueSuggestionsTest : public ::testing::Test {
 protected:
  MetricValueSuggestionsProvider makeProvider() {
    return MetricValueSuggestionsProvider(
        [this](const std::vector<std::string>& variables, const DateTimeRange& range, const MetricQueryOptions& options) {
          ++queries_;
          lastVariables_ = variables;
          lastRange_ = range;
          lastCombining_ = options.performDateCombining;
          if (fail_) throw std::runtime_error("query failed");
          return rows_;
        },
        [this] {
          ++tagReads_;
          return std::vector<std::string>{"Race", "Tempo"};
        },
        clock_);
  }

  std::shared_ptr<FakeClock> clock_ = std::make_shared<FakeClock>(DateTime::local(2024, 6, 1, 12));
  std::vector<Json> rows_ = {
      {{"training.type", "running"}},
      {{"type", "cycling"}},
      {{"id", "x"}, {"garmin.training.type", "swimming"}},
      {{"training.type", nullptr}, {"type", "ignored"}},  // its own key holds null: no value
      {{"training.type", ""}},
      {{"training.type", "running"}},
      {{"training.type", 5000.0}},
      {{"other", "nothing"}},
  };
  int queries_ = 0, tagReads_ = 0;
  bool fail_ = false;
  std::vector<std::string> lastVariables_;
  DateTimeRange lastRange_;
  bool lastCombining_ = true;
};

TEST_F(MetricValueSuggestionsTest, DistinctTextsOfTheLastYear) {
  auto provider = makeProvider();
  EXPECT_EQ(provider.getDistinctValues("training.type"),
            (std::vector<std::string>{"5000.0", "cycling", "running", "swimming"}));
  EXPECT_EQ(lastVariables_, std::vector<std::string>{"training.type"});
  EXPECT_EQ(lastRange_.end, clock_->now());
  EXPECT_EQ(lastRange_.end.difference(lastRange_.start), std::chrono::seconds(31'536'000));
  EXPECT_FALSE(lastCombining_);
}

TEST_F(MetricValueSuggestionsTest, AnswersAreKeptForFiveMinutes) {
  auto provider = makeProvider();
  provider.getDistinctValues("training.type");
  clock_->advance(std::chrono::seconds(300));
  provider.getDistinctValues("training.type");
  EXPECT_EQ(queries_, 1);  // exactly 300 s is still fresh
  provider.getDistinctValues("training.integration");
  EXPECT_EQ(queries_, 2);  // each key has its own entry
  clock_->advance(std::chrono::seconds(1));
  provider.getDistinctValues("training.type");
  EXPECT_EQ(queries_, 3);
}

TEST_F(MetricValueSuggestionsTest, TagKeysReadTheTagCatalogue) {
  auto provider = makeProvider();
  for (const char* key : {"sleep.tags", "tags", "training.tags"})
    EXPECT_EQ(provider.getDistinctValues(key), (std::vector<std::string>{"Race", "Tempo"})) << key;
  EXPECT_EQ(queries_, 0);
  EXPECT_EQ(tagReads_, 3);
}

TEST_F(MetricValueSuggestionsTest, QueryErrorsReachTheCallerAndAreNotKept) {
  auto provider = makeProvider();
  fail_ = true;
  EXPECT_THROW(provider.getDistinctValues("training.type"), std::runtime_error);
  fail_ = false;
  EXPECT_EQ(provider.getDistinctValues("training.type").size(), 4u);
  EXPECT_EQ(queries_, 2);
}

TEST(MetricValueFromRow, TakesTheFirstKeyThatNamesTheMetric) {
  struct Case {
    const char* row;
    const char* variable;
    std::optional<Json> value;
  };
  const Case cases[] = {
      {R"({"training.type":"a","type":"b"})", "training.type", Json("a")},
      {R"({"type":"b","garmin.training.type":"c"})", "training.type", Json("b")},
      {R"({"x.type":"d","garmin.training.type":"c"})", "training.type", Json("d")},
      {R"({"garmin.training.type":null,"x.type":"d"})", "training.type", std::nullopt},
      {R"({"distance":1})", "training.type", std::nullopt},
      {R"({"tags":["a"]})", "tags", Json::parse(R"(["a"])")},
  };
  for (const auto& c : cases) EXPECT_EQ(metricValueFromRow(Json::parse(c.row), c.variable), c.value) << c.row;
}

}  // namespace
}  // namespace kestrun
