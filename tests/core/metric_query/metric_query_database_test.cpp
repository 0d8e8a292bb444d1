// The engine on a real relational store, through the registrations the app makes at start-up.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <nlohmann/json.hpp>

#include "../../support/temp_env.h"
#include "core/data/database/kestrun_database.h"
#include "core/kernel/service_container.h"
#include "core/metric_query/kestrun_metric_query.h"
#include "core/metric_query/metric_query_services.h"

namespace kestrun {
namespace {

class MetricQueryDatabaseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    database_ = std::make_shared<KestrunDatabase>(dir_.path().toStdString());
    database_->execute(
        "INSERT INTO devices (id, serial_number, manufacturer, product, device_type) VALUES "
        "(1, '1', 'garmin', 'fr965', 'watch')");
    // Two runs on 2 May, the first just after local midnight (still 1 May in UTC), and a ride on 3 May.
    addSession("run-1", DateTime::local(2024, 5, 2, 0, 30), 5000.5, "running");
    addSession("run-2", DateTime::local(2024, 5, 2, 18), 7250.25, "running");
    addSession("ride-1", DateTime::local(2024, 5, 3, 17), 30000.0, "cycling");
    registerMetricQueryServices(container_, database_);
  }
  void TearDown() override {
    container_.deleteAll();
    database_->close();
  }
  void addSession(const std::string& id, const DateTime& start, double distance, const std::string& type) {
    database_->execute(
        "INSERT INTO training_sessions (id, type, integration, start_time, end_time, duration_seconds, total_distance, "
        "device_id) VALUES (?, ?, 'garmin', ?, ?, 1800, ?, 1)",
        {sql::toSql(id), sql::toSql(type), sql::toSql(start), sql::toSql(start.add(std::chrono::minutes(30))),
         sql::toSql(distance)});
  }
  std::vector<Json> query(const std::vector<std::string>& variables, const MetricQueryOptions& options) {
    return kestrunMetricQueryWith(MetricQueryServices::fromContainer(container_), variables,
                                  {DateTime::local(2024, 5, 1), DateTime::local(2024, 5, 31)}, options);
  }
  int64_t sessionCount() { return *database_->select("SELECT COUNT(*) AS n FROM training_sessions")[0].readInt("n"); }

  test::ScopedTimeZone zone_{"Europe/Helsinki"};
  QTemporaryDir dir_;
  std::shared_ptr<KestrunDatabase> database_;
  ServiceContainer container_;
};

TEST_F(MetricQueryDatabaseTest, DailySumsEqualTheStoresOwnGrouping) {
  MetricQueryOptions options;
  options.performDateCombining = false;
  options.rollupType = RollupType::sum;
  options.rollupTimeframe = RollupTimeframe::day;
  options.orderBy = "date";
  options.orderDirection = OrderType::ascending;
  std::vector<std::pair<std::string, double>> engine;
  for (const auto& row : query({"training.distance"}, options))
    engine.emplace_back(row["date"].get<std::string>().substr(0, 10), row["training.distance"].get<double>());

  std::vector<std::pair<std::string, double>> store;
  for (const auto& row : database_->select(
           "SELECT date(start_time,'unixepoch','localtime') AS day, SUM(total_distance) AS total FROM training_sessions "
           "GROUP BY 1 ORDER BY 1"))
    store.emplace_back(*row.readText("day"), *row.readReal("total"));

  EXPECT_EQ(engine, store);
  EXPECT_EQ(engine, (std::vector<std::pair<std::string, double>>{{"2024-05-02", 12250.75}, {"2024-05-03", 30000.0}}));
}

TEST_F(MetricQueryDatabaseTest, KeysAndFilterFieldsNeverReachTheSqlText) {
  MetricQueryOptions options;
  options.performDateCombining = false;
  options.filters = std::vector<KestrunFilter>{
      KestrunFilter("training.type) OR 1=1 --", QuerableItemFilterComparison::equal, {"running"})};
  EXPECT_NO_THROW(query({"training.x;DROP TABLE training_sessions", "training.distance"}, options));
  EXPECT_EQ(sessionCount(), 3);

  options.filters.reset();
  options.bypassCache = true;
  const auto rows = query({"training.x;DROP TABLE training_sessions", "training.distance"}, options);
  EXPECT_EQ(rows.size(), 3u);
  for (const auto& row : rows) EXPECT_FALSE(row.contains("training.x;DROP TABLE training_sessions"));
}

}  // namespace
}  // namespace kestrun
