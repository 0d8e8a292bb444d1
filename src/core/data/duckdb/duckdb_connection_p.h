#pragma once
// Private to the sample store: the shared state behind DuckDbConnection handles.
#include <duckdb.h>

#include <mutex>

namespace kestrun::duckdb_detail {

struct ConnectionState {
  std::recursive_mutex mutex;  // one operation at a time; a transaction holds it throughout
  duckdb_connection connection = nullptr;

  explicit ConnectionState(duckdb_connection c) : connection(c) {}
  ~ConnectionState() { disconnect(); }
  void disconnect() {
    std::lock_guard lock(mutex);
    if (connection) duckdb_disconnect(&connection);
    connection = nullptr;
  }
};

}  // namespace kestrun::duckdb_detail
