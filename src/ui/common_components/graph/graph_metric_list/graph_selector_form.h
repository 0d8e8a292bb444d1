#pragma once
// What the three forms of the chart metric selector share: the current inputs and callbacks, the colour
// state with its dialog, the metric picker and the dropdowns, the per-metric time range and the filter
// popover. A form re-renders itself from its inputs; every edit leaves it as a new series.
#include <QPointer>
#include <QWidget>

#include "ui/common_components/graph/graph_metric_list/graph_selector_types.h"

namespace kestrun {

class KestrunDropdownButton;
class KestrunPopover;
class QuerableMetricsDropdown2;

class GraphSelectorForm : public QWidget {
  Q_OBJECT
 public:
  GraphSelectorForm(GraphDataSelectorInputs inputs, GraphDataSelectorCallbacks callbacks, GraphSelectorServicesPtr services,
                    QWidget* parent = nullptr);

  // New inputs from the owner; a new `color` resets both colours (made opaque).
  void setInputs(const GraphDataSelectorInputs& inputs, const GraphDataSelectorCallbacks& callbacks);
  const GraphDataSelectorInputs& inputs() const { return inputs_; }
  const GraphDataSelectorCallbacks& callbacks() const { return callbacks_; }
  const GraphSelectorServicesPtr& services() const { return services_; }
  ArgbColor currentColor() const { return currentColor_; }
  ArgbColor pickerColor() const { return pickerColor_; }

  // The edits the controls make, callable as a user's choice would be.
  void changeVariable(const KestrunVariable& variable);
  std::vector<KestrunQuerableMetric> metricChoices() const;
  std::vector<CalculationType> calculationChoices() const;
  void chooseMetric(const KestrunQuerableMetric& entry);
  void setOwnTimeRange();
  void changeOwnTimeRange(const KestrunTimeRange& range);
  void clearOwnTimeRange();
  void removeFilterAt(size_t index);
  void openColorDialog();
  void changePickerColor(ArgbColor color);
  void saveColor();
  void toggleFilterPopover(QWidget* anchor);
  KestrunPopover* filterPopover() const { return filterPopover_; }

 protected:
  virtual void refresh() = 0;
  virtual bool keepsColorOnMetricChoice() const { return false; }
  virtual bool logsTimeRangeChanges() const { return true; }

  bool compositeParent() const { return isCompositeParent(inputs_.variable, inputs_.isChild); }
  bool hideName() const { return hidesParentName(inputs_.variable, inputs_.isChild); }
  QuerableMetricsDropdown2* makeMetricPicker(double width, bool showLabel);
  KestrunDropdownButton* makeCalculationDropdown(const QString& hint, const QString& label, double width);
  KestrunDropdownButton* makeGraphTypeDropdown(double width);
  KestrunDropdownButton* makeValueLabelDropdown(const QString& label, double width);
  KestrunDropdownButton* makeYAxisDropdown(double width);
  KestrunDropdownButton* makeXAxisDropdown(double width);
  QWidget* makeNameField(double width);
  QWidget* makeTimeRangePicker();
  QWidget* makeFilterChips();  // null without own filters or without the filter editor
  QWidget* makeSwatch(int width, int height);

  GraphDataSelectorInputs inputs_;
  GraphDataSelectorCallbacks callbacks_;
  GraphSelectorServicesPtr services_;
  ArgbColor currentColor_;
  ArgbColor pickerColor_;
  QPointer<KestrunPopover> filterPopover_;
};

// Runs a handler of a control; a failure is logged and goes no further than the control.
void runSelectorGuarded(const char* what, const std::function<void()>& f);

// A titled, bordered group of controls (title in capitals); the details of the desktop row.
QWidget* makeSelectorGroup(const QString& title, const QList<QWidget*>& controls, QWidget* footer = nullptr);

}  // namespace kestrun
