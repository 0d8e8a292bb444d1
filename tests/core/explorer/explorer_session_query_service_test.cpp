// The Sessions explorer's list: the query it asks for, loads that follow changed settings, short keys and
// ordering, and tag patches on loaded rows.
#include <gtest/gtest.h>

#include "core/features/explorer/explorer_session_query_service.h"
#include "explorer_fakes.h"
#include "support/manual_job_runner.h"

namespace kestrun {
namespace {

using Strings = std::vector<std::string>;

class ExplorerQuery : public ::testing::Test {
 protected:
  std::unique_ptr<ExplorerSessionQueryService> make() {
    return std::make_unique<ExplorerSessionQueryService>(
        ExplorerSessionQueryDependencies{query.fn(), test::fakeCatalogue(), jobs.runner(), clock});
  }
  // A service whose first load has ended.
  std::unique_ptr<ExplorerSessionQueryService> loaded() {
    auto s = make();
    jobs.completeAll();
    return s;
  }
  static Json tag(const std::string& id, const Json& customName, const std::string& code) {
    return Json{{"id", id}, {"customName", customName}, {"tagTypeCode", code}, {"color", "#ff0000"}};
  }

  test::FakeMetricQuery query;
  test::ManualJobRunner<std::vector<Json>> jobs;
  DateTime now = DateTime::local(2024, 6, 15, 12);
  std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>(now);
};

TEST_F(ExplorerQuery, FreshServiceAsksForTheDefaultKeysOverTheLast28Days) {
  auto service = make();
  EXPECT_TRUE(service->isLoading());
  jobs.completeAll();

  ASSERT_EQ(query.calls.size(), 1u);
  const auto& call = query.calls[0];
  EXPECT_EQ(call.columns, (Strings{"training.id", "training.start_time", "training.type", "training.distance",
                                   "training.duration", "training.hr_average", "tags"}));
  EXPECT_EQ(call.range.end, now);
  EXPECT_EQ(call.range.start, now.subtract(std::chrono::hours(28 * 24)));
  EXPECT_FALSE(call.options.filters.has_value());
  EXPECT_FALSE(call.options.performDateCombining);
  EXPECT_TRUE(call.options.expandSamples);
  EXPECT_EQ(call.options.orderBy, "start_time");
  EXPECT_EQ(call.options.orderDirection, OrderType::descending);
  EXPECT_EQ(service->timeRange().type, KestrunTimeRangeQuickSelection::pastRolling28Days);
  EXPECT_EQ(service->selectedColumns(), (Strings{"distance", "duration", "hr_average", "calories_total", "type"}));
  EXPECT_FALSE(service->isLoading());
}

// A load asked for during another runs once when it ends, with the latest settings.
TEST_F(ExplorerQuery, SettingsChangedDuringASlowLoadAreLoadedRightAfterIt) {
  auto service = make();
  ASSERT_EQ(jobs.pending(), 1u);
  service->updateFilters({KestrunFilter("type", QuerableItemFilterComparison::equal, {Json("running")})});
  service->setTimeRange(KestrunTimeRange{now.addDays(-7), now, KestrunTimeRangeQuickSelection::custom});
  const QFuture<void> queued = service->loadTrainingSessionsWithMetricQuery();
  EXPECT_EQ(jobs.pending(), 1u);  // one load at a time

  jobs.completeNext();
  EXPECT_FALSE(queued.isFinished());
  ASSERT_EQ(jobs.pending(), 1u);
  jobs.completeNext();

  ASSERT_EQ(query.calls.size(), 2u);
  ASSERT_TRUE(query.calls[1].options.filters.has_value());
  EXPECT_EQ(explorerFilterText(query.calls[1].options.filters->at(0)), "type=running");
  EXPECT_EQ(query.calls[1].range.start, now.addDays(-7));
  EXPECT_EQ(service->filterQuery(), "type=running");
  EXPECT_TRUE(queued.isFinished());
  EXPECT_EQ(jobs.pending(), 0u);
  EXPECT_FALSE(service->isLoading());
}

TEST_F(ExplorerQuery, ChosenColumnsShapeTheQueryAndTheTable) {
  struct Case {
    Strings columns;
    Strings expectedQuery;
    Strings expectedTable;
  };
  const std::vector<Case> cases = {
      {{}, {"training.id", "training.start_time", "tags"}, {}},
      {{"distance", "garmin.training.hr_average"},
       {"training.id", "training.start_time", "training.distance", "garmin.training.hr_average", "tags"},
       {"distance", "garmin.training.hr_average"}},
      {{"id", "training.tags", "start_time"}, {"training.id", "training.tags", "training.start_time"},
       {"id", "tags", "start_time"}},
  };
  for (const auto& c : cases) {
    auto service = loaded();
    query.calls.clear();
    service->updateSelectedColumns(c.columns);
    jobs.completeAll();
    ASSERT_EQ(query.calls.size(), 1u);
    EXPECT_EQ(query.calls[0].columns, c.expectedQuery);
    EXPECT_EQ(service->selectedColumns(), c.expectedTable);
    EXPECT_TRUE(service->columnsExplicitlySet());
  }
}

TEST_F(ExplorerQuery, UnchangedRangeOrFilterTextStartsNoLoad) {
  auto service = loaded();
  service->setTimeRange(service->timeRange());
  service->updateFilters({});
  EXPECT_EQ(jobs.pending(), 0u);

  service->updateFilters({KestrunFilter("distance", QuerableItemFilterComparison::moreThan, {Json(5000)})});
  jobs.completeAll();
  // Another filter object with the same text form.
  service->updateFilters({KestrunFilter("distance", QuerableItemFilterComparison::moreThan, {Json(5000)}, "other-id")});
  EXPECT_EQ(jobs.pending(), 0u);
  EXPECT_EQ(query.calls.size(), 2u);
}

TEST_F(ExplorerQuery, RowsGetShortKeysNewestFirst) {
  query.rows = {
      Json{{"training.id", "old"}, {"training.start_time", "2024-06-01T08:00:00.000"}, {"garmin.training.hr_average", 140},
           {"tags", Json::array({"race"})}, {"_tagObjects", Json::array()}},
      Json{{"training.id", "new"}, {"training.start_time", "2024-06-10T08:00:00.000"}, {"training.hr_average", 150}},
  };
  auto service = loaded();
  const auto& rows = service->sessions();
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0]["id"], "new");
  EXPECT_EQ(rows[1]["id"], "old");
  EXPECT_EQ(rows[1]["hr_average"], 140);
  EXPECT_EQ(rows[1]["tags"], Json::array({"race"}));
  EXPECT_TRUE(rows[1].contains("_tagObjects"));
  EXPECT_FALSE(rows[1].contains("training.start_time"));

  // A later key wins a clash of short names.
  EXPECT_EQ(normalizeSessionTableRowKeys(Json{{"a.x", 1}, {"b.x", 2}, {"plain", 3}}), (Json{{"x", 2}, {"plain", 3}}));
}

TEST_F(ExplorerQuery, FailedLoadKeepsTheRowsItHad) {
  query.rows = {Json{{"training.id", "kept"}, {"training.start_time", "2024-06-01T08:00:00.000"}}};
  auto service = loaded();
  query.fail = true;
  int notices = 0;
  QObject::connect(service.get(), &ExplorerSessionQueryService::changed, [&] { ++notices; });
  const auto done = service->loadTrainingSessionsWithMetricQuery();
  jobs.completeAll();
  EXPECT_TRUE(done.isFinished());
  ASSERT_EQ(service->sessions().size(), 1u);
  EXPECT_EQ(service->sessions()[0]["id"], "kept");
  EXPECT_FALSE(service->isLoading());
  EXPECT_EQ(notices, 2);  // loading started, loading ended
}

TEST_F(ExplorerQuery, TagPatchesEditTheLoadedRowInPlace) {
  query.rows = {Json{{"training.id", "s1"}, {"training.start_time", "2024-06-01T08:00:00.000"},
                     {"tags", Json::array({"Race"})},
                     {"_tagObjects", Json::array({tag("t1", "Race", "race")})}}};
  auto service = loaded();
  int notices = 0;
  QObject::connect(service.get(), &ExplorerSessionQueryService::changed, [&] { ++notices; });

  service->addTagToSession("s1", tag("t1", "Race", "race"));  // already there
  EXPECT_EQ(service->sessions()[0]["tags"], Json::array({"Race"}));
  EXPECT_EQ(notices, 1);

  service->addTagToSession("s1", tag("t2", nullptr, "interval"));
  EXPECT_EQ(service->sessions()[0]["tags"], Json::array({"Race", "interval"}));
  EXPECT_EQ(service->sessions()[0]["_tagObjects"].size(), 2u);

  service->removeTagFromSessionList("s1", "t1");
  service->removeTagFromSessionList("s1", "t2");
  EXPECT_EQ(service->sessions()[0]["tags"], Json::array());
  EXPECT_EQ(service->sessions()[0]["_tagObjects"], Json::array());

  service->removeTagFromSessionList("nobody", "t1");
  EXPECT_EQ(notices, 5);
}

TEST_F(ExplorerQuery, FilterTextFormJoinsValuesWithoutSpaces) {
  using C = QuerableItemFilterComparison;
  const std::vector<std::pair<KestrunFilter, std::string>> cases = {
      {KestrunFilter("type", C::equal, {Json("running"), Json("cycling")}), "type=running,cycling"},
      {KestrunFilter("distance", C::lessThanOrEqual, {Json(5000)}), "distance<=5000"},
      {KestrunFilter("tags", C::notEqual, {Json("race")}), "tags!=race"},
      {KestrunFilter("hr_average", C::moreThanOrEqual, {Json(150.5)}), "hr_average>=150.5"},
  };
  for (const auto& [filter, text] : cases) EXPECT_EQ(explorerFilterText(filter), text);
}

}  // namespace
}  // namespace kestrun
