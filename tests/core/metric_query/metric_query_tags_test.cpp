#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "../../support/temp_env.h"
#include "core/metric_query/metric_query_tags.h"
#include "metric_query_fakes.h"

namespace kestrun {
namespace {

using testing::tagModel;

TEST(MetricQueryTags, SessionTagsFirstThenDayTagsOnce) {
  test::ScopedTimeZone zone("Europe/Helsinki");
  const DateTime may2 = DateTime::local(2024, 5, 2);
  auto tags = std::make_shared<testing::FakeTagRepository>();
  tags->tags = {tagModel("race", "Race", "run-1", may2, may2),
                // The same tag also as a day tag: joined once.
                tagModel("race", "Race", std::nullopt, may2, may2),
                tagModel("camp", std::nullopt, std::nullopt, may2, DateTime::local(2024, 5, 5)),
                tagModel("later", "Later", std::nullopt, DateTime::local(2024, 5, 3), DateTime::local(2024, 5, 3))};

  const std::vector<Json> rows = {
      Json::parse(R"({"id": "run-1", "training.day": "2024-05-02T00:00:00.000"})"),
      // No "id": the session is found through the key ending in ".training.id".
      Json::parse(R"({"garmin.training.id": "run-1"})"),
      Json::parse(R"({"oura.sleep.day": "2024-05-02T00:00:00.000", "sleep.sleep_score": 80})"),
      Json::parse(R"({"activity.steps": 5})")};
  const auto joined = enrichMetricRowsWithTags(rows, tags.get());

  EXPECT_EQ(joined[0]["tags"], Json::parse(R"(["Race", "code-camp"])"));
  ASSERT_EQ(joined[0]["_tagObjects"].size(), 2u);
  EXPECT_EQ(joined[0]["_tagObjects"][0], Json::parse(R"({"id": "race", "customName": "Race", "tagTypeCode": "code-race",
      "color": "#3B82F6", "sessionId": "run-1", "startDay": "2024-05-02T00:00:00.000",
      "endDay": "2024-05-02T00:00:00.000", "abstractTagId": "kind-race"})"));
  EXPECT_EQ(joined[1]["tags"], Json::parse(R"(["Race"])"));
  EXPECT_EQ(joined[2]["tags"], Json::parse(R"(["Race", "code-camp"])"));
  // A row without tags is returned as it was.
  EXPECT_EQ(joined[3], rows[3]);
  EXPECT_EQ(tags->sessionRequests, (std::vector<std::vector<std::string>>{{"run-1"}}));
  ASSERT_EQ(tags->rangeRequests.size(), 1u);
  EXPECT_EQ(tags->rangeRequests[0], std::make_pair(may2, may2));

  EXPECT_EQ(enrichMetricRowsWithTags(rows, nullptr), rows);
}

TEST(MetricQueryTags, RowDatesAndSessionIds) {
  test::ScopedTimeZone zone("Europe/Helsinki");
  const DateTime may2 = DateTime::local(2024, 5, 2);
  const std::pair<const char*, std::optional<DateTime>> dates[] = {
      {R"({"oura.sleep.day": "2024-05-02T00:00:00.000", "x.date": "2024-01-01"})", may2},
      // A day key that does not parse is passed over.
      {R"({"polar.activity.day": "soon", "activity.start_date": "2024-05-02T15:30:00.000"})", may2},
      {R"({"sleep.DAY_start": 1714640400000})", may2},
      {R"({"training.start_time": "2024-05-02T15:30:00.000"})", std::nullopt},
  };
  for (const auto& [text, expected] : dates) {
    SCOPED_TRACE(text);
    EXPECT_EQ(metricRowDate(Json::parse(text)), expected);
  }
  EXPECT_EQ(metricRowSessionId(Json::parse(R"({"id": 42})")), "42");
  EXPECT_EQ(metricRowSessionId(Json::parse(R"({"id": null, "polar.training.id": "p1"})")), "p1");
  EXPECT_EQ(metricRowSessionId(Json::parse(R"({"training.idx": "p1"})")), std::nullopt);
}

}  // namespace
}  // namespace kestrun
