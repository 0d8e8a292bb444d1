// Whole-session reads: grouping of the joined rows, every variant's filter, samples and the script-enriched map.
#include "core/features/training/sessions/training_session_queries.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "core/data/database/tables/training_session_tables.h"
#include "core/features/training/sessions/save_training_session_use_case.h"
#include "core/kernel/errors.h"
#include "session_store_fixture.h"
#include "support/log_capture.h"

namespace kestrun {
namespace {

using testing::makeSession;
using testing::SessionShape;

class TrainingSessionQueriesTest : public testing::SessionStoreTest {
 protected:
  void save(const TrainingSession& s) { ASSERT_TRUE(SaveTrainingSessionUseCase(db()).call({s}).isSuccess()); }
  // Three segments of four one-minute laps each.
  TrainingSession multisport() {
    auto base = makeSession({.id = "multi", .lapCount = 12, .lapSeconds = 60});
    auto& only = base.sessions[0];
    std::vector<TrainingSubSession> segments;
    for (int k = 0; k < 3; ++k) {
      TrainingSubSession seg("leg-" + std::to_string(k), only.laps[k * 4].startTime, only.laps[k * 4 + 3].endTime,
                             std::chrono::seconds(240));
      seg.sessionId = "multi";
      seg.type = k == 1 ? "Cycling" : "Running";
      for (int i = 0; i < 4; ++i) {
        Lap lap = only.laps[k * 4 + i];
        lap.subSessionId = seg.id;
        seg.laps.push_back(lap);
      }
      segments.push_back(seg);
    }
    base.sessions = segments;
    return base;
  }
};

TEST_F(TrainingSessionQueriesTest, AMultisportSessionComesBackWithEachLapOnceUnderItsSegment) {
  save(multisport());
  const auto check = [](const TrainingSession& s) {
    ASSERT_EQ(s.sessions.size(), 3u);
    size_t laps = 0;
    std::set<std::string> ids;
    for (const auto& seg : s.sessions) {
      EXPECT_EQ(seg.laps.size(), 4u) << seg.id;
      for (const auto& lap : seg.laps) {
        EXPECT_EQ(lap.subSessionId, seg.id);
        ids.insert(lap.id);
        ++laps;
      }
    }
    EXPECT_EQ(laps, 12u);
    EXPECT_EQ(ids.size(), 12u);
  };
  const auto byId = getTrainingSessionById(db(), "multi");
  ASSERT_TRUE(byId);
  check(*byId);
  EXPECT_EQ(byId->sessions[0].laps[0].hrSamples.size(), 61u);  // both window ends included
  ASSERT_TRUE(byId->device);
  EXPECT_EQ(byId->device->product, "fr965");
  const auto all = readSessions(db());
  ASSERT_EQ(all.size(), 1u);
  check(all[0]);
  EXPECT_TRUE(all[0].sessions[0].laps[0].hrSamples.empty());  // the light list reads no samples
}

TEST_F(TrainingSessionQueriesTest, SessionsWithoutSegmentsLapsOrDeviceAreReadByEveryVariant) {
  save(makeSession({.id = "full", .start = DateTime::utc(2024, 3, 3, 8), .lapSeconds = 60}));
  auto bare = makeSession({.id = "bare", .start = DateTime::utc(2024, 3, 4, 8), .lapSeconds = 60, .withDevice = false});
  bare.sessions.clear();
  save(bare);
  auto lapless = makeSession({.id = "lapless", .start = DateTime::utc(2024, 3, 5, 8), .lapSeconds = 60});
  lapless.sessions[0].laps.clear();
  save(lapless);

  const auto byIds = getTrainingSessionsByIds(db(), {"full", "bare", "lapless", "missing"});
  ASSERT_EQ(byIds.size(), 3u);
  std::map<std::string, const TrainingSession*> found;
  for (const auto& s : byIds) found[s.id] = &s;
  EXPECT_TRUE(found.at("bare")->sessions.empty());
  EXPECT_FALSE(found.at("bare")->device);
  ASSERT_EQ(found.at("lapless")->sessions.size(), 1u);
  EXPECT_TRUE(found.at("lapless")->sessions[0].laps.empty());
  EXPECT_EQ(found.at("full")->sessions[0].laps.size(), 2u);
  EXPECT_TRUE(getTrainingSessionsByIds(db(), {}).empty());

  const auto newestFirst = readSessions(db());
  ASSERT_EQ(newestFirst.size(), 3u);
  EXPECT_EQ(newestFirst[0].id, "lapless");
  EXPECT_EQ(newestFirst[2].id, "full");
  EXPECT_FALSE(newestFirst[1].device);
}

TEST_F(TrainingSessionQueriesTest, TheRangeRunsToADayAfterItsEndAndFiltersByIntegration) {
  const DateTime from = DateTime::local(2024, 3, 1);
  const DateTime to = DateTime::local(2024, 3, 7);
  save(makeSession({.id = "first", .start = from, .lapSeconds = 60}));
  save(makeSession({.id = "edge", .start = DateTime::local(2024, 3, 8), .lapSeconds = 60}));
  save(makeSession({.id = "after", .start = DateTime::local(2024, 3, 8, 0, 0, 1), .lapSeconds = 60}));
  auto polar =
      makeSession({.id = "polar", .start = DateTime::local(2024, 3, 2), .lapSeconds = 60, .withDevice = false});
  polar.integration = "polar";
  save(polar);

  auto range = getTrainingSessionsForRange(db());
  std::set<std::string> ids;
  for (const auto& s : range(from, to, std::nullopt)) {
    ids.insert(s.id);
    EXPECT_EQ(s.device.has_value(), s.id != "polar") << s.id;
  }
  EXPECT_EQ(ids, (std::set<std::string>{"first", "edge", "polar"}));
  const auto onlyPolar = range(from, to, std::string("polar"));
  ASSERT_EQ(onlyPolar.size(), 1u);
  EXPECT_EQ(onlyPolar[0].id, "polar");
  EXPECT_FALSE(onlyPolar[0].sessions[0].laps[0].hrSamples.empty());
}

TEST_F(TrainingSessionQueriesTest, SampleColumnNamesAreCheckedBeforeAnyRead) {
  save(makeSession({.lapSeconds = 60}));
  EXPECT_THROW(
      {
        try {
          readSessionsWithSamples(db(), {"hrSamples", "heartRate", "nope"});
        } catch (const ArgumentError& e) {
          EXPECT_STREQ(e.what(), "Invalid sample column: heartRate");
          throw;
        }
      },
      ArgumentError);
  EXPECT_THROW(getTrainingSessionByIdWithSamples(db(), "s1", {"rr"}), ArgumentError);

  const auto one = getTrainingSessionByIdWithSamples(db(), "s1", {"hrSamples"});
  ASSERT_TRUE(one);
  EXPECT_FALSE(one->sessions[0].laps[0].powerSamples.empty());  // every series is loaded
  EXPECT_FALSE(getTrainingSessionByIdWithSamples(db(), "missing", {}));
  const auto all = readSessionsWithSamples(db(), {"powerSamples"});
  ASSERT_EQ(all.size(), 1u);
  EXPECT_FALSE(all[0].sessions[0].laps[1].hrSamples.empty());
}

TEST_F(TrainingSessionQueriesTest, WithoutASampleStoreSessionsComeBackWithoutSeries) {
  save(makeSession({.lapSeconds = 60}));
  ServiceContainer::instance().remove<AbstractDuckDbService>();
  testing::LogCapture log;
  const auto s = getTrainingSessionById(db(), "s1");
  ASSERT_TRUE(s);
  EXPECT_TRUE(s->sessions[0].laps[0].hrSamples.empty());
  EXPECT_TRUE(
      log.contains("[getTrainingSessionById] No samples loaded for session s1. Graphs and maps will be "
                   "missing. deviceId="));
  EXPECT_EQ(getTrainingSessionsByIds(db(), {"s1"}).size(), 1u);
  EXPECT_EQ(readSessionsWithSamples(db(), {}).size(), 1u);
  EXPECT_FALSE(getTrainingSessionById(db(), "missing"));
}

TEST_F(TrainingSessionQueriesTest, AFailingSampleLoadIsLoggedAndTheSessionsComeBackWithoutSeries) {
  save(makeSession({.lapSeconds = 60}));
  const TrainingSamplesLoader failing = [](const std::vector<std::string>&, const std::set<SampleColumn>&) -> SamplesMap {
    throw std::runtime_error("sample store gone");
  };
  const DateTime from = DateTime::local(2024, 3, 14), to = DateTime::local(2024, 3, 16);
  struct Case {
    const char* name;
    std::function<std::vector<TrainingSession>()> read;
    std::string warning;
  };
  const Case cases[] = {
      {"by id",
       [&] { return std::vector{*getTrainingSessionById(db(), "s1", failing)}; },
       "[getTrainingSessionById] Sample loading failed, will use fallback in mapper"},
      {"by id with samples",
       [&] { return std::vector{*getTrainingSessionByIdWithSamples(db(), "s1", {"hrSamples"}, failing)}; },
       "[getTrainingSessionByIdWithSamples] Sample loading failed, will use fallback in mapper"},
      {"by ids", [&] { return getTrainingSessionsByIds(db(), {"s1"}, failing); },
       "Sample loading failed, will use fallback in mapper"},
      {"range (read again without samples)", [&] { return getTrainingSessionsForRange(db(), failing)(from, to, {}); },
       "Sample loading failed, will use fallback in mapper"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    testing::LogCapture log;
    const auto sessions = c.read();
    ASSERT_EQ(sessions.size(), 1u);
    EXPECT_EQ(sessions[0].sessions.at(0).laps.size(), 2u);
    EXPECT_TRUE(sessions[0].sessions[0].laps[0].hrSamples.empty());
    EXPECT_TRUE(log.contains(c.warning));
    EXPECT_TRUE(log.contains("sample store gone"));
  }

  ::testing::internal::CaptureStdout();
  const auto all = readSessionsWithSamples(db(), {}, failing);
  const std::string console = ::testing::internal::GetCapturedStdout();
  ASSERT_EQ(all.size(), 1u);
  EXPECT_TRUE(all[0].sessions[0].laps[0].hrSamples.empty());
  EXPECT_NE(console.find("[readSessionsWithSamples] Warning: DuckDB sample loading failed, will use SQLite fallback: "
                         "sample store gone"),
            std::string::npos);
}

TEST_F(TrainingSessionQueriesTest, SummaryOfOneSession) {
  save(makeSession({.lapSeconds = 60}));
  const auto summary = fetchTrainingSessionSummary("s1");
  ASSERT_TRUE(summary);
  EXPECT_EQ(summary->type, "running");
  EXPECT_EQ(summary->startTime, DateTime::utc(2024, 3, 15, 8).toLocal());
  EXPECT_FALSE(fetchTrainingSessionSummary("missing"));
}

class Scripts : public AbstractCustomScriptRepository, public CustomScriptEvaluator {
 public:
  std::vector<CustomKestrunScript> scripts;
  std::map<std::string, CustomScriptEvaluateResult> results;  // by script id; absent: adds "x" = id
  std::vector<CustomKestrunScript> getScripts() override { return scripts; }
  CustomScriptEvaluateResult evaluateSingle(const CustomKestrunScript& script, const Json& map) override {
    seen.push_back(map);
    if (auto it = results.find(script.id); it != results.end()) return it->second;
    Json out = map;
    out["x"] = script.id;
    return {out, {}};
  }
  CustomScriptEvaluateResult evaluate(const CustomKestrunScript&, const std::vector<Json>&,
                                      const std::optional<std::vector<Json>>&) override {
    return {};
  }
  CustomScriptEvaluateResult evaluateScriptWithHistoricalData(const CustomKestrunScript&,
                                                              const std::vector<Json>&) override {
    return {};
  }
  std::vector<Json> seen;
};

TEST_F(TrainingSessionQueriesTest, TheFlatMapRunsSessionScriptsInOrder) {
  save(makeSession({.lapSeconds = 60}));
  auto scripts = std::make_shared<Scripts>();
  scripts->scripts = {{"a", "Adds", CustomScriptType::session},
                      {"d", "Daily", CustomScriptType::date},
                      {"t", "Text", CustomScriptType::session},
                      {"e", "Errs", CustomScriptType::session},
                      {"b", "Adds again", CustomScriptType::session}};
  scripts->results["t"] = {Json("just text"), {}};
  scripts->results["e"] = {Json::array(), {"boom", "bang"}};
  testing::LogCapture log;
  const auto map = getTrainingSessionByIdAsMap(db(), scripts, scripts)("s1");
  ASSERT_TRUE(map);
  EXPECT_EQ(scripts->seen.size(), 4u);  // the date script is not run
  EXPECT_EQ(map->at("x"), "b");
  EXPECT_EQ(scripts->seen[1].at("x"), "a");  // each script gets the previous one's map
  EXPECT_EQ(map->at("_script_processing_errors_Errs"), Json({"boom", "bang"}));
  EXPECT_EQ(map->at("domainType"), "training");
  EXPECT_TRUE(log.contains("Script \"Text\" (id: t) did not return a Map as expected. Actual type: String"));
  EXPECT_TRUE(log.contains("Errors applying script \"Errs\" (id: e) to session s1: boom, bang"));

  EXPECT_FALSE(getTrainingSessionByIdAsMap(db(), scripts, scripts)("missing"));
  EXPECT_TRUE(log.contains("Training session with id missing not found."));
}

}  // namespace
}  // namespace kestrun
