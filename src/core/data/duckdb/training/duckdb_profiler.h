#pragma once
// Times a read: query, fetch and processing, printed as one developer line on every call.
#include <functional>
#include <string>
#include <vector>

#include "core/data/duckdb/duckdb_connection.h"

namespace kestrun {

struct DuckDBProfiler {
  // Runs `sql`, hands each row to `onRow` and prints
  // "[label] Query: Xms, Fetch: Yms, Processing: Zms, Rows: N". Errors pass through.
  static void profileQuery(const std::string& label, const DuckDbConnection& connection, const std::string& sql,
                           const std::vector<DuckDbValue>& params, const std::function<void(const DuckDbRow&)>& onRow);
};

}  // namespace kestrun
