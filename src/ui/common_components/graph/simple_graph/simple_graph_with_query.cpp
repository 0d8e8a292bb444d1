#include "ui/common_components/graph/simple_graph/simple_graph_with_query.h"

#include <QUnhandledException>
#include <QVBoxLayout>
#include <nlohmann/json.hpp>

#include "core/logging/kestrun_logger.h"
#include "ui/common_components/graph/graph_empty_face.h"
#include "ui/common_components/graph/simple_graph/simple_graph.h"
#include "ui/kestrun_ui_library/kestrun_widgets/status/kestrun_error_state.h"
#include "ui/kestrun_ui_library/loading_indicator/loading_indicators.h"

namespace kestrun {
namespace {

std::string failureText(std::exception_ptr error) {
  try {
    std::rethrow_exception(error);
  } catch (const QUnhandledException& wrapped) {
    return wrapped.exception() ? failureText(wrapped.exception()) : "unknown error";
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "unknown error";
  }
}

}  // namespace

SimpleGraphWithQuery::SimpleGraphWithQuery(SimpleGraphQueryInputs inputs,
                                           std::function<QFuture<std::vector<Json>>(const GraphMetricQueryRequest&)> query,
                                           QWidget* parent)
    : QWidget(parent), inputs_(std::move(inputs)), query_(std::move(query)) {
  setObjectName(QStringLiteral("simple-graph-with-query"));
  if (!query_) query_ = GraphWithDataQueryServices::standard().query;
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  fetchData();
}

void SimpleGraphWithQuery::setInputs(SimpleGraphQueryInputs inputs) {
  const bool changed = inputs.metric != inputs_.metric || !(inputs.dateRange == inputs_.dateRange) ||
                       inputs.filters != inputs_.filters;
  inputs_ = std::move(inputs);
  if (changed) fetchData();
}

SimpleGraph* SimpleGraphWithQuery::graph() const { return qobject_cast<SimpleGraph*>(faceWidget_); }

void SimpleGraphWithQuery::fetchData() {
  const uint64_t generation = ++generation_;
  errorMessage_.clear();
  showFace(Face::loading);
  auto fail = [this](const std::string& error) {
    getLogger().error("Error fetching graph data", error);
    errorMessage_ = QStringLiteral("Failed to load graph data: ") + QString::fromStdString(error);
    showFace(Face::error);
  };
  GraphMetricQueryRequest request;
  request.metrics = {inputs_.metric};
  request.range = inputs_.dateRange;
  request.options.filters = inputs_.filters;
  request.options.performDateCombining = true;
  QFuture<std::vector<Json>> rows;
  try {
    rows = query_(request);
  } catch (...) {
    return fail(failureText(std::current_exception()));
  }
  rows.then(this,
            [this, generation, fail](QFuture<std::vector<Json>> done) {
              if (generation != generation_) return;
              try {
                const std::vector<Json> result = done.result();
                if (result.empty()) {
                  graphData_.reset();
                  return showFace(Face::empty);
                }
                graphData_ = SimpleGraphData{simpleGraphPointsFromRows(result, inputs_.metric), "date", inputs_.metric};
                showFace(graphData_->points.empty() ? Face::empty : Face::graph);
              } catch (...) {
                fail(failureText(std::current_exception()));
              }
            })
      .onCanceled(this, [this, generation, fail] {
        if (generation == generation_) fail("the query was cancelled");
      });
}

void SimpleGraphWithQuery::showFace(Face face) {
  face_ = face;
  if (faceWidget_) faceWidget_->deleteLater();
  QWidget* widget = nullptr;
  switch (face) {
    case Face::loading: {
      widget = new QWidget;
      auto* l = new QVBoxLayout(widget);
      auto* spinner = new KestrunSpinner(KestrunSpinnerSize::medium);
      spinner->setMaximumWidth(200);
      l->addStretch(1);
      l->addWidget(spinner, 0, Qt::AlignCenter);
      l->addStretch(1);
      break;
    }
    case Face::error:
      widget = new KestrunErrorText(errorMessage_);
      break;
    case Face::graph: {
      SimpleGraphInputs in;
      in.data = *graphData_;
      in.height = 400;
      in.title = inputs_.title;
      in.xLabelFormatter = createDateOnlyFormatter();
      in.type = SimpleGraphType::bar;
      widget = new SimpleGraph(std::move(in));
      break;
    }
    case Face::empty:
      widget = new GraphEmptyFace(QStringLiteral("No data to display. Check your filters and time range."));
      break;
  }
  faceWidget_ = widget;
  layout()->addWidget(widget);
}

}  // namespace kestrun
