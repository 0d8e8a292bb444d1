#pragma once
// A simple bar graph of one metric that runs its own query: loading, error, the graph, or an empty state.
// Queries when created and whenever its metric, range or filters change; a result that comes after the view
// was closed or after a newer query started is dropped.
#include <QFuture>
#include <QWidget>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/common/date_time_range.h"
#include "core/common_components/graph/simple_graph/simple_graph_data.h"
#include "core/widget_spec/kestrun_filter.h"
#include "ui/common_components/graph/graph_with_data_query_controller.h"

namespace kestrun {

class SimpleGraph;

struct SimpleGraphQueryInputs {
  std::string metric{};
  DateTimeRange dateRange{};
  QString title{};
  std::optional<std::vector<KestrunFilter>> filters{};
};

class SimpleGraphWithQuery : public QWidget {
  Q_OBJECT
 public:
  enum class Face { loading, error, graph, empty };

  // `query`: none runs the metric engine on the worker pool.
  explicit SimpleGraphWithQuery(SimpleGraphQueryInputs inputs,
                                std::function<QFuture<std::vector<Json>>(const GraphMetricQueryRequest&)> query = {},
                                QWidget* parent = nullptr);

  // Queries again when the metric, the range or the filters differ.
  void setInputs(SimpleGraphQueryInputs inputs);
  Face face() const { return face_; }
  const std::optional<SimpleGraphData>& graphData() const { return graphData_; }
  const QString& errorMessage() const { return errorMessage_; }
  SimpleGraph* graph() const;

 private:
  void fetchData();
  void showFace(Face face);

  SimpleGraphQueryInputs inputs_;
  std::function<QFuture<std::vector<Json>>(const GraphMetricQueryRequest&)> query_;
  Face face_ = Face::loading;
  std::optional<SimpleGraphData> graphData_;
  QString errorMessage_;
  QWidget* faceWidget_ = nullptr;
  uint64_t generation_ = 0;
};

}  // namespace kestrun
