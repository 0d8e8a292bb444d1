#pragma once
// The metric picker on a phone-sized window: a bottom sheet with a search field, the recent metrics and one
// flat list ranked by searchMetrics, each key with its description.
#include <functional>
#include <optional>
#include <vector>

#include "core/metric_catalogue/kestrun_querable_metric.h"
#include "ui/kestrun_ui_library/common/surface_frame.h"

namespace kestrun {

class KestrunDenseTextField;
class MetricListCanvas;
class MobileMetricSheetController;

class MobileBottomSheetContent : public SurfaceFrame {
  Q_OBJECT
 public:
  struct Params {
    QString label;  // the sheet's title when not empty
    std::vector<KestrunQuerableMetric> items;
    std::vector<KestrunQuerableMetric> recentMetrics;  // newest first
    std::optional<KestrunQuerableMetric> selectedMetric;
    std::function<void(const KestrunQuerableMetric&)> onSelected;  // after the sheet has closed
    QString initialQuery;
    QString searchLabel, searchHint, emptyTitle, emptyMessage, noResultsTitle, noResultsMessage;
  };

  explicit MobileBottomSheetContent(Params params, QWidget* parent = nullptr);
  ~MobileBottomSheetContent() override;

  KestrunDenseTextField* searchField() const { return search_; }
  MetricListCanvas* resultList() const { return results_; }
  MetricListCanvas* recentList() const { return recents_; }
  QWidget* emptyState() const { return empty_; }
  // Closes the sheet, then passes the metric on.
  void choose(const KestrunQuerableMetric& metric);

 private:
  void updateFilteredItems(const QString& query);

  Params params_;
  std::unique_ptr<MobileMetricSheetController> controller_;
  KestrunDenseTextField* search_;
  MetricListCanvas* recents_;
  MetricListCanvas* results_;
  class QScrollArea* scroll_;
  QWidget* emptyHolder_;
  QWidget* empty_ = nullptr;
};

// Opens the sheet over the window of `context`: at most 0.7 of the window's height, top corners rounded.
MobileBottomSheetContent* showMobileMetricSheet(QWidget* context, MobileBottomSheetContent::Params params);

}  // namespace kestrun
