// What a failing step of the save pipeline does: which failures stop the save, which are only logged, what
// stays stored; the sample store opened on demand; a read session copied under a forced id.
#include <gtest/gtest.h>

#include "core/data/database/tables/training_session_tables.h"
#include "core/features/training/sessions/save_training_session_use_case.h"
#include "core/features/training/sessions/training_session_queries.h"
#include "session_store_fixture.h"
#include "support/log_capture.h"

namespace kestrun {
namespace {

using testing::makeSession;

class SaveStepFailuresTest : public testing::SessionStoreTest {
 protected:
  SaveTrainingSessionResult save(const TrainingSession& s, bool require = false,
                                 SaveTrainingSessionUseCase::SampleStoreFactory factory = {}) {
    return SaveTrainingSessionUseCase(db(), std::move(factory)).call({s, false, require, std::nullopt});
  }
  void failInsertsInto(const std::string& table) {
    db().execute("CREATE TRIGGER fail_" + table + " BEFORE INSERT ON " + table +
                 " BEGIN SELECT RAISE(ABORT, 'no " + table + "'); END");
  }
};

TEST_F(SaveStepFailuresTest, AbortingAndBestEffortSteps) {
  struct Case {
    const char* failingTable;
    bool saved;                 // the answer is Success
    const char* logged;         // an error line that must be written
    int64_t lapsAfter;          // lap rows of s1 afterwards (a first version of 1 lap is stored before)
  };
  const Case cases[] = {
      {"power_best_efforts", true, "Failed to upsert power best efforts for session s1", 2},
      {"capacity_estimates", true, "Capacity estimation failed for s1", 2},
      // Inside the transaction: the earlier version stays as it was.
      {"training_session_laps", false, "SaveTrainingSessionUseCase: failed to save session", 1},
      // After the commit: the new rows stay although the answer is a failure.
      {"training_session_devices", false, "SaveTrainingSessionUseCase: failed to save session", 2},
  };
  athlete_->settings.lthr = 170;  // so that a capacity estimate is stored
  for (const auto& c : cases) {
    SCOPED_TRACE(c.failingTable);
    db().execute("DELETE FROM training_sessions");
    db().execute("DELETE FROM training_session_laps");
    ASSERT_TRUE(save(makeSession({.lapCount = 1, .lapSeconds = 1800})).isSuccess());
    failInsertsInto(c.failingTable);

    auto next = makeSession({.lapCount = 2, .lapSeconds = 1800});
    Device strap;
    strap.manufacturer = "polar";
    strap.product = "h10";
    strap.deviceType = "hr_monitor";
    next.sessionDevices =
        std::vector<SessionDevice>{{"", 0, SessionDeviceRole::hrMonitor, strap, std::nullopt, std::nullopt}};
    testing::LogCapture log;
    const auto result = save(next);
    db().execute(std::string("DROP TRIGGER fail_") + c.failingTable);

    EXPECT_EQ(result.isSuccess(), c.saved);
    if (!c.saved) {
      EXPECT_TRUE(result.failure().isDatabaseError());
    }
    EXPECT_TRUE(log.contains(c.logged));
    EXPECT_EQ(static_cast<int64_t>(lapRowsOfSession(db(), "s1").size()), c.lapsAfter);
  }
}

TEST_F(SaveStepFailuresTest, TheSampleStoreOpenedOnDemandIsLogged) {
  ServiceContainer::instance().remove<AbstractDuckDbService>();
  {
    testing::LogCapture log;
    auto folder = this->folder();
    ASSERT_TRUE(save(makeSession(), true, [folder] {
                  return std::shared_ptr<AbstractDuckDbService>(
                      std::make_shared<DuckDBService>([folder] { return folder + "/od"; }));
                }).isSuccess());
    EXPECT_TRUE(log.contains("DuckDB initialized on-demand for required samples (session s1)"));
    ServiceContainer::instance().find<AbstractDuckDbService>()->close();
    ServiceContainer::instance().remove<AbstractDuckDbService>();
  }
  {
    testing::LogCapture log;
    const auto result = save(makeSession(), true, []() -> std::shared_ptr<AbstractDuckDbService> {
      throw std::runtime_error("cannot open the sample store");
    });
    EXPECT_TRUE(result.isFailure());
    EXPECT_TRUE(log.contains("DuckDB initialization failed (required for session s1)"));
  }
}

TEST_F(SaveStepFailuresTest, AReadSessionCopiedUnderAForcedIdKeepsItsStoredTimes) {
  ASSERT_TRUE(save(makeSession({.lapCount = 2, .lapSeconds = 120, .utcOffset = 7200})).isSuccess());
  const auto read = getTrainingSessionById(db(), "s1");
  ASSERT_TRUE(read);
  saveTrainingSessionWithId(db())(*read, "copy");

  const auto original = trainingSessionById(db(), "s1");
  const auto copy = trainingSessionById(db(), "copy");
  ASSERT_TRUE(copy);
  EXPECT_EQ(copy->startTime, original->startTime);
  EXPECT_EQ(copy->endTime, original->endTime);
  const auto originalLaps = lapRowsOfSession(db(), "s1");
  const auto copiedLaps = lapRowsOfSession(db(), "copy");
  ASSERT_EQ(copiedLaps.size(), originalLaps.size());
  for (size_t k = 0; k < copiedLaps.size(); ++k) EXPECT_EQ(copiedLaps[k].startTime, originalLaps[k].startTime);
  EXPECT_EQ(sampleRows("copy"), sampleRows("s1"));
  const auto readCopy = getTrainingSessionById(db(), "copy");
  ASSERT_TRUE(readCopy);
  EXPECT_EQ(readCopy->startTime, read->startTime);
  EXPECT_EQ(readCopy->sessions.at(0).laps.at(0).hrSamples, read->sessions.at(0).laps.at(0).hrSamples);
}

TEST_F(SaveStepFailuresTest, ASessionListingNoDeviceLinksKeepsTheStoredOnes) {
  auto linked = makeSession();
  Device strap;
  strap.manufacturer = "polar";
  strap.product = "h10";
  strap.deviceType = "hr_monitor";
  linked.sessionDevices =
      std::vector<SessionDevice>{{"", 0, SessionDeviceRole::hrMonitor, strap, std::nullopt, std::nullopt}};
  ASSERT_TRUE(save(linked).isSuccess());
  for (const auto& links : {std::optional<std::vector<SessionDevice>>{}, std::optional(std::vector<SessionDevice>{})}) {
    auto again = makeSession();
    again.sessionDevices = links;
    ASSERT_TRUE(save(again).isSuccess());
    EXPECT_EQ(deviceLinksOfSession(db(), "s1").size(), 1u) << (links ? "empty list" : "no list");
  }
}

}  // namespace
}  // namespace kestrun
