#pragma once
// Moves one legacy store (a JSON file or a preference of an earlier version) into the relational store
// exactly once per database. A marker row in local_storage_migrations records the import; the import and the
// marker commit in one transaction, and the marker is checked again inside it, so two importers of one key
// cannot both import. Concurrent callers share one run; errors reach every caller of that run.
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <string>

namespace kestrun {

namespace sql {
class Database;
}

namespace legacy_import_detail {
bool isComplete(sql::Database& db, const std::string& migrationKey);
void markComplete(sql::Database& db, const std::string& migrationKey);  // insert-or-ignore, now in UTC
void inTransaction(sql::Database& db, const std::function<void()>& body);
}  // namespace legacy_import_detail

template <class T>
class LegacyStorageImporter {
 public:
  LegacyStorageImporter(std::shared_ptr<sql::Database> database, std::string migrationKey,
                        std::function<bool()> legacySourceHasData, std::function<T()> readLegacy,
                        std::function<void(const T&)> importLegacy)
      : database_(std::move(database)),
        migrationKey_(std::move(migrationKey)),
        legacySourceHasData_(std::move(legacySourceHasData)),
        readLegacy_(std::move(readLegacy)),
        importLegacy_(std::move(importLegacy)) {}

  // Returns when this store's import has run or was found done; rethrows the run's error.
  void ensureImported() {
    std::shared_future<void> pending;
    std::promise<void> promise;
    bool owner = false;
    {
      std::lock_guard lock(mutex_);
      if (pendingImport_.valid()) {
        pending = pendingImport_;
      } else {
        pending = promise.get_future().share();
        pendingImport_ = pending;
        owner = true;
      }
    }
    if (owner) {
      try {
        run();
        promise.set_value();
      } catch (...) {
        promise.set_exception(std::current_exception());
      }
      std::lock_guard lock(mutex_);
      pendingImport_ = {};  // a later call starts a new run, which finds the marker
    }
    pending.get();
  }

  const std::string& migrationKey() const { return migrationKey_; }

 private:
  void run() {
    sql::Database& db = *database_;
    if (legacy_import_detail::isComplete(db, migrationKey_)) return;
    if (!legacySourceHasData_()) return;  // nothing recorded: asked again next time
    const T data = readLegacy_();
    legacy_import_detail::inTransaction(db, [&] {
      if (legacy_import_detail::isComplete(db, migrationKey_)) return;  // another importer got there first
      importLegacy_(data);
      legacy_import_detail::markComplete(db, migrationKey_);
    });
  }

  std::shared_ptr<sql::Database> database_;
  std::string migrationKey_;
  std::function<bool()> legacySourceHasData_;
  std::function<T()> readLegacy_;
  std::function<void(const T&)> importLegacy_;
  std::mutex mutex_;
  std::shared_future<void> pendingImport_;
};

}  // namespace kestrun
