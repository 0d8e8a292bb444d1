#pragma once
// The general chart of the app: every dashboard graph and graph card draws its series through it. Given a
// chart configuration and its series it processes them, builds the line and bar plots with their axes
// (bars on date-like axes on common slots), and lays out by its height the plot with cursor and tooltip
// card, the table or inline legend, the floating title, the correlation card, the inspect layer and pill,
// and the context menu at the cursor. The series are processed only when the inputs change.
#include <QFuture>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

#include "core/graph/plot/chart_chrome_density.h"
#include "core/graph/plot/chart_correlation_display.h"
#include "core/graph/plot/general_chart_build.h"
#include "core/graph/plot/models/plot_spec.h"
#include "ui/kestrun_ui_library/common/components/dashboard/chart_inspect_scope.h"
#include "ui/kestrun_ui_library/context_menu/kestrun_menu_item.h"

class QLabel;

namespace kestrun {

class ChartHoverController;
class ChartInspectController;
class ChartInspectGestureLayer;
class ChartInspectActiveIndicator;
class CorrelationOverlay;
class GraphFloatingTitle;
class InlineGraphLegend;
class PlotChartStack;
class RichLegendWidget;

// Optional interaction features of a chart.
struct GraphFeatureConfig {
  bool useMobileInspect = false;  // taps and long presses place the cursor instead of pointer hover
  QString inspectLabel = QStringLiteral("Inspect");
  // The context menu's entries for the rows at the cursor; none: the chart has no context menu.
  std::function<QFuture<std::vector<KestrunMenuItem>>(QWidget* context, const GraphContextMenuData& data)>
      contextMenuItemsBuilder{};
};

struct PlotBasicGraphInputs {
  GraphConfiguration configuration{};
  std::vector<KestrunVariableWithData> series{};
  bool animate = false;
  std::optional<DateTime> startDate{}, endDate{};
  std::function<void()> onTouchDown{}, onTouchUp{};
  std::function<void(ChartHoverController&)> onHoverControllerCreated{};
  // The chart's own cursor moved: x as the rest of the app knows it (epoch ms on time axes, also for bars
  // on slots).
  std::function<void(double x, double y)> onHover{};
  GraphFeatureConfig featureConfig{};
  std::optional<CorrelationDisplayData> correlationData{};
  ChartInspectController* inspectController = nullptr;  // shared by the caller; never deleted here
  std::optional<QString> title{};
};

class ChartEmptyState : public QWidget {
  Q_OBJECT

 public:
  // `iconSide`: the side of the bike picture for the height available.
  ChartEmptyState(QString text, std::function<double(double height)> iconSide, QWidget* parent = nullptr);
  QString text() const { return text_; }
  double iconSide() const;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  QString text_;
  std::function<double(double)> iconSideFor_;
  QWidget* icon_;
  QLabel* label_;
};

class PlotBasicGraphWidget : public QWidget, public ChartInspectScope {
  Q_OBJECT

 public:
  explicit PlotBasicGraphWidget(PlotBasicGraphInputs inputs, QWidget* parent = nullptr);
  ~PlotBasicGraphWidget() override;

  // New inputs: everything is built again.
  void setInputs(PlotBasicGraphInputs inputs);
  const PlotBasicGraphInputs& inputs() const { return inputs_; }

  ChartHoverController& hoverController() const { return *hover_; }
  // The caller's inspect controller, else the chart's own (made on first need); null without mobile inspect.
  ChartInspectController* inspectController();
  bool isInspectActive() const override;

  const GeneralChartBuild& build() const { return build_; }
  const ChartChromeLayout& chrome() const { return chrome_; }
  const PlotSpec& plotSpec() const;
  size_t processRuns() const { return processRuns_; }  // how often the series went through the processor
  double layoutHeight() const { return layoutHeight_; }

  // The pieces of the current layout (null when not shown).
  ChartEmptyState* emptyState() const { return empty_; }
  PlotChartStack* chartStack() const { return stack_; }
  RichLegendWidget* richLegend() const { return richLegend_; }
  InlineGraphLegend* inlineLegend() const { return inlineLegend_; }
  GraphFloatingTitle* floatingTitle() const { return title_; }
  CorrelationOverlay* correlationOverlay() const { return correlation_; }
  ChartInspectGestureLayer* gestureLayer() const { return gestures_; }
  ChartInspectActiveIndicator* inspectIndicator() const { return pill_; }
  QWidget* stackArea() const { return stackArea_; }

  // Opens the context menu for the rows at the cursor at a global position (the zero point: half across
  // and 35 % down the chart); nothing without a menu builder, a cursor on data or entries.
  void openContextMenuAtHighlight(QPointF globalPos);

  QSize sizeHint() const override { return {600, static_cast<int>(kUnboundedChartHeight)}; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  // A theme change keeps the processed series: only their colours and the plot change.
  void rebuild(bool reprocess = true);
  void relayout();
  void layoutChrome(double width, double height);
  void layoutStack();
  void clearChildren();
  void notifyHover(double x, double y);
  void onInspectModeChanged();
  bool mobileInspect() const { return inputs_.featureConfig.useMobileInspect; }
  bool hasTitle() const { return inputs_.title && !inputs_.title->isEmpty(); }

  PlotBasicGraphInputs inputs_;
  std::unique_ptr<ChartHoverController> hover_;
  std::unique_ptr<ChartInspectController> ownInspect_;
  QPointer<ChartInspectController> listenedInspect_;
  GeneralChartBuild build_;
  ChartChromeLayout chrome_{};
  std::optional<ChartChromeLayout> builtChrome_;
  size_t processRuns_ = 0;
  double layoutHeight_ = 0;
  std::shared_ptr<const StaticChartThemeColors> colors_;

  ChartEmptyState* empty_ = nullptr;
  QWidget* stackArea_ = nullptr;
  PlotChartStack* stack_ = nullptr;
  RichLegendWidget* richLegend_ = nullptr;
  InlineGraphLegend* inlineLegend_ = nullptr;
  GraphFloatingTitle* title_ = nullptr;
  CorrelationOverlay* correlation_ = nullptr;
  ChartInspectGestureLayer* gestures_ = nullptr;
  ChartInspectActiveIndicator* pill_ = nullptr;
};

// The chart view of the graph widgets: the empty state when there are no series or no series has rows,
// else the general chart.
class MultiTypeGraphWidget : public QWidget {
  Q_OBJECT

 public:
  explicit MultiTypeGraphWidget(PlotBasicGraphInputs inputs, QWidget* parent = nullptr);
  PlotBasicGraphWidget* chart() const { return chart_; }
  ChartEmptyState* emptyState() const { return empty_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  PlotBasicGraphWidget* chart_ = nullptr;
  ChartEmptyState* empty_ = nullptr;
};

}  // namespace kestrun
