#include "core/features/training/sessions/training_session_deletion.h"

#include <exception>
#include <string>
#include <vector>

#include "core/data/database/kestrun_database.h"
#include "core/data/database/tables/route_tables.h"
#include "core/data/duckdb/abstract_duckdb_service.h"
#include "core/data/duckdb/sample_store_access.h"
#include "core/logging/kestrun_logger.h"
#include "core/settings/local_first/icloud_config_sync.h"

namespace kestrun {

namespace {

TrainingSessionDeletion removeSamples(const std::string& sessionId) {
  TrainingSessionDeletion out;
  auto store = registeredDuckDbService();
  if (!store) {
    out.samplesRemoved = true;  // no store: nothing holds samples
    return out;
  }
  try {
    if (!store->isInitialized()) throw std::runtime_error("DuckDB is not initialized");
    // The id mapping stays: keys never move, and a later save under the same id reuses it.
    store->executeInTransaction([&](DuckDbConnection& c) {
      c.execute(
          "DELETE FROM training_samples WHERE duckdb_session_id IN "
          "(SELECT duckdb_session_id FROM session_mapping WHERE sqlite_session_id = $1)",
          {sessionId});
    });
    out.samplesRemoved = true;
  } catch (const std::exception& e) {
    getLogger().error("Failed to delete samples from DuckDB for session " + sessionId, e.what());
    out.samplesError = e.what();
  }
  return out;
}

}  // namespace

DeleteTrainingSession deleteTrainingSession(KestrunDatabase& database) {
  return [&database](const std::string& sessionId) {
    database.transaction([&] {
      const sql::Args id = {sessionId};
      database.execute("DELETE FROM training_sessions WHERE id = ?", id);
      database.execute("DELETE FROM training_session_sessions WHERE session_id = ?", id);
      database.execute("DELETE FROM training_session_laps WHERE session_id = ?", id);
      database.execute("DELETE FROM route_session_matches WHERE session_id = ?", id);
      // The sections the session was timed on rank their remaining efforts again, so the next fastest
      // becomes the personal best.
      std::vector<std::string> timedSections;
      for (const auto& row :
           database.select("SELECT DISTINCT section_id FROM section_efforts WHERE session_id = ?", id))
        timedSections.push_back(row.requireText("section_id"));
      database.execute("DELETE FROM section_efforts WHERE session_id = ?", id);
      for (const auto& section : timedSections) rerankSectionEfforts(database, section);
      database.execute("DELETE FROM session_links WHERE training_session_id = ?", id);
      database.execute("DELETE FROM tags WHERE session_id = ?", id);
      database.execute("UPDATE race_results SET linked_session_id = NULL WHERE linked_session_id = ?", id);
    });
    notifyCloudSyncWrite();
    return removeSamples(sessionId);
  };
}

}  // namespace kestrun
