#pragma once
// A database of one writer connection and a pool of reader connections on one file.
// Opening is deferred to the first statement and runs once: the opener prepares the file, opens the
// writer (which alone checks the schema), then the readers. A failed opening stays failed.
// Writes, transactions and batches run on the writer, serialised; plain selects take the first idle
// reader in arrival order; inside a transaction the owning thread's selects go to the writer.
// Every member is safe to call from any thread; calls block the calling thread, so UI code runs them
// on a worker.
#include <atomic>
#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "core/data/database/sqlite/sqlite_connection.h"
#include "core/data/database/sqlite/table_update_notifier.h"

namespace kestrun::sql {

class ConnectionOpener {
 public:
  virtual ~ConnectionOpener() = default;
  // Runs once before any connection opens (folder and file checks).
  virtual void prepare() {}
  // Opens one connection and applies its set-up.
  virtual std::unique_ptr<Connection> open(bool isWriter) = 0;
  // Runs on the writer right after it opened, before any reader exists.
  virtual void migrate(Connection& writer) {}
};

enum class InsertMode { insert, insertOrReplace, insertOrIgnore };
std::string_view insertVerb(InsertMode mode);  // "INSERT", "INSERT OR REPLACE", "INSERT OR IGNORE"

class Database;

// Statements collected and then run together in one transaction.
class Batch {
 public:
  void execute(std::string sql, Args args = {}, TableSet updates = {});

 private:
  friend class Database;
  struct Item {
    std::string sql;
    Args args;
    TableSet updates;
  };
  std::vector<Item> items_;
};

class Database {
 public:
  explicit Database(std::unique_ptr<ConnectionOpener> opener, int readerCount = 4);
  virtual ~Database();
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;

  // Opens now if not yet open; rethrows the failure of an earlier opening.
  void ensureOpen();
  bool isOpen() const { return state_.load() == State::open; }
  bool isClosed() const { return state_.load() == State::closed; }

  std::vector<Row> select(std::string_view sql, const Args& args = {});
  // The rows of a select handed one at a time to `onRow` (see Connection::forEachRow), for readers that turn
  // each row into their own form: no row outlives its call. `onRow` holds a connection while it runs, so it
  // must not use the database.
  void forEachRow(std::string_view sql, const Args& args, const std::function<void(const Row&)>& onRow);
  // A write; `updates` names tables written beyond those SQLite reports (normally none are needed).
  int64_t execute(std::string_view sql, const Args& args = {}, const TableSet& updates = {});
  // An insert; answers the new rowid.
  int64_t insert(std::string_view sql, const Args& args = {}, const TableSet& updates = {});

  // Runs `body` in one transaction (BEGIN IMMEDIATE) on the writer; a throw rolls back and propagates.
  // Nested calls on the same thread become savepoints. Listeners hear of the writes after the commit.
  template <typename F>
  auto transaction(F&& body) -> decltype(body()) {
    beginTransaction();
    try {
      if constexpr (std::is_void_v<decltype(body())>) {
        body();
        commitTransaction();
      } else {
        auto result = body();
        commitTransaction();
        return result;
      }
    } catch (...) {
      rollbackTransaction();
      throw;
    }
  }
  void batch(const std::function<void(Batch&)>& build);
  bool inTransactionOnThisThread() const { return writerOwner_.load() == std::this_thread::get_id(); }

  TableUpdateNotifier& tableUpdates() { return notifier_; }

  // Ends the listeners, waits for an opening or running statements, closes the writer then the readers.
  // A closed database cannot be opened again.
  void close();

 protected:
  ConnectionOpener& opener() { return *opener_; }

 private:
  enum class State { created, open, failed, closed };

  void beginTransaction();
  void commitTransaction();
  void rollbackTransaction();
  template <typename F>
  auto onWriter(F&& f) -> decltype(f(std::declval<Connection&>()));
  Connection* acquireReader();
  void releaseReader(Connection* c);

  std::unique_ptr<ConnectionOpener> opener_;
  const int readerCount_;
  std::atomic<State> state_{State::created};
  std::mutex openMutex_;
  std::exception_ptr openError_;

  std::recursive_mutex writerMutex_;
  std::atomic<std::thread::id> writerOwner_{};
  int transactionDepth_ = 0;
  TableSet pendingUpdates_;
  std::unique_ptr<Connection> writer_;

  std::mutex poolMutex_;
  std::condition_variable poolChanged_;
  std::vector<std::unique_ptr<Connection>> readers_;
  std::deque<Connection*> idle_;
  std::deque<uint64_t> waiting_;
  uint64_t nextTicket_ = 0;
  bool poolClosed_ = false;

  TableUpdateNotifier notifier_;
};

}  // namespace kestrun::sql
