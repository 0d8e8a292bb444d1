#pragma once
// The catalogue as the app's pickers, the agent and the explorers offer it: every metric, and which of them
// have data in this user's stores. One process-wide instance (a soft restart keeps it); views follow
// `changed`, which fires whenever the loading flag changes.
//
// Thread-safe. A load runs on a pool thread; a second `initialize` during a load joins it instead of
// starting another.
#include <QFuture>
#include <QObject>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/metric_catalogue/kestrun_querable_metric.h"

class QThreadPool;

namespace kestrun {

class KestrunDatabase;

class QueryableMetricsProvider : public QObject {
  Q_OBJECT
 public:
  struct State {
    std::vector<KestrunQuerableMetric> allMetrics;          // the catalogue once loaded, else empty
    std::vector<KestrunQuerableMetric> appleHealthMetrics;  // those that list "apple_health"
    std::vector<KestrunQuerableMetric> availableMetrics;    // those judged available
    std::map<std::string, bool, std::less<>> metricAvailability;
    bool isLoading = false;
    bool isInitialized = false;
  };
  // The relational store of a load; throwing (none registered) fails that load.
  using DatabaseResolver = std::function<std::shared_ptr<KestrunDatabase>()>;

  // Loads run on `pool` (the global pool when null), reading the store `resolveDatabase` gives.
  explicit QueryableMetricsProvider(DatabaseResolver resolveDatabase, QThreadPool* pool = nullptr);
  // Waits for a running load.
  ~QueryableMetricsProvider() override;

  // The shared instance: it reads the relational store registered in the service container.
  static QueryableMetricsProvider& instance();

  // Loads the catalogue and evaluates availability once. Completes at once when already initialised;
  // joins a running load. A failure is logged ("Error loading metrics: ") and leaves it uninitialised.
  QFuture<void> initialize();
  // Forgets everything and loads again (after a running load has ended).
  QFuture<void> refresh();
  // Clears the lists and the map and disconnects every listener.
  void dispose();

  std::shared_ptr<const State> state() const;
  std::vector<KestrunQuerableMetric> allMetrics() const { return state()->allMetrics; }
  std::vector<KestrunQuerableMetric> availableMetrics() const { return state()->availableMetrics; }
  std::vector<KestrunQuerableMetric> appleHealthMetrics() const { return state()->appleHealthMetrics; }
  std::map<std::string, bool, std::less<>> metricAvailability() const { return state()->metricAvailability; }
  bool isLoading() const { return state()->isLoading; }
  bool isInitialized() const { return state()->isInitialized; }
  // The availability entry of a key; none before it was evaluated.
  std::optional<bool> isAvailable(std::string_view variable) const;

  // What readers list: the available metrics when initialised and not empty, else the loaded metrics when
  // not empty, else the constant catalogue.
  std::vector<KestrunQuerableMetric> metricsForReaders() const;

 signals:
  void changed();

 private:
  void runLoad();
  void clearState();
  void update(const std::function<void(State&)>& change, bool notify);

  DatabaseResolver resolveDatabase_;
  QThreadPool* pool_;
  mutable std::mutex mutex_;
  std::shared_ptr<const State> state_;
  QFuture<void> running_;
};

}  // namespace kestrun
