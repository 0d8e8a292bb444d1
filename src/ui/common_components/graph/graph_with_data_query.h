#pragma once
// The chart view of a dashboard chart tile: from the tile's state (or its data-query controller) it shows a
// spinner while loading, the error, the chart with the series statistics under it, or an empty state that
// invites a different range or an edit. It also decides which context menu a chart point offers and turns
// the controller's correlation data into what the chart's correlation card shows.
#include <QFuture>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>
#include <string>

#include "core/graph/plot/chart_correlation_display.h"
#include "core/graph/plot/general_chart_build.h"
#include "ui/common_components/graph/graph_widget_state_notifier.h"
#include "ui/kestrun_ui_library/context_menu/kestrun_menu_item.h"

class QAbstractButton;

namespace kestrun {

class ChartHoverController;
class ChartInspectController;
class GraphWithDataQueryController;
class MobileGraphStatsFrame;
class MultiTypeGraphWidget;
class PlotBasicGraphWidget;

struct GraphWithDataQueryInputs {
  std::string widgetId{};
  std::optional<QString> title{};
  std::function<void()> onTouchDown{}, onTouchUp{};
  std::function<void(ChartHoverController&)> onHoverControllerCreated{};
  std::function<void(double x, double y)> onHover{};
  ChartInspectController* inspectController = nullptr;  // the tile's; never deleted here
  bool mobileInspect = false;
  std::function<void()> onEditWidget{};  // none: the empty state offers no edit button
};

enum class GraphWidgetFace { loading, error, chart, empty };

inline constexpr const char* kGraphStateUnavailableText = "Graph state unavailable.";

class GraphWithDataQuery : public QWidget {
  Q_OBJECT

 public:
  // The state comes from `notifier` when given, else from the controller registered under the widget id.
  explicit GraphWithDataQuery(GraphWithDataQueryInputs inputs, GraphWidgetStateNotifier* notifier = nullptr,
                              QWidget* parent = nullptr);
  ~GraphWithDataQuery() override;

  GraphWidgetFace face() const { return face_; }
  QWidget* faceWidget() const { return faceWidget_; }
  const std::string& identityKey() const { return key_; }
  QString errorText() const { return errorText_; }
  QString emptyText() const;
  QAbstractButton* editButton() const;
  MobileGraphStatsFrame* statsFrame() const;
  MultiTypeGraphWidget* graph() const { return graph_; }
  PlotBasicGraphWidget* chart() const;

  // The chart's identity: configuration id, start-from-zero, legend, period comparison and its fill, the
  // difference keys joined with commas and the correlation switch, joined with underscores.
  static std::string graphIdentityKey(const GraphConfiguration& config);
  // None for an empty map; missing keys give empty parts. Colours are those the series are drawn in.
  static std::optional<CorrelationDisplayData> correlationDisplayData(const Json& correlationData,
                                                                      const std::vector<KestrunVariableWithData>& series,
                                                                      const QWidget* context = nullptr);
  // The entries at a chart point: the session's menu on a record axis, the day's menu on a date axis, else none.
  static QFuture<std::vector<KestrunMenuItem>> contextMenuItems(QWidget* context, const GraphContextMenuData& data,
                                                                XAxisType xAxisType);

 private:
  void refresh();
  GraphWidgetViewState readState() const;
  void showFace(GraphWidgetFace face, const GraphWidgetViewState& state);
  void showChart(const GraphWidgetViewState& state);
  void setFaceWidget(QWidget* widget);

  GraphWithDataQueryInputs inputs_;
  QPointer<GraphWidgetStateNotifier> notifier_;
  std::shared_ptr<GraphWithDataQueryController> controller_;
  bool unavailable_ = false;
  GraphWidgetFace face_ = GraphWidgetFace::loading;
  QWidget* faceWidget_ = nullptr;
  MultiTypeGraphWidget* graph_ = nullptr;
  MobileGraphStatsFrame* frame_ = nullptr;
  std::string key_;
  QString errorText_;
  bool built_ = false;
};

}  // namespace kestrun
