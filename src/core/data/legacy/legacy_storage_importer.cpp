#include "core/data/legacy/legacy_storage_importer.h"

#include "core/data/database/sqlite/pooled_database.h"
#include "core/kernel/clock.h"

namespace kestrun::legacy_import_detail {

bool isComplete(sql::Database& db, const std::string& migrationKey) {
  return !db.select("SELECT migration_key FROM local_storage_migrations WHERE migration_key = ?", {migrationKey})
              .empty();
}

void markComplete(sql::Database& db, const std::string& migrationKey) {
  db.execute("INSERT OR IGNORE INTO local_storage_migrations (migration_key, completed_at) VALUES (?, ?)",
             {migrationKey, sql::toSql(clock().nowUtc())});
}

void inTransaction(sql::Database& db, const std::function<void()>& body) { db.transaction([&] { body(); }); }

}  // namespace kestrun::legacy_import_detail
