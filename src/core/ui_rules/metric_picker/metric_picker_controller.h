#pragma once
// The state of one metric picker's desktop popover without its widgets: the substring filter, the two
// groups, the keyboard highlight, the hovered description, the recent metrics and the choice. The view
// renders it and forwards input; tests drive it without a window.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/metric_catalogue/kestrun_querable_metric.h"

namespace kestrun {

class RecentMetricsRepository;

// The picker's texts for the active language (captions of the groups and of the recent section are English
// in both).
struct MetricPickerTexts {
  std::string searchLabel, searchHint, noResultsTitle, noResultsMessage, emptyTitle, emptyMessage;
  static MetricPickerTexts forLanguage(bool finnish);
};
inline constexpr const char* kMetricPickerRecentCaption = "Recent";
inline constexpr const char* kMetricPickerAllSourcesTitle = "All Sources";
inline constexpr const char* kMetricPickerAllSourcesSubtitle = "Metrics from all integrations";
inline constexpr const char* kMetricPickerByIntegrationTitle = "By Integration";
// Scroll offset per filtered position when the popover opens on a selected metric.
inline constexpr double kMetricPickerRowExtent = 40;

// First group: two-part keys that are not custom metrics. Second: keys of three or more parts and custom
// metrics. One-part keys that are not custom are in neither.
enum class MetricPickerGroup { allSources, byIntegration, none };
MetricPickerGroup metricPickerGroupOf(const std::string& variable);

// The two empty-state texts: "no match" while the trimmed search text is non-empty, else "nothing yet".
std::pair<std::string, std::string> metricPickerEmptyTexts(const MetricPickerTexts& texts, const std::string& searchText);

class MetricPickerController {
 public:
  using MetricSource = std::function<std::vector<KestrunQuerableMetric>()>;
  enum class Key { up, down, enter, other };
  // One line of the list: a group header or a metric row (its position among the metric rows).
  struct Row {
    enum class Kind { header, metric } kind;
    MetricPickerGroup group = MetricPickerGroup::none;  // of a header
    int metricRow = -1;                                  // of a metric row
  };

  // `items` given: the fixed set. Otherwise `source` (the provider's metrics for readers) is read at every
  // filtering; a source that throws or is absent gives the constant catalogue. Recents go through
  // `recents` (the shared repository when null).
  MetricPickerController(std::optional<std::vector<KestrunQuerableMetric>> items, MetricSource source,
                         RecentMetricsRepository* recents = nullptr);

  bool hasFixedItems() const { return items_.has_value(); }
  std::vector<KestrunQuerableMetric> selectableMetrics() const;

  // Keeps metrics whose lower-cased key or description contains the lower-cased query (not trimmed), sorted
  // by key; clears the highlight.
  void applyQuery(const std::string& query);
  const std::string& lastAppliedQuery() const { return lastQuery_; }
  const std::vector<KestrunQuerableMetric>& filtered() const { return filtered_; }

  // Metric rows in display order (first group, then second) and the full list with its headers.
  const std::vector<KestrunQuerableMetric>& shownMetrics() const { return shown_; }
  const std::vector<Row>& rows() const { return rows_; }
  int firstGroupSize() const { return firstGroupSize_; }

  int highlight() const { return highlight_; }
  // Arrow keys move the highlight (wrapping; with no rows nothing moves); Enter answers the highlighted
  // metric to choose. Other keys answer nothing.
  std::optional<KestrunQuerableMetric> handleKey(Key key);
  // The mouse over a metric row: it becomes the highlight and its description the hovered one.
  void hoverMetricRow(int metricRow);
  const std::optional<std::string>& hoveredDescription() const { return hovered_; }

  // Loaded by the view when the picker starts (the repository may read the preference file).
  void setRecentKeys(std::vector<std::string> keys) { recentKeys_ = std::move(keys); }
  const std::vector<std::string>& recentKeys() const { return recentKeys_; }
  // The recent metrics shown above the list: none unless the trimmed search text is empty, else each recent
  // key found in the filtered list, in stored order.
  std::vector<KestrunQuerableMetric> shownRecentMetrics(const std::string& searchText) const;
  // The phone sheet's recent metrics: each recent key found among `items`, in stored order.
  std::vector<KestrunQuerableMetric> recentMetricsAmong(const std::vector<KestrunQuerableMetric>& items) const;

  // Records the choice (not waiting for the write), takes the recents from the repository and clears the
  // hover and the highlight. The view closes its popover first and tells its owner last, since the owner's
  // reaction may replace the picker.
  void choose(const KestrunQuerableMetric& metric);
  // A choice in the phone sheet: recorded; the popover's state stays.
  void chooseFromSheet(const KestrunQuerableMetric& metric);

  // Where the list scrolls when the popover opens: the saved offset without a selection, else the selected
  // metric's filtered position × 40; none when the selected metric is not listed.
  std::optional<double> openingScrollOffset(const std::optional<std::string>& selectedVariable) const;
  void saveScrollOffset(double offset) { savedScroll_ = offset; }

 private:
  RecentMetricsRepository& recents() const;

  std::optional<std::vector<KestrunQuerableMetric>> items_;
  MetricSource source_;
  RecentMetricsRepository* recents_;
  std::string lastQuery_;
  std::vector<KestrunQuerableMetric> filtered_;
  std::vector<KestrunQuerableMetric> shown_;
  std::vector<Row> rows_;
  int firstGroupSize_ = 0;
  int highlight_ = -1;
  std::optional<std::string> hovered_;
  std::vector<std::string> recentKeys_;
  double savedScroll_ = 0;
};

// The phone sheet: one flat list ranked by searchMetrics over the key and the description.
class MobileMetricSheetController {
 public:
  MobileMetricSheetController(std::vector<KestrunQuerableMetric> items, std::vector<KestrunQuerableMetric> recentMetrics);
  void setQuery(const std::string& query);
  const std::string& query() const { return query_; }
  const std::vector<KestrunQuerableMetric>& results() const { return results_; }
  // Only while the search text is empty (a blank hides them too).
  bool showsRecents() const { return query_.empty() && !recent_.empty(); }
  const std::vector<KestrunQuerableMetric>& recentMetrics() const { return recent_; }

 private:
  std::vector<KestrunQuerableMetric> items_;
  std::vector<KestrunQuerableMetric> recent_;
  std::string query_;
  std::vector<KestrunQuerableMetric> results_;
};

}  // namespace kestrun
