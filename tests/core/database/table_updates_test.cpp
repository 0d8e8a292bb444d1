// Table-update notifications and the reader pool: listeners hear exactly the tables written, once per
// write or committed transaction, while readers select concurrently.
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

#include "core/data/database/generated/training_tables.h"
#include "core/data/database/database_async.h"
#include "core/data/database/kestrun_database.h"
#include "core/data/database/table_updates_signal.h"
#include "database_fixture.h"

namespace kestrun {
namespace {

using testing::DatabaseTest;

struct Recorder {
  explicit Recorder(KestrunDatabase& db) {
    db.tableUpdates().subscribe([this](const sql::TableSet& tables) {
      std::lock_guard lock(mutex);
      events.push_back(tables);
    });
  }
  std::vector<sql::TableSet> take() {
    std::lock_guard lock(mutex);
    auto out = events;
    events.clear();
    return out;
  }
  std::mutex mutex;
  std::vector<sql::TableSet> events;
};

TrainingSessionsCompanion session(const std::string& id) {
  TrainingSessionsCompanion c;
  c.id = id;
  c.type = "running";
  c.integration = "polar";
  c.deviceId = kPlaceholderDeviceId;
  return c;
}

TEST_F(DatabaseTest, ListenersHearEachWriteAndEachCommittedTransaction) {
  db().ensureOpen();
  Recorder recorder(db());
  db().trainingSessions().insert(session("a"));
  db().transaction([&] {
    db().trainingSessions().insert(session("b"));
    TrainingSessionDevicesCompanion link;
    link.sessionId = "b";
    link.deviceId = kPlaceholderDeviceId;
    link.deviceRole = "recording";
    db().trainingSessionDevices().insert(link);
  });
  db().select("SELECT * FROM training_sessions");  // reads notify nothing
  try {
    db().transaction([&] {
      db().trainingSessions().insert(session("c"));
      throw std::runtime_error("abort");
    });
  } catch (const std::runtime_error&) {
  }
  // Deleting a session removes its device links by cascade: both tables were written.
  db().trainingSessions().deleteWhere("id = ?", {std::string("b")});
  const auto events = recorder.take();
  ASSERT_EQ(events.size(), 3u);
  EXPECT_EQ(events[0], sql::TableSet{"training_sessions"});
  EXPECT_EQ(events[1], (sql::TableSet{"training_sessions", "training_session_devices"}));
  EXPECT_EQ(events[2], (sql::TableSet{"training_sessions", "training_session_devices"}));
  EXPECT_EQ(db().trainingSessions().count("id = ?", {std::string("c")}), 0);
}

TEST_F(DatabaseTest, WriterAndFourReadersWorkConcurrently) {
  db().ensureOpen();
  Recorder recorder(db());
  constexpr int kWrites = 60;
  std::atomic<bool> done = false;
  std::atomic<int> selects = 0;
  std::atomic<int> failures = 0;
  std::vector<std::thread> readers;
  for (int r = 0; r < 6; ++r)
    readers.emplace_back([&] {
      int64_t last = 0;
      while (!done) {
        try {
          const int64_t n = db().trainingSessions().count();
          if (n < last) ++failures;  // a reader never sees the count go back
          last = n;
          ++selects;
        } catch (...) {
          ++failures;
        }
      }
    });
  for (int i = 0; i < kWrites; ++i) {
    if (i % 2)
      db().trainingSessions().insert(session("s" + std::to_string(i)));
    else
      db().transaction([&] { db().trainingSessions().insert(session("s" + std::to_string(i))); });
  }
  done = true;
  for (auto& t : readers) t.join();
  EXPECT_EQ(failures, 0);
  EXPECT_GT(selects, 0);
  EXPECT_EQ(db().trainingSessions().count(), kWrites);
  const auto events = recorder.take();
  ASSERT_EQ(events.size(), static_cast<size_t>(kWrites));
  for (const auto& e : events) EXPECT_EQ(e, sql::TableSet{"training_sessions"});
}

TEST_F(DatabaseTest, SelectsInsideATransactionSeeItsOwnWrites) {
  db().transaction([&] {
    db().trainingSessions().insert(session("a"));
    EXPECT_EQ(db().trainingSessions().count(), 1);
    db().transaction([&] { db().trainingSessions().insert(session("b")); });
    EXPECT_EQ(db().trainingSessions().count(), 2);
  });
  EXPECT_EQ(db().trainingSessions().count(), 2);
}

TEST_F(DatabaseTest, BatchRunsAsOneTransaction) {
  Recorder recorder(db());
  EXPECT_THROW(db().batch([](sql::Batch& b) {
    b.execute("INSERT INTO training_sessions (id, type, integration, device_id) VALUES (?, ?, ?, ?)",
              {std::string("a"), std::string("x"), std::string("y"), kPlaceholderDeviceId});
    b.execute("INSERT INTO training_sessions (id, type, integration, device_id) VALUES (?, ?, ?, ?)",
              {std::string("a"), std::string("x"), std::string("y"), kPlaceholderDeviceId});
  }),
               std::exception);
  EXPECT_EQ(db().trainingSessions().count(), 0);
  EXPECT_TRUE(recorder.take().empty());
}

TEST_F(DatabaseTest, WorkRunsOffTheCallingThread) {
  const auto caller = std::this_thread::get_id();
  auto future = runOnDatabase(db(), [caller](KestrunDatabase& d) {
    EXPECT_NE(std::this_thread::get_id(), caller);
    d.trainingSessions().insert(session("bg"));
    return d.trainingSessions().count();
  });
  EXPECT_EQ(future.result(), 1);
}

TEST_F(DatabaseTest, QtSignalCarriesTheWrittenTablesAndTheClose) {
  TableUpdatesSignal signal(db());
  QStringList seen;
  bool closed = false;
  QObject::connect(&signal, &TableUpdatesSignal::tablesUpdated, [&](const QStringList& tables) { seen << tables; });
  QObject::connect(&signal, &TableUpdatesSignal::closed, [&] { closed = true; });
  db().trainingSessions().insert(session("a"));
  EXPECT_EQ(seen, QStringList{"training_sessions"});
  db().close();
  EXPECT_TRUE(closed);
}

}  // namespace
}  // namespace kestrun
