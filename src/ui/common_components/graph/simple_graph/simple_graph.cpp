#include "ui/common_components/graph/simple_graph/simple_graph.h"

#include <QLabel>
#include <QVBoxLayout>

#include "core/logging/kestrun_logger.h"
#include "ui/common_components/graph/simple_graph/simple_graph_chart.h"
#include "ui/kestrun_ui_library/theme/theme_manager.h"

namespace kestrun {
namespace {

QLabel* centredText(const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setAlignment(Qt::AlignCenter);
  label->setWordWrap(true);
  return label;
}

QVBoxLayout* boxLayout(QWidget* box, double height) {
  box->setFixedHeight(static_cast<int>(height));
  auto* layout = new QVBoxLayout(box);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  return layout;
}

}  // namespace

SimpleGraphPlot::SimpleGraphPlot(SimpleGraphInputs inputs, QWidget* parent) : QWidget(parent), inputs_(std::move(inputs)) {
  setObjectName(QStringLiteral("simple-graph-plot"));
  auto* layout = boxLayout(this, inputs_.height);
  if (inputs_.data.points.empty() || inputs_.data.yField.empty() ||
      !simpleGraphScale(inputs_.data.points, inputs_.type)) {
    message_ = centredText(QStringLiteral("No data to display"), this);
    layout->addWidget(message_);
    return;
  }
  if (!inputs_.title.isEmpty()) {
    auto* title = new QLabel(inputs_.title, this);
    title->setAlignment(Qt::AlignCenter);
    title->setFont(appTheme().text.labelLarge.font());
    layout->addWidget(title);
    layout->addSpacing(8);
  }
  chart_ = new SimpleGraphChart(inputs_.data, inputs_.type, inputs_.xLabelFormatter, this);
  layout->addWidget(chart_, 1);
}

QString SimpleGraphPlot::messageText() const { return message_ ? message_->text() : QString(); }

SimpleGraph::SimpleGraph(SimpleGraphInputs inputs, QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("simple-graph"));
  auto* layout = boxLayout(this, inputs.height);
  QString message;
  if (inputs.data.points.empty()) {
    message = QStringLiteral("No data to display");
  } else if (inputs.data.yField.empty()) {
    message = QStringLiteral("No field to display");
  } else {
    try {
      plot_ = new SimpleGraphPlot(std::move(inputs), this);
      layout->addWidget(plot_);
      return;
    } catch (const std::exception& e) {
      getLogger().error("Error displaying chart", e.what());
      message = QStringLiteral("Error displaying chart: ") + QString::fromUtf8(e.what());
    }
  }
  message_ = centredText(message, this);
  layout->addWidget(message_);
}

QString SimpleGraph::messageText() const { return message_ ? message_->text() : QString(); }

}  // namespace kestrun
