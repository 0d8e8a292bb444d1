// Training samples: a session's series written from its laps and read back for many sessions.
#include <gtest/gtest.h>

#include "core/data/duckdb/sample_store_access.h"
#include "core/data/duckdb/training/training_sample_writer.h"
#include "core/data/duckdb/training_load_repository.h"
#include "core/features/training/model/training_session.h"
#include "core/kernel/errors.h"
#include "sample_store_fixture.h"
#include "support/temp_env.h"

namespace kestrun::testing {
namespace {

using std::chrono::seconds;

const DateTime kT0 = DateTime::utc(2024, 3, 15, 10);

DateTime at(int s) { return kT0.add(seconds(s)); }

// A lap of `n` one-second samples from `from` seconds after kT0.
Lap lap(const std::string& id, int from, int n, int hrBase = 120) {
  Lap l(id, at(from), at(from + n), seconds(n));
  for (int i = 0; i < n; ++i) {
    const DateTime t = at(from + i);
    l.hrSamples.insert(t, hrBase + i);
    l.positionSamples.insert(t, {60.0 + i * 0.001, 24.0});
    l.distanceSamples.insert(t, 3.0 * (from + i));
    l.cadenceSamples.insert(t, 85);
    l.stepSamples.insert(t, 2);
  }
  return l;
}

TrainingSession session(const std::string& id, std::vector<std::vector<Lap>> segments) {
  TrainingSession s(id, "running", "garmin", kT0.toLocal().startOfDay(), kT0, at(3600), seconds(3600));
  int i = 0;
  for (auto& laps : segments) {
    TrainingSubSession seg("seg-" + std::to_string(i++), kT0, at(3600), seconds(3600));
    seg.laps = std::move(laps);
    s.sessions.push_back(std::move(seg));
  }
  return s;
}

class TrainingSamplesTest : public SampleStoreTest {
 protected:
  void SetUp() override {
    SampleStoreTest::SetUp();
    setSampleStoreTimingSink([this](const std::string& line) { timing_.push_back(line); });
  }
  void TearDown() override {
    setSampleStoreTimingSink({});
    SampleStoreTest::TearDown();
  }
  std::vector<std::string> timing_;
};

TEST_F(TrainingSamplesTest, SessionRoundTripsAndAResaveLeavesOnlyTheNewRows) {
  saveTrainingSessionSamplesToDuckDB(*service_, session("s1", {{lap("a", 0, 5), lap("b", 5, 5)}}));
  saveTrainingSessionSamplesToDuckDB(*service_, session("s1", {{lap("a", 100, 3)}}));
  EXPECT_EQ(count("SELECT COUNT(*) FROM training_samples"), 3);
  const auto read = getSessionSamplesFromDuckDB(*service_, {"s1"}, allSampleColumns());
  const LapSamplesData& d = read.at("s1");
  EXPECT_EQ(d.hrSamples, (IntSeries{{at(100), 120}, {at(101), 121}, {at(102), 122}}));
  EXPECT_EQ(d.cadenceSamples, (RealSeries{{at(100), 85.0}, {at(101), 85.0}, {at(102), 85.0}}));
  EXPECT_EQ(d.positionSamples.find(at(101))->latitude, 60.001);
  EXPECT_EQ(d.distanceSamples.find(at(102)) ? *d.distanceSamples.find(at(102)) : -1, 306.0);
  EXPECT_EQ(d.stepSamples.size(), 3u);
  EXPECT_TRUE(d.powerSamples.empty());
}

TEST_F(TrainingSamplesTest, EarlierLapWinsAndLoneValuesLeaveOtherColumnsNull) {
  Lap second = lap("b", 2, 2, 200);
  Lap powerOnly("c", at(50), at(51), seconds(1));
  powerOnly.powerSamples.insert(at(50), 250.0);
  saveTrainingSessionSamplesToDuckDB(*service_, session("s1", {{lap("a", 0, 3)}, {second, powerOnly}}));
  auto c = connection();
  EXPECT_EQ(count("SELECT hr FROM training_samples WHERE timestamp = TIMESTAMP '2024-03-15 10:00:02'"), 122);
  EXPECT_EQ(count("SELECT hr FROM training_samples WHERE timestamp = TIMESTAMP '2024-03-15 10:00:03'"), 201);
  const auto row = c.query("SELECT power, hr, latitude, longitude, altitude FROM training_samples "
                           "WHERE timestamp = TIMESTAMP '2024-03-15 10:00:50'")
                       .rows.at(0);
  EXPECT_EQ(std::get<int64_t>(row[0]), 250);
  for (size_t i = 1; i < row.size(); ++i) EXPECT_TRUE(std::holds_alternative<std::monostate>(row[i]));
}

TEST_F(TrainingSamplesTest, SessionWithoutSamplesClearsItsRows) {
  saveTrainingSessionSamplesToDuckDB(*service_, session("s1", {{lap("a", 0, 5)}}));
  saveTrainingSessionSamplesToDuckDB(*service_, session("s1", {{Lap("a", kT0, kT0, seconds(0))}}));
  EXPECT_EQ(count("SELECT COUNT(*) FROM training_samples"), 0);
}

TEST_F(TrainingSamplesTest, UnstorableValueFailsTheSaveAndKeepsTheOldSamples) {
  saveTrainingSessionSamplesToDuckDB(*service_, session("s1", {{lap("a", 0, 5)}}));
  LogCapture log;
  EXPECT_ANY_THROW(saveTrainingSessionSamplesToDuckDB(*service_, session("s1", {{lap("a", 0, 3, 254)}})));
  EXPECT_TRUE(log.contains("Failed to save training session samples to DuckDB"));
  EXPECT_EQ(count("SELECT COUNT(*) FROM training_samples"), 5);
  Lap nan = lap("a", 0, 1);
  nan.speedSamples.insert(at(0), std::nan(""));
  EXPECT_ANY_THROW(saveTrainingSessionSamplesToDuckDB(*service_, session("s1", {{nan}})));
  EXPECT_EQ(count("SELECT COUNT(*) FROM training_samples"), 5);
}

TEST_F(TrainingSamplesTest, EffortIsStoredCumulativelySoEveryLapCounts) {
  auto effortLap = [](const std::string& id, int from, double total) {
    Lap l(id, at(from), at(from + 60), seconds(60));
    for (int i = 0; i < 60; ++i) l.effortScoreSamples.insert(at(from + i), total * (i + 1) / 60);
    return l;
  };
  saveTrainingSessionSamplesToDuckDB(*service_, session("s1", {{effortLap("a", 0, 30), effortLap("b", 60, 20)}}));
  EXPECT_DOUBLE_EQ(std::get<double>(connection().query("SELECT MAX(effort_score) FROM training_samples").rows[0][0]), 50);
  const auto daily = TrainingLoadRepository(service_).getDailyEfforts(kT0.subtract(std::chrono::hours(1)), at(7200));
  ASSERT_EQ(daily.size(), 1u);
  EXPECT_NEAR(daily.begin()->second, 50, 1e-4);
}

TEST_F(TrainingSamplesTest, SessionAcrossLocalMidnightSplitsItsTotal) {
  kestrun::test::ScopedTimeZone zone("Europe/Helsinki");
  const DateTime start = DateTime::local(2024, 3, 5, 23);
  Lap l("a", start, start.add(std::chrono::hours(2)), std::chrono::hours(2));
  for (int m = 0; m < 120; ++m) l.effortScoreSamples.insert(start.add(std::chrono::minutes(m)), (m + 1) * 0.5);
  TrainingSession s("night", "running", "garmin", start.startOfDay(), start, start.add(std::chrono::hours(2)),
                    std::chrono::hours(2));
  TrainingSubSession seg("seg", start, start.add(std::chrono::hours(2)), std::chrono::hours(2));
  seg.laps = {l};
  s.sessions = {seg};
  saveTrainingSessionSamplesToDuckDB(*service_, s);
  const auto daily = TrainingLoadRepository(service_).getDailyEfforts(DateTime::local(2024, 3, 1), DateTime::local(2024, 3, 9));
  ASSERT_EQ(daily.size(), 2u);
  EXPECT_DOUBLE_EQ(daily.at(DateTime::local(2024, 3, 5)), 30);
  EXPECT_DOUBLE_EQ(daily.at(DateTime::local(2024, 3, 6)), 30);
}

TEST_F(TrainingSamplesTest, ReaderAnswersEveryIdAndSelectsOnlyWhatIsAsked) {
  saveTrainingSessionSamplesToDuckDB(*service_, session("s1", {{lap("a", 0, 2)}}));
  EXPECT_TRUE(getSessionSamplesFromDuckDB(*service_, {}, allSampleColumns()).empty());
  const auto read = getSessionSamplesFromDuckDB(*service_, {"s1", "missing", "s1"}, {SampleColumn::position});
  ASSERT_EQ(read.size(), 2u);
  EXPECT_EQ(read.at("s1").positionSamples.size(), 2u);
  EXPECT_TRUE(read.at("s1").hrSamples.empty());
  EXPECT_TRUE(read.at("missing").positionSamples.empty());
  ASSERT_FALSE(timing_.empty());
  EXPECT_EQ(timing_.back().rfind("[Multiple Session Samples (3 sessions, 2 columns)] Query: ", 0), 0u) << timing_.back();
  EXPECT_NE(timing_.back().find("Rows: 2"), std::string::npos);
}

TEST_F(TrainingSamplesTest, WriterRefusesAClosedStoreAndTheReaderReopensItOnce) {
  service_->close();
  try {
    saveTrainingSessionSamplesToDuckDB(*service_, session("s1", {{lap("a", 0, 2)}}));
    FAIL();
  } catch (const StateError& e) {
    EXPECT_STREQ(e.what(), "DuckDB is not initialized");
  }
  EXPECT_TRUE(getSessionSamplesFromDuckDB(*service_, {"s1"}, {SampleColumn::hr}).at("s1").hrSamples.empty());
  EXPECT_TRUE(service_->isInitialized());

  DuckDBService broken([] { return std::string("/proc/no-such-place"); });
  try {
    getSessionSamplesFromDuckDB(broken, {"s1"}, {SampleColumn::hr});
    FAIL();
  } catch (const StateError& e) {
    EXPECT_STREQ(e.what(), "DuckDB is not initialized and failed to reinitialize");
  }
}

}  // namespace
}  // namespace kestrun::testing
