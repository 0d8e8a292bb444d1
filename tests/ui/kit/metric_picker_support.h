#pragma once
// What the metric picker's widget tests share: a relational store holding one Garmin session, a catalogue
// provider that has evaluated it, recent metrics in memory, and a few custom metrics for the second group.
#include <QApplication>
#include <QTemporaryDir>
#include <QThreadPool>
#include <memory>

#include "core/data/database/kestrun_database.h"
#include "core/kernel/restartable_timer.h"
#include "core/metric_catalogue/queryable_metrics_provider.h"
#include "core/metric_catalogue/recent_metrics_repository.h"
#include "core/ui_rules/preference_store.h"

namespace kestrun::test {

class PickerFixtureStore {
 public:
  PickerFixtureStore() {
    database = std::make_shared<KestrunDatabase>(dir.path().toStdString());
    database->execute(
        "INSERT INTO devices (id, serial_number, manufacturer, product, device_type) VALUES "
        "(1, '1', 'garmin', 'fr965', 'watch')");
    database->execute(
        "INSERT INTO training_sessions (id, type, integration, start_time, end_time, duration_seconds, "
        "total_distance, device_id) VALUES ('run-1', 'running', 'garmin', 1714600000, 1714601800, 1800, 5000, 1)");
    provider = std::make_unique<QueryableMetricsProvider>([db = database] { return db; }, &pool);
  }
  ~PickerFixtureStore() {
    provider.reset();
    database->close();
  }
  // Loads availability and delivers the provider's queued change notices.
  void loadProvider() {
    provider->initialize().waitForFinished();
    QApplication::processEvents();
  }

  QTemporaryDir dir;
  QThreadPool pool;
  std::shared_ptr<KestrunDatabase> database;
  std::unique_ptr<QueryableMetricsProvider> provider;
  RecentMetricsRepository recents{std::make_shared<MemoryPreferenceStore>(),
                                  [](std::function<void()> work) { work(); }};
};

inline KestrunQuerableMetric customMetric(const std::string& variable, const std::string& description) {
  KestrunQuerableMetric m;
  m.variable = variable;
  m.description = description;
  m.kind = MetricKind::measure;
  return m;
}

// A debounce timer the test fires by hand.
class ManualTimer : public RestartableTimer {
 public:
  void start(std::chrono::milliseconds, std::function<void()> onFire) override { pending = std::move(onFire); }
  void cancel() override { pending = nullptr; }
  void fire() {
    if (auto f = std::move(pending)) {
      pending = nullptr;
      f();
    }
  }
  std::function<void()> pending;
};

}  // namespace kestrun::test
