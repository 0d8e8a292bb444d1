#include "core/features/training/analytics/stores/sql_zone_revision_repository.h"

#include "core/data/database/sqlite/pooled_database.h"

namespace kestrun::analytics {

namespace {

int64_t indexOf(auto member) { return static_cast<int64_t>(member); }

ZoneRevision revisionFrom(const sql::Row& row) {
  ZoneRevision r;
  r.id = row.requireText("id");
  r.name = row.requireText("name");
  r.sport = enumFromIndex<SportType>(row.requireInt("sport"));
  r.zoneType = enumFromIndex<ZoneType>(row.requireInt("zone_type"));
  r.startDate = row.requireDateTime("start_date");
  r.endDate = row.readDateTime("end_date");
  r.createdAt = row.requireDateTime("created_at");
  r.isDefault = row.requireBool("is_default");
  return r;
}

}  // namespace

SqlZoneRevisionRepository::SqlZoneRevisionRepository(sql::Database& database,
                                                     std::shared_ptr<const UuidGenerator> uuids,
                                                     CloudSyncWriteHook onWrite)
    : db_(database),
      uuids_(uuids ? std::move(uuids) : std::make_shared<UuidGenerator>()),
      onWrite_(std::move(onWrite)) {}

std::optional<ZoneRevision> SqlZoneRevisionRepository::getRevision(const std::string& id) {
  const auto rows = db_.select("SELECT * FROM zone_revisions WHERE id = ?", {id});
  if (rows.empty()) return std::nullopt;
  ZoneRevision r = revisionFrom(rows.front());
  for (const sql::Row& row :
       db_.select("SELECT * FROM zone_definitions WHERE zone_revision_id = ? ORDER BY zone_index ASC", {id})) {
    ZoneDefinition d;
    d.id = row.requireText("id");
    d.zoneIndex = static_cast<int>(row.requireInt("zone_index"));
    d.name = row.requireText("name");
    d.intensityLevel = enumFromIndex<IntensityLevel>(row.requireInt("intensity_level"));
    d.lowerBound = row.requireReal("lower_bound");
    d.upperBound = row.requireReal("upper_bound");
    if (auto color = row.readInt("color")) d.color = static_cast<uint32_t>(*color);
    r.definitions.push_back(d);
  }
  for (const sql::Row& row : db_.select(
           "SELECT * FROM capacity_revisions WHERE zone_revision_id = ? ORDER BY effective_date ASC", {id})) {
    CapacityValue c;
    c.id = row.requireText("id");
    c.capacityType = enumFromIndex<CapacityType>(row.requireInt("capacity_type"));
    c.value = row.requireReal("value");
    c.effectiveDate = row.requireDateTime("effective_date");
    r.capacities.push_back(c);
  }
  return r;
}

std::vector<ZoneRevision> SqlZoneRevisionRepository::getRevisions(SportType sport, ZoneType zoneType) {
  std::vector<ZoneRevision> out;
  for (const sql::Row& row : db_.select(
           "SELECT * FROM zone_revisions WHERE sport = ? AND zone_type = ? ORDER BY start_date ASC",
           {indexOf(sport), indexOf(zoneType)})) {
    out.push_back(revisionFrom(row));
  }
  return out;
}

void SqlZoneRevisionRepository::saveRevision(const ZoneRevision& r) {
  db_.transaction([&] {
    db_.execute(
        "INSERT INTO zone_revisions (id, name, sport, zone_type, start_date, end_date, created_at, is_default) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?) ON CONFLICT(id) DO UPDATE SET name = excluded.name, "
        "sport = excluded.sport, zone_type = excluded.zone_type, start_date = excluded.start_date, "
        "end_date = excluded.end_date, created_at = excluded.created_at, is_default = excluded.is_default",
        {r.id, r.name, indexOf(r.sport), indexOf(r.zoneType), sql::toSql(r.startDate), sql::toSql(r.endDate),
         sql::toSql(r.createdAt), sql::toSql(r.isDefault)});
    db_.execute("DELETE FROM zone_definitions WHERE zone_revision_id = ?", {r.id});
    for (const ZoneDefinition& d : r.definitions) {
      db_.execute(
          "INSERT INTO zone_definitions (id, zone_revision_id, zone_index, name, intensity_level, lower_bound, "
          "upper_bound, color) VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
          {d.id ? *d.id : uuids_->v4(), r.id, static_cast<int64_t>(d.zoneIndex), d.name, indexOf(d.intensityLevel),
           d.lowerBound, d.upperBound,
           d.color ? sql::Value(static_cast<int64_t>(*d.color)) : sql::Value()});
    }
    db_.execute("DELETE FROM capacity_revisions WHERE zone_revision_id = ?", {r.id});
    for (const CapacityValue& c : r.capacities) {
      db_.execute(
          "INSERT INTO capacity_revisions (id, zone_revision_id, capacity_type, value, effective_date) "
          "VALUES (?, ?, ?, ?, ?)",
          {c.id ? *c.id : uuids_->v4(), r.id, indexOf(c.capacityType), c.value, sql::toSql(c.effectiveDate)});
    }
  });
  onWrite_();
}

void SqlZoneRevisionRepository::setEndDate(const std::string& id, const DateTime& endDate) {
  db_.execute("UPDATE zone_revisions SET end_date = ? WHERE id = ?", {sql::toSql(endDate), id});
  onWrite_();
}

void SqlZoneRevisionRepository::deleteRevision(const std::string& id) {
  db_.transaction([&] {
    db_.execute("UPDATE training_sessions SET zone_revision_id = NULL WHERE zone_revision_id = ?", {id});
    db_.execute("DELETE FROM zone_definitions WHERE zone_revision_id = ?", {id});
    db_.execute("DELETE FROM capacity_revisions WHERE zone_revision_id = ?", {id});
    db_.execute("DELETE FROM zone_revisions WHERE id = ?", {id});
  });
  onWrite_();
}

}  // namespace kestrun::analytics
