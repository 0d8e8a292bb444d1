#include "core/data/duckdb/training/duckdb_profiler.h"

#include "core/data/duckdb/sample_store_access.h"

namespace kestrun {

void DuckDBProfiler::profileQuery(const std::string& label, const DuckDbConnection& connection, const std::string& sql,
                                  const std::vector<DuckDbValue>& params,
                                  const std::function<void(const DuckDbRow&)>& onRow) {
  DuckDbReadTimings t;
  connection.forEachRow(sql, params, onRow, &t);
  auto ms = [](int64_t nanos) { return std::to_string(nanos / 1'000'000); };
  printSampleStoreTiming("[" + label + "] Query: " + ms(t.queryNanos) + "ms, Fetch: " + ms(t.fetchNanos) +
                         "ms, Processing: " + ms(t.processNanos) + "ms, Rows: " + std::to_string(t.rows));
}

}  // namespace kestrun
