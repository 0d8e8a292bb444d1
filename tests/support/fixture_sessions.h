#pragma once
// Training-session rows for tests that need a store with some data: one watch and plain sessions on it.
#include <string>

#include "core/data/database/kestrun_database.h"

namespace kestrun::testing {

// A 30-minute, 5 km run from `integration` on 2 May 2024, recorded on device 1 (created when missing).
inline void addFixtureSession(KestrunDatabase& db, const std::string& id, const std::string& integration) {
  db.execute(
      "INSERT OR IGNORE INTO devices (id, serial_number, manufacturer, product, device_type) VALUES "
      "(1, '1', 'garmin', 'fr965', 'watch')");
  db.execute(
      "INSERT INTO training_sessions (id, type, integration, start_time, end_time, duration_seconds, "
      "total_distance, device_id) VALUES (?, 'running', ?, 1714600000, 1714601800, 1800, 5000, 1)",
      {sql::toSql(id), sql::toSql(integration)});
}

}  // namespace kestrun::testing
