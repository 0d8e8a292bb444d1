// The recent-training card's load over stored sessions: the newest of the past week, whatever order the
// store returns them in.
#include "core/features/training/components/recent_training.h"

#include <gtest/gtest.h>

#include "core/features/training/sessions/save_training_session_use_case.h"
#include "session_store_fixture.h"

namespace kestrun {
namespace {

using testing::makeSession;

class RecentCardLoadTest : public testing::SessionStoreTest {
 protected:
  void saveAt(const std::string& id, DateTime start) {
    ASSERT_TRUE(SaveTrainingSessionUseCase(db()).call({.session = makeSession({.id = id, .start = start, .lapCount = 1, .lapSeconds = 60}), .shouldOverride = false, .requireDuckDbSamples = false, .forcedId = std::nullopt}).isSuccess());
  }
  FakeClock clock_{DateTime::local(2025, 6, 18, 12, 0)};
};

TEST_F(RecentCardLoadTest, NewestSessionOfThePastWeekWhateverTheStoreOrder) {
  // Inserted out of order; one outside the week.
  saveAt("tuesday", DateTime::local(2025, 6, 17, 7, 0));
  saveAt("today", DateTime::local(2025, 6, 18, 6, 30));
  saveAt("old", DateTime::local(2025, 6, 1, 7, 0));
  saveAt("friday", DateTime::local(2025, 6, 13, 18, 0));
  const auto query = getTrainingSessionsForRange(db());
  ASSERT_EQ(query(clock_.now().subtract(std::chrono::hours(24 * 7)), clock_.now().add(std::chrono::hours(24)), std::nullopt).size(), 3u);
  const auto card = loadRecentTrainingCardData(query, clock_);
  ASSERT_TRUE(card.has_value());
  EXPECT_EQ(card->id, "today");
  EXPECT_EQ(card->sportType, "running");
  EXPECT_EQ(card->integration, "garmin");
}

TEST_F(RecentCardLoadTest, EmptyWeekGivesNothing) {
  saveAt("old", DateTime::local(2025, 6, 1, 7, 0));
  EXPECT_EQ(loadRecentTrainingCardData(getTrainingSessionsForRange(db()), clock_), std::nullopt);
}

TEST_F(RecentCardLoadTest, AsksForAWeekBackAndADayAhead) {
  DateTime start, end;
  const TrainingSessionsForRange spy = [&](const DateTime& s, const DateTime& e, const std::optional<std::string>&) {
    start = s;
    end = e;
    return std::vector<TrainingSession>{};
  };
  loadRecentTrainingCardData(spy, clock_);
  EXPECT_EQ(start, clock_.now().subtract(std::chrono::seconds(604800)));
  EXPECT_EQ(end, clock_.now().add(std::chrono::seconds(86400)));
  const TrainingSessionsForRange failing = [](const DateTime&, const DateTime&, const std::optional<std::string>&)
      -> std::vector<TrainingSession> { throw std::runtime_error("store closed"); };
  EXPECT_THROW(loadRecentTrainingCardData(failing, clock_), std::runtime_error);
}

}  // namespace
}  // namespace kestrun
