// The store service: file, migrations, transactions, lifecycle.
#include <gtest/gtest.h>

#include <QFileInfo>
#include <atomic>
#include <thread>

#include "core/data/duckdb/duckdb_migrations.h"
#include "core/data/duckdb/sample_store_keys.h"
#include "core/data/duckdb/sample_store_startup.h"
#include "core/kernel/errors.h"
#include "sample_store_fixture.h"

namespace kestrun::testing {
namespace {

std::vector<int64_t> versions(const DuckDbConnection& c) {
  std::vector<int64_t> out;
  for (const auto& row : c.query("SELECT version FROM schema_migrations ORDER BY version").rows)
    out.push_back(std::get<int64_t>(row[0]));
  return out;
}

TEST_F(SampleStoreTest, NewFileGetsEveryMigrationAndTheFullSchema) {
  EXPECT_TRUE(service_->isInitialized());
  EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(service_->getDatabasePath())));
  EXPECT_EQ(QFileInfo(QString::fromStdString(service_->getDatabasePath())).fileName(), "kestrun-duckdb.duckdb");
  EXPECT_EQ(versions(connection()), (std::vector<int64_t>{1, 3, 4, 5, 6, 7, 8, 9}));
  EXPECT_EQ(count("SELECT COUNT(*) FROM information_schema.columns WHERE table_name = 'training_samples'"), 25);
  for (const char* table : {"session_mapping", "activity_mapping", "activity_samples", "sleep_mapping", "sleep_samples",
                            "generic_period_samples", "hr_samples", "met_samples", "step_samples", "route_points"})
    EXPECT_EQ(count(std::string("SELECT COUNT(*) FROM information_schema.tables WHERE table_name = '") + table + "'"), 1)
        << table;
  // Migration 9 made hr nullable.
  connection().execute("INSERT INTO hr_samples (source, timestamp, hr) VALUES (0, TIMESTAMP '2024-01-01 00:00:00', NULL)");
  EXPECT_EQ(count("SELECT COUNT(*) FROM duckdb_indexes()"), 0);
}

TEST_F(SampleStoreTest, ReopeningAMigratedFileAppliesNothing) {
  service_->close();
  LogCapture log;
  DuckDBService again([this] { return folder(); });
  again.initialize();
  EXPECT_FALSE(log.contains("Running "));
  EXPECT_TRUE(log.contains("DuckDB migrations OK at: " + again.getDatabasePath()));
  EXPECT_EQ(versions(again.getConnection()).size(), 8u);
  again.close();
  service_->initialize();
}

TEST_F(SampleStoreTest, PartlyMigratedFileGetsTheRestAndLogsWhatItHad) {
  auto c = connection();
  c.execute("DELETE FROM schema_migrations WHERE version > 5");
  c.execute("CREATE INDEX idx_hr_time ON hr_samples (timestamp)");
  LogCapture log;
  runMigrations(c);
  EXPECT_TRUE(log.contains("Running 4 DuckDB migrations (already applied: [1, 3, 4, 5])"));
  EXPECT_TRUE(log.contains("Migration 9 applied successfully"));
  EXPECT_TRUE(log.contains("DuckDB schema updated (applied versions: [1, 3, 4, 5, 6, 7, 8, 9])"));
  EXPECT_EQ(count("SELECT COUNT(*) FROM duckdb_indexes() WHERE index_name = 'idx_hr_time'"), 0);
}

TEST_F(SampleStoreTest, FailingMigrationStopsTheRunAndRollsItselfBack) {
  auto c = connection();
  c.execute("DELETE FROM schema_migrations WHERE version > 5");
  auto list = duckDbMigrations();
  list[4].sql = "CREATE TABLE probe_six (x INTEGER); SELECT * FROM no_such_table;";
  LogCapture log;
  EXPECT_THROW(runMigrations(c, list), DuckDbError);
  EXPECT_TRUE(log.contains("Failed to apply migration 6: drop_redundant_indexes"));
  EXPECT_EQ(versions(c), (std::vector<int64_t>{1, 3, 4, 5}));
  EXPECT_EQ(count("SELECT COUNT(*) FROM information_schema.tables WHERE table_name = 'probe_six'"), 0);
}

TEST_F(SampleStoreTest, SessionKeysAreStableConsecutiveAndTakeAnyText) {
  auto c = connection();
  const int64_t a = getOrCreateDuckDbSessionId(c, "session-a");
  EXPECT_EQ(a, 1);
  EXPECT_EQ(getOrCreateDuckDbSessionId(c, "session-a"), a);
  EXPECT_EQ(getOrCreateDuckDbSessionId(c, "o'brien's ride"), a + 1);
  EXPECT_EQ(getOrCreateDuckDbSessionId(c, "o'brien's ride"), a + 1);
  EXPECT_EQ(std::get<std::string>(c.query("SELECT sqlite_session_id FROM session_mapping WHERE duckdb_session_id = 2")
                                      .rows.at(0)
                                      .at(0)),
            "o'brien's ride");
}

TEST(SampleStoreKeys, SourceCodesAndColumnNames) {
  struct Case {
    const char* key;
    int code;
  };
  for (const Case& c : {Case{"polar", 0}, {"oura", 1}, {"garmin", 2}, {"kestrun", 3}, {"apple_health", 4},
                        {"intervals", 5}, {"Polar", 6}, {"strava", 6}}) {
    EXPECT_EQ(sourceToInt(c.key), c.code) << c.key;
    if (c.code < 6) {
      EXPECT_EQ(intToSource(c.code), c.key);
    }
  }
  EXPECT_EQ(formatSourceInt("apple_health"), "4");
  EXPECT_EQ(intToSource(6), "unknown");
  EXPECT_EQ(intToSource(-1), "unknown");
  EXPECT_EQ(toString(SampleColumn::activeEnergy), "SampleColumn.activeEnergy");
  EXPECT_EQ(columnName(SampleColumn::rightPedalSmoothness), "right_pedal_smoothness");
  EXPECT_EQ(toString(SleepSampleColumn::breathingRate), "SleepSampleColumn.breathingRate");
  EXPECT_EQ(columnName(ActivitySampleColumn::zoneDuration), "zone_duration");
}

TEST_F(SampleStoreTest, FailedTransactionRollsBackAndTheNextOneStillRuns) {
  LogCapture log;
  EXPECT_THROW(service_->executeInTransaction([](DuckDbConnection& c) {
    c.execute("INSERT INTO step_samples VALUES (0, TIMESTAMP '2024-01-01 10:00:00', 5)");
    throw ArgumentError("first failed");
  }),
               ArgumentError);
  EXPECT_TRUE(log.contains("DuckDB transaction failed"));
  const int64_t n = service_->executeInTransaction([](DuckDbConnection& c) {
    c.execute("INSERT INTO step_samples VALUES (0, TIMESTAMP '2024-01-01 11:00:00', 7)");
    return std::get<int64_t>(c.query("SELECT COUNT(*) FROM step_samples").rows[0][0]);
  });
  EXPECT_EQ(n, 1);
}

TEST_F(SampleStoreTest, StatementsOfOtherThreadsNeverJoinAnOpenTransaction) {
  std::atomic<bool> inside{false}, release{false};
  std::thread writer([&] {
    try {
      service_->executeInTransaction([&](DuckDbConnection& c) {
        c.execute("INSERT INTO met_samples VALUES (0, TIMESTAMP '2024-01-01 10:00:00', 1.5)");
        inside = true;
        while (!release) std::this_thread::yield();
        throw StateError("rolled back");
      });
    } catch (const StateError&) {
    }
  });
  while (!inside) std::this_thread::yield();
  std::thread direct([&] {
    service_->getConnection().execute("INSERT INTO met_samples VALUES (1, TIMESTAMP '2024-01-01 10:00:00', 2.5)");
  });
  release = true;
  writer.join();
  direct.join();
  EXPECT_EQ(count("SELECT COUNT(*) FROM met_samples WHERE integration = 1"), 1);
  EXPECT_EQ(count("SELECT COUNT(*) FROM met_samples WHERE integration = 0"), 0);
}

TEST_F(SampleStoreTest, ClosedServiceRefusesWorkAndClosesTwiceQuietly) {
  auto held = connection();
  service_->close();
  EXPECT_FALSE(service_->isInitialized());
  try {
    service_->getConnection();
    FAIL();
  } catch (const StateError& e) {
    EXPECT_STREQ(e.what(), "Database not initialized");
  }
  EXPECT_THROW(held.execute("SELECT 1"), StateError);
  LogCapture log;
  EXPECT_THROW(service_->checkpoint(), StateError);
  EXPECT_TRUE(log.contains("Error checkpointing DuckDB"));
  service_->close();
  service_->initialize();
  EXPECT_TRUE(service_->isInitialized());
  service_->checkpoint();
}

TEST(DuckDBServiceFolder, UnusableDataFolderFailsInitialisation) {
  LogCapture log;
  DuckDBService service([] { return std::string("/proc/no-such-place/kestrun"); });
  EXPECT_THROW(service.initialize(), StateError);
  EXPECT_FALSE(service.isInitialized());
  EXPECT_TRUE(log.contains("Failed to create database directory"));
  EXPECT_TRUE(log.contains("Failed to initialize DuckDB"));
}

TEST(SampleStoreStartup, RegistersOnlyAStoreThatOpened) {
  QTemporaryDir dir;
  ServiceContainer container;
  LogCapture log;
  EXPECT_FALSE(registerSampleStore(container, [] { return std::string("/proc/no-such-place"); }));
  EXPECT_FALSE(container.isRegistered<AbstractDuckDbService>());
  EXPECT_TRUE(log.contains("Error initializing DuckDB - service will not be registered"));
  EXPECT_TRUE(registerSampleStore(container, [&] { return dir.path().toStdString(); }));
  EXPECT_TRUE(container.find<AbstractDuckDbService>()->isInitialized());
  EXPECT_TRUE(log.contains("DuckDB initialized successfully - isInitialized: true"));
  container.find<AbstractDuckDbService>()->close();
}

TEST_F(SampleStoreTest, ValuesComeBackWithTheirTypes) {
  auto rows = connection()
                  .query("SELECT 42::UTINYINT, 2.5::REAL, 'x''y', NULL, TIMESTAMP '2024-03-01 22:15:00', $1, $2",
                         {int64_t(7), DuckDbTimestamp::utcForm(DateTime::utc(2024, 3, 1, 1, 2, 3))})
                  .rows;
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(std::get<int64_t>(rows[0][0]), 42);
  EXPECT_EQ(std::get<double>(rows[0][1]), 2.5);
  EXPECT_EQ(std::get<std::string>(rows[0][2]), "x'y");
  EXPECT_TRUE(std::holds_alternative<std::monostate>(rows[0][3]));
  EXPECT_EQ(std::get<DuckDbTimestamp>(rows[0][4]).asUtcInstant(), DateTime::utc(2024, 3, 1, 22, 15));
  EXPECT_EQ(std::get<DuckDbTimestamp>(rows[0][6]).asUtcInstant(), DateTime::utc(2024, 3, 1, 1, 2, 3));
}

TEST_F(SampleStoreTest, AppenderRefusesValuesOutsideTheColumnAndWritesNothingUnclosed) {
  auto c = connection();
  {
    auto a = c.appender("hr_samples", {DuckDbColumnType::utinyint, DuckDbColumnType::timestamp, DuckDbColumnType::utinyint});
    a.append(0).append(DuckDbTimestamp{0});
    EXPECT_THROW(a.append(256), RangeError);
  }
  {
    auto a = c.appender("met_samples", {DuckDbColumnType::utinyint, DuckDbColumnType::timestamp, DuckDbColumnType::real});
    a.append(0).append(DuckDbTimestamp{0});
    EXPECT_THROW(a.append(std::nan("")), RangeError);
  }
  EXPECT_EQ(count("SELECT COUNT(*) FROM hr_samples") + count("SELECT COUNT(*) FROM met_samples"), 0);
}

TEST_F(SampleStoreTest, AppendersWriteEveryRowAcrossChunkBoundaries) {
  auto c = connection();
  for (int rows : {0, 1, 2048, 2049, 5000}) {
    c.execute("DELETE FROM step_samples");
    auto a = c.queryAppender("INSERT INTO step_samples SELECT * FROM appended_data",
                             {DuckDbColumnType::utinyint, DuckDbColumnType::timestamp, DuckDbColumnType::usmallint},
                             {"integration", "timestamp", "steps"});
    for (int i = 0; i < rows; ++i) {
      a.append(0).append(DuckDbTimestamp{int64_t(i) * 1'000'000}).append(i % 60000);
      a.endRow();
    }
    a.close();
    EXPECT_EQ(count("SELECT COUNT(*) FROM step_samples"), rows) << rows;
    if (rows) {
      EXPECT_EQ(count("SELECT MAX(steps) FROM step_samples"), std::min(rows - 1, 59999)) << rows;
    }
  }
}

}  // namespace
}  // namespace kestrun::testing
