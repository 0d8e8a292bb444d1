#pragma once
// The session-map widget's editor: header, filters, time range and the colouring mode. Every edit reports a
// whole new specification; the clustering options, stroke width and limit pass through unchanged.
#include <QWidget>
#include <functional>
#include <vector>

#include "core/kestrun_widgets/session_map/session_route.h"
#include "core/widget_spec/kestrun_filter.h"
#include "core/widget_spec/kestrun_time_range.h"
#include "core/widget_spec/widget_spec_v2.h"

class QVBoxLayout;

namespace kestrun {

class WidgetHeaderEditor;
class KestrunWidgetTimeRangePickerWithSettings;

class MultiSessionMapEditView : public QWidget {
  Q_OBJECT
 public:
  using OnChanged = std::function<void(const KestrunWidgetSpecV2&)>;
  MultiSessionMapEditView(KestrunWidgetSpecV2 spec, OnChanged onChanged, QWidget* parent = nullptr);

  // The owner's new specification: nothing for the same one; otherwise the controller registered under the
  // widget id gives the filters, its date range (as a custom range) and its map configuration.
  void setSpec(const KestrunWidgetSpecV2& spec);

  const std::vector<KestrunFilter>& filters() const { return filters_; }
  const KestrunTimeRange& timeRange() const { return timeRange_; }
  const TrainingSessionMapConfiguration& mapOptions() const { return mapOptions_; }
  // The rows of "Color routes by", in mode order.
  QWidget* modeRow(MapColoringMode mode) const;
  void chooseMode(MapColoringMode mode);  // what tapping a row does

 private:
  void saveFilters();
  void saveTimeRange();
  void saveMapOptions();
  void refreshModeRows();

  KestrunWidgetSpecV2 spec_;
  OnChanged onChanged_;
  std::vector<KestrunFilter> filters_;
  KestrunTimeRange timeRange_;
  TrainingSessionMapConfiguration mapOptions_;
  WidgetHeaderEditor* header_ = nullptr;
  KestrunWidgetTimeRangePickerWithSettings* picker_ = nullptr;
  QWidget* filterHolder_ = nullptr;
  std::vector<QWidget*> modeRows_;
};

}  // namespace kestrun
