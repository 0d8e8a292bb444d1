#pragma once
// The sample store: one DuckDB file in the data folder, one connection, a queue of transactions.
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "core/data/duckdb/abstract_duckdb_service.h"

struct _duckdb_database;

namespace kestrun {

namespace duckdb_detail {
struct ConnectionState;
}

class DuckDBService : public AbstractDuckDbService {
 public:
  // `dataFolder` answers the folder of the file (the app's data folder by default; empty text = unknown).
  explicit DuckDBService(std::function<std::string()> dataFolder = {});
  ~DuckDBService() override;

  void initialize() override;
  bool isInitialized() const override;
  DuckDbConnection getConnection() override;
  std::string getDatabasePath() override;
  void checkpoint() override;
  void close() override;
  std::map<std::string, LapSamplesData> getSessionSamples(const std::vector<std::string>& sessionIds,
                                                          const std::set<SampleColumn>& columns) override;

  static constexpr const char* kFileName = "kestrun-duckdb.duckdb";

 protected:
  void runInTransaction(const std::function<void(DuckDbConnection&)>& action) override;
  void runWithConnection(const std::function<void(DuckDbConnection&)>& action) override;

 private:
  DuckDbConnection ensureConnection();

  std::function<std::string()> dataFolder_;
  mutable std::mutex stateMutex_;  // guards the three fields below
  _duckdb_database* database_ = nullptr;
  std::shared_ptr<duckdb_detail::ConnectionState> connection_;
  bool connectionValid_ = false;
  std::mutex transactionQueue_;  // a transaction starts only after the previous one ended
};

}  // namespace kestrun
