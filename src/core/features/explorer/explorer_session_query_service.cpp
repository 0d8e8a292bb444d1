#include "core/features/explorer/explorer_session_query_service.h"

#include <nlohmann/json.hpp>
#include <QPromise>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>

#include "core/features/explorer/explorer_errors.h"
#include "core/kernel/future_callbacks.h"
#include "core/kernel/service_container.h"
#include "core/kernel/worker_pool.h"
#include "core/logging/kestrun_logger.h"
#include "core/metric_catalogue/queryable_metrics_provider.h"

namespace kestrun {

namespace {

constexpr std::string_view kTrainingPrefix = "training.";

bool startsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }
bool endsWith(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

std::string withoutTrainingPrefix(const std::string& variable) {
  return startsWith(variable, kTrainingPrefix) ? variable.substr(kTrainingPrefix.size()) : variable;
}

std::string valueText(const Json& v) { return v.is_string() ? v.get<std::string>() : v.dump(); }

std::optional<DateTime> rowStartTime(const Json& row) {
  for (const auto& [key, value] : row.items()) {
    if (key != "start_time" && !endsWith(key, ".start_time")) continue;
    if (value.is_string()) return DateTime::tryParse(value.get<std::string>());
    return std::nullopt;
  }
  return std::nullopt;
}

// The name a tag object shows in "tags": its custom name, else its type code.
std::optional<std::string> tagDisplayName(const Json& tag) {
  for (const char* key : {"customName", "tagTypeCode"}) {
    auto it = tag.find(key);
    if (it != tag.end() && it->is_string()) return it->get<std::string>();
  }
  return std::nullopt;
}

Json listOrEmpty(const Json& row, const char* key) {
  auto it = row.find(key);
  return it != row.end() && it->is_array() ? *it : Json::array();
}

std::vector<Json>::iterator findRow(std::vector<Json>& rows, const std::string& sessionId) {
  return std::find_if(rows.begin(), rows.end(), [&](const Json& r) {
    auto it = r.find("id");
    return it != r.end() && it->is_string() && it->get<std::string>() == sessionId;
  });
}


}  // namespace

ExplorerMetricCatalogue ExplorerMetricCatalogue::shared() {
  return {[] { return QueryableMetricsProvider::instance().isInitialized(); },
          [] { return QueryableMetricsProvider::instance().initialize(); },
          [] {
            auto& p = QueryableMetricsProvider::instance();
            return p.isInitialized() ? p.allMetrics() : std::vector<KestrunQuerableMetric>{};
          }};
}

std::string explorerFilterText(const KestrunFilter& filter) {
  std::string values;
  for (const auto& v : filter.values()) values += (values.empty() ? "" : ",") + valueText(v);
  return filter.metric() + std::string(getQuerableItemFilterComparisonString(filter.comparison())) + values;
}

Json normalizeSessionTableRowKeys(const Json& row) {
  Json out = Json::object();
  for (const auto& [key, value] : row.items()) {
    if (key == "tags" || key == "_tagObjects") {
      out[key] = value;
      continue;
    }
    const auto dot = key.rfind('.');
    out[dot == std::string::npos ? key : key.substr(dot + 1)] = value;
  }
  return out;
}

ExplorerSessionQueryService::ExplorerSessionQueryService(ExplorerSessionQueryDependencies dependencies, QObject* parent)
    : QObject(parent), deps_(std::move(dependencies)) {
  if (!deps_.query) deps_.query = kestrunMetricQuery;
  if (!deps_.catalogue.metrics || !deps_.catalogue.initialize || !deps_.catalogue.isInitialized)
    deps_.catalogue = ExplorerMetricCatalogue::shared();
  if (!deps_.runner)
    deps_.runner = [](std::function<std::vector<Json>()> job) {
      if (auto workers = ServiceContainer::instance().tryFind<WorkerPool>()) return workers->run(std::move(job));
      return QtConcurrent::run(std::move(job));
    };
  const Clock& clock = deps_.clock ? *deps_.clock : kestrun::clock();
  const DateTime now = clock.now();
  timeRange_ = KestrunTimeRange{now.subtract(std::chrono::seconds(2419200)), now,
                                KestrunTimeRangeQuickSelection::pastRolling28Days};
  ensureCatalogue([] {});
  loadTrainingSessionsWithMetricQuery();
}

ExplorerSessionQueryService::~ExplorerSessionQueryService() {
  for (auto* p : {&running_, &queued_})
    if (*p) (*p)->finish();
}

void ExplorerSessionQueryService::ensureCatalogue(std::function<void()> then) {
  catalogueTaken_ = true;
  bool initialized = false;
  try {
    initialized = deps_.catalogue.isInitialized();
  } catch (const std::exception&) {
  }
  if (initialized) return then();
  QFuture<void> init;
  try {
    init = deps_.catalogue.initialize();
  } catch (const std::exception& e) {
    getLogger().error("Error initializing metrics provider", errorText(e));
    return then();
  }
  whenFinished(
      this, init, [then] { then(); },
      [then](std::exception_ptr error) {
        getLogger().error("Error initializing metrics provider", errorText(error));
        then();
      });
}

std::vector<KestrunQuerableMetric> ExplorerSessionQueryService::getAvailableTrainingMetrics() const {
  std::vector<KestrunQuerableMetric> out;
  std::vector<KestrunQuerableMetric> all;
  try {
    all = deps_.catalogue.metrics();
  } catch (const std::exception&) {
    return out;
  }
  for (auto& m : all)
    if (startsWith(m.variable, kTrainingPrefix)) out.push_back(std::move(m));
  return out;
}

std::vector<std::string> ExplorerSessionQueryService::selectedVariables() const {
  std::vector<std::string> out;
  for (const auto& m : selectedMetrics_) out.push_back(m.variable);
  return out;
}

std::vector<std::string> ExplorerSessionQueryService::selectedColumns() const {
  std::vector<std::string> out;
  if (!selectedMetrics_.empty()) {
    for (const auto& m : selectedMetrics_) out.push_back(withoutTrainingPrefix(m.variable));
    return out;
  }
  if (columnsExplicitlySet_) return out;
  const auto available = getAvailableTrainingMetrics();
  for (size_t i = 0; i < available.size() && i < 5; ++i) out.push_back(withoutTrainingPrefix(available[i].variable));
  return out;
}

std::vector<std::string> ExplorerSessionQueryService::queryColumns() const {
  std::vector<std::string> columns = selectedVariables();
  if (columns.empty() && !columnsExplicitlySet_)
    columns = {"training.id",       "training.start_time", "training.type",
               "training.distance", "training.duration",   "training.hr_average"};
  const auto has = [&](std::string_view c) { return std::find(columns.begin(), columns.end(), c) != columns.end(); };
  if (!has("training.start_time")) columns.insert(columns.begin(), "training.start_time");
  if (!has("training.id")) columns.insert(columns.begin(), "training.id");
  if (std::none_of(columns.begin(), columns.end(), [](const std::string& c) { return c == "tags" || endsWith(c, ".tags"); }))
    columns.push_back("tags");
  return columns;
}

void ExplorerSessionQueryService::updateSelectedColumns(const std::vector<std::string>& columns) {
  selectedMetrics_.clear();
  columnsExplicitlySet_ = true;
  for (const auto& c : columns) {
    KestrunQuerableMetric m;
    m.variable = c.find('.') != std::string::npos ? c : "training." + c;
    m.description = c;
    selectedMetrics_.push_back(std::move(m));
  }
  loadTrainingSessionsWithMetricQuery();
}

void ExplorerSessionQueryService::setTimeRange(const KestrunTimeRange& range) {
  if (range == timeRange_) return;
  timeRange_ = range;
  loadTrainingSessionsWithMetricQuery();
}

void ExplorerSessionQueryService::updateFilters(const std::vector<KestrunFilter>& filters) {
  filters_ = filters;
  std::string text;
  for (const auto& f : filters_) text += (text.empty() ? "" : " ") + explorerFilterText(f);
  setFilterQuery(text);
}

void ExplorerSessionQueryService::setFilterQuery(const std::string& query) {
  if (query == filterQuery_) return;
  filterQuery_ = query;
  loadTrainingSessionsWithMetricQuery();
}

QFuture<void> ExplorerSessionQueryService::loadTrainingSessionsWithMetricQuery() {
  if (isLoading_) {
    // Settings changed during a load apply to exactly one more load after it.
    if (!queued_) {
      queued_ = std::make_shared<QPromise<void>>();
      queued_->start();
    }
    return queued_->future();
  }
  running_ = std::make_shared<QPromise<void>>();
  running_->start();
  auto future = running_->future();
  startLoad();
  return future;
}

void ExplorerSessionQueryService::startLoad() {
  isLoading_ = true;
  emit changed();
  if (!catalogueTaken_) return ensureCatalogue([this] { runQuery(); });
  runQuery();
}

void ExplorerSessionQueryService::runQuery() {
  QFuture<std::vector<Json>> rows;
  try {
    const auto columns = queryColumns();
    const Clock& clock = deps_.clock ? *deps_.clock : kestrun::clock();
    const DateTimeRange range = timeRange_.toDateTimeRange(false, clock);
    MetricQueryOptions options;
    if (!filters_.empty()) options.filters = filters_;
    options.performDateCombining = false;
    options.expandSamples = true;
    options.orderBy = "start_time";
    options.orderDirection = OrderType::descending;
    rows = deps_.runner([query = deps_.query, columns, range, options] { return query(columns, range, options); });
  } catch (const std::exception& e) {
    getLogger().error("Error loading sessions with metric query", errorText(e));
    return finishLoad();
  }
  whenFinished(
      this, rows,
      [this](std::vector<Json> result) {
        try {
          std::vector<Json> next;
          next.reserve(result.size());
          for (const auto& row : result) next.push_back(normalizeSessionTableRowKeys(row));
          std::vector<std::optional<DateTime>> starts;
          std::vector<size_t> order(next.size());
          for (size_t i = 0; i < next.size(); ++i) {
            order[i] = i;
            starts.push_back(rowStartTime(next[i]));
          }
          // A row without a start time compares equal to every other row.
          std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
            return starts[a] && starts[b] && *starts[b] < *starts[a];
          });
          sessions_.clear();
          for (size_t i : order) sessions_.push_back(std::move(next[i]));
        } catch (const std::exception& e) {
          getLogger().error("Error loading sessions with metric query", errorText(e));
        }
        finishLoad();
      },
      [this](std::exception_ptr error) {
        getLogger().error("Error loading sessions with metric query", errorText(error));
        finishLoad();
      });
}

void ExplorerSessionQueryService::finishLoad() {
  isLoading_ = false;
  emit changed();
  auto done = std::move(running_);
  if (queued_) {
    running_ = std::move(queued_);
    startLoad();
  }
  if (done) done->finish();
}

void ExplorerSessionQueryService::removeTagFromSessionList(const std::string& sessionId, const std::string& tagId) {
  try {
    auto row = findRow(sessions_, sessionId);
    if (row != sessions_.end()) {
      Json kept = Json::array();
      Json names = Json::array();
      for (const auto& tag : listOrEmpty(*row, "_tagObjects")) {
        auto id = tag.find("id");
        if (id != tag.end() && id->is_string() && id->get<std::string>() == tagId) continue;
        kept.push_back(tag);
        if (auto name = tagDisplayName(tag)) names.push_back(*name);
      }
      Json copy = *row;
      copy["tags"] = std::move(names);
      copy["_tagObjects"] = std::move(kept);
      *row = std::move(copy);
    }
  } catch (const std::exception& e) {
    getLogger().error("Error removing tag from session list", errorText(e));
  }
  emit changed();
}

void ExplorerSessionQueryService::addTagToSession(const std::string& sessionId, const Json& tagObject) {
  try {
    auto row = findRow(sessions_, sessionId);
    if (row != sessions_.end()) {
      Json objects = listOrEmpty(*row, "_tagObjects");
      const Json newId = tagObject.is_object() && tagObject.contains("id") ? tagObject["id"] : Json();
      const bool present = std::any_of(objects.begin(), objects.end(), [&](const Json& t) {
        return t.is_object() && t.contains("id") && t["id"] == newId;
      });
      if (!present) {
        Json names = listOrEmpty(*row, "tags");
        if (auto name = tagDisplayName(tagObject)) names.push_back(*name);
        objects.push_back(tagObject);
        Json copy = *row;
        copy["tags"] = std::move(names);
        copy["_tagObjects"] = std::move(objects);
        *row = std::move(copy);
      }
    }
  } catch (const std::exception& e) {
    getLogger().error("Error adding tag to session", errorText(e));
  }
  emit changed();
}

}  // namespace kestrun
