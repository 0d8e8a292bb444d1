#pragma once
// The compact form of the chart metric selector, below 900 pixels: a card whose one-line header stays and
// whose body slides open and shut (250 ms). A metric choice here keeps the series' colour.
#include <QPointer>

#include "ui/common_components/graph/graph_metric_list/graph_selector_form.h"

class QVBoxLayout;
class QVariantAnimation;

namespace kestrun {

class GraphLimitEditor;

class GraphVariableSelectorCompact : public GraphSelectorForm {
  Q_OBJECT
 public:
  GraphVariableSelectorCompact(GraphDataSelectorInputs inputs, GraphDataSelectorCallbacks callbacks,
                               GraphSelectorServicesPtr services, QWidget* parent = nullptr);
  bool isCollapsed() const { return collapsed_; }
  void toggleCollapse();
  QString titleText() const;
  QWidget* body() const { return bodyClip_; }
  double collapseValue() const;
  GraphLimitEditor* limitEditor() const { return limitEditor_; }

 protected:
  void refresh() override;
  bool keepsColorOnMetricChoice() const override { return true; }
  bool logsTimeRangeChanges() const override { return false; }
  void paintEvent(QPaintEvent*) override;

 private:
  QWidget* buildCollapsedHeader();
  QWidget* buildExpandedContent();
  void applyCollapse();

  bool collapsed_ = true;
  QVariantAnimation* collapseAnim_;
  QVBoxLayout* column_;
  QWidget* header_ = nullptr;
  QWidget* bodyClip_ = nullptr;
  QWidget* body_ = nullptr;
  QPointer<GraphLimitEditor> limitEditor_;
};

}  // namespace kestrun
