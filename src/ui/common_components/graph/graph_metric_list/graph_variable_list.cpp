#include "ui/common_components/graph/graph_metric_list/graph_variable_list.h"

#include <QResizeEvent>
#include <QVBoxLayout>

#include "ui/common_components/graph/graph_metric_list/graph_data_selector.h"

namespace kestrun {

GraphVariableList::GraphVariableList(std::vector<KestrunVariable> variables, GraphConfiguration graphConfiguration,
                                     std::optional<KestrunTimeRange> graphTimeRange, Callbacks callbacks,
                                     GraphSelectorServicesPtr services, QWidget* parent)
    : QWidget(parent),
      variables_(std::move(variables)),
      configuration_(std::move(graphConfiguration)),
      timeRange_(std::move(graphTimeRange)),
      callbacks_(std::move(callbacks)) {
  auto* l = new QVBoxLayout(this);
  l->setContentsMargins(0, 0, 0, 0);
  l->setAlignment(Qt::AlignTop);
  column_ = new SelectorColumn(services ? std::move(services) : defaultGraphSelectorServices(), true);
  l->addWidget(column_);
  refresh();
}

const std::vector<GraphDataSelector*>& GraphVariableList::selectors() const { return column_->selectors(); }

void GraphVariableList::setVariables(std::vector<KestrunVariable> variables, GraphConfiguration graphConfiguration,
                                     std::optional<KestrunTimeRange> graphTimeRange) {
  variables_ = std::move(variables);
  configuration_ = std::move(graphConfiguration);
  timeRange_ = std::move(graphTimeRange);
  refresh();
}

void GraphVariableList::setCallbacks(Callbacks callbacks) {
  callbacks_ = std::move(callbacks);
  refresh();
}

void GraphVariableList::setLayoutOverride(std::optional<VariableSelectorLayoutType> layout) {
  override_ = layout;
  if (override_) layout_ = *override_;
  refresh();
}

void GraphVariableList::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  const auto next = override_ ? *override_ : graphVariableListLayoutType(e->size().width());
  if (next != layout_ || !laidOut_) {
    laidOut_ = true;
    const bool changed = next != layout_;
    layout_ = next;
    if (changed) refresh();
  }
}

void GraphVariableList::refresh() {
  std::vector<SelectorColumn::Item> items;
  for (const auto& v : variables_) {
    GraphDataSelectorInputs in;
    in.layoutType = layout_;
    in.configuration = configuration_;
    in.coordinatesType = configuration_.coordinatesType;
    in.variable = v;
    in.color = v.color;
    in.limits = v.limits;
    in.otherVariables = othersThan(variables_, v.key);
    in.isChild = false;
    in.timeRange = timeRange_;
    GraphDataSelectorCallbacks c;
    const Callbacks cb = callbacks_;
    const auto list = variables_;
    const std::string key = v.key;
    c.onVariableChanged = [cb, list](const KestrunVariable& changed) {
      if (cb.onChanged) cb.onChanged(replaceByKey(list, changed));
    };
    c.onRemove = [cb, list](const KestrunVariable& removed) {
      if (cb.onChanged) cb.onChanged(removeByKey(list, removed.key));
    };
    c.onCopy = [cb](const KestrunVariable& copied) {
      if (cb.onCopy) cb.onCopy(copied);
    };
    c.onMoveUp = [cb, v] {
      if (cb.onMoveUp) cb.onMoveUp(v);
    };
    c.onMoveDown = [cb, v] {
      if (cb.onMoveDown) cb.onMoveDown(v);
    };
    c.onClearTimeRange = [cb, key] {
      if (cb.onClearTimeRange) cb.onClearTimeRange(key);
    };
    items.push_back({std::move(in), std::move(c)});
  }
  column_->setItems(items);
}

}  // namespace kestrun
