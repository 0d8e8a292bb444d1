#pragma once
// The one control with which the user picks a queryable metric anywhere in the app: a compact trigger with
// the chosen key that opens the popover (desktop) or the phone sheet (windows narrower than 850 px). Every
// choice is recorded as a recent metric before `onSelected` hears of it.
#include <QPointer>
#include <QWidget>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

#include "core/metric_catalogue/kestrun_querable_metric.h"
#include "ui/kestrun_ui_library/common/surface_frame.h"

namespace kestrun {

class MetricPickerController;
class MetricPickerPopover;
class QueryableMetricsProvider;
class RecentMetricsRepository;

struct QuerableMetricsDropdownOptions {
  QString label;  // above the trigger when shown, and in it while nothing is selected
  bool showLabel = false;
  std::optional<KestrunQuerableMetric> selectedMetric;
  std::function<void(const KestrunQuerableMetric&)> onSelected;  // required
  double width = 260;  // kFillWidth fills the row
  std::optional<std::vector<KestrunQuerableMetric>> items;  // none: the provider's metrics
  std::optional<SurfaceStyle> decoration;  // replaces the trigger's border
  // Replaces the whole trigger; `open` does what a tap on the default trigger does.
  std::function<QWidget*(std::function<void()> open)> triggerBuilder;
  // The provider above the picker (the app's shared one when null) and the recent metrics (shared when null).
  QueryableMetricsProvider* provider = nullptr;
  RecentMetricsRepository* recents = nullptr;

  static constexpr double kFillWidth = std::numeric_limits<double>::infinity();
};

class QuerableMetricsDropdown2 : public QWidget {
  Q_OBJECT
 public:
  explicit QuerableMetricsDropdown2(QuerableMetricsDropdownOptions options, QWidget* parent = nullptr);
  ~QuerableMetricsDropdown2() override;

  void setSelectedMetric(std::optional<KestrunQuerableMetric> metric);
  const std::optional<KestrunQuerableMetric>& selectedMetric() const { return options_.selectedMetric; }

  // What a tap on the trigger does: the phone sheet on a phone-sized window, else the popover toggles.
  void openPicker();
  QWidget* trigger() const { return trigger_; }
  // The popover once it has been opened.
  MetricPickerPopover* popover() const { return popover_; }
  MetricPickerController& controller() { return *controller_; }
  // The text the trigger shows: the selected key, else the label.
  QString triggerText() const;

 signals:
  // The recent metrics arrived from the preferences.
  void recentsLoaded();

 private:
  void buildTrigger();
  void ensurePopover();
  void onPopoverOpened();
  void onPopoverClosed();
  void choose(const KestrunQuerableMetric& metric);
  void showMobileSheet();
  void onProviderChanged();

  QuerableMetricsDropdownOptions options_;
  std::unique_ptr<MetricPickerController> controller_;
  QWidget* trigger_ = nullptr;
  QPointer<MetricPickerPopover> popover_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace kestrun
