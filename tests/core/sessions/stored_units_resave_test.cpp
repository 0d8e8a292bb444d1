// A session read for an athlete who uses miles comes back in miles units; saving it again (the metadata
// editor does) must store metres, metres per second and seconds per kilometre as before, in the rows and in
// the sample store, with or without a UTC offset. A fresh import is stored as given, whatever the unit.
#include <gtest/gtest.h>

#include <cmath>
#include <variant>

#include "core/data/duckdb/duckdb_connection.h"
#include "core/features/training/sessions/save_training_session_use_case.h"
#include "core/features/training/sessions/training_session_queries.h"
#include "session_store_fixture.h"

namespace kestrun {
namespace {

using testing::makeSession;

bool near(double a, double b) {
  if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b);
  return std::fabs(a - b) <= 1e-9 * std::max({1.0, std::fabs(a), std::fabs(b)});
}

// Two laps in one segment. Some summary values are stored, others are 0 so that the read derives them from
// the series (in the athlete's units): both paths must come back to stored units. The speed series varies
// and stands still now and then (pace 0).
TrainingSession recordedSession(int64_t utcOffset) {
  auto s = makeSession({.lapCount = 2, .lapSeconds = 300, .utcOffset = utcOffset});
  s.totalDistance = 1750.5;
  s.speedAvg = 2.91;
  s.speedMax = 0;  // from the series
  s.paceAverage = 344.8;
  auto& segment = s.sessions[0];
  segment.totalDistance = 1749.25;
  segment.speedAvg = 0;     // average and maximum from the series
  segment.paceAverage = 0;  // from the speeds
  std::vector<Lap> laps;
  double distance = 0;
  for (size_t k = 0; k < segment.laps.size(); ++k) {
    Lap lap = segment.laps[k];
    lap.totalDistance = 870.5 + static_cast<double>(k);
    lap.speedAvg = 2.8 + 0.1 * static_cast<double>(k);
    lap.speedMax = k == 0 ? 4.15 : 0;      // the second from the series
    lap.paceAverage = k == 0 ? 350.5 : 0;  // likewise
    RealSeries speed, distances;
    int i = 0;
    for (const auto& [t, v] : lap.hrSamples) {
      const double mps = i % 13 == 0 ? 0.0 : 2.5 + 0.1 * (i % 7);
      speed.insert(t, mps);
      distance += mps;
      distances.insert(t, distance);
      ++i;
    }
    lap.speedSamples = speed;
    lap.distanceSamples = distances;
    laps.push_back(std::move(lap));
  }
  segment.laps = std::move(laps);
  return s;
}

class StoredUnitsResaveTest : public testing::SessionStoreTest {
 protected:
  void save(const TrainingSession& s) {
    SaveTrainingSessionUseCase useCase(db());
    ASSERT_TRUE(useCase.call({s, true, false, std::nullopt}).isSuccess());
  }
  TrainingSession readAs(SpeedUnit unit) {
    athlete_->settings.speedUnit = unit;
    auto read = getTrainingSessionById(db(), "s1");
    EXPECT_TRUE(read);
    return read ? *read : makeSession();
  }

  // Everything stored for the session: its rows in the three tables and its sample rows.
  struct Stored {
    std::vector<std::pair<std::string, sql::Row>> rows;  // table, row
    std::vector<std::vector<DuckDbValue>> samples;
  };
  Stored stored() {
    Stored out;
    for (const auto& [table, where] :
         std::vector<std::pair<std::string, std::string>>{{"training_sessions", "id = ?"},
                                                          {"training_session_sessions", "session_id = ?"},
                                                          {"training_session_laps", "session_id = ?"}})
      for (auto& row : db().select("SELECT * FROM " + table + " WHERE " + where + " ORDER BY id", {"s1"}))
        out.rows.emplace_back(table, std::move(row));
    out.samples = store_->getConnection()
                      .query(
                          "SELECT t.* EXCLUDE (duckdb_session_id) FROM training_samples t JOIN session_mapping m "
                          "ON t.duckdb_session_id = m.duckdb_session_id WHERE m.sqlite_session_id = $1 "
                          "ORDER BY t.timestamp",
                          {std::string("s1")})
                      .rows;
    return out;
  }

  // Equal within 1e-9 (relative) for reals, exactly otherwise; `ignored` names a column not compared.
  static void expectSame(const Stored& before, const Stored& after, const std::string& ignored = {}) {
    ASSERT_EQ(before.rows.size(), after.rows.size());
    for (size_t r = 0; r < before.rows.size(); ++r) {
      const auto& [table, a] = before.rows[r];
      const auto& b = after.rows[r].second;
      ASSERT_EQ(a.columnNames(), b.columnNames());
      for (size_t c = 0; c < a.size(); ++c) {
        if (a.columnNames()[c] == ignored) continue;
        const bool same = std::holds_alternative<double>(a.at(c)) && std::holds_alternative<double>(b.at(c))
                              ? near(std::get<double>(a.at(c)), std::get<double>(b.at(c)))
                              : a.at(c) == b.at(c);
        EXPECT_TRUE(same) << table << " row " << r << " " << a.columnNames()[c] << ": " << sql::describe(a.at(c))
                          << " became " << sql::describe(b.at(c));
      }
    }
    ASSERT_EQ(before.samples.size(), after.samples.size());
    int mismatches = 0;
    for (size_t r = 0; r < before.samples.size() && mismatches < 10; ++r)
      for (size_t c = 0; c < before.samples[r].size(); ++c) {
        const auto& a = before.samples[r][c];
        const auto& b = after.samples[r][c];
        const bool same = std::holds_alternative<double>(a) && std::holds_alternative<double>(b)
                              ? near(std::get<double>(a), std::get<double>(b))
                              : a == b;
        if (!same) ++mismatches;
        EXPECT_TRUE(same) << "sample row " << r << " column " << c << ": " << describeDuckDbValue(a) << " became "
                          << describeDuckDbValue(b);
      }
  }
};

TEST_F(StoredUnitsResaveTest, AMilesReadSavedAgainStoresEveryValueAsBefore) {
  for (const int64_t offset : {int64_t{0}, int64_t{7200}, int64_t{-18000}}) {
    SCOPED_TRACE("UTC offset " + std::to_string(offset));
    save(recordedSession(offset));
    // Values the read derives are stored by a first metres round trip; from then on a save changes nothing.
    save(readAs(SpeedUnit::meters));
    const Stored before = stored();
    const TrainingSession metres = readAs(SpeedUnit::meters);

    const TrainingSession miles = readAs(SpeedUnit::miles);
    ASSERT_EQ(miles.distanceUnits, "mi");
    EXPECT_TRUE(near(miles.totalDistance, metres.totalDistance * 0.621371));
    EXPECT_TRUE(near(miles.sessions[0].laps[1].speedMax, metres.sessions[0].laps[1].speedMax * 2.23694));
    EXPECT_TRUE(near(miles.sessions[0].paceAverage, metres.sessions[0].paceAverage * 1.60934));

    auto edited = miles;
    edited.notes = "easy run";
    save(edited);
    save(readAs(SpeedUnit::miles));  // and once more, unedited

    const Stored after = stored();
    ASSERT_FALSE(after.rows.empty());
    EXPECT_EQ(after.rows[0].second.readText("notes"), "easy run");  // the edit is the one change
    expectSame(before, after, "notes");

    // A metres read sees the session as before.
    const TrainingSession again = readAs(SpeedUnit::meters);
    EXPECT_EQ(again.distanceUnits, "km");
    EXPECT_TRUE(near(again.totalDistance, metres.totalDistance));
    EXPECT_TRUE(near(again.paceAverage, metres.paceAverage));
    EXPECT_TRUE(near(again.paceMax, metres.paceMax));
    EXPECT_TRUE(near(again.sessions[0].speedMax, metres.sessions[0].speedMax));
    EXPECT_EQ(again.startTime, metres.startTime);
    ASSERT_EQ(again.sessions[0].laps.size(), 2u);
    for (size_t k = 0; k < 2; ++k) {
      const auto& a = again.sessions[0].laps[k];
      const auto& b = metres.sessions[0].laps[k];
      EXPECT_TRUE(near(a.paceAverage, b.paceAverage)) << k;
      EXPECT_TRUE(near(a.paceMax, b.paceMax)) << k;
      ASSERT_EQ(a.paceSamples.size(), b.paceSamples.size());
      for (const auto& [t, p] : b.paceSamples) EXPECT_TRUE(a.paceSamples.find(t) && near(*a.paceSamples.find(t), p));
    }
  }
}

TEST_F(StoredUnitsResaveTest, AFreshImportIsStoredAsGivenForAMilesAthlete) {
  athlete_->settings.speedUnit = SpeedUnit::miles;
  const TrainingSession given = recordedSession(3600);
  save(given);
  const Stored s = stored();
  ASSERT_EQ(s.rows.size(), 4u);  // session, segment, two laps
  struct Expected {
    size_t row;
    const char* column;
    double value;
  };
  const auto& seg = given.sessions[0];
  const std::vector<Expected> table = {
      {0, "total_distance", given.totalDistance},       {0, "speed_avg", given.speedAvg},
      {0, "pace_average", given.paceAverage},           {1, "total_distance", seg.totalDistance},
      {2, "total_distance", seg.laps[0].totalDistance}, {2, "speed_max", seg.laps[0].speedMax},
      {2, "pace_average", seg.laps[0].paceAverage},     {3, "speed_avg", seg.laps[1].speedAvg},
  };
  for (const auto& e : table)
    EXPECT_EQ(s.rows[e.row].second.readReal(e.column), e.value) << s.rows[e.row].first << "." << e.column;

  // The sample rows hold the given speeds and distances (stored as 32-bit reals).
  RealSeries speeds, distances;
  for (const auto& lap : seg.laps)
    for (const auto& [t, v] : lap.speedSamples) speeds.insert(t, v);
  for (const auto& lap : seg.laps)
    for (const auto& [t, v] : lap.distanceSamples) distances.insert(t, v);
  ASSERT_EQ(s.samples.size(), speeds.size());
  const auto columns = store_->getConnection().query(
      "SELECT column_name FROM information_schema.columns WHERE table_name = 'training_samples' "
      "AND column_name <> 'duckdb_session_id' ORDER BY ordinal_position");
  size_t speedColumn = 0, distanceColumn = 0;
  for (size_t c = 0; c < columns.rows.size(); ++c) {
    const auto name = std::get<std::string>(columns.rows[c][0]);
    if (name == "speed") speedColumn = c;
    if (name == "distance") distanceColumn = c;
  }
  ASSERT_GT(speedColumn, 0u);
  ASSERT_GT(distanceColumn, 0u);
  for (size_t r = 0; r < s.samples.size(); ++r) {
    EXPECT_EQ(std::get<double>(s.samples[r][speedColumn]), static_cast<float>(speeds.at(r).second)) << r;
    EXPECT_EQ(std::get<double>(s.samples[r][distanceColumn]), static_cast<float>(distances.at(r).second)) << r;
  }
}

}  // namespace
}  // namespace kestrun
