#include "core/features/training/analytics/stores/race_results_repository.h"

#include "core/data/database/sqlite/pooled_database.h"

namespace kestrun::analytics {

namespace {

constexpr const char* kTable = "race_results";

RaceResult toDomain(const sql::Row& row) {
  RaceResult r;
  r.id = row.requireText("id");
  r.name = row.readText("name");
  r.distanceMeters = row.requireReal("distance_meters");
  r.time = std::chrono::seconds(row.requireInt("time_seconds"));
  r.date = row.requireDateTime("date");
  auto optionalInt = [&](const char* column) -> std::optional<int> {
    if (auto v = row.readInt(column)) return static_cast<int>(*v);
    return std::nullopt;
  };
  r.overallRank = optionalInt("overall_rank");
  r.ageGroupRank = optionalInt("age_group_rank");
  r.fieldSize = optionalInt("field_size");
  r.linkedSessionId = row.readText("linked_session_id");
  r.source = row.requireInt("source") == 1 ? RaceResultSource::autoDetected : RaceResultSource::manual;
  r.createdAt = row.requireDateTime("created_at");
  return r;
}

class TableWatch : public RaceResultsWatch {
 public:
  TableWatch(sql::Database& db, int id) : db_(db), id_(id) {}
  ~TableWatch() override { db_.tableUpdates().unsubscribe(id_); }

 private:
  sql::Database& db_;
  int id_;
};

}  // namespace

SqlRaceResultsRepository::SqlRaceResultsRepository(sql::Database& database, CloudSyncWriteHook onWrite)
    : db_(database), onWrite_(std::move(onWrite)) {}

std::vector<RaceResult> SqlRaceResultsRepository::getAll() {
  std::vector<RaceResult> out;
  for (const sql::Row& row : db_.select("SELECT * FROM race_results ORDER BY date DESC")) out.push_back(toDomain(row));
  return out;
}

std::unique_ptr<RaceResultsWatch> SqlRaceResultsRepository::watchAll(Listener listener) {
  const int id = db_.tableUpdates().subscribe([this, listener](const sql::TableSet& tables) {
    if (tables.count(kTable)) listener(getAll());
  });
  auto watch = std::make_unique<TableWatch>(db_, id);
  listener(getAll());
  return watch;
}

void SqlRaceResultsRepository::upsert(const RaceResult& r) {
  db_.execute(
      "INSERT INTO race_results (id, name, distance_meters, time_seconds, date, overall_rank, age_group_rank, "
      "field_size, linked_session_id, source, created_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?) "
      "ON CONFLICT(id) DO UPDATE SET name = excluded.name, distance_meters = excluded.distance_meters, "
      "time_seconds = excluded.time_seconds, date = excluded.date, overall_rank = excluded.overall_rank, "
      "age_group_rank = excluded.age_group_rank, field_size = excluded.field_size, "
      "linked_session_id = excluded.linked_session_id, source = excluded.source, created_at = excluded.created_at",
      {r.id, sql::toSql(r.name), r.distanceMeters,
       static_cast<int64_t>(std::chrono::duration_cast<std::chrono::seconds>(r.time).count()), sql::toSql(r.date),
       sql::toSql(r.overallRank), sql::toSql(r.ageGroupRank), sql::toSql(r.fieldSize),
       sql::toSql(r.linkedSessionId), static_cast<int64_t>(r.source == RaceResultSource::autoDetected ? 1 : 0),
       sql::toSql(r.createdAt)});
  onWrite_();
}

void SqlRaceResultsRepository::remove(const std::string& id) {
  db_.execute("DELETE FROM race_results WHERE id = ?", {id});
  onWrite_();
}

}  // namespace kestrun::analytics
