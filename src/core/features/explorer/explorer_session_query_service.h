#pragma once
// The session list of the Sessions explorer: the training sessions of a time range with the user's columns
// and filters, newest first, read through the metric query and kept with short column keys. Tag edits made
// elsewhere are patched into the loaded rows. One load runs at a time; a load asked for meanwhile runs once
// when it ends, so rows always follow the latest settings. UI thread only.
#include <QFuture>
#include <QObject>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/features/training/load/background_job_runner.h"
#include "core/kernel/json.h"
#include "core/metric_catalogue/kestrun_querable_metric.h"
#include "core/metric_query/kestrun_metric_query.h"
#include "core/widget_spec/kestrun_filter.h"
#include "core/widget_spec/kestrun_time_range.h"

template <class T>
class QPromise;

namespace kestrun {

// What the service needs of the queryable-metric catalogue.
struct ExplorerMetricCatalogue {
  std::function<bool()> isInitialized;
  std::function<QFuture<void>()> initialize;
  std::function<std::vector<KestrunQuerableMetric>()> metrics;  // in catalogue order
  // The app's shared catalogue.
  static ExplorerMetricCatalogue shared();
};

struct ExplorerSessionQueryDependencies {
  KestrunMetricQueryFn query;                      // the app's metric query when empty
  ExplorerMetricCatalogue catalogue;               // the shared catalogue when its functions are empty
  BackgroundJobRunner<std::vector<Json>> runner;   // the worker pool when empty
  std::shared_ptr<const Clock> clock;              // the process clock when null
};

class ExplorerSessionQueryService : public QObject {
  Q_OBJECT

 public:
  // Starts the catalogue and the first load at once.
  explicit ExplorerSessionQueryService(ExplorerSessionQueryDependencies dependencies = {}, QObject* parent = nullptr);
  ~ExplorerSessionQueryService() override;

  bool isLoading() const { return isLoading_; }
  const std::vector<Json>& sessions() const { return sessions_; }
  const std::vector<KestrunQuerableMetric>& selectedMetrics() const { return selectedMetrics_; }
  const KestrunTimeRange& timeRange() const { return timeRange_; }
  const std::string& filterQuery() const { return filterQuery_; }
  const std::vector<KestrunFilter>& filters() const { return filters_; }
  bool columnsExplicitlySet() const { return columnsExplicitlySet_; }

  std::vector<std::string> selectedColumns() const;
  std::vector<std::string> selectedVariables() const;
  std::vector<KestrunQuerableMetric> getAvailableTrainingMetrics() const;

  void updateSelectedColumns(const std::vector<std::string>& columns);
  // Completes when the load that serves this request has ended.
  QFuture<void> loadTrainingSessionsWithMetricQuery();
  void setTimeRange(const KestrunTimeRange& range);
  void updateFilters(const std::vector<KestrunFilter>& filters);
  void setFilterQuery(const std::string& query);
  void removeTagFromSessionList(const std::string& sessionId, const std::string& tagId);
  void addTagToSession(const std::string& sessionId, const Json& tagObject);

  // The columns a load asks the metric query for.
  std::vector<std::string> queryColumns() const;

 signals:
  void changed();

 private:
  void startLoad();
  void runQuery();
  void finishLoad();
  void ensureCatalogue(std::function<void()> then);

  ExplorerSessionQueryDependencies deps_;
  bool isLoading_ = false;
  bool catalogueTaken_ = false;
  std::vector<Json> sessions_;
  std::vector<KestrunQuerableMetric> selectedMetrics_;
  KestrunTimeRange timeRange_;
  std::string filterQuery_;
  std::vector<KestrunFilter> filters_;
  bool columnsExplicitlySet_ = false;
  // The running load's completion, and that of the one more load asked for while it runs.
  std::shared_ptr<QPromise<void>> running_;
  std::shared_ptr<QPromise<void>> queued_;
};

// A filter's change key: field, comparison symbol and values joined by commas, without spaces.
std::string explorerFilterText(const KestrunFilter& filter);
// Every key but "tags" and "_tagObjects" cut to the text after its last dot; a later key wins a clash.
Json normalizeSessionTableRowKeys(const Json& row);

}  // namespace kestrun
