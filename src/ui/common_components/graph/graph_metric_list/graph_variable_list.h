#pragma once
// The metrics of one chart as a column of selectors, each turned into operations on the whole list: the
// desktop row from 900 pixels of width, the compact card below (or the form the owner asks for). It keeps
// nothing: the owner passes the new list back after every change.
#include <QWidget>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "ui/common_components/graph/graph_metric_list/graph_selector_types.h"

namespace kestrun {

class GraphDataSelector;
class SelectorColumn;

class GraphVariableList : public QWidget {
  Q_OBJECT
 public:
  struct Callbacks {
    std::function<void(const std::vector<KestrunVariable>&)> onChanged;
    std::function<void(const KestrunVariable&)> onMoveUp;
    std::function<void(const KestrunVariable&)> onMoveDown;
    std::function<void(const std::string& key)> onClearTimeRange;
    std::function<void(const KestrunVariable&)> onCopy;
  };
  GraphVariableList(std::vector<KestrunVariable> variables, GraphConfiguration graphConfiguration,
                    std::optional<KestrunTimeRange> graphTimeRange, Callbacks callbacks,
                    GraphSelectorServicesPtr services = nullptr, QWidget* parent = nullptr);

  void setVariables(std::vector<KestrunVariable> variables, GraphConfiguration graphConfiguration,
                    std::optional<KestrunTimeRange> graphTimeRange);
  void setCallbacks(Callbacks callbacks);
  // A form for every width (the phone graph card asks for `mobile`); none: by width.
  void setLayoutOverride(std::optional<VariableSelectorLayoutType> layout);
  VariableSelectorLayoutType layoutType() const { return layout_; }
  const std::vector<GraphDataSelector*>& selectors() const;

 protected:
  void resizeEvent(QResizeEvent* e) override;

 private:
  void refresh();

  std::vector<KestrunVariable> variables_;
  GraphConfiguration configuration_;
  std::optional<KestrunTimeRange> timeRange_;
  Callbacks callbacks_;
  std::optional<VariableSelectorLayoutType> override_;
  VariableSelectorLayoutType layout_ = VariableSelectorLayoutType::desktop;
  bool laidOut_ = false;
  SelectorColumn* column_;
};

}  // namespace kestrun
