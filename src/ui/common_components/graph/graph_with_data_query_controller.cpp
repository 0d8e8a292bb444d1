#include "ui/common_components/graph/graph_with_data_query_controller.h"

#include <QPromise>
#include <QUnhandledException>
#include <QUuid>
#include <QtConcurrent/QtConcurrentRun>
#include <nlohmann/json.hpp>
#include <QTimer>
#include <QPointer>

#include "core/common_components/graph/correlation_calculator.h"
#include "core/common_components/graph/graph_data_query_rules.h"
#include "core/graph/graph_series_mapping.h"
#include "core/graph/plot/series_builders/chart_series_factory.h"
#include "core/kernel/clock.h"
#include "core/kernel/errors.h"
#include "core/kernel/service_container.h"
#include "core/kernel/worker_pool.h"
#include "core/logging/kestrun_logger.h"
#include "core/metric_query/kestrun_metric_query.h"
#include "core/widget_spec/chart_presentation.h"
#include "core/widget_spec/widget_data.h"
#include "ui/kestrun_ui_library/kestrun_widgets/graph/general/chart_legends.h"

namespace kestrun {
namespace {

constexpr const char* kFetchErrorText = "Failed to load graph data. Please try again.";
constexpr const char* kInlineErrorText = "Failed to load inline data.";

QFuture<void> readyFuture() {
  QPromise<void> done;
  done.start();
  done.finish();
  return done.future();
}

// The text of what a future's consumer caught (Qt wraps exceptions that are not its own).
std::string caughtText(std::exception_ptr error) {
  try {
    std::rethrow_exception(error);
  } catch (const QUnhandledException& wrapped) {
    if (wrapped.exception()) return caughtText(wrapped.exception());
    return "unknown error";
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "unknown error";
  }
}

// What a worker hands back: the processed series, or the text of its failure.
struct OffloadOutcome {
  std::optional<KestrunVariableWithData> series;
  std::string error;
};

TaskPool* registeredWorkerPool() {
  auto pool = ServiceContainer::instance().tryFind<WorkerPool>();
  return pool && pool->isRunning() ? pool.get() : nullptr;
}

}  // namespace

GraphWithDataQueryServices GraphWithDataQueryServices::standard() {
  GraphWithDataQueryServices s;
  s.query = [](const GraphMetricQueryRequest& request) {
    auto run = [request] { return kestrunMetricQuery(request.metrics, request.range, request.options); };
    if (auto pool = ServiceContainer::instance().tryFind<WorkerPool>(); pool && pool->isRunning()) return pool->run(run);
    return QtConcurrent::run(run);
  };
  s.workerPool = registeredWorkerPool;
  s.process = seriesDataProcessorCompute;
  s.seriesColor = [](const KestrunVariable& v) { return resolveSeriesColor(v, activeChartThemeColors()); };
  return s;
}

// One fetch: everything it reads is fixed when it starts, so a specification applied meanwhile waits for the
// re-run.
struct GraphWithDataQueryController::Fetch {
  bool bypassCache = false;
  Waiters waiters;
  uint64_t inlineGeneration = 0;
  GraphConfiguration config;
  std::vector<KestrunFilter> graphFilters;
  KestrunTimeRange graphTimeRange;
  DateTimeRange graphDates;
  std::vector<Json> baseRows;
  size_t seriesIndex = 0;
  // The series being loaded: its leaves still to read and the rows gathered so far.
  std::vector<KestrunVariable> leaves;
  size_t leafIndex = 0;
  bool aliasLeaves = false;
  std::vector<Json> rawRows;
  bool ended = false;

  bool usesBaseQuery(const KestrunVariable& v) const {
    return effectiveFiltersForVariable(config.metrics, v.key, graphFilters) == graphFilters &&
           effectiveTimeRangeForVariable(config.metrics, v.key, graphTimeRange) == graphTimeRange;
  }
};

GraphWithDataQueryController::GraphWithDataQueryController(KestrunWidgetSpecV2 spec, QObject* parent)
    : GraphWithDataQueryController(std::move(spec), GraphWithDataQueryServices::standard(), parent) {}

GraphWithDataQueryController::GraphWithDataQueryController(KestrunWidgetSpecV2 spec, GraphWithDataQueryServices services,
                                                           QObject* parent)
    : AbstractKestrunWidgetController(std::move(spec), parent),
      services_(std::move(services)),
      config_(defaultGraphConfiguration(QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString())),
      correlationData_(Json::object()) {
  const DateTime now = clockRef().now();
  dateRange_ = {now.subtract(std::chrono::seconds(604800)), now};
  if (!services_.process) services_.process = seriesDataProcessorCompute;
}

GraphWithDataQueryController::~GraphWithDataQueryController() = default;

const Clock& GraphWithDataQueryController::clockRef() const { return services_.clock ? *services_.clock : clock(); }

GraphConfiguration GraphWithDataQueryController::configFromSpec(const KestrunWidgetSpecV2& spec) {
  return graphConfigurationFromSpec(spec);
}

// ---- observable values ---------------------------------------------------------------------------------

void GraphWithDataQueryController::setConfig(GraphConfiguration value) {
  if (value == config_) return;
  config_ = std::move(value);
  emit configChanged();
}

void GraphWithDataQueryController::setFilters(std::vector<KestrunFilter> value) {
  if (value == filters_) return;
  filters_ = std::move(value);
  emit filtersChanged();
}

void GraphWithDataQueryController::setDateRange(DateTimeRange value) {
  if (value == dateRange_) return;
  dateRange_ = value;
  emit dateRangeChanged();
}

void GraphWithDataQueryController::setLoading(bool value) {
  if (value == isLoading_) return;
  isLoading_ = value;
  emit isLoadingChanged();
}

void GraphWithDataQueryController::setError(bool value, std::string message) {
  if (value != hasError_) {
    hasError_ = value;
    emit hasErrorChanged();
  }
  if (message != errorMessage_) {
    errorMessage_ = std::move(message);
    emit errorMessageChanged();
  }
}

void GraphWithDataQueryController::setHasData(bool value) {
  if (value == hasData_) return;
  hasData_ = value;
  emit hasDataChanged();
}

void GraphWithDataQueryController::setData(std::vector<KestrunVariableWithData> value) {
  data_ = std::move(value);
  emit dataChanged();
}

void GraphWithDataQueryController::setCorrelationData(Json value) {
  if (value == correlationData_) return;
  correlationData_ = std::move(value);
  emit correlationDataChanged();
}

// ---- specification ---------------------------------------------------------------------------------------

void GraphWithDataQueryController::onInit() {
  AbstractKestrunWidgetController::onInit();
  QTimer::singleShot(0, this, [self = QPointer<GraphWithDataQueryController>(this)] {
    if (!self) return;
    try {
      self->updateWidget(self->widgetSpec());
    } catch (const std::exception& e) {
      getLogger().error("GraphWithDataQueryController: first update failed", e.what());
    }
  });
}

QFuture<void> GraphWithDataQueryController::updateWidget(KestrunWidgetSpecV2 spec, bool refetch) {
  if (!spec.presentationAs<ChartPresentation>()) return readyFuture();
  const GraphConfiguration configuration = configFromSpec(spec);

  if (const auto* inlineData = spec.dataAs<InlineDatasetData>()) {
    const auto keepRows = spec.dataPtr();  // the rows stay alive whatever the specification becomes
    setWidgetSpec(spec);
    setConfig(configuration);
    setFilters({});
    loadInlineData(*inlineData, configuration);
    return readyFuture();
  }

  const std::vector<KestrunFilter> effective = !configuration.filters.empty() ? configuration.filters : spec.filters();
  GraphConfiguration next = configuration;
  next.filters = effective;
  DateTimeRange range;
  if (!configuration.timeRange) {
    range = spec.timeRange().toDateTimeRange(false, clockRef());
    next.timeRange = KestrunTimeRange::fromDateTimeRange(range);
  } else {
    range = configuration.timeRange->toDateTimeRange(false, clockRef());
  }
  setConfig(std::move(next));
  setDateRange(expandDateRangeForMetrics(range, configuration.metrics, clockRef()));
  setFilters(spec.filters());
  return AbstractKestrunWidgetController::updateWidget(std::move(spec), refetch);
}

std::vector<KestrunFilter> GraphWithDataQueryController::getEffectiveFilters() const {
  return !config_.filters.empty() ? config_.filters : filters_;
}

std::vector<KestrunFilter> GraphWithDataQueryController::getEffectiveFiltersForVariable(const std::string& key) const {
  return effectiveFiltersForVariable(config_.metrics, key, getEffectiveFilters());
}

KestrunTimeRange GraphWithDataQueryController::getEffectiveTimeRangeForVariable(const std::string& key) const {
  const KestrunTimeRange graph = config_.timeRange ? *config_.timeRange : KestrunTimeRange::fromDateTimeRange(dateRange_);
  return effectiveTimeRangeForVariable(config_.metrics, key, graph);
}

// ---- inline datasets -----------------------------------------------------------------------------------

void GraphWithDataQueryController::loadInlineData(const InlineDatasetData& inlineData,
                                                  const GraphConfiguration& configuration) {
  ++inlineGeneration_;
  setData({});
  setLoading(true);
  setError(false, "");
  try {
    InlineDatasetLoadResult result = loadInlineDatasetSeries(configuration, inlineData);
    if (result.dateRange) setDateRange(*result.dateRange);
    const bool any = !result.series.empty();
    data_ = std::move(result.series);
    setHasData(any);
    emit dataChanged();
  } catch (const std::exception& e) {
    getLogger().error("Error loading inline graph data", e.what());
    setError(true, kInlineErrorText);
    setHasData(false);
  }
  setLoading(false);
}

// ---- fetching ----------------------------------------------------------------------------------------------

QFuture<void> GraphWithDataQueryController::fetchData(bool bypassCache) {
  if (const auto* inlineData = widgetSpec().dataAs<InlineDatasetData>()) {
    const auto keep = widgetSpec().dataPtr();
    loadInlineData(*inlineData, config_);
    return readyFuture();
  }
  if (isFetching_) {
    getLogger().debug("fetchData called while already fetching, queueing re-run");
    pendingRefetch_ = true;
    pendingBypassCache_ = pendingBypassCache_ || bypassCache;
    return readyFuture();
  }
  auto waiter = std::make_shared<QPromise<void>>();
  waiter->start();
  QFuture<void> done = waiter->future();
  startFetch(bypassCache, {waiter});
  return done;
}

void GraphWithDataQueryController::startFetch(bool bypassCache, Waiters waiters) {
  auto fetch = std::make_shared<Fetch>();
  fetch->bypassCache = bypassCache;
  fetch->waiters = std::move(waiters);
  fetch->inlineGeneration = inlineGeneration_;
  fetch->config = config_;
  isFetching_ = true;
  setLoading(true);
  setError(false, "");
  try {
    std::vector<KestrunVariable> queried;
    for (auto& v : queryVariablesFromKestrunVariables(fetch->config.metrics))
      if (!v.metric.empty()) queried.push_back(std::move(v));
    if (queried.empty()) {
      setHasData(false);
      setData({});
      endFetch(fetch);
      return;
    }
    fetch->graphFilters = getEffectiveFilters();
    fetch->graphTimeRange =
        fetch->config.timeRange ? *fetch->config.timeRange : KestrunTimeRange::fromDateTimeRange(dateRange_);
    fetch->graphDates = fetch->graphTimeRange.toDateTimeRange(false, clockRef());

    std::vector<std::string> base;
    for (const auto& v : queried)
      if (fetch->usesBaseQuery(v) && std::find(base.begin(), base.end(), v.metric) == base.end()) base.push_back(v.metric);
    if (fetch->config.showTags && !base.empty()) base.push_back("tags");
    if (base.empty()) {
      setData({});
      nextSeries(fetch);
      return;
    }
    GraphMetricQueryRequest request;
    request.metrics = std::move(base);
    request.range = fetch->graphDates;
    if (!fetch->graphFilters.empty()) request.options.filters = fetch->graphFilters;
    request.options.performDateCombining = false;
    request.options.bypassCache = fetch->bypassCache;
    runQuery(fetch, std::move(request), [this, fetch](std::vector<Json> rows) {
      fetch->baseRows = std::move(rows);
      setData({});
      nextSeries(fetch);
    });
  } catch (const std::exception& e) {
    failFetch(fetch, e.what());
  }
}

void GraphWithDataQueryController::runQuery(const std::shared_ptr<Fetch>& fetch, GraphMetricQueryRequest request,
                                            std::function<void(std::vector<Json>)> next) {
  QFuture<std::vector<Json>> rows = services_.query(request);
  rows.then(this,
            [this, fetch, next = std::move(next)](QFuture<std::vector<Json>> done) {
              std::vector<Json> result;
              try {
                result = done.result();
              } catch (...) {
                failFetch(fetch, caughtText(std::current_exception()));
                return;
              }
              if (!stillWanted(fetch)) return endFetch(fetch);
              try {
                next(std::move(result));
              } catch (const std::exception& e) {
                failFetch(fetch, e.what());
              }
            })
      .onCanceled(this, [this, fetch] { failFetch(fetch, "the metric query was cancelled"); });
}

bool GraphWithDataQueryController::stillWanted(const std::shared_ptr<Fetch>& fetch) const {
  return fetch->inlineGeneration == inlineGeneration_ && !widgetSpec().dataAs<InlineDatasetData>();
}

void GraphWithDataQueryController::nextSeries(const std::shared_ptr<Fetch>& fetch) {
  if (!stillWanted(fetch)) return endFetch(fetch);
  const auto& metrics = fetch->config.metrics;
  if (fetch->seriesIndex >= metrics.size()) {
    setHasData(!data_.empty());
    publishCorrelationData(fetch->config);
    emit dataChanged();
    return endFetch(fetch);
  }
  const KestrunVariable& series = metrics[fetch->seriesIndex];
  fetch->rawRows.clear();
  fetch->leaves.clear();
  fetch->leafIndex = 0;
  fetch->aliasLeaves = series.isComposite();
  if (series.isComposite()) {
    for (auto& leaf : series.queryVariables())
      if (!leaf.metric.empty()) fetch->leaves.push_back(std::move(leaf));
  } else {
    fetch->leaves.push_back(series);
  }
  fetchLeaves(fetch);
}

void GraphWithDataQueryController::fetchLeaves(const std::shared_ptr<Fetch>& fetch) {
  if (!stillWanted(fetch)) return endFetch(fetch);
  while (fetch->leafIndex < fetch->leaves.size()) {
    const KestrunVariable leaf = fetch->leaves[fetch->leafIndex++];
    if (fetch->usesBaseQuery(leaf)) {
      for (const auto& row : fetch->baseRows)
        if (rawDataContainsVariable(row, leaf))
          fetch->rawRows.push_back(fetch->aliasLeaves ? aliasRawDataForVariable(row, leaf) : row);
      continue;
    }
    // A query of the leaf's own over its own filters and range.
    std::vector<std::string> metrics{leaf.metric};
    if (fetch->config.showTags) metrics.push_back("tags");
    GraphMetricQueryRequest request;
    request.metrics = std::move(metrics);
    request.range = effectiveTimeRangeForVariable(fetch->config.metrics, leaf.key, fetch->graphTimeRange)
                        .toDateTimeRange(false, clockRef());
    auto own = effectiveFiltersForVariable(fetch->config.metrics, leaf.key, fetch->graphFilters);
    if (!own.empty()) request.options.filters = std::move(own);
    request.options.performDateCombining = false;
    request.options.bypassCache = fetch->bypassCache;
    runQuery(fetch, std::move(request), [this, fetch, leaf](std::vector<Json> rows) {
      for (auto& row : rows) fetch->rawRows.push_back(fetch->aliasLeaves ? aliasRawDataForVariable(row, leaf) : std::move(row));
      fetchLeaves(fetch);
    });
    return;
  }
  processSeries(fetch);
}

void GraphWithDataQueryController::processSeries(const std::shared_ptr<Fetch>& fetch) {
  const KestrunVariable& series = fetch->config.metrics[fetch->seriesIndex];
  const DateTimeRange dates =
      series.isComposite()
          ? expandDateRangeForMetrics(fetch->graphDates, {series}, clockRef())
          : effectiveTimeRangeForVariable(fetch->config.metrics, series.key, fetch->graphTimeRange)
                .toDateTimeRange(false, clockRef());
  SeriesDataProcessorComputeInput input;
  input.fallbackDateRange = dates;
  input.fillMissingPoints = fetch->config.showMissingPoints;
  input.graphConfig = fetch->config;
  input.variable = materializeVariableTimeRange(series, dates, clockRef());
  const bool offload = fetch->rawRows.size() > kOffloadRowThreshold;
  input.rawData = std::move(fetch->rawRows);
  fetch->rawRows = {};

  TaskPool* pool = offload && services_.workerPool ? services_.workerPool() : nullptr;
  const std::string label = "SeriesDataProcessor." + series.metric;
  if (!pool) return seriesProcessed(fetch, services_.process(std::move(input)));

  // On a worker; a refused, dropped or failed run is done again here.
  auto promise = std::make_shared<QPromise<OffloadOutcome>>();
  promise->start();
  QFuture<OffloadOutcome> outcome = promise->future();
  auto fallback = std::make_shared<SeriesDataProcessorComputeInput>(input);
  auto runInPlace = [this, fetch, fallback, label](const std::string& error) {
    getLogger().warning("Isolate offload failed for " + label + ", falling back to sync path", error);
    try {
      seriesProcessed(fetch, services_.process(std::move(*fallback)));
    } catch (const std::exception& e) {
      failFetch(fetch, e.what());
    }
  };
  outcome
      .then(this,
            [this, fetch, runInPlace](OffloadOutcome result) {
              if (!result.series) return runInPlace(result.error);
              try {
                seriesProcessed(fetch, std::move(*result.series));
              } catch (const std::exception& e) {
                failFetch(fetch, e.what());
              }
            })
      .onCanceled(this, [runInPlace] { runInPlace("the worker pool dropped the task"); });
  auto job = [promise, process = services_.process, work = std::make_shared<SeriesDataProcessorComputeInput>(std::move(input))] {
    OffloadOutcome result;
    try {
      result.series = process(std::move(*work));
    } catch (const std::exception& e) {
      result.error = e.what();
    } catch (...) {
      result.error = "unknown error";
    }
    promise->addResult(std::move(result));
    promise->finish();
  };
  if (!pool->tryStart(std::move(job))) {
    // The job (and with it the promise's last owner but ours) is gone: cancel it so the fallback runs.
    promise->future().cancel();
    promise->finish();
  }
}

void GraphWithDataQueryController::seriesProcessed(const std::shared_ptr<Fetch>& fetch, KestrunVariableWithData result) {
  if (!stillWanted(fetch)) return endFetch(fetch);
  data_.push_back(std::move(result));
  emit dataChanged();
  ++fetch->seriesIndex;
  nextSeries(fetch);
}

void GraphWithDataQueryController::failFetch(const std::shared_ptr<Fetch>& fetch, const std::string& error) {
  if (fetch->ended) return;
  if (stillWanted(fetch)) {
    getLogger().error("Error fetching graph data: " + error, error);
    setError(true, kFetchErrorText);
    setHasData(false);
    setData({});
  }
  endFetch(fetch);
}

void GraphWithDataQueryController::endFetch(const std::shared_ptr<Fetch>& fetch) {
  if (fetch->ended) return;
  fetch->ended = true;
  setLoading(false);
  isFetching_ = false;
  if (pendingRefetch_) {
    pendingRefetch_ = false;
    const bool bypass = fetch->bypassCache || pendingBypassCache_;
    pendingBypassCache_ = false;
    if (const auto* inlineData = widgetSpec().dataAs<InlineDatasetData>()) {
      const auto keep = widgetSpec().dataPtr();
      loadInlineData(*inlineData, config_);
    } else {
      return startFetch(bypass, std::move(fetch->waiters));
    }
  }
  for (auto& w : fetch->waiters) w->finish();
  fetch->waiters.clear();
}

void GraphWithDataQueryController::publishCorrelationData(const GraphConfiguration& configuration) {
  try {
    setCorrelationData(kestrun::calculateCorrelationData(configuration, data_, services_.seriesColor));
  } catch (const std::exception& e) {
    getLogger().error("Error calculating correlation data", e.what());
    setCorrelationData(Json::object());
  }
}

}  // namespace kestrun
