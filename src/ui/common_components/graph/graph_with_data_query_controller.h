#pragma once
// Loads and prepares the data of one chart widget: the specification's chart presentation and data section
// become a chart configuration, metric queries run off the UI thread (one base query for every series that
// shares the chart's filters and range, one per series or composite child with its own), each series' rows
// go through the series processor (on the worker pool above 2,000 rows) and the result is published as
// observable state, series by series. One fetch runs at a time; asking during a fetch queues one re-run.
// Inline datasets are shown from the rows the specification carries.
#include <QFuture>
#include <functional>
#include <nlohmann/json.hpp>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/common/argb_color.h"
#include "core/common/date_time_range.h"
#include "core/graph/data_processors/series_data_processor_compute.h"
#include "core/graph/graph_configuration.h"
#include "core/kernel/json.h"
#include "core/metric_query/metric_query_options.h"
#include "ui/shared/widget_controllers/abstract_kestrun_widget_controller.h"

template <typename T>
class QPromise;

namespace kestrun {

class Clock;
class InlineDatasetData;
class TaskPool;

// One metric query of a chart.
struct GraphMetricQueryRequest {
  std::vector<std::string> metrics;
  DateTimeRange range;
  MetricQueryOptions options;  // filters, performDateCombining false, bypassCache
};

struct GraphWithDataQueryServices {
  // Runs one query off the UI thread; the controller continues on the UI thread when it completes.
  std::function<QFuture<std::vector<Json>>(const GraphMetricQueryRequest&)> query;
  // The worker pool large series are processed on; none: everything is processed in place.
  std::function<TaskPool*()> workerPool;
  // The series processor's worker entry.
  std::function<KestrunVariableWithData(SeriesDataProcessorComputeInput)> process;
  // The colour a series is drawn in (the correlation colours).
  std::function<ArgbColor(const KestrunVariable&)> seriesColor;
  std::shared_ptr<const Clock> clock;  // none: the process clock

  // kestrunMetricQuery on the registered worker pool (the shared pool without one), the registered pool,
  // seriesDataProcessorCompute and the active theme's series colours.
  static GraphWithDataQueryServices standard();
};

class GraphWithDataQueryController : public AbstractKestrunWidgetController {
  Q_OBJECT

 public:
  static constexpr size_t kOffloadRowThreshold = 2000;  // more raw rows than this go to the worker pool

  explicit GraphWithDataQueryController(KestrunWidgetSpecV2 spec, QObject* parent = nullptr);
  GraphWithDataQueryController(KestrunWidgetSpecV2 spec, GraphWithDataQueryServices services, QObject* parent = nullptr);
  ~GraphWithDataQueryController() override;

  static GraphConfiguration configFromSpec(const KestrunWidgetSpecV2& spec);

  const GraphConfiguration& config() const { return config_; }
  const std::vector<KestrunFilter>& filters() const { return filters_; }
  const DateTimeRange& dateRange() const { return dateRange_; }
  bool isLoading() const { return isLoading_; }
  bool hasError() const { return hasError_; }
  const std::string& errorMessage() const { return errorMessage_; }
  bool hasData() const { return hasData_; }
  const std::vector<KestrunVariableWithData>& data() const { return data_; }
  const Json& correlationData() const { return correlationData_; }
  bool isFetching() const { return isFetching_; }

  // The first fetch runs after the first frame.
  void onInit() override;
  // A chart specification is applied (an inline dataset shown at once) and, with `refetch`, loaded; any other
  // presentation is ignored. Completes when applied and, if fetched, loaded.
  QFuture<void> updateWidget(KestrunWidgetSpecV2 spec, bool refetch = true) override;
  // Completes with the loaded data; at once, with nothing changed, while a fetch is running (one re-run
  // follows it, bypassing the cache when any request asked to).
  QFuture<void> fetchData(bool bypassCache = false) override;

  std::vector<KestrunFilter> getEffectiveFilters() const;
  std::vector<KestrunFilter> getEffectiveFiltersForVariable(const std::string& key) const;
  KestrunTimeRange getEffectiveTimeRangeForVariable(const std::string& key) const;

 signals:
  void configChanged();
  void filtersChanged();
  void dateRangeChanged();
  void isLoadingChanged();
  void hasErrorChanged();
  void errorMessageChanged();
  void hasDataChanged();
  void dataChanged();  // also on a refresh of the same list (a series arrived)
  void correlationDataChanged();

 private:
  struct Fetch;
  using Waiters = std::vector<std::shared_ptr<QPromise<void>>>;

  const Clock& clockRef() const;
  void setConfig(GraphConfiguration value);
  void setFilters(std::vector<KestrunFilter> value);
  void setDateRange(DateTimeRange value);
  void setLoading(bool value);
  void setError(bool value, std::string message);
  void setHasData(bool value);
  void setData(std::vector<KestrunVariableWithData> value);
  void setCorrelationData(Json value);

  void startFetch(bool bypassCache, Waiters waiters);
  void runBaseQuery(const std::shared_ptr<Fetch>& fetch);
  void nextSeries(const std::shared_ptr<Fetch>& fetch);
  void fetchLeaves(const std::shared_ptr<Fetch>& fetch);
  void processSeries(const std::shared_ptr<Fetch>& fetch);
  void seriesProcessed(const std::shared_ptr<Fetch>& fetch, KestrunVariableWithData result);
  void failFetch(const std::shared_ptr<Fetch>& fetch, const std::string& error);
  void endFetch(const std::shared_ptr<Fetch>& fetch);
  // The query continues on the UI thread with the rows, or with the failure.
  void runQuery(const std::shared_ptr<Fetch>& fetch, GraphMetricQueryRequest request,
                std::function<void(std::vector<Json>)> next);
  // False when the fetch's result is no longer wanted (the widget now shows an inline dataset).
  bool stillWanted(const std::shared_ptr<Fetch>& fetch) const;

  void loadInlineData(const InlineDatasetData& inlineData, const GraphConfiguration& configuration);
  void publishCorrelationData(const GraphConfiguration& configuration);

  GraphWithDataQueryServices services_;
  GraphConfiguration config_;
  std::vector<KestrunFilter> filters_;
  DateTimeRange dateRange_;
  bool isLoading_ = false;
  bool hasError_ = false;
  std::string errorMessage_;
  bool hasData_ = false;
  std::vector<KestrunVariableWithData> data_;
  Json correlationData_;
  bool isFetching_ = false;
  bool pendingRefetch_ = false;
  bool pendingBypassCache_ = false;
  uint64_t inlineGeneration_ = 0;  // counts inline loads, so a fetch can tell it was overtaken
};

}  // namespace kestrun
