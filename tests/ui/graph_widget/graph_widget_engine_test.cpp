// The controller over the real metric engine and a relational store with two years of sessions: its weekly
// distance series equals the weekly sums the sqlite3 command-line tool computes from the same file.
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtConcurrent/QtConcurrentRun>
#include <map>
#include <sstream>

#include "support/shell_command.h"
#include "core/data/database/kestrun_database.h"
#include "core/kernel/service_container.h"
#include "core/metric_query/kestrun_metric_query.h"
#include "core/metric_query/metric_query_services.h"
#include "graph_widget_support.h"

namespace kestrun {
namespace {

using namespace graph_widget_test;

TEST(GraphWidgetEngine, WeeklyDistanceEqualsTheStoresWeeklySums) {
  if (!test::runShellCommand("sqlite3 -version")) GTEST_SKIP() << "the sqlite3 tool is not installed";
  test::ScopedTimeZone zone("Europe/Helsinki");
  QTemporaryDir dir;
  auto database = std::make_shared<KestrunDatabase>(dir.path().toStdString());
  database->execute(
      "INSERT INTO devices (id, serial_number, manufacturer, product, device_type) VALUES (1, '1', 'garmin', 'fr965', "
      "'watch')");
  // Two years of sessions every other day or so, at varying hours (some just after local midnight).
  const DateTime first = DateTime::local(2023, 1, 2);
  int n = 0;
  for (int day = 0; day < 730; day += 1 + (day * 7) % 3) {
    const DateTime start = first.addDays(day).add(std::chrono::minutes(20 + (day * 97) % (23 * 60)));
    const double distance = 3000 + (day * 7919) % 12000 + 0.25;
    database->execute(
        "INSERT INTO training_sessions (id, type, integration, start_time, end_time, duration_seconds, total_distance, "
        "device_id) VALUES (?, 'running', 'garmin', ?, ?, 1800, ?, 1)",
        {sql::toSql("s" + std::to_string(n++)), sql::toSql(start), sql::toSql(start.add(std::chrono::minutes(30))),
         sql::toSql(distance)});
  }
  ServiceContainer container;
  registerMetricQueryServices(container, database);
  const MetricQueryServices services = MetricQueryServices::fromContainer(container);

  GraphWithDataQueryServices s;
  s.query = [services](const GraphMetricQueryRequest& r) {
    return QtConcurrent::run([services, r] { return kestrunMetricQueryWith(services, r.metrics, r.range, r.options); });
  };
  s.workerPool = [] { return static_cast<TaskPool*>(nullptr); };
  s.process = seriesDataProcessorCompute;
  s.seriesColor = [](const KestrunVariable& v) { return v.color; };
  const auto spec = chartSpec({.metrics = {metric("km", "training.distance")},
                               .series = {chartSeries("km", GraphType::bar)},
                               .widgetRange = KestrunTimeRange::fromDateTimeRange({first, first.addDays(735)}),
                               .xAxisType = XAxisType::week});
  GraphWithDataQueryController controller(spec, s);
  QSignalSpy loading(&controller, &GraphWithDataQueryController::isLoadingChanged);
  controller.updateWidget(spec);
  while (controller.isLoading()) ASSERT_TRUE(loading.wait(30000));
  ASSERT_FALSE(controller.hasError()) << controller.errorMessage();
  ASSERT_EQ(controller.data().size(), 1u);

  std::map<std::string, double> engine;
  for (const auto& row : controller.data()[0].seriesData) {
    const auto week = DateTime::parse(row["week"].get<std::string>()).toLocal();
    char day[11];
    std::snprintf(day, sizeof day, "%04d-%02d-%02d", week.year(), week.month(), week.day());
    if (row["training.distance.sum"].is_number()) engine[day] = row["training.distance.sum"].get<double>();
  }

  std::string out;
  ASSERT_TRUE(test::runShellCommand(
      "sqlite3 -separator '|' '" + database->filePath() +
          "' \"SELECT date(start_time,'unixepoch','localtime','weekday 0','-6 days'), SUM(total_distance) "
          "FROM training_sessions GROUP BY 1 ORDER BY 1\"",
      &out));
  std::map<std::string, double> store;
  std::istringstream lines(out);
  for (std::string line; std::getline(lines, line);) {
    const auto bar = line.find('|');
    if (bar != std::string::npos) store[line.substr(0, bar)] = std::stod(line.substr(bar + 1));
  }
  ASSERT_GT(store.size(), 100u);
  EXPECT_EQ(engine.size(), store.size());
  for (const auto& [week, sum] : store) {
    ASSERT_TRUE(engine.count(week)) << week;
    EXPECT_NEAR(engine[week], sum, 1e-6) << week;
  }
  database->close();
}

}  // namespace
}  // namespace kestrun
