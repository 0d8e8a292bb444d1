#include "core/data/database/sqlite/pooled_database.h"

#include <algorithm>

#include "core/kernel/errors.h"

namespace kestrun::sql {

std::string_view insertVerb(InsertMode mode) {
  switch (mode) {
    case InsertMode::insertOrReplace:
      return "INSERT OR REPLACE";
    case InsertMode::insertOrIgnore:
      return "INSERT OR IGNORE";
    case InsertMode::insert:
      break;
  }
  return "INSERT";
}

void Batch::execute(std::string sql, Args args, TableSet updates) {
  items_.push_back(Item{std::move(sql), std::move(args), std::move(updates)});
}

namespace {

// The tables the writer changed since the last take, with those the callers named (writer lock held).
TableSet takeWritten(Connection& writer, TableSet& named) {
  TableSet written = writer.takeWrittenTables();
  written.insert(named.begin(), named.end());
  named.clear();
  return written;
}

void discardWritten(Connection& writer, TableSet& named) {
  writer.discardWrittenTables();
  named.clear();
}

}  // namespace

Database::Database(std::unique_ptr<ConnectionOpener> opener, int readerCount)
    : opener_(std::move(opener)), readerCount_(readerCount) {}

Database::~Database() {
  try {
    close();
  } catch (...) {
  }
}

void Database::ensureOpen() {
  State s = state_.load();
  if (s == State::open) return;
  // Checked before the lock: close() holds it while it waits for a running transaction.
  if (s == State::closed) throw StateError("The database has been closed");
  std::lock_guard lock(openMutex_);
  s = state_.load();
  if (s == State::open) return;
  if (s == State::failed) std::rethrow_exception(openError_);
  if (s == State::closed) throw StateError("The database has been closed");
  try {
    opener_->prepare();
    auto writer = opener_->open(true);
    opener_->migrate(*writer);
    writer->discardWrittenTables();
    std::vector<std::unique_ptr<Connection>> readers;
    for (int i = 0; i < readerCount_; ++i) readers.push_back(opener_->open(false));
    {
      std::lock_guard writerLock(writerMutex_);
      writer_ = std::move(writer);
    }
    {
      std::lock_guard poolLock(poolMutex_);
      readers_ = std::move(readers);
      for (auto& r : readers_) idle_.push_back(r.get());
    }
    state_ = State::open;
  } catch (...) {
    openError_ = std::current_exception();
    state_ = State::failed;
    throw;
  }
}

template <typename F>
auto Database::onWriter(F&& f) -> decltype(f(std::declval<Connection&>())) {
  ensureOpen();
  std::unique_lock lock(writerMutex_);
  if (!writer_) throw StateError("The database has been closed");
  const bool standalone = transactionDepth_ == 0;
  if (!standalone) return f(*writer_);
  try {
    if constexpr (std::is_void_v<decltype(f(*writer_))>) {
      f(*writer_);
      TableSet written = takeWritten(*writer_, pendingUpdates_);
      lock.unlock();
      notifier_.notify(written);
    } else {
      auto result = f(*writer_);
      TableSet written = takeWritten(*writer_, pendingUpdates_);
      lock.unlock();
      notifier_.notify(written);
      return result;
    }
  } catch (...) {
    if (lock.owns_lock()) discardWritten(*writer_, pendingUpdates_);
    throw;
  }
}

std::vector<Row> Database::select(std::string_view sql, const Args& args) {
  ensureOpen();
  if (inTransactionOnThisThread() || sql.find("RETURNING") != std::string_view::npos)
    return onWriter([&](Connection& c) { return c.select(sql, args); });
  Connection* reader = acquireReader();
  try {
    auto rows = reader->select(sql, args);
    releaseReader(reader);
    return rows;
  } catch (...) {
    releaseReader(reader);
    throw;
  }
}

void Database::forEachRow(std::string_view sql, const Args& args, const std::function<void(const Row&)>& onRow) {
  ensureOpen();
  if (inTransactionOnThisThread() || sql.find("RETURNING") != std::string_view::npos)
    return onWriter([&](Connection& c) { c.forEachRow(sql, args, onRow); });
  Connection* reader = acquireReader();
  try {
    reader->forEachRow(sql, args, onRow);
    releaseReader(reader);
  } catch (...) {
    releaseReader(reader);
    throw;
  }
}

int64_t Database::execute(std::string_view sql, const Args& args, const TableSet& updates) {
  return onWriter([&](Connection& c) {
    const int64_t changes = c.execute(sql, args);
    pendingUpdates_.insert(updates.begin(), updates.end());
    return changes;
  });
}

int64_t Database::insert(std::string_view sql, const Args& args, const TableSet& updates) {
  return onWriter([&](Connection& c) {
    c.execute(sql, args);
    pendingUpdates_.insert(updates.begin(), updates.end());
    return c.lastInsertRowId();
  });
}

void Database::beginTransaction() {
  ensureOpen();
  writerMutex_.lock();
  try {
    if (!writer_) throw StateError("The database has been closed");
    if (transactionDepth_ == 0) {
      writer_->exec("BEGIN IMMEDIATE");
      discardWritten(*writer_, pendingUpdates_);
      writerOwner_ = std::this_thread::get_id();
    } else {
      writer_->exec("SAVEPOINT kestrun_nested_" + std::to_string(transactionDepth_));
    }
    ++transactionDepth_;
  } catch (...) {
    writerMutex_.unlock();
    throw;
  }
}

void Database::commitTransaction() {
  if (transactionDepth_ > 1) {
    writer_->exec("RELEASE kestrun_nested_" + std::to_string(transactionDepth_ - 1));
    --transactionDepth_;
    writerMutex_.unlock();
    return;
  }
  // A failed COMMIT leaves the transaction open; the caller's rollback ends it.
  writer_->exec("COMMIT");
  transactionDepth_ = 0;
  TableSet written = takeWritten(*writer_, pendingUpdates_);
  writerOwner_ = std::thread::id{};
  writerMutex_.unlock();
  notifier_.notify(written);
}

void Database::rollbackTransaction() {
  if (transactionDepth_ > 1) {
    const std::string name = "kestrun_nested_" + std::to_string(transactionDepth_ - 1);
    try {
      writer_->exec("ROLLBACK TO " + name);
      writer_->exec("RELEASE " + name);
    } catch (...) {
    }
    --transactionDepth_;
    writerMutex_.unlock();
    return;
  }
  if (transactionDepth_ == 1) {
    try {
      if (writer_->inTransaction()) writer_->exec("ROLLBACK");
    } catch (...) {
    }
    transactionDepth_ = 0;
    discardWritten(*writer_, pendingUpdates_);
    writerOwner_ = std::thread::id{};
  }
  writerMutex_.unlock();
}

void Database::batch(const std::function<void(Batch&)>& build) {
  Batch b;
  build(b);
  if (b.items_.empty()) return;
  transaction([&] {
    for (auto& item : b.items_) execute(item.sql, item.args, item.updates);
  });
}

Connection* Database::acquireReader() {
  std::unique_lock lock(poolMutex_);
  const uint64_t ticket = nextTicket_++;
  waiting_.push_back(ticket);
  poolChanged_.wait(lock, [&] { return poolClosed_ || (!idle_.empty() && waiting_.front() == ticket); });
  if (poolClosed_) {
    waiting_.erase(std::find(waiting_.begin(), waiting_.end(), ticket));
    throw StateError("The database has been closed");
  }
  waiting_.pop_front();
  Connection* c = idle_.front();
  idle_.pop_front();
  lock.unlock();
  poolChanged_.notify_all();
  return c;
}

void Database::releaseReader(Connection* c) {
  {
    std::lock_guard lock(poolMutex_);
    idle_.push_back(c);
  }
  poolChanged_.notify_all();
}

void Database::close() {
  notifier_.closeAll();
  std::lock_guard lock(openMutex_);
  const State s = state_.load();
  if (s == State::closed) return;
  state_ = State::closed;
  if (s != State::open) return;
  {
    std::lock_guard writerLock(writerMutex_);
    writer_.reset();
  }
  std::unique_lock poolLock(poolMutex_);
  poolClosed_ = true;
  poolChanged_.notify_all();
  poolChanged_.wait(poolLock, [&] { return idle_.size() == readers_.size(); });
  idle_.clear();
  readers_.clear();
}

}  // namespace kestrun::sql
