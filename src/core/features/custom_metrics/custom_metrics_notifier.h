#pragma once
// The custom metrics the screens show and offer. The list loads lazily: the first read schedules one load on
// the event loop and answers the (still empty) list. Writes go through the use cases registered in the service
// container at the moment of the call (straight to the store when none is), then the list is read again.
// Lives on the UI thread.
#include <QObject>
#include <memory>
#include <vector>

#include "core/features/custom_metrics/custom_metric.h"

namespace kestrun {

class ServiceContainer;
class TableUpdatesSignal;
namespace sql {
class Database;
}

class CustomMetricsNotifier : public QObject {
  Q_OBJECT
 public:
  // `container` null: the app's service container.
  explicit CustomMetricsNotifier(std::shared_ptr<AbstractCustomMetricRepository> store,
                                 ServiceContainer* container = nullptr);
  ~CustomMetricsNotifier() override;

  // A copy of the current list; the first read starts the load.
  std::vector<CustomMetric> customMetrics();
  bool isLoaded() const { return loaded_; }
  bool isLoading() const { return loading_; }

  // Never throws; a failed read keeps the previous list and notifies nobody.
  void refreshCustomMetrics();
  // Throw std::runtime_error with the use case's failure text; the list is then not refreshed.
  void addCustomMetric(const CustomMetric& metric);
  void updateCustomMetric(const CustomMetric& oldMetric, const CustomMetric& newMetric);
  void deleteCustomMetric(const CustomMetric& metric);

  // Follows changes made past this notifier (the script store, another window's writes): once loaded, the
  // list is read again whenever "custom_metric_definitions" changes, or the preferences store publishes.
  void followStoreChanges(std::shared_ptr<sql::Database> database);

  // Releases the store when it holds anything (the preferences store's listeners).
  void dispose();

 signals:
  void changed();

 private:
  void loadMetricsLazily();
  void runSync(const char* logPrefix, const char* failureText);
  ServiceContainer& container() const;

  std::shared_ptr<AbstractCustomMetricRepository> store_;
  ServiceContainer* container_;
  std::vector<CustomMetric> metrics_;
  bool loading_ = false;
  bool loaded_ = false;
  bool loadScheduled_ = false;
  int prefsListener_ = 0;
  std::shared_ptr<sql::Database> database_;
  std::unique_ptr<TableUpdatesSignal> tableUpdates_;  // after the database: it unsubscribes from it
};

}  // namespace kestrun
