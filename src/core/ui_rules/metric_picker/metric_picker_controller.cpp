#include "core/ui_rules/metric_picker/metric_picker_controller.h"

#include <algorithm>

#include "core/common/text.h"
#include "core/features/custom_metrics/custom_metric.h"
#include "core/l10n/app_localizations.h"
#include "core/metric_catalogue/canonical_metrics.h"
#include "core/metric_catalogue/recent_metrics_repository.h"
#include "core/ui_rules/metric_picker/metric_search.h"

namespace kestrun {
namespace {

const KestrunQuerableMetric* findByVariable(const std::vector<KestrunQuerableMetric>& list, const std::string& variable) {
  const auto it = std::find_if(list.begin(), list.end(), [&](const auto& m) { return m.variable == variable; });
  return it == list.end() ? nullptr : &*it;
}

std::vector<KestrunQuerableMetric> resolveRecents(const std::vector<std::string>& keys,
                                                  const std::vector<KestrunQuerableMetric>& among) {
  std::vector<KestrunQuerableMetric> out;
  for (const auto& key : keys)
    if (const auto* m = findByVariable(among, key)) out.push_back(*m);
  return out;
}

}  // namespace

MetricPickerTexts MetricPickerTexts::forLanguage(bool finnish) {
  const auto& l10n = lookupAppLocalizations(finnish ? "fi" : "en");
  return {l10n.text(TextKey::metricPickerSearchLabel),     l10n.text(TextKey::metricPickerSearchHint),
          l10n.text(TextKey::metricPickerNoResultsTitle),  l10n.text(TextKey::metricPickerNoResultsMessage),
          l10n.text(TextKey::metricPickerEmptyTitle),      l10n.text(TextKey::metricPickerEmptyMessage)};
}

MetricPickerGroup metricPickerGroupOf(const std::string& variable) {
  if (isCustomMetric(variable)) return MetricPickerGroup::byIntegration;
  const auto parts = std::count(variable.begin(), variable.end(), '.') + 1;
  if (parts == 2) return MetricPickerGroup::allSources;
  return parts >= 3 ? MetricPickerGroup::byIntegration : MetricPickerGroup::none;
}

std::pair<std::string, std::string> metricPickerEmptyTexts(const MetricPickerTexts& texts, const std::string& searchText) {
  if (!trimmed(searchText).empty()) return {texts.noResultsTitle, texts.noResultsMessage};
  return {texts.emptyTitle, texts.emptyMessage};
}

MetricPickerController::MetricPickerController(std::optional<std::vector<KestrunQuerableMetric>> items,
                                               MetricSource source, RecentMetricsRepository* recents)
    : items_(std::move(items)), source_(std::move(source)), recents_(recents) {
  applyQuery({});
}

RecentMetricsRepository& MetricPickerController::recents() const {
  return recents_ ? *recents_ : RecentMetricsRepository::instance();
}

std::vector<KestrunQuerableMetric> MetricPickerController::selectableMetrics() const {
  if (items_) return *items_;
  try {
    if (source_) {
      auto metrics = source_();
      if (!metrics.empty()) return metrics;
    }
  } catch (...) {
    // A failing provider never leaves the picker empty: the constant catalogue stands in.
  }
  return canonicalMetrics();
}

void MetricPickerController::applyQuery(const std::string& query) {
  lastQuery_ = query;
  const std::string needle = unicodeLower(query);
  filtered_.clear();
  for (auto& m : selectableMetrics())
    if (textContains(unicodeLower(m.variable), needle) || textContains(unicodeLower(m.description), needle))
      filtered_.push_back(std::move(m));
  std::stable_sort(filtered_.begin(), filtered_.end(),
                   [](const auto& a, const auto& b) { return a.variable < b.variable; });

  shown_.clear();
  rows_.clear();
  std::vector<KestrunQuerableMetric> second;
  for (const auto& m : filtered_) {
    const auto group = metricPickerGroupOf(m.variable);
    if (group == MetricPickerGroup::allSources) shown_.push_back(m);
    else if (group == MetricPickerGroup::byIntegration) second.push_back(m);
  }
  firstGroupSize_ = static_cast<int>(shown_.size());
  if (firstGroupSize_ > 0) rows_.push_back({Row::Kind::header, MetricPickerGroup::allSources});
  for (int i = 0; i < firstGroupSize_; ++i) rows_.push_back({Row::Kind::metric, MetricPickerGroup::none, i});
  if (!second.empty()) rows_.push_back({Row::Kind::header, MetricPickerGroup::byIntegration});
  for (auto& m : second) {
    rows_.push_back({Row::Kind::metric, MetricPickerGroup::none, static_cast<int>(shown_.size())});
    shown_.push_back(std::move(m));
  }
  highlight_ = -1;
}

std::optional<KestrunQuerableMetric> MetricPickerController::handleKey(Key key) {
  const int count = static_cast<int>(shown_.size());
  switch (key) {
    case Key::down:
      if (count > 0) highlight_ = (highlight_ + 1) % count;
      return std::nullopt;
    case Key::up:
      if (count > 0) highlight_ = highlight_ > 0 ? highlight_ - 1 : count - 1;
      return std::nullopt;
    case Key::enter:
      if (highlight_ >= 0 && highlight_ < count) return shown_[static_cast<size_t>(highlight_)];
      return std::nullopt;
    case Key::other: return std::nullopt;
  }
  return std::nullopt;
}

void MetricPickerController::hoverMetricRow(int metricRow) {
  if (metricRow < 0 || metricRow >= static_cast<int>(shown_.size())) return;
  highlight_ = metricRow;
  hovered_ = shown_[static_cast<size_t>(metricRow)].description;
}

std::vector<KestrunQuerableMetric> MetricPickerController::shownRecentMetrics(const std::string& searchText) const {
  if (!trimmed(searchText).empty()) return {};
  return resolveRecents(recentKeys_, filtered_);
}

std::vector<KestrunQuerableMetric> MetricPickerController::recentMetricsAmong(
    const std::vector<KestrunQuerableMetric>& items) const {
  return resolveRecents(recentKeys_, items);
}

void MetricPickerController::choose(const KestrunQuerableMetric& metric) {
  recents().recordMetric(metric.variable);
  recentKeys_ = recents().cachedRecents();
  hovered_.reset();
  highlight_ = -1;
}

void MetricPickerController::chooseFromSheet(const KestrunQuerableMetric& metric) {
  recents().recordMetric(metric.variable);
  recentKeys_ = recents().cachedRecents();
}

std::optional<double> MetricPickerController::openingScrollOffset(const std::optional<std::string>& selectedVariable) const {
  if (!selectedVariable) return savedScroll_;
  for (size_t i = 0; i < filtered_.size(); ++i)
    if (filtered_[i].variable == *selectedVariable) return static_cast<double>(i) * kMetricPickerRowExtent;
  return std::nullopt;
}

MobileMetricSheetController::MobileMetricSheetController(std::vector<KestrunQuerableMetric> items,
                                                         std::vector<KestrunQuerableMetric> recentMetrics)
    : items_(std::move(items)), recent_(std::move(recentMetrics)) {}

void MobileMetricSheetController::setQuery(const std::string& query) {
  query_ = query;
  results_ = searchMetrics(items_, query, [](const KestrunQuerableMetric& m) { return m.variable; },
                           [](const KestrunQuerableMetric& m) { return m.description; });
}

}  // namespace kestrun
