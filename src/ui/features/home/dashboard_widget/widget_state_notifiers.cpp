#include "ui/features/home/dashboard_widget/widget_state_notifiers.h"

#include "ui/common_components/graph/graph_with_data_query_controller.h"

namespace kestrun {

WidgetStateNotifier::~WidgetStateNotifier() {
  for (auto& c : subscriptions_) QObject::disconnect(c);
}

void WidgetStateNotifier::updateWidget(const KestrunWidgetSpecV2& spec) {
  if (spec == spec_) return;
  spec_ = spec;
  notifyListeners();
}

bool deepRowListEquals(const std::vector<Json>& a, const std::vector<Json>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (a[i].size() != b[i].size()) return false;
    if (!a[i].is_object() || !b[i].is_object()) {
      if (a[i] != b[i]) return false;
      continue;
    }
    for (const auto& [key, value] : a[i].items()) {
      const auto it = b[i].find(key);
      if (it == b[i].end() || *it != value) return false;
    }
  }
  return true;
}

bool tagListEquals(const std::vector<TagModel>& a, const std::vector<TagModel>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (a[i].id != b[i].id) return false;
  return true;
}

namespace {

// Stores `value` when it differs by `equal`; records that something changed.
template <class T, class Eq = std::equal_to<T>>
void take(T& held, T value, bool& changed, Eq equal = {}) {
  if (equal(held, value)) return;
  held = std::move(value);
  changed = true;
}

// The controller under the tag, of the member's class (it must exist).
template <class T>
std::shared_ptr<T> controllerUnder(const std::string& tag) {
  return getWidgetController<T>(tag);
}

}  // namespace

// --- Chart ------------------------------------------------------------------------------------------------

DashboardGraphWidgetStateNotifier::DashboardGraphWidgetStateNotifier(const KestrunWidgetSpecV2& spec,
                                                                     const std::string& tag, QObject* parent)
    : GraphWidgetStateNotifier(parent),
      WidgetStateNotifier(spec),
      controller_(controllerUnder<GraphWithDataQueryController>(tag)) {
  auto* c = controller_.get();
  for (auto signal : {&GraphWithDataQueryController::isLoadingChanged, &GraphWithDataQueryController::hasDataChanged,
                      &GraphWithDataQueryController::hasErrorChanged, &GraphWithDataQueryController::errorMessageChanged,
                      &GraphWithDataQueryController::configChanged, &GraphWithDataQueryController::dataChanged,
                      &GraphWithDataQueryController::dateRangeChanged,
                      &GraphWithDataQueryController::correlationDataChanged})
    subscriptions_.push_back(connect(c, signal, this, &DashboardGraphWidgetStateNotifier::pull));
  state_.isLoading = c->isLoading();
  state_.hasData = c->hasData();
  state_.hasError = c->hasError();
  state_.errorMessage = c->errorMessage();
  state_.config = c->config();
  state_.data = c->data();
  state_.rangeStart = c->dateRange().start;
  state_.rangeEnd = c->dateRange().end;
  state_.correlationData = c->correlationData();
}

DashboardGraphWidgetStateNotifier::~DashboardGraphWidgetStateNotifier() = default;

void DashboardGraphWidgetStateNotifier::pull() {
  const auto& c = *controller_;
  bool changed = false;
  take(state_.isLoading, c.isLoading(), changed);
  take(state_.hasData, c.hasData(), changed);
  take(state_.hasError, c.hasError(), changed);
  take(state_.errorMessage, c.errorMessage(), changed);
  take(state_.config, c.config(), changed);
  take(state_.data, c.data(), changed);
  take(state_.rangeStart, std::optional(c.dateRange().start), changed);
  take(state_.rangeEnd, std::optional(c.dateRange().end), changed);
  take(state_.correlationData, c.correlationData(), changed);
  if (changed) notifyListeners();
}

// --- Table ------------------------------------------------------------------------------------------------

ListWidgetStateNotifier::ListWidgetStateNotifier(const KestrunWidgetSpecV2& spec, QObject* parent)
    : QObject(parent),
      WidgetStateNotifier(spec),
      controller_(controllerUnder<DataTableWithDataQueryController>(spec.id())) {
  subscriptions_.push_back(connect(controller_.get(), &DataTableWithDataQueryController::valuesChanged, this,
                                   &ListWidgetStateNotifier::pull));
  const auto& c = *controller_;
  isLoading_ = c.isLoading();
  rows_ = c.rows();
  tags_ = c.tags();
  columns_ = c.columns();
  showTags_ = c.showTags();
  dateRange_ = c.dateRange();
  filters_ = c.filters();
}

ListWidgetStateNotifier::~ListWidgetStateNotifier() = default;

DomainType ListWidgetStateNotifier::domain() const { return controller_->domain(); }

void ListWidgetStateNotifier::refresh() { controller_->fetchData(false); }

void ListWidgetStateNotifier::pull() {
  const auto& c = *controller_;
  bool changed = false;
  take(isLoading_, c.isLoading(), changed);
  take(rows_, c.rows(), changed, deepRowListEquals);
  take(tags_, c.tags(), changed, tagListEquals);
  take(columns_, c.columns(), changed);
  take(showTags_, c.showTags(), changed);
  take(dateRange_, c.dateRange(), changed);
  take(filters_, c.filters(), changed);
  if (changed) notifyListeners();
}

// --- Progress bar -----------------------------------------------------------------------------------------

ProgressBarWidgetStateNotifier::ProgressBarWidgetStateNotifier(const KestrunWidgetSpecV2& spec, QObject* parent)
    : QObject(parent), WidgetStateNotifier(spec), controller_(controllerUnder<ProgressBarController>(spec.id())) {
  subscriptions_.push_back(
      connect(controller_.get(), &ProgressBarController::valuesChanged, this, &ProgressBarWidgetStateNotifier::pull));
  const auto& c = *controller_;
  isLoading_ = c.isLoading();
  hasError_ = c.hasError();
  errorMessage_ = c.errorMessage();
  currentValue_ = c.currentValue();
  progress_ = c.progress();
  target_ = c.target();
  metric_ = c.metric();
  calculationType_ = c.calculationType();
  widgetType_ = c.widgetType();
}

ProgressBarWidgetStateNotifier::~ProgressBarWidgetStateNotifier() = default;

void ProgressBarWidgetStateNotifier::pull() {
  const auto& c = *controller_;
  bool changed = false;
  take(isLoading_, c.isLoading(), changed);
  take(hasError_, c.hasError(), changed);
  take(errorMessage_, c.errorMessage(), changed);
  take(currentValue_, c.currentValue(), changed);
  take(progress_, c.progress(), changed);
  take(target_, c.target(), changed);
  take(metric_, c.metric(), changed);
  take(calculationType_, c.calculationType(), changed);
  take(widgetType_, c.widgetType(), changed);
  if (changed) notifyListeners();
}

std::optional<ProgressBarData> ProgressBarWidgetStateNotifier::progressBarData() const {
  if (!metric_ || metric_->empty() || !target_) return std::nullopt;
  return ProgressBarData{currentValue_, *target_, *metric_, spec().title()};
}

// --- Stat card --------------------------------------------------------------------------------------------

QueryValueWidgetStateNotifier::QueryValueWidgetStateNotifier(const KestrunWidgetSpecV2& spec, QObject* parent)
    : QObject(parent), WidgetStateNotifier(spec), controller_(controllerUnder<TextQueryWidgetController>(spec.id())) {
  subscriptions_.push_back(connect(controller_.get(), &TextQueryWidgetController::valuesChanged, this,
                                   &QueryValueWidgetStateNotifier::pull));
  const auto& c = *controller_;
  isLoading_ = c.isLoading();
  hasError_ = c.hasError();
  errorMessage_ = c.errorMessage();
  metric_ = c.metric();
  result_ = c.result();
  dateRange_ = c.dateRange();
}

QueryValueWidgetStateNotifier::~QueryValueWidgetStateNotifier() = default;

void QueryValueWidgetStateNotifier::pull() {
  const auto& c = *controller_;
  bool changed = false;
  take(isLoading_, c.isLoading(), changed);
  take(hasError_, c.hasError(), changed);
  take(errorMessage_, c.errorMessage(), changed);
  take(metric_, c.metric(), changed);
  take(result_, c.result(), changed);
  take(dateRange_, c.dateRange(), changed);
  if (changed) notifyListeners();
}

}  // namespace kestrun
