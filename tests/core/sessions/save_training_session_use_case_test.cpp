// The save pipeline over both stores: rows, device, links, best efforts, samples, route matching, the failure
// values, and a read session saved again landing where it was.
#include "core/features/training/sessions/save_training_session_use_case.h"

#include <gtest/gtest.h>

#include <QThreadPool>

#include "core/data/database/tables/training_session_tables.h"
#include "core/data/duckdb/duckdb_connection.h"
#include "core/features/training/analytics/capacity_estimation.h"
#include "core/features/training/sessions/route_matching.h"
#include "core/features/training/sessions/training_session_queries.h"
#include "core/kernel/errors.h"
#include "session_store_fixture.h"
#include "support/log_capture.h"

namespace kestrun {
namespace {

using testing::makeSession;
using testing::SessionShape;

// A sample store that never became ready.
class UnreadyStore : public AbstractDuckDbService {
 public:
  bool failInitialize = false;
  void initialize() override {
    if (failInitialize) throw std::runtime_error("cannot open the sample store");
  }
  bool isInitialized() const override { return false; }
  DuckDbConnection getConnection() override { return {}; }
  std::string getDatabasePath() override { return {}; }
  void checkpoint() override {}
  void close() override {}
  std::map<std::string, LapSamplesData> getSessionSamples(const std::vector<std::string>&,
                                                          const std::set<SampleColumn>&) override {
    return {};
  }

 protected:
  void runInTransaction(const std::function<void(DuckDbConnection&)>&) override {}
  void runWithConnection(const std::function<void(DuckDbConnection&)>&) override {}
};

// Ready, but every write fails.
class FailingWriteStore : public UnreadyStore {
 public:
  bool isInitialized() const override { return true; }

 protected:
  void runInTransaction(const std::function<void(DuckDbConnection&)>&) override { throw DuckDbError("disk full"); }
};

class RecordingRouteMatching : public RouteMatching {
 public:
  std::optional<RouteSessionMatch> stored;
  std::optional<RouteMatch> best;
  int searches = 0;
  int sectionRuns = 0;
  std::optional<RouteSessionMatch> getMatchForSession(KestrunDatabase&, const std::string&) override { return stored; }
  std::optional<RouteMatch> matchSessionToRoutes(KestrunDatabase&, AbstractDuckDbService&,
                                                 const TrainingSession&) override {
    ++searches;
    return best;
  }
  void insertRouteSessionMatch(KestrunDatabase&, const RouteSessionMatch& match) override { stored = match; }
  void computeSectionEffortsForMatch(KestrunDatabase&, const std::string&, const TrainingSession&,
                                     const UuidGenerator&) override {
    ++sectionRuns;
  }
};

class SaveTrainingSessionTest : public testing::SessionStoreTest {
 protected:
  SaveTrainingSessionResult save(const TrainingSession& s, bool override = false, bool require = false,
                                 SaveTrainingSessionUseCase::SampleStoreFactory factory = {}) {
    SaveTrainingSessionUseCase useCase(db(), std::move(factory));
    return useCase.call({s, override, require, std::nullopt});
  }
  int64_t rows(const char* table, const std::string& id) {
    return count(std::string("SELECT COUNT(*) AS c FROM ") + table +
                     (std::string(table) == "training_sessions" ? " WHERE id = ?" : " WHERE session_id = ?"),
                 {id});
  }
  void useNoStore() { ServiceContainer::instance().remove<AbstractDuckDbService>(); }
  void useStore(std::shared_ptr<AbstractDuckDbService> store) {
    useNoStore();
    ServiceContainer::instance().put<AbstractDuckDbService>(std::move(store));
  }
};

TEST_F(SaveTrainingSessionTest, StoresEverythingOnceAndAgainReplacesIt) {
  const auto session = makeSession({.lapCount = 2, .lapSeconds = 1800});
  ASSERT_TRUE(save(session).isSuccess());
  for (int round = 0; round < 2; ++round) {
    EXPECT_EQ(rows("training_sessions", "s1"), 1);
    EXPECT_EQ(rows("training_session_sessions", "s1"), 1);
    EXPECT_EQ(rows("training_session_laps", "s1"), 2);
    EXPECT_EQ(sampleRows("s1"), 3600);
    EXPECT_GT(rows("power_best_efforts", "s1"), 0);
    const auto row = trainingSessionById(db(), "s1");
    ASSERT_TRUE(row);
    const auto device = db().devices().selectFirst("WHERE id = ?", {row->deviceId});
    ASSERT_TRUE(device);
    EXPECT_EQ(device->product, "fr965");
    EXPECT_EQ(device->serialNumber, "123");
    // The normalised power was computed from the 1 Hz power of the hour.
    if (round == 0) {
      ASSERT_TRUE(save(session).isSuccess());
    }
  }
  EXPECT_EQ(count("SELECT COUNT(*) AS c FROM devices WHERE product = 'fr965'"), 1);

  // A shorter second version: the lap it no longer has is gone.
  auto shorter = makeSession({.lapCount = 1, .lapSeconds = 1800});
  ASSERT_TRUE(save(shorter).isSuccess());
  EXPECT_EQ(rows("training_session_laps", "s1"), 1);
  EXPECT_EQ(sampleRows("s1"), 1800);
}

TEST_F(SaveTrainingSessionTest, DeviceRowsAreMatchedOnMakerProductAndType) {
  auto first = makeSession({.id = "a"});
  ASSERT_TRUE(save(first).isSuccess());
  auto second = makeSession({.id = "b"});
  second.device->serialNumber = "999";  // another watch of the same model
  ASSERT_TRUE(save(second).isSuccess());
  EXPECT_EQ(trainingSessionById(db(), "a")->deviceId, trainingSessionById(db(), "b")->deviceId);

  auto unnamed = makeSession({.id = "c"});
  unnamed.device->product = "edge 540";
  unnamed.device->serialNumber.reset();
  ASSERT_TRUE(save(unnamed).isSuccess());
  const auto row = db().devices().selectFirst("WHERE id = ?", {trainingSessionById(db(), "c")->deviceId});
  EXPECT_EQ(row->serialNumber, "unknown");

  auto deviceless = makeSession({.id = "d", .withDevice = false});
  ASSERT_TRUE(save(deviceless).isSuccess());
  EXPECT_EQ(trainingSessionById(db(), "d")->deviceId, kPlaceholderDeviceId);
}

TEST_F(SaveTrainingSessionTest, TheOverrideFlagPicksWhichOfTwoLapsWithOneIdStays) {
  for (bool override : {true, false}) {
    auto s = makeSession({.lapCount = 2, .lapSeconds = 60});
    auto& laps = s.sessions[0].laps;
    laps[1].id = laps[0].id;
    laps[0].hrAverage = 111;
    laps[1].hrAverage = 222;
    ASSERT_TRUE(save(s, override).isSuccess());
    const auto stored = lapRowsOfSession(db(), "s1");
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].hrAverage, override ? 222 : 111);
  }
}

TEST(SaveTrainingSessionSteps, NormalisedPowerIsKeptOrComputed) {
  struct Case {
    const char* name;
    std::optional<double> given;
    int lapSeconds;
    bool computed;
  };
  const Case cases[] = {{"kept", 215.0, 1800, false},
                        {"computed when absent", std::nullopt, 1800, true},
                        {"computed when 0", 0.0, 1800, true},
                        {"too short: kept as it was", 0.0, 300, false}};
  for (const auto& c : cases) {
    auto s = makeSession({.lapCount = 2, .lapSeconds = c.lapSeconds, .power = 250});
    s.normalizedPower = c.given;
    const auto out = withNormalizedPower(s).normalizedPower;
    if (c.computed) {
      ASSERT_TRUE(out) << c.name;
      EXPECT_NEAR(*out, 254.5, 1.0) << c.name;  // steady 250..259 W
    } else {
      EXPECT_EQ(out, c.given) << c.name;
    }
  }
  auto none = makeSession();
  for (auto& lap : none.sessions[0].laps) lap.powerSamples = {};
  EXPECT_FALSE(withNormalizedPower(none).normalizedPower);
}

TEST_F(SaveTrainingSessionTest, DeviceLinksAreResolvedAndDuplicatesDropped) {
  auto s = makeSession();
  Device strap;
  strap.manufacturer = "polar";
  strap.product = "h10";
  strap.deviceType = "hr_monitor";
  SessionDevice a{"", 0, SessionDeviceRole::hrMonitor, strap, std::string("H10"), std::nullopt};
  SessionDevice b = a;  // the same strap again
  s.sessionDevices = std::vector<SessionDevice>{a, b};
  ASSERT_TRUE(save(s).isSuccess());
  const auto links = deviceLinksOfSession(db(), "s1");
  ASSERT_EQ(links.size(), 1u);
  EXPECT_EQ(links[0].deviceRole, "hr_monitor");
  EXPECT_EQ(db().devices().selectFirst("WHERE id = ?", {links[0].deviceId})->serialNumber, "unknown");
}

TEST_F(SaveTrainingSessionTest, SampleStoreOutcomes) {
  const std::string required = "DuckDB is not initialized but samples are required for session s1";
  {
    SCOPED_TRACE("no store, samples not required: success without samples");
    useNoStore();
    EXPECT_TRUE(save(makeSession()).isSuccess());
    EXPECT_EQ(rows("training_sessions", "s1"), 1);
  }
  {
    SCOPED_TRACE("no store, required, opening on demand fails: database error with the text, the rows stay");
    useNoStore();
    db().execute("DELETE FROM training_sessions");
    auto failing = [] {
      auto s = std::make_shared<UnreadyStore>();
      s->failInitialize = true;
      return std::shared_ptr<AbstractDuckDbService>(s);
    };
    const auto result = save(makeSession(), false, true, failing);
    ASSERT_TRUE(result.isFailure());
    EXPECT_TRUE(result.failure().isDatabaseError());  // as with a store that never initialised
    EXPECT_EQ(result.failure().message, required);
    EXPECT_EQ(rows("training_sessions", "s1"), 1);
    EXPECT_FALSE(ServiceContainer::instance().isRegistered<AbstractDuckDbService>());
  }
  {
    SCOPED_TRACE("no store, required, opened on demand: registered and written");
    useNoStore();
    auto folder = this->folder();
    const auto result = save(makeSession(), false, true, [folder] {
      return std::shared_ptr<AbstractDuckDbService>(
          std::make_shared<DuckDBService>([folder] { return folder + "/od"; }));
    });
    ASSERT_TRUE(result.isSuccess());
    auto onDemand = ServiceContainer::instance().find<AbstractDuckDbService>();
    EXPECT_NE(onDemand, store_);
    EXPECT_EQ(onDemand->getSessionSamples({"s1"}, {SampleColumn::hr}).at("s1").hrSamples.size(), 1200u);
    onDemand->close();
  }
  {
    SCOPED_TRACE("registered but not ready, required: database error with the text, rows stay");
    useStore(std::make_shared<UnreadyStore>());
    db().execute("DELETE FROM training_sessions");
    const auto result = save(makeSession(), false, true);
    ASSERT_TRUE(result.isFailure());
    EXPECT_TRUE(result.failure().isDatabaseError());
    EXPECT_EQ(result.failure().message, required);
    EXPECT_EQ(rows("training_sessions", "s1"), 1);
  }
  {
    SCOPED_TRACE("the write fails: samples error only when required");
    useStore(std::make_shared<FailingWriteStore>());
    EXPECT_TRUE(save(makeSession()).isSuccess());
    const auto result = save(makeSession(), false, true);
    ASSERT_TRUE(result.isFailure());
    EXPECT_TRUE(result.failure().isDuckDbSamplesError());
    EXPECT_EQ(result.failure().message, "disk full");
    EXPECT_EQ(rows("training_sessions", "s1"), 1);
  }
}

TEST_F(SaveTrainingSessionTest, SaveFunctionsRaiseTheFailuresError) {
  useStore(std::make_shared<UnreadyStore>());
  auto saveFn = saveTrainingSession(db());
  try {
    saveFn(makeSession(), false, true);
    FAIL() << "no error";
  } catch (const StateError& e) {
    EXPECT_STREQ(e.what(), "DuckDB is not initialized but samples are required for session s1");
  }
  EXPECT_NO_THROW(saveFn(makeSession(), true, false));
}

TEST_F(SaveTrainingSessionTest, ForcedIdSavesACopyWithFreshSegmentAndLapIds) {
  ASSERT_TRUE(save(makeSession()).isSuccess());
  saveTrainingSessionWithId(db())(makeSession(), "copy");
  EXPECT_EQ(rows("training_sessions", "s1"), 1);
  EXPECT_EQ(rows("training_session_laps", "copy"), 2);
  const auto segments = segmentRowsOfSession(db(), "copy");
  ASSERT_EQ(segments.size(), 1u);
  const std::string startMillis = std::to_string(DateTime::utc(2024, 3, 15, 8).millisecondsSinceEpoch());
  EXPECT_EQ(segments[0].id.rfind("copy::" + startMillis + "_", 0), 0u) << segments[0].id;
  for (const auto& lap : lapRowsOfSession(db(), "copy")) {
    EXPECT_EQ(lap.subSessionId, segments[0].id);
    EXPECT_NE(lap.id.find("2024-03-15 08:"), std::string::npos) << lap.id;
  }
  EXPECT_EQ(sampleRows("copy"), 1200);
}

TEST_F(SaveTrainingSessionTest, RouteMatchingStoresTheFirstMatchOnly) {
  auto routes = std::make_shared<RecordingRouteMatching>();
  routes->best = RouteMatch{"route-1", "Loop", 0.876};
  ServiceContainer::instance().put<RouteMatching>(routes);
  testing::LogCapture log;
  ASSERT_TRUE(save(makeSession()).isSuccess());
  ASSERT_TRUE(routes->stored);
  EXPECT_EQ(routes->stored->routeId, "route-1");
  EXPECT_EQ(routes->sectionRuns, 1);
  EXPECT_TRUE(log.contains("Matched session s1 to route \"Loop\" (0.88)"));

  ASSERT_TRUE(save(makeSession()).isSuccess());
  EXPECT_EQ(routes->searches, 1);  // already matched: kept
  ServiceContainer::instance().remove<RouteMatching>();
}

TEST_F(SaveTrainingSessionTest, AResaveKeepsWhatBelongsToTheSessionOutsideItsRecord) {
  auto s = makeSession();
  Device strap;
  strap.manufacturer = "polar";
  strap.product = "h10";
  strap.deviceType = "hr_monitor";
  s.sessionDevices =
      std::vector<SessionDevice>{{"", 0, SessionDeviceRole::hrMonitor, strap, std::nullopt, std::nullopt}};
  ASSERT_TRUE(save(s).isSuccess());
  addDependants("s1");
  const auto before = dependants("s1");
  EXPECT_EQ(before.deviceLinks, 1);

  // The metadata editor saves what it read: no device links listed.
  auto read = getTrainingSessionById(db(), "s1");
  ASSERT_TRUE(read);
  read->notes = "easy run";
  ASSERT_TRUE(save(*read, true).isSuccess());
  EXPECT_EQ(dependants("s1"), before);
  EXPECT_EQ(trainingSessionById(db(), "s1")->notes, "easy run");
}

TEST_F(SaveTrainingSessionTest, AResaveKeepsStoredValuesTheViewsDoNotShow) {
  auto s = makeSession();
  s.stridesTotal = 1800;
  s.strideLengthAverage = 1.21;
  s.vo2Max = 52.5;
  s.sessions[0].stridesTotal = 1800;
  s.sessions[0].strideLengthAverage = 1.21;
  s.sessions[0].vo2Max = 52.5;
  ASSERT_TRUE(save(s).isSuccess());
  const std::string columns = "strides_total, stride_length_average, vo2_max, hr_pace_factor, decoupling";
  const auto sessionRow = [&] { return db().select("SELECT " + columns + " FROM training_sessions")[0]; };
  const auto segmentRow = [&] {
    return db().select("SELECT strides_total, stride_length_average, vo2_max FROM training_session_sessions")[0];
  };
  const auto before = sessionRow();
  const auto segmentBefore = segmentRow();
  ASSERT_EQ(before.readInt("strides_total"), 1800);
  ASSERT_TRUE(before.readReal("hr_pace_factor"));  // computed from the samples at the first save

  auto read = getTrainingSessionById(db(), "s1");
  ASSERT_TRUE(read);
  read->notes = "edited";
  ASSERT_TRUE(save(*read, true).isSuccess());
  const auto after = sessionRow();
  for (const char* column : {"strides_total", "stride_length_average", "vo2_max", "hr_pace_factor", "decoupling"}) {
    SCOPED_TRACE(column);
    EXPECT_EQ(after.readReal(column), before.readReal(column));
  }
  const auto segmentAfter = segmentRow();
  for (const char* column : {"strides_total", "stride_length_average", "vo2_max"}) {
    SCOPED_TRACE(column);
    EXPECT_EQ(segmentAfter.readReal(column), segmentBefore.readReal(column));
  }
}

TEST_F(SaveTrainingSessionTest, AResaveKeepsTheSampleColumnsReadsDoNotLoad) {
  auto s = makeSession({.utcOffset = 7200});
  for (auto& lap : s.sessions[0].laps) {
    for (const auto& [t, v] : lap.hrSamples) {
      lap.runningStrideLengthSamples.insert(t, 1.1 + 0.001 * v);
      lap.leftPedalSmoothnessSamples.insert(t, 20.0);
    }
  }
  ASSERT_TRUE(save(s).isSuccess());
  // Per column: rows with a value, and their sum (effort scores are recomputed by every save).
  const auto columns = [&] {
    return store_->getConnection()
        .query("SELECT count(running_stride_length), sum(running_stride_length), count(left_pedal_smoothness), "
               "count(*) FROM training_samples")
        .rows[0];
  };
  const auto before = columns();
  ASSERT_EQ(before[0], before[3]);

  auto read = getTrainingSessionById(db(), "s1");
  ASSERT_TRUE(read);
  ASSERT_TRUE(read->sessions[0].laps[0].runningStrideLengthSamples.empty());  // reads do not load it
  read->notes = "edited";
  ASSERT_TRUE(save(*read, true).isSuccess());
  EXPECT_EQ(columns(), before);

  // A trimmed session keeps them only at the times it still has.
  auto trimmed = *getTrainingSessionById(db(), "s1");
  auto& lap = trimmed.sessions[0].laps.back();
  lap.hrSamples = IntSeries{};
  lap.speedSamples = RealSeries{};
  lap.powerSamples = RealSeries{};
  lap.positionSamples = PositionSeries{};
  lap.distanceSamples = RealSeries{};
  lap.altitudeSamples = RealSeries{};
  ASSERT_TRUE(save(trimmed, true).isSuccess());
  const auto after = columns();
  EXPECT_LT(std::get<int64_t>(after[3]), std::get<int64_t>(before[3]));
  EXPECT_EQ(after[0], after[3]);  // every row left keeps its values
  EXPECT_EQ(after[2], after[3]);
}

TEST_F(SaveTrainingSessionTest, ReadThenSaveAgainChangesNoTime) {
  auto s = makeSession({.lapCount = 2, .lapSeconds = 120, .utcOffset = 7200});
  ASSERT_TRUE(save(s).isSuccess());
  const auto storedRow = trainingSessionById(db(), "s1");
  ASSERT_EQ(storedRow->startTime, DateTime::utc(2024, 3, 15, 8).toLocal());  // a fresh import stays as given

  const auto first = getTrainingSessionById(db(), "s1");
  ASSERT_TRUE(first);
  ASSERT_EQ(first->storedTimeShift, 7200);
  EXPECT_EQ(first->startTime, DateTime::utc(2024, 3, 15, 10).toLocal());
  ASSERT_TRUE(save(*first, true).isSuccess());
  const auto second = getTrainingSessionById(db(), "s1");
  ASSERT_TRUE(second);
  ASSERT_TRUE(save(*second, true).isSuccess());
  const auto third = getTrainingSessionById(db(), "s1");

  EXPECT_EQ(trainingSessionById(db(), "s1")->startTime, storedRow->startTime);
  for (const auto* again : {&*second, &*third}) {
    EXPECT_EQ(again->startTime, first->startTime);
    EXPECT_EQ(again->endTime, first->endTime);
    ASSERT_EQ(again->sessions.size(), 1u);
    EXPECT_EQ(again->sessions[0].startTime, first->sessions[0].startTime);
    ASSERT_EQ(again->sessions[0].laps.size(), 2u);
    for (size_t k = 0; k < 2; ++k) {
      const auto& a = again->sessions[0].laps[k];
      const auto& b = first->sessions[0].laps[k];
      EXPECT_EQ(a.startTime, b.startTime);
      EXPECT_EQ(a.endTime, b.endTime);
      ASSERT_GE(a.hrSamples.size(), 120u);
      EXPECT_EQ(a.hrSamples, b.hrSamples);
      EXPECT_EQ(a.positionSamples, b.positionSamples);
      EXPECT_EQ(a.speedSamples, b.speedSamples);
    }
  }
}

TEST_F(SaveTrainingSessionTest, CapacityEstimatesAndThresholdChangesReachTheNotifier) {
  auto notifier = std::make_shared<analytics::ThresholdChangeNotifier>();
  ServiceContainer::instance().put<analytics::ThresholdChangeNotifier>(notifier);
  athlete_->settings.lthr = 170;  // the hour's second half averages about 140 bpm
  ASSERT_TRUE(save(makeSession({.lapCount = 2, .lapSeconds = 1800})).isSuccess());
  ServiceContainer::instance().remove<analytics::ThresholdChangeNotifier>();
  EXPECT_GT(count("SELECT COUNT(*) AS c FROM capacity_estimates WHERE session_id = 's1' AND metric_type = 'lthr'"), 0);
  ASSERT_FALSE(notifier->changes().empty());
  EXPECT_EQ(notifier->changes()[0].kind, analytics::ThresholdKind::lthr);
  EXPECT_EQ(notifier->changes()[0].oldValue, 170);
}

TEST_F(SaveTrainingSessionTest, AthleteSettingsFailureIsOnlyAWarning) {
  athlete_->fail = true;
  testing::LogCapture log;
  EXPECT_TRUE(save(makeSession()).isSuccess());
  EXPECT_TRUE(log.contains("Failed to load athlete settings: profile unreadable"));
}

}  // namespace
}  // namespace kestrun

namespace kestrun {
namespace {

// An archive saved at once: each session gets the result a save of its own would give, and the rows too.
TEST_F(SaveTrainingSessionTest, ManySessionsAtOnceFailOnlyWhereOneAloneWould) {
  std::vector<SaveTrainingSessionParams> params;
  for (int k = 0; k < 70; ++k) {  // more than one sample batch
    auto s = makeSession({.id = "m" + std::to_string(k), .start = DateTime::utc(2024, 3, 1, 8).addDays(k),
                          .lapCount = 1, .lapSeconds = 60});
    params.push_back({s, false, true, std::nullopt});
  }
  // A heart rate the sample store's column cannot hold fails that session's samples, in the first batch.
  auto& bad = params[3].session.sessions[0].laps[0];
  bad.hrSamples.insert(bad.startTime.add(std::chrono::seconds(30)), 300);
  QThreadPool pool;
  pool.setMaxThreadCount(2);
  SaveTrainingSessionUseCase useCase(db());
  const auto results = useCase.callMany(params, &pool);
  ASSERT_EQ(results.size(), params.size());
  for (size_t k = 0; k < params.size(); ++k) {
    const std::string id = "m" + std::to_string(k);
    EXPECT_EQ(rows("training_sessions", id), 1) << id;
    if (k == 3) {
      ASSERT_TRUE(results[k].isFailure());
      EXPECT_TRUE(results[k].failure().isDuckDbSamplesError());
      EXPECT_EQ(sampleRows(id), 0);
    } else {
      EXPECT_TRUE(results[k].isSuccess()) << id;
      EXPECT_EQ(sampleRows(id), 60) << id;
    }
  }
  // Saved one by one, the same sessions give the same stored samples.
  const std::string allSamples =
      "SELECT sm.sqlite_session_id, ts.* EXCLUDE (duckdb_session_id) FROM training_samples ts JOIN session_mapping sm "
      "USING (duckdb_session_id) ORDER BY 1, 2";
  const auto together = store_->getConnection().query(allSamples).rows;
  store_->getConnection().execute("DELETE FROM training_samples");
  for (const auto& p : params) useCase.call(p);
  EXPECT_EQ(store_->getConnection().query(allSamples).rows, together);
}

}  // namespace
}  // namespace kestrun
