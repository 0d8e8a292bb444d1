#include "core/features/training/model/sessions_with_routes.h"

#include <gtest/gtest.h>

#include "core/data/database/generated/planning_tables.h"
#include "core/data/database/generated/training_tables.h"
#include "core/data/duckdb/abstract_duckdb_service.h"
#include "core/database/database_fixture.h"
#include "core/kernel/errors.h"
#include "core/kernel/service_container.h"

namespace kestrun {
namespace {

// Positions per session id; `fail` makes the load throw.
class FakeSampleStore : public AbstractDuckDbService {
 public:
  std::map<std::string, std::vector<GeoPoint>> positions;
  bool fail = false;
  std::vector<std::set<SampleColumn>> requests;

  void initialize() override {}
  bool isInitialized() const override { return true; }
  DuckDbConnection getConnection() override { throw StateError("no connection in tests"); }
  std::string getDatabasePath() override { return {}; }
  void checkpoint() override {}
  void close() override {}
  std::map<std::string, LapSamplesData> getSessionSamples(const std::vector<std::string>& ids,
                                                          const std::set<SampleColumn>& columns) override {
    requests.push_back(columns);
    if (fail) throw std::runtime_error("sample store broke");
    std::map<std::string, LapSamplesData> out;
    for (const auto& id : ids) {
      auto& data = out[id];
      int64_t ms = 0;
      for (const auto& p : positions[id]) data.positionSamples.insert(DateTime::fromMillisecondsSinceEpoch(ms += 1000, true), p);
    }
    return out;
  }

 protected:
  void runInTransaction(const std::function<void(DuckDbConnection&)>&) override {}
  void runWithConnection(const std::function<void(DuckDbConnection&)>&) override {}
};

class SessionsWithRoutesTest : public testing::DatabaseTest {
 protected:
  void SetUp() override {
    DatabaseTest::SetUp();
    store = std::make_shared<FakeSampleStore>();
    ServiceContainer::instance().put<AbstractDuckDbService>(store);
  }
  void TearDown() override {
    ServiceContainer::instance().remove<AbstractDuckDbService>();
    DatabaseTest::TearDown();
  }
  void session(const std::string& id, const std::string& type, const DateTime& start, int segments = 1,
               double hrAverage = 150) {
    TrainingSessionEntity s;
    s.id = id;
    s.type = type;
    s.integration = "garmin";
    s.startTime = start;
    s.endTime = start.add(std::chrono::hours(1));
    s.durationSeconds = 3600;
    s.totalDistance = 5000.0;
    s.hrAverage = static_cast<int64_t>(hrAverage);
    s.deviceId = kPlaceholderDeviceId;
    TableRef<TrainingSessionsTable>(db()).insertRecord(s);
    for (int i = 0; i < segments; ++i) {
      TrainingSessionSessionEntity seg;
      seg.id = id + "-seg-" + std::to_string(i);
      seg.sessionId = id;
      seg.type = type;
      TableRef<TrainingSessionSessionsTable>(db()).insertRecord(seg);
    }
  }
  static std::vector<std::string> ids(const std::vector<TrainingSessionWithRoute>& records) {
    std::vector<std::string> out;
    for (const auto& r : records) out.push_back(r.id);
    return out;
  }

  std::shared_ptr<FakeSampleStore> store;
  const DateTime from = DateTime::local(2024, 3, 1);
  const DateTime to = DateTime::local(2024, 3, 31);
};

TEST_F(SessionsWithRoutesTest, SessionsWithSegmentsAndPositionsNewestFirst) {
  session("edge-start", "running", from);
  session("edge-end", "running", to, 2);
  session("no-segment", "running", DateTime::local(2024, 3, 10), 0);
  session("no-positions", "running", DateTime::local(2024, 3, 11));
  session("outside", "running", DateTime::local(2024, 4, 2));
  store->positions = {{"edge-start", {{60.1, 24.95}, {60.2, 25.0}}},
                      {"edge-end", {{-33.5, 151.25}}},
                      {"no-segment", {{1, 1}}},
                      {"outside", {{1, 1}}}};
  const auto result = getSessionsWithRoutesForMap(db(), from, to, {});
  ASSERT_TRUE(result.isSuccess());
  EXPECT_EQ(ids(result.value()), (std::vector<std::string>{"edge-end", "edge-start"}));
  EXPECT_EQ(result.value()[0].routeHash, "-33.50000_151.25000");
  EXPECT_EQ(result.value()[1].routeHash, "60.10000_24.95000");
  EXPECT_EQ(store->requests.back(), std::set<SampleColumn>{SampleColumn::position});
  const Json m = result.value()[1].toMap();
  EXPECT_EQ(m["routePoints"]["edge-start"].dump(), "[[60.1,24.95],[60.2,25.0]]");

  // The limit counts rows before those without positions are dropped.
  const auto limited = getSessionsWithRoutesForMap(db(), from, to, {}, 2);
  EXPECT_EQ(ids(limited.value()), (std::vector<std::string>{"edge-end"}));
}

TEST_F(SessionsWithRoutesTest, FiltersApplyEveryValueAndComparison) {
  session("run", "running", DateTime::local(2024, 3, 5), 1, 160);
  session("ride", "cycling", DateTime::local(2024, 3, 6), 1, 130);
  session("walk", "walking", DateTime::local(2024, 3, 7), 1, 100);
  store->positions = {{"run", {{1, 1}}}, {"ride", {{2, 2}}}, {"walk", {{3, 3}}}};
  using C = QuerableItemFilterComparison;
  struct Case {
    const char* name;
    std::vector<KestrunFilter> filters;
    std::vector<std::string> expected;
  };
  const std::vector<Case> cases = {
      {"not equal", {KestrunFilter("training.type", C::notEqual, {"running"})}, {"walk", "ride"}},
      {"two values", {KestrunFilter("training.type", C::equal, {"running", "walking"})}, {"walk", "run"}},
      {"two integration filters",
       {KestrunFilter("training.integration", C::equal, {"garmin"}), KestrunFilter("integration", C::equal, {"polar"})},
       {"walk", "ride", "run"}},
      {"column from the variable table", {KestrunFilter("training.hr_average", C::moreThan, {"120"})}, {"ride", "run"}},
      {"device type is not the sport type", {KestrunFilter("training.device_type", C::equal, {"watch"})}, {}},
  };
  for (const auto& c : cases) {
    const auto result = getSessionsWithRoutesForMap(db(), from, to, c.filters);
    ASSERT_TRUE(result.isSuccess()) << c.name;
    EXPECT_EQ(ids(result.value()), c.expected) << c.name;
  }
  const auto withExtra = getSessionsWithRoutesForMap(
      db(), from, to,
      {KestrunFilter("training.hr_average", C::moreThan, {"0"}), KestrunFilter("hr_average", C::moreThan, {"0"})});
  EXPECT_EQ(withExtra.value()[0].extraData.dump(), R"({"hr_average":100})");
}

TEST_F(SessionsWithRoutesTest, TagsAttachAndFilter) {
  session("run", "running", DateTime::local(2024, 3, 5));
  session("ride", "cycling", DateTime::local(2024, 3, 6));
  store->positions = {{"run", {{1, 1}}}, {"ride", {{2, 2}}}};
  TableRef<AbstractTagsTable>(db()).insertRecord(AbstractTag{"k", "race", std::nullopt, "kestrun", "#F00"});
  Tag t;
  t.id = "t1";
  t.abstractTagId = "k";
  t.startTime = t.endTime = t.startDay = t.endDay = DateTime::local(2024, 3, 5);
  t.sessionId = "run";
  t.integration = "kestrun";
  TableRef<TagsTable>(db()).insertRecord(t);
  const auto result = getSessionsWithRoutesForMap(
      db(), from, to, {KestrunFilter("training.tags", QuerableItemFilterComparison::equal, {"RACE"})});
  ASSERT_TRUE(result.isSuccess());
  ASSERT_EQ(ids(result.value()), std::vector<std::string>{"run"});
  EXPECT_EQ(result.value()[0].tags.at(0).tagTypeCode, "race");
  EXPECT_EQ(result.value()[0].toFilterableMap()["tags"], Json::array({"race"}));
}

TEST_F(SessionsWithRoutesTest, FailuresAreReportedNotEmptied) {
  session("run", "running", DateTime::local(2024, 3, 5));
  store->fail = true;
  const auto result = getSessionsWithRoutesForMap(db(), from, to, {});
  ASSERT_FALSE(result.isSuccess());
  EXPECT_NE(result.failure().message.find("sample store broke"), std::string::npos);

  ServiceContainer::instance().remove<AbstractDuckDbService>();
  const auto withoutStore = getSessionsWithRoutesForMap(db(), from, to, {});
  ASSERT_TRUE(withoutStore.isSuccess());
  EXPECT_TRUE(withoutStore.value().empty());
}

}  // namespace
}  // namespace kestrun
