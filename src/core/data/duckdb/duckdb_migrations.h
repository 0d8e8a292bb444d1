#pragma once
// The schema of the sample store file and the steps that build it.
#include <set>
#include <string>
#include <vector>

namespace kestrun {

class DuckDbConnection;

struct DuckDBMigration {
  int version = 0;
  std::string name;
  std::string sql;  // one or more statements
};

// Versions 1 and 3 to 9 (there is no 2); 9 is the schema version other features read.
const std::vector<DuckDBMigration>& duckDbMigrations();

// Applies every migration of `migrations` not yet recorded in schema_migrations, lowest version first, each
// in its own transaction; stops at the first failure and throws it.
void runMigrations(const DuckDbConnection& connection,
                   const std::vector<DuckDBMigration>& migrations = duckDbMigrations());

// The recorded versions; empty when schema_migrations cannot be read.
std::set<int> appliedMigrationVersions(const DuckDbConnection& connection);

}  // namespace kestrun
