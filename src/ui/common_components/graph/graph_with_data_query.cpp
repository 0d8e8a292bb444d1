#include "ui/common_components/graph/graph_with_data_query.h"

#include <QAbstractButton>
#include <QPromise>
#include <QVBoxLayout>
#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

#include "core/common_components/graph/correlation_calculator.h"
#include "core/common_components/graph/graph_data_query_rules.h"
#include "core/graph/plot/series_builders/chart_series_factory.h"
#include "core/kernel/service_container.h"
#include "core/logging/kestrun_logger.h"
#include "ui/common_components/graph/graph_empty_face.h"
#include "ui/common_components/graph/graph_with_data_query_controller.h"
#include "ui/common_components/graph/mobile_graph_stats_frame.h"
#include "ui/common_components/graph/training_session_menu_entries.h"
#include "ui/kestrun_ui_library/common/kestrun_text.h"
#include "ui/kestrun_ui_library/kestrun_icon/kestrun_icons.h"
#include "ui/kestrun_ui_library/kestrun_widgets/graph/general/chart_legends.h"
#include "ui/kestrun_ui_library/kestrun_widgets/graph/general/plot_basic_graph_widget.h"
#include "ui/kestrun_ui_library/loading_indicator/loading_indicators.h"
#include "ui/kestrun_ui_library/theme/theme_manager.h"
#include "ui/shared/context_menu_defaults/default_context_menu_items.h"
#include "ui/shared/l10n/app_language.h"

namespace kestrun {
namespace {

QFuture<std::vector<KestrunMenuItem>> noEntries() {
  QPromise<std::vector<KestrunMenuItem>> done;
  done.start();
  done.addResult(std::vector<KestrunMenuItem>{});
  done.finish();
  return done.future();
}

QWidget* loadingFace() {
  auto* face = new QWidget;
  auto* layout = new QVBoxLayout(face);
  auto* spinner = new KestrunSpinner(KestrunSpinnerSize::medium);
  spinner->setMaximumWidth(200);
  layout->addStretch(1);
  layout->addWidget(spinner, 0, Qt::AlignCenter);
  layout->addStretch(1);
  return face;
}

QWidget* errorFace(const QString& message) {
  auto* face = new QWidget;
  face->setObjectName(QStringLiteral("graph-error-face"));
  auto* layout = new QVBoxLayout(face);
  layout->setSpacing(8);
  const QColor error = QColor::fromRgba(appTheme().scheme.error);
  KestrunTextOptions o;
  o.maxLines = 0;
  o.alignment = Qt::AlignHCenter | Qt::AlignTop;
  layout->addStretch(1);
  layout->addWidget(new GlyphLabel(glyph::circleAlert, 48, error), 0, Qt::AlignHCenter);
  layout->addWidget(new KestrunText(message, [] { return appTheme().text.titleSmall.withColor(appTheme().scheme.error); }, o));
  layout->addStretch(1);
  return face;
}

double coefficient(const Json& value) {
  return value.is_number() ? value.get<double>() : std::numeric_limits<double>::quiet_NaN();
}

}  // namespace

QFuture<std::vector<KestrunMenuItem>> trainingSessionMenuEntriesFor(QWidget* context, const Json& row) {
  if (auto entries = ServiceContainer::instance().tryFind<TrainingSessionMenuEntries>())
    return entries->build(context, row);
  return noEntries();
}

GraphWithDataQuery::GraphWithDataQuery(GraphWithDataQueryInputs inputs, GraphWidgetStateNotifier* notifier,
                                       QWidget* parent)
    : QWidget(parent), inputs_(std::move(inputs)), notifier_(notifier) {
  setObjectName(QStringLiteral("graph-with-data-query"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  if (notifier_) {
    connect(notifier_, &GraphWidgetStateNotifier::stateChanged, this, &GraphWithDataQuery::refresh);
  } else if (auto base = ServiceContainer::instance().tryFind<AbstractKestrunWidgetController>(inputs_.widgetId);
             (controller_ = std::dynamic_pointer_cast<GraphWithDataQueryController>(base))) {
    auto* c = controller_.get();
    for (auto signal : {&GraphWithDataQueryController::isLoadingChanged, &GraphWithDataQueryController::hasErrorChanged,
                        &GraphWithDataQueryController::errorMessageChanged, &GraphWithDataQueryController::hasDataChanged,
                        &GraphWithDataQueryController::configChanged, &GraphWithDataQueryController::dataChanged,
                        &GraphWithDataQueryController::dateRangeChanged,
                        &GraphWithDataQueryController::correlationDataChanged})
      connect(c, signal, this, &GraphWithDataQuery::refresh);
  } else {
    unavailable_ = true;
  }
  connect(&ThemeManager::instance(), &ThemeManager::themeChanged, this, [this] {
    built_ = false;
    refresh();
  });
  refresh();
}

GraphWithDataQuery::~GraphWithDataQuery() = default;

GraphWidgetViewState GraphWithDataQuery::readState() const {
  if (notifier_) return notifier_->state();
  GraphWidgetViewState s;
  if (!controller_) {
    s.hasError = true;
    s.errorMessage = kGraphStateUnavailableText;
    s.config = defaultGraphConfiguration(inputs_.widgetId);
    return s;
  }
  s.isLoading = controller_->isLoading();
  s.hasError = controller_->hasError();
  s.errorMessage = controller_->errorMessage();
  s.hasData = controller_->hasData();
  s.config = controller_->config();
  s.data = controller_->data();
  s.rangeStart = controller_->dateRange().start;
  s.rangeEnd = controller_->dateRange().end;
  s.correlationData = controller_->correlationData();
  return s;
}

void GraphWithDataQuery::refresh() {
  try {
    const GraphWidgetViewState state = readState();
    const GraphWidgetFace face = state.isLoading  ? GraphWidgetFace::loading
                                 : state.hasError ? GraphWidgetFace::error
                                 : state.hasData  ? GraphWidgetFace::chart
                                                  : GraphWidgetFace::empty;
    showFace(face, state);
  } catch (const std::exception& e) {
    getLogger().error("Graph widget could not show its state", e.what());
  }
}

void GraphWithDataQuery::setFaceWidget(QWidget* widget) {
  if (faceWidget_) faceWidget_->deleteLater();
  faceWidget_ = widget;
  graph_ = nullptr;
  frame_ = nullptr;
  if (widget) layout()->addWidget(widget);
}

void GraphWithDataQuery::showFace(GraphWidgetFace face, const GraphWidgetViewState& state) {
  if (face == GraphWidgetFace::chart) return showChart(state);
  const QString error = QString::fromStdString(state.errorMessage);
  if (built_ && face == face_ && (face == GraphWidgetFace::loading || (face == GraphWidgetFace::error && error == errorText_)))
    return;
  face_ = face;
  built_ = true;
  key_.clear();
  switch (face) {
    case GraphWidgetFace::loading:
      setFaceWidget(loadingFace());
      break;
    case GraphWidgetFace::error:
      errorText_ = error;
      setFaceWidget(errorFace(error));
      break;
    case GraphWidgetFace::empty: {
      const bool fi = isFinnish(this);
      const QString text = fi ? QStringLiteral("Ei tietoja tälle ajanjaksolle. Kokeile toista aikaväliä tai muokkaa widgettiä.")
                              : QStringLiteral("No data for this period. Try a different date range or edit the widget.");
      setFaceWidget(new GraphEmptyFace(text, fi ? QStringLiteral("Muokkaa widgettiä") : QStringLiteral("Edit widget"),
                                       inputs_.onEditWidget));
      break;
    }
    case GraphWidgetFace::chart:
      break;
  }
}

void GraphWithDataQuery::showChart(const GraphWidgetViewState& state) {
  PlotBasicGraphInputs in;
  in.configuration = state.config;
  in.configuration.showLegend = false;
  in.series = state.data;
  in.animate = false;
  in.startDate = state.rangeStart;
  in.endDate = state.rangeEnd;
  in.onTouchDown = inputs_.onTouchDown;
  in.onTouchUp = inputs_.onTouchUp;
  in.onHoverControllerCreated = inputs_.onHoverControllerCreated;
  in.onHover = inputs_.onHover;
  in.featureConfig.useMobileInspect = inputs_.mobileInspect;
  in.featureConfig.inspectLabel = isFinnish(this) ? QStringLiteral("Tarkastelu") : QStringLiteral("Inspect");
  const XAxisType axis = state.config.xAxisType;
  in.featureConfig.contextMenuItemsBuilder = [axis](QWidget* context, const GraphContextMenuData& data) {
    return contextMenuItems(context, data, axis);
  };
  in.correlationData = correlationDisplayData(state.correlationData, state.data, this);
  in.inspectController = inputs_.inspectController;
  in.title = inputs_.title;

  const std::string key = graphIdentityKey(state.config);
  const bool hasRows = std::any_of(in.series.begin(), in.series.end(), [](const auto& s) { return !s.seriesData.empty(); });
  QWidget* graphWidget = nullptr;
  if (built_ && face_ == GraphWidgetFace::chart && key == key_ && graph_ && graph_->chart() && hasRows) {
    // Same identity: the chart keeps its cursor and inspect state.
    graph_->chart()->setInputs(std::move(in));
    graphWidget = graph_;
    graphWidget->setParent(nullptr);
  } else {
    graphWidget = new MultiTypeGraphWidget(std::move(in));
  }
  auto* graph = static_cast<MultiTypeGraphWidget*>(graphWidget);
  auto* frame = new MobileGraphStatsFrame(graph, state.data, state.config.showLegend);
  setFaceWidget(frame);
  graph_ = graph;
  frame_ = frame;
  face_ = GraphWidgetFace::chart;
  key_ = key;
  built_ = true;
}

QString GraphWithDataQuery::emptyText() const {
  auto* face = qobject_cast<GraphEmptyFace*>(faceWidget_);
  return face ? face->text() : QString();
}

QAbstractButton* GraphWithDataQuery::editButton() const {
  auto* face = qobject_cast<GraphEmptyFace*>(faceWidget_);
  return face ? face->button() : nullptr;
}

MobileGraphStatsFrame* GraphWithDataQuery::statsFrame() const { return frame_; }

PlotBasicGraphWidget* GraphWithDataQuery::chart() const { return graph_ ? graph_->chart() : nullptr; }

std::string GraphWithDataQuery::graphIdentityKey(const GraphConfiguration& c) {
  auto b = [](bool v) { return std::string(v ? "true" : "false"); };
  std::string keys;
  for (size_t i = 0; i < c.differenceSeriesKeys.size(); ++i) keys += (i ? "," : "") + c.differenceSeriesKeys[i];
  return c.id + "_" + b(c.startYAxisFromZero) + "_" + b(c.showLegend) + "_" + b(c.periodOverPeriodComparison) + "_" +
         b(c.fillBetweenPeriodOverPeriod) + "_" + keys + "_" + b(c.showCorrelations);
}

std::optional<CorrelationDisplayData> GraphWithDataQuery::correlationDisplayData(
    const Json& map, const std::vector<KestrunVariableWithData>& series, const QWidget* context) {
  if (!map.is_object() || map.empty()) return std::nullopt;
  CorrelationDisplayData d;
  if (auto it = map.find("correlationMatrix"); it != map.end() && it->is_object())
    for (auto row = it->begin(); row != it->end(); ++row) {
      InsertionOrderedMap<double> values;
      if (row.value().is_object())
        for (auto cell = row.value().begin(); cell != row.value().end(); ++cell) values.set(cell.key(), coefficient(cell.value()));
      d.correlationMatrix.set(row.key(), std::move(values));
    }
  if (auto it = map.find("selectedMetrics"); it != map.end() && it->is_array())
    for (const auto& m : *it)
      if (m.is_string()) d.selectedMetrics.push_back(m.get<std::string>());
  if (auto it = map.find("variableColors"); it != map.end() && it->is_object())
    for (auto c = it->begin(); c != it->end(); ++c)
      if (c.value().is_number_integer()) d.variableColors.set(c.key(), c.value().get<ArgbColor>());
  if (auto it = map.find("allVariableNames"); it != map.end() && it->is_array())
    for (const auto& n : *it)
      if (n.is_string()) d.allVariableNames.push_back(n.get<std::string>());
  // The card shows each series in the colour it is drawn in now (the theme may have changed since the fetch).
  const auto colors = activeChartThemeColors(context);
  for (const auto& s : series) {
    const std::string name = getVariableDisplayName(s.variable);
    if (d.variableColors.contains(name)) d.variableColors.set(name, resolveSeriesColor(s.variable, colors));
  }
  return d;
}

QFuture<std::vector<KestrunMenuItem>> GraphWithDataQuery::contextMenuItems(QWidget* context,
                                                                           const GraphContextMenuData& data,
                                                                           XAxisType xAxisType) {
  const GraphMenuResolution menu = resolveGraphMenuFromData(data.dataPoints, xAxisType, data.xValue);
  switch (menu.kind) {
    case GraphMenuKind::trainingSession:
      return trainingSessionMenuEntriesFor(context, *menu.row);
    case GraphMenuKind::dateMenu: {
      auto services = ServiceContainer::instance().tryFind<DayRecordsServices>();
      return getKestrunContextMenuItemsDefault(*menu.date, context, services ? *services : DayRecordsServices{});
    }
    case GraphMenuKind::none:
      break;
  }
  return noEntries();
}

}  // namespace kestrun
