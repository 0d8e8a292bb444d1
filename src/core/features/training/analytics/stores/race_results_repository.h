#pragma once
// Race results kept in the relational table `race_results`, newest race first, with a watch that hears of
// every change of the table.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/features/training/analytics/race_result.h"
#include "core/features/training/analytics/store_hooks.h"

namespace kestrun::sql {
class Database;
}

namespace kestrun::analytics {

// Ends its watch when destroyed.
class RaceResultsWatch {
 public:
  virtual ~RaceResultsWatch() = default;
};

class RaceResultsRepository {
 public:
  using Listener = std::function<void(const std::vector<RaceResult>&)>;
  virtual ~RaceResultsRepository() = default;
  // The current list at once, then again after every change of the table (on the writing thread).
  virtual std::unique_ptr<RaceResultsWatch> watchAll(Listener listener) = 0;
  virtual std::vector<RaceResult> getAll() = 0;
  // Inserts, or overwrites every column of the row with the same id (absent values write null).
  virtual void upsert(const RaceResult& result) = 0;
  virtual void remove(const std::string& id) = 0;
};

class SqlRaceResultsRepository : public RaceResultsRepository {
 public:
  explicit SqlRaceResultsRepository(sql::Database& database, CloudSyncWriteHook onWrite = defaultCloudSyncWrite());

  std::unique_ptr<RaceResultsWatch> watchAll(Listener listener) override;
  std::vector<RaceResult> getAll() override;
  void upsert(const RaceResult& result) override;
  void remove(const std::string& id) override;

 private:
  sql::Database& db_;
  CloudSyncWriteHook onWrite_;
};

}  // namespace kestrun::analytics
