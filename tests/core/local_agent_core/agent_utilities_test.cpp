// The small agent utilities: the 30-second sport-type cache, the sport types of the stored sessions and the
// removal of raw sample series from payloads.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "core/data/database/kestrun_database.h"
#include "core/features/agent/utils/sample_payload.h"
#include "core/features/agent/utils/sport_types.h"
#include "core/kernel/clock.h"

namespace kestrun {
namespace {

TEST(AgentUtilities, RemovesSampleSeriesEverywhere) {
  const Json session = {{"hr_samples", {1, 2}}, {"power_samples", {3}}, {"summary", {{"avg_hr", 140}}}};
  struct Case {
    const char* name;
    Json value;
    Json expected;
  };
  const std::vector<Case> cases = {
      {"top level", session, Json{{"summary", {{"avg_hr", 140}}}}},
      {"inside a list inside a map", Json{{"sessions", Json::array({session, session})}},
       Json{{"sessions", Json::array({Json{{"summary", {{"avg_hr", 140}}}}, Json{{"summary", {{"avg_hr", 140}}}}})}}},
      {"a key without the underscore stays", Json{{"samples", {1}}, {"_samples", {2}}}, Json{{"samples", {1}}}},
      {"the dropped value is not walked", Json{{"x_samples", {{"keep_samples", 1}}}}, Json::object()},
      {"scalars are left alone", Json(5), Json(5)},
  };
  for (auto c : cases) {
    removeSamplePayloadFields(c.value);
    EXPECT_EQ(c.value, c.expected) << c.name;
  }
}

TEST(AgentUtilities, SportTypesAreReadAtMostEveryThirtySeconds) {
  FakeClock clock(DateTime::local(2026, 3, 1, 8, 0));
  SportTypeCache cache;
  int reads = 0;
  std::vector<std::string> stored = {"run"};
  const SportTypeCache::Reader read = [&] {
    ++reads;
    return stored;
  };
  EXPECT_EQ(cache.get(read, clock), std::vector<std::string>{"run"});
  stored = {"bike", "run"};
  clock.advance(std::chrono::seconds(10));
  EXPECT_EQ(cache.get(read, clock), std::vector<std::string>{"run"});
  EXPECT_EQ(reads, 1);
  clock.advance(std::chrono::seconds(21));  // 31 s after the refresh
  EXPECT_EQ(cache.get(read, clock), (std::vector<std::string>{"bike", "run"}));
  EXPECT_EQ(reads, 2);

  // The refresh time is taken before the read: a call during a running read answers the previous list.
  clock.advance(std::chrono::seconds(31));
  std::vector<std::string> duringRead;
  const SportTypeCache::Reader nested = [&] {
    duringRead = cache.get(read, clock);
    return std::vector<std::string>{"swim"};
  };
  EXPECT_EQ(cache.get(nested, clock), std::vector<std::string>{"swim"});
  EXPECT_EQ(duringRead, (std::vector<std::string>{"bike", "run"}));
}

TEST(AgentUtilities, SportTypesOfTheStoredSessions) {
  QTemporaryDir dir;
  KestrunDatabase database(dir.path().toStdString() + "/data");
  database.batch([](sql::Batch& b) {
    int n = 0;
    // The schema keeps type NOT NULL, so a session without a type cannot be stored.
    for (const char* type : {"run", "bike", "run"})
      b.execute("INSERT INTO training_sessions (id, type, integration, device_id) VALUES (?, ?, ?, ?)",
                {std::string("s") + std::to_string(n++), std::string(type), std::string("garmin"), kPlaceholderDeviceId});
  });
  EXPECT_EQ(getAllSportTypes(database), (std::vector<std::string>{"bike", "run"}));
  database.close();
}

}  // namespace
}  // namespace kestrun
