#include "core/ui_rules/metric_picker/ordering_selector_controller.h"

#include <algorithm>
#include <charconv>

#include "core/metric_catalogue/canonical_metrics.h"

namespace kestrun {

std::optional<std::optional<int64_t>> rowLimitFromText(const std::string& text) {
  if (text.empty()) return std::optional<int64_t>();
  int64_t value = 0;
  const auto* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value);
  if (ec != std::errc() || ptr != end || text.front() == '-' || text.front() == '+') return std::nullopt;
  return std::optional<int64_t>(value);
}

OrderingSelectorController::OrderingSelectorController(std::optional<int64_t> maxItems, LimitReport onMaxItemsChanged,
                                                       std::unique_ptr<RestartableTimer> timer)
    : initialText_(maxItems ? std::to_string(*maxItems) : std::string()),
      onMaxItemsChanged_(std::move(onMaxItemsChanged)),
      timer_(timer ? std::move(timer) : makeUiThreadTimer()) {}

OrderingSelectorController::~OrderingSelectorController() {
  *alive_ = false;
  timer_->cancel();
}

void OrderingSelectorController::textChanged(const std::string& text) {
  pending_ = text;
  timer_->start(kLimitDebounce, [this, alive = std::weak_ptr<bool>(alive_)] {
    if (auto a = alive.lock(); a && *a) commitPending();
  });
}

void OrderingSelectorController::commitPending() {
  if (!pending_) return;
  timer_->cancel();
  const std::string text = std::move(*pending_);
  pending_.reset();
  if (const auto limit = rowLimitFromText(text); limit && onMaxItemsChanged_) onMaxItemsChanged_(*limit);
}

std::optional<KestrunQuerableMetric> orderingSelectedMetric(const std::optional<std::string>& orderBy,
                                                           const std::vector<KestrunQuerableMetric>& availableMetrics) {
  if (!orderBy || *orderBy == "none") return std::nullopt;
  const auto it = std::find_if(availableMetrics.begin(), availableMetrics.end(),
                               [&](const auto& m) { return m.variable == *orderBy; });
  if (it == availableMetrics.end()) return std::nullopt;
  return *it;
}

std::vector<IntegrationMetricRow> integrationMetricRows(
    std::string_view integration, const std::function<std::optional<bool>(std::string_view)>& availability) {
  std::vector<IntegrationMetricRow> rows;
  for (const auto& m : canonicalMetrics())
    if (m.supports(integration)) rows.push_back({m, availability ? availability(m.variable).value_or(false) : false});
  return rows;
}

}  // namespace kestrun
