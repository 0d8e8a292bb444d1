#pragma once
// The row-limit field of the ordering selector without its widget. Typing is debounced (500 ms after the
// last change); the pending value is also reported at once when the field loses focus or the selector is
// about to close, so a limit typed just before closing is never lost. Nothing is reported from the
// destructor: by then the owner may be gone.
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/kernel/restartable_timer.h"
#include "core/metric_catalogue/kestrun_querable_metric.h"

namespace kestrun {

class OrderingSelectorController {
 public:
  static constexpr std::chrono::milliseconds kLimitDebounce{500};
  using LimitReport = std::function<void(std::optional<int64_t>)>;

  // `timer` defaults to one on the UI thread.
  OrderingSelectorController(std::optional<int64_t> maxItems, LimitReport onMaxItemsChanged,
                             std::unique_ptr<RestartableTimer> timer = nullptr);
  ~OrderingSelectorController();
  OrderingSelectorController(const OrderingSelectorController&) = delete;
  OrderingSelectorController& operator=(const OrderingSelectorController&) = delete;

  // The field's text when the selector starts (empty without a limit).
  const std::string& initialText() const { return initialText_; }
  // A change of the field's text: restarts the debounce.
  void textChanged(const std::string& text);
  // Reports the pending text now; nothing when none is pending.
  void commitPending();
  bool hasPending() const { return pending_.has_value(); }

 private:
  std::string initialText_;
  LimitReport onMaxItemsChanged_;
  std::unique_ptr<RestartableTimer> timer_;
  std::optional<std::string> pending_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// What the field's text reports: empty gives null, digits their value; none for text that is not digits or
// is too long for a 64-bit integer.
std::optional<std::optional<int64_t>> rowLimitFromText(const std::string& text);

// The entry of `availableMetrics` named by `orderBy`; none for null, "none" or a key not listed.
std::optional<KestrunQuerableMetric> orderingSelectedMetric(const std::optional<std::string>& orderBy,
                                                           const std::vector<KestrunQuerableMetric>& availableMetrics);

// One row of an integration's metric list: a catalogue metric the integration delivers, and whether the
// user's data holds it (false while availability is unknown).
struct IntegrationMetricRow {
  KestrunQuerableMetric metric;
  bool isAvailable = false;
};
std::vector<IntegrationMetricRow> integrationMetricRows(
    std::string_view integration, const std::function<std::optional<bool>(std::string_view)>& availability);

}  // namespace kestrun
