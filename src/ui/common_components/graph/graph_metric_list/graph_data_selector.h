#pragma once
// The editor of one plotted series of a chart: the desktop row with its details, the compact card or the
// phone row (by `layoutType`), and under it the children of a composite series, each in a selector of its
// own. It keeps nothing of the series: every edit goes out through the callbacks and comes back through
// `setInputs`.
#include <QPointer>
#include <QWidget>
#include <vector>

#include "ui/common_components/graph/graph_metric_list/graph_selector_form.h"
#include "ui/kestrun_ui_library/popover/kestrun_popover.h"

class QVBoxLayout;
class QVariantAnimation;

namespace kestrun {

class GraphLimitEditor;
class KestrunIconButton;
class KestrunPopover;
class SelectorColumn;

// The desktop row: one wrapping line of controls and the details under it.
class GraphDataSelectorDesktopRow : public GraphSelectorForm {
  Q_OBJECT
 public:
  GraphDataSelectorDesktopRow(GraphDataSelectorInputs inputs, GraphDataSelectorCallbacks callbacks,
                              GraphSelectorServicesPtr services, QWidget* parent = nullptr);
  bool detailsOpen() const { return details_.isOpen(); }
  void toggleDetails();
  QWidget* detailsWidget() const { return detailsBox_; }
  void openTrends(QWidget* anchor = nullptr);
  void openExtraVisualizations(QWidget* anchor = nullptr);
  KestrunPopover* trendsPopover() const { return trendsPopover_; }
  KestrunPopover* extraPopover() const { return extraPopover_; }
  GraphLimitEditor* limitEditor() const { return limitEditor_; }

 protected:
  void refresh() override;
  void resizeEvent(QResizeEvent* e) override;

 private:
  QWidget* buildPrimaryRow();
  QWidget* buildSecondaryDetails();
  QWidget* buildTrendsBody();
  void applyDetailsVisibility(bool animate);

  DetailsFlagRule details_;
  QVBoxLayout* column_;
  QWidget* content_ = nullptr;
  QWidget* detailsBox_ = nullptr;
  QVariantAnimation* detailsAnim_ = nullptr;
  QPointer<KestrunPopover> trendsPopover_;
  QPointer<KestrunPopover> extraPopover_;
  QPointer<GraphLimitEditor> limitEditor_;
};

class GraphDataSelector : public QWidget {
  Q_OBJECT
 public:
  GraphDataSelector(GraphDataSelectorInputs inputs, GraphDataSelectorCallbacks callbacks,
                    GraphSelectorServicesPtr services = nullptr, QWidget* parent = nullptr);

  void setInputs(const GraphDataSelectorInputs& inputs, const GraphDataSelectorCallbacks& callbacks);
  const GraphDataSelectorInputs& inputs() const { return inputs_; }
  GraphSelectorForm* form() const { return form_; }
  template <class Form>
  Form* formAs() const { return qobject_cast<Form*>(form_); }
  // The nested selectors of the children, in list order (empty unless composite).
  std::vector<GraphDataSelector*> childSelectors() const;
  QWidget* childrenHeader() const { return childrenHeader_; }
  KestrunIconButton* addChildButton() const { return addChild_; }
  void addRangeVariable();

 private:
  void rebuildForm();
  void refreshChildren();
  GraphDataSelectorCallbacks childCallbacks(size_t index);

  GraphDataSelectorInputs inputs_;
  GraphDataSelectorCallbacks callbacks_;
  GraphSelectorServicesPtr services_;
  QVBoxLayout* column_;
  GraphSelectorForm* form_ = nullptr;
  QWidget* children_ = nullptr;
  QWidget* childrenHeader_ = nullptr;
  KestrunIconButton* addChild_ = nullptr;
  SelectorColumn* childColumn_ = nullptr;
};

// A column of selectors that keeps each selector (and what it is showing) while its series stays in the
// list, matched by key: what the metric list and a children section show.
class SelectorColumn : public QWidget {
  Q_OBJECT
 public:
  struct Item {
    GraphDataSelectorInputs inputs;
    GraphDataSelectorCallbacks callbacks;
  };
  SelectorColumn(GraphSelectorServicesPtr services, bool dividers, QWidget* parent = nullptr);
  void setItems(const std::vector<Item>& items);
  const std::vector<GraphDataSelector*>& selectors() const { return selectors_; }

 private:
  GraphSelectorServicesPtr services_;
  bool dividers_;
  QVBoxLayout* column_;
  std::vector<std::string> keys_;
  std::vector<GraphDataSelector*> selectors_;
  std::vector<QWidget*> cells_;
};

}  // namespace kestrun
