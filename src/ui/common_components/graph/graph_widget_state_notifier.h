#pragma once
// What a chart tile's view draws from when its tile provides the state: a copy of the tile's data-query
// controller state that notifies on every change. The dashboard tile implements it; without one the view
// reads the controller itself.
#include <QObject>
#include <optional>
#include <string>
#include <vector>
#include <nlohmann/json.hpp>

#include "core/graph/graph_configuration.h"
#include "core/kernel/date_time.h"
#include "core/widget_spec/kestrun_variable.h"

namespace kestrun {

struct GraphWidgetViewState {
  bool isLoading = false;
  bool hasData = false;
  bool hasError = false;
  std::string errorMessage{};
  GraphConfiguration config{};
  std::vector<KestrunVariableWithData> data{};
  std::optional<DateTime> rangeStart{}, rangeEnd{};
  Json correlationData = Json::object();
};

class GraphWidgetStateNotifier : public QObject {
  Q_OBJECT
 public:
  using QObject::QObject;
  virtual const GraphWidgetViewState& state() const = 0;

 signals:
  void stateChanged();
};

}  // namespace kestrun
