#include "ui/features/training/components/map/multi_session_map_with_query_controller.h"

#include <QPointer>
#include <QPromise>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

#include "core/data/database/kestrun_database.h"
#include "core/features/training/components/map/multi_session_map_sessions.h"
#include "core/features/training/model/sessions_with_routes.h"
#include "core/kernel/worker_pool.h"
#include "core/logging/kestrun_logger.h"
#include "core/widget_spec/widget_query_scope.h"

namespace kestrun {
namespace {

MultiSessionMapWithQueryController::Query storeQuery() {
  auto database = ServiceContainer::instance().tryFind<KestrunDatabase>();
  return [database](const DateTime& start, const DateTime& end, const std::vector<KestrunFilter>& filters,
                    std::optional<int64_t> limit) -> Result<std::vector<TrainingSessionWithRoute>> {
    if (!database) return Result<std::vector<TrainingSessionWithRoute>>::failure({"The database is not open"});
    return getSessionsWithRoutesForMap(*database, start, end, filters, limit);
  };
}

}  // namespace

MultiSessionMapWithQueryController::MultiSessionMapWithQueryController(KestrunWidgetSpecV2 spec, Query query,
                                                                       const Clock* clock, QObject* parent)
    : AbstractKestrunWidgetController(spec, parent),
      query_(query ? std::move(query) : storeQuery()),
      clock_(clock ? clock : &kestrun::clock()),
      sessions_(std::make_shared<const std::vector<TrainingSessionWithTags>>()) {
  const DateTime now = clock_->now();
  dateRange_ = {now.subtract(std::chrono::seconds(604800)), now};
  applySpec(spec);
}

void MultiSessionMapWithQueryController::applySpec(const KestrunWidgetSpecV2& spec) {
  const WidgetQueryScope scope = resolveWidgetQueryScope(spec);
  dateRange_ = scope.toDateTimeRange(*clock_);
  filters_ = scope.filters;
  mapConfiguration_ = TrainingSessionMapConfiguration::fromSpec(spec);
  limit_ = mapConfiguration_.maxItems;
}

void MultiSessionMapWithQueryController::onInit() {
  AbstractKestrunWidgetController::onInit();
  QTimer::singleShot(0, this, [self = QPointer<MultiSessionMapWithQueryController>(this)] {
    if (self) self->updateWidget(self->widgetSpec(), true);
  });
}

QFuture<void> MultiSessionMapWithQueryController::updateWidget(KestrunWidgetSpecV2 spec, bool refetch) {
  applySpec(spec);
  emit changed();
  return AbstractKestrunWidgetController::updateWidget(std::move(spec), refetch);
}

QFuture<void> MultiSessionMapWithQueryController::fetchData(bool) {
  const uint64_t generation = ++fetchGeneration_;
  loading_ = true;
  failed_ = false;
  errorMessage_.clear();
  emit changed();

  auto work = [query = query_, range = dateRange_, filters = filters_, limit = limit_]() {
    Result<std::vector<TrainingSessionWithRoute>> answer = query(range.start, range.end, filters, limit);
    if (answer.isFailure()) return Result<std::vector<TrainingSessionWithTags>>::failure(answer.failure());
    return Result<std::vector<TrainingSessionWithTags>>::success(toTrainingSessionsWithTags(answer.value()));
  };
  QFuture<Result<std::vector<TrainingSessionWithTags>>> future;
  if (auto pool = ServiceContainer::instance().tryFind<WorkerPool>(); pool && pool->isRunning())
    future = pool->run(work);
  else
    future = QtConcurrent::run(work);

  return future.then(this, [this, generation](QFuture<Result<std::vector<TrainingSessionWithTags>>> done) {
    if (generation != fetchGeneration_) return;  // a newer fetch owns the map now
    std::optional<std::string> error;
    try {
      auto result = done.result();
      if (result.isSuccess())
        sessions_ = std::make_shared<const std::vector<TrainingSessionWithTags>>(std::move(result.value()));
      else
        error = result.failure().message;
    } catch (const std::exception& e) {
      error = e.what();
    } catch (...) {
      error = "unknown error";
    }
    if (error) {
      getLogger().error("Error fetching data: " + *error, *error);
      failed_ = true;
      errorMessage_ = kErrorMessage;
      sessions_ = std::make_shared<const std::vector<TrainingSessionWithTags>>();
    }
    loading_ = false;
    emit changed();
  });
}

}  // namespace kestrun
