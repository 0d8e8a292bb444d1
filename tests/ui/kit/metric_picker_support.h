#pragma once
// What the metric picker's widget tests share: a relational store holding one Garmin session, a catalogue
// provider that has evaluated it, recent metrics in memory, and a few custom metrics for the second group.
#include <QApplication>
#include <QTemporaryDir>
#include <QThreadPool>
#include <memory>

#include "support/fixture_sessions.h"
#include "support/manual_timer.h"
#include "core/data/database/kestrun_database.h"
#include "core/metric_catalogue/queryable_metrics_provider.h"
#include "core/metric_catalogue/recent_metrics_repository.h"
#include "core/ui_rules/preference_store.h"

namespace kestrun::test {

class PickerFixtureStore {
 public:
  PickerFixtureStore() {
    database = std::make_shared<KestrunDatabase>(dir.path().toStdString());
    kestrun::testing::addFixtureSession(*database, "run-1", "garmin");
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

using ManualTimer = kestrun::testing::ManualTimer;

}  // namespace kestrun::test
