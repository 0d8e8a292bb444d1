#include "session_store_fixture.h"

namespace kestrun::testing {

TrainingSession makeSession(const SessionShape& shape) {
  const int total = shape.lapCount * shape.lapSeconds;
  const DateTime end = shape.start.add(std::chrono::seconds(total));
  TrainingSession s(shape.id, "Running", "garmin", shape.start.startOfDay(), shape.start, end,
                    std::chrono::seconds(total));
  s.startTimeUtcOffset = shape.utcOffset;
  s.totalDistance = shape.speed * total;
  s.speedAvg = shape.speed;
  s.speedMax = shape.speed;
  s.hrAverage = 140;
  s.hrMax = 160;
  if (shape.withDevice) {
    Device d;
    d.serialNumber = "123";
    d.manufacturer = "garmin";
    d.product = "fr965";
    d.deviceType = "watch";
    s.device = d;
  }
  TrainingSubSession seg("seg-1", shape.start, end, std::chrono::seconds(total));
  seg.sessionId = shape.id;
  seg.type = "Running";
  double distance = 0;
  for (int k = 0; k < shape.lapCount; ++k) {
    const DateTime lapStart = shape.start.add(std::chrono::seconds(k * shape.lapSeconds));
    const DateTime lapEnd = lapStart.add(std::chrono::seconds(shape.lapSeconds));
    Lap lap("lap-" + std::to_string(k + 1), lapStart, lapEnd, std::chrono::seconds(shape.lapSeconds));
    lap.sessionId = shape.id;
    lap.subSessionId = "seg-1";
    lap.type = "Active";
    for (int i = 0; i < shape.lapSeconds; ++i) {
      const DateTime t = lapStart.add(std::chrono::seconds(i));
      lap.hrSamples.insert(t, 120 + (i % 40));
      lap.speedSamples.insert(t, shape.speed);
      lap.powerSamples.insert(t, shape.power + (i % 10));
      lap.positionSamples.insert(t, GeoPoint{60.0 + i * 1e-5, 24.0 + k * 1e-3});
      distance += shape.speed;
      lap.distanceSamples.insert(t, distance);
    }
    seg.laps.push_back(std::move(lap));
  }
  s.sessions.push_back(std::move(seg));
  return s;
}

void SessionStoreTest::SetUp() {
  ASSERT_TRUE(dir_.isValid());
  auto& c = ServiceContainer::instance();
  db_ = std::make_shared<KestrunDatabase>(folder());
  store_ = std::make_shared<DuckDBService>([this] { return folder(); });
  store_->initialize();
  c.put<KestrunDatabase>(db_);
  c.put<AbstractDuckDbService>(store_);
  c.put<AbstractAthleteSettingsRepository>(athlete_);
  c.put<UuidGenerator>(std::make_shared<CountingUuids>());
}

void SessionStoreTest::TearDown() {
  auto& c = ServiceContainer::instance();
  c.remove<AbstractDuckDbService>();
  c.remove<AbstractAthleteSettingsRepository>();
  c.remove<UuidGenerator>();
  c.remove<KestrunDatabase>();
  store_->close();
  db_->close();
}

int64_t SessionStoreTest::count(const std::string& sql, const sql::Args& args) {
  return db_->select(sql, args).at(0).requireInt("c");
}

int64_t SessionStoreTest::sampleRows(const std::string& sessionId) {
  const auto rows = store_->getConnection()
                        .query(
                            "SELECT COUNT(*) FROM training_samples t JOIN session_mapping m "
                            "ON t.duckdb_session_id = m.duckdb_session_id WHERE m.sqlite_session_id = $1",
                            {sessionId})
                        .rows;
  return std::get<int64_t>(rows.at(0).at(0));
}

void SessionStoreTest::addDependants(const std::string& id) {
  auto& d = *db_;
  d.execute(
      "INSERT OR IGNORE INTO saved_routes (id, name, sport_type, route_hash, created_at, updated_at) "
      "VALUES ('route-1', 'Loop', 'running', 'h', 0, 0)");
  d.execute(
      "INSERT OR IGNORE INTO route_sections (id, route_id, name, start_index, end_index, start_lat, start_lon, "
      "end_lat, end_lon, created_at) VALUES ('section-1', 'route-1', 'Hill', 0, 1, 0, 0, 0, 0, 0)");
  d.execute(
      "INSERT INTO route_session_matches (route_id, session_id, similarity_score, matched_at) VALUES "
      "('route-1', ?, 0.9, 0)",
      {id});
  d.execute("INSERT INTO section_efforts (id, section_id, session_id, created_at) VALUES (?, 'section-1', ?, 0)",
            {"effort-" + id, id});
  d.execute(
      "INSERT INTO session_links (id, planned_session_id, training_session_id, link_type, created_date) "
      "VALUES (?, 'plan-1', ?, 0, 0)",
      {"link-" + id, id});
  d.execute(
      "INSERT INTO tags (id, abstract_tag_id, start_time, end_time, start_day, end_day, session_id, "
      "integration) VALUES (?, 'abstract-1', 0, 0, 0, 0, ?, 'kestrun')",
      {"tag-" + id, id});
  d.execute(
      "INSERT INTO race_results (id, distance_meters, time_seconds, date, linked_session_id, source, "
      "created_at) VALUES (?, 10000, 2400, 0, ?, 0, 0)",
      {"race-" + id, id});
  d.execute(
      "INSERT INTO capacity_estimates (id, metric_type, value, source, session_id, recorded_at) VALUES "
      "(?, 'lthr', 170, 'session', ?, 0)",
      {"capacity-" + id, id});
}

SessionStoreTest::Dependants SessionStoreTest::dependants(const std::string& id) {
  const sql::Args a = {id};
  return {count("SELECT COUNT(*) AS c FROM route_session_matches WHERE session_id = ?", a),
          count("SELECT COUNT(*) AS c FROM section_efforts WHERE session_id = ?", a),
          count("SELECT COUNT(*) AS c FROM session_links WHERE training_session_id = ?", a),
          count("SELECT COUNT(*) AS c FROM tags WHERE session_id = ?", a),
          count("SELECT COUNT(*) AS c FROM race_results WHERE linked_session_id = ?", a),
          count("SELECT COUNT(*) AS c FROM race_results WHERE id = ?", {"race-" + id}),
          count("SELECT COUNT(*) AS c FROM capacity_estimates WHERE id = ? AND session_id = ?", {"capacity-" + id, id}),
          count("SELECT COUNT(*) AS c FROM capacity_estimates WHERE id = ?", {"capacity-" + id}),
          count("SELECT COUNT(*) AS c FROM training_session_devices WHERE session_id = ?", a)};
}

}  // namespace kestrun::testing
