#pragma once
// The session-map widget's data controller: the widget's time range, filters and map presentation turned
// into one query for sessions with routes (on the worker pool), and the answer into the minimal sessions the
// map reads. Only the newest fetch's answer or failure is applied, so a slower earlier fetch never replaces
// the result of a later one; loading ends with the newest.
#include <QFuture>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "core/common/date_time_range.h"
#include "core/data/result.h"
#include "core/features/training/model/training_session_with_route.h"
#include "core/kernel/clock.h"
#include "core/kestrun_widgets/session_map/session_route.h"
#include "ui/shared/widget_controllers/abstract_kestrun_widget_controller.h"

namespace kestrun {

class MultiSessionMapWithQueryController : public AbstractKestrunWidgetController {
  Q_OBJECT
 public:
  static constexpr const char* kErrorMessage = "Failed to load map data. Please try again.";

  // Runs on a worker: the sessions with routes between start and end (newest first, at most limit).
  using Query = std::function<Result<std::vector<TrainingSessionWithRoute>>(
      const DateTime& start, const DateTime& end, const std::vector<KestrunFilter>& filters,
      std::optional<int64_t> limit)>;

  // Without a query, the store's getSessionsWithRoutesForMap over the registered database.
  explicit MultiSessionMapWithQueryController(KestrunWidgetSpecV2 spec, Query query = {},
                                              const Clock* clock = nullptr, QObject* parent = nullptr);

  void onInit() override;  // after the first frame: updateWidget with the current specification
  QFuture<void> updateWidget(KestrunWidgetSpecV2 spec, bool refetch = true) override;
  QFuture<void> fetchData(bool bypassCache = false) override;

  const std::vector<KestrunFilter>& filters() const { return filters_; }
  const DateTimeRange& dateRange() const { return dateRange_; }
  std::optional<int64_t> limit() const { return limit_; }
  // Shared so that the map sees the same list object until the next answer.
  const std::shared_ptr<const std::vector<TrainingSessionWithTags>>& sessions() const { return sessions_; }
  bool loading() const { return loading_; }
  bool failed() const { return failed_; }
  const std::string& errorMessage() const { return errorMessage_; }
  const TrainingSessionMapConfiguration& mapConfiguration() const { return mapConfiguration_; }

 signals:
  void changed();

 private:
  void applySpec(const KestrunWidgetSpecV2& spec);

  Query query_;
  const Clock* clock_;
  std::vector<KestrunFilter> filters_;
  DateTimeRange dateRange_;
  std::optional<int64_t> limit_;
  std::shared_ptr<const std::vector<TrainingSessionWithTags>> sessions_;
  bool loading_ = false;
  bool failed_ = false;
  std::string errorMessage_;
  TrainingSessionMapConfiguration mapConfiguration_;
  uint64_t fetchGeneration_ = 0;
};

}  // namespace kestrun
