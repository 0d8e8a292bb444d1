// Deleting a stored workout removes its rows, its dependants and its samples; history stays.
#include "core/features/training/sessions/training_session_deletion.h"

#include <gtest/gtest.h>

#include "core/data/database/tables/training_session_tables.h"
#include "core/features/training/sessions/save_training_session_use_case.h"
#include "core/settings/local_first/icloud_config_sync.h"
#include "session_store_fixture.h"
#include "support/log_capture.h"

namespace kestrun {
namespace {

using testing::makeSession;

class TrainingSessionDeletionTest : public testing::SessionStoreTest {
 protected:
  void SetUp() override {
    SessionStoreTest::SetUp();
    setCloudSyncWriteListener([this] { ++syncWrites_; });
  }
  void TearDown() override {
    setCloudSyncWriteListener({});
    SessionStoreTest::TearDown();
  }
  void saved(const std::string& id) {
    ASSERT_TRUE(SaveTrainingSessionUseCase(db()).call({makeSession({.id = id, .lapSeconds = 1200})}).isSuccess());
    addDependants(id);
  }
  int syncWrites_ = 0;
};

TEST_F(TrainingSessionDeletionTest, RemovesTheSessionWithWhatOnlyMeansSomethingWithIt) {
  saved("gone");
  saved("kept");
  const auto keptBefore = dependants("kept");
  ASSERT_GT(count("SELECT COUNT(*) AS c FROM power_best_efforts WHERE session_id = 'gone'"), 0);
  syncWrites_ = 0;

  const auto result = deleteTrainingSession(db())("gone");
  EXPECT_TRUE(result.samplesRemoved);
  EXPECT_FALSE(result.samplesError);
  EXPECT_EQ(syncWrites_, 1);

  EXPECT_FALSE(trainingSessionById(db(), "gone"));
  EXPECT_TRUE(segmentRowsOfSession(db(), "gone").empty());
  EXPECT_TRUE(lapRowsOfSession(db(), "gone").empty());
  EXPECT_EQ(count("SELECT COUNT(*) AS c FROM power_best_efforts WHERE session_id = 'gone'"), 0);
  EXPECT_EQ(sampleRows("gone"), 0);
  const auto after = dependants("gone");
  EXPECT_EQ(after.routeMatches, 0);
  EXPECT_EQ(after.sectionEfforts, 0);
  EXPECT_EQ(after.sessionLinks, 0);
  EXPECT_EQ(after.tags, 0);
  EXPECT_EQ(after.linkedRaceResults, 0);
  EXPECT_EQ(after.raceResults, 1);        // the result itself stays
  EXPECT_EQ(after.capacityEstimates, 1);  // capacity history stays
  EXPECT_EQ(after.capacityOfSession, 0);

  EXPECT_EQ(dependants("kept"), keptBefore);
  EXPECT_EQ(sampleRows("kept"), 1200 * 2);

  // Saved again under the same id, it gets its samples back.
  ASSERT_TRUE(SaveTrainingSessionUseCase(db()).call({makeSession({.id = "gone", .lapSeconds = 60})}).isSuccess());
  EXPECT_EQ(sampleRows("gone"), 120);
}

TEST_F(TrainingSessionDeletionTest, AnUnknownIdCommitsAndNotifies) {
  const auto result = deleteTrainingSession(db())("nothing");
  EXPECT_TRUE(result.samplesRemoved);
  EXPECT_EQ(syncWrites_, 1);
}

TEST_F(TrainingSessionDeletionTest, ASampleStoreFailureIsReportedAfterTheRowsWent) {
  saved("s1");
  store_->close();  // registered, but no longer ready
  testing::LogCapture log;
  const auto result = deleteTrainingSession(db())("s1");
  EXPECT_FALSE(result.samplesRemoved);
  ASSERT_TRUE(result.samplesError);
  EXPECT_TRUE(log.contains("Failed to delete samples from DuckDB for session s1"));
  EXPECT_FALSE(trainingSessionById(db(), "s1"));
}

TEST_F(TrainingSessionDeletionTest, AFailedTransactionChangesNothing) {
  saved("s1");
  syncWrites_ = 0;
  // A trigger makes the last statement of the transaction fail.
  db().execute("CREATE TRIGGER no_race_updates BEFORE UPDATE ON race_results BEGIN SELECT RAISE(ABORT, 'locked'); END");
  EXPECT_ANY_THROW(deleteTrainingSession(db())("s1"));
  EXPECT_TRUE(trainingSessionById(db(), "s1"));
  EXPECT_EQ(lapRowsOfSession(db(), "s1").size(), 2u);
  EXPECT_EQ(dependants("s1").tags, 1);
  EXPECT_EQ(sampleRows("s1"), 2400);
  EXPECT_EQ(syncWrites_, 0);
}

}  // namespace
}  // namespace kestrun
