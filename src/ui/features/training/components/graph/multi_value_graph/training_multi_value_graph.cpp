#include "ui/features/training/components/graph/multi_value_graph/training_multi_value_graph.h"

#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QPropertyAnimation>
#include <QResizeEvent>
#include <QTimer>
#include <QVBoxLayout>

#include "core/features/training/components/graph/multi_value_graph/multi_value_graph_data.h"
#include "core/features/training/notifiers/graph_settings_notifier.h"
#include "core/features/training/notifiers/session_selection_notifier.h"
#include "core/features/explorer/session_explorer_state.h"
#include "core/logging/kestrun_logger.h"
#include "core/settings/athlete/athlete_settings_repository.h"
#include "ui/features/training/components/graph/multi_value_graph/training_graph_toolbar.h"
#include "ui/features/training/components/graph/multi_value_graph/training_multi_value_graph_mobile.h"
#include "ui/features/training/components/graph/multi_value_graph/training_multi_value_multi_graph_plot.h"
#include "ui/features/training/components/graph/multi_value_graph/training_multi_value_single_graph_plot.h"
#include "ui/features/training/components/graph/selection/training_selection_stats_card.h"
#include "ui/features/training/details/run_off_ui_thread.h"
#include "ui/features/training/details/training_session_details_controller.h"
#include "ui/kestrun_ui_library/button/kestrun_buttons.h"
#include "ui/kestrun_ui_library/kestrun_icon/kestrun_icon_svg.h"
#include "ui/kestrun_ui_library/kestrun_icon/kestrun_icons.h"
#include "ui/shared/utils/app_device_class.h"

namespace kestrun {

namespace {

// Fills its parent; the chart of the current layout mode goes inside.
class GraphChartArea : public QWidget {
 public:
  using QWidget::QWidget;

 protected:
  void resizeEvent(QResizeEvent* event) override {
    QWidget::resizeEvent(event);
    for (auto* child : findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
      if (!child->property("chartOverlay").toBool()) child->setGeometry(rect());
  }
};

}  // namespace

TrainingMultiValueGraph::TrainingMultiValueGraph(TrainingMultiValueGraphInputs inputs, GraphSettingsNotifier& settings,
                                                 SessionSelectionNotifier& selection, QWidget* parent)
    : QWidget(parent), in_(std::move(inputs)), settings_(&settings), selection_(&selection) {
  setObjectName(QStringLiteral("trainingMultiValueGraph"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  area_ = new GraphChartArea(this);
  column->addWidget(area_, 1);
  noData_ = new QLabel(QStringLiteral("No chart data"), area_);
  noData_->setAlignment(Qt::AlignCenter);
  noData_->hide();
  compact_ = isAppMobileSize(this);
  rows_ = std::make_shared<const std::vector<MultiValueGraphRow>>(MultiValueGraphData::prepareChartData(in_.session));
  if (!compact_) {
    column->insertWidget(0, new TrainingGraphToolbar(*this, settings, this));
  } else {
    QPointer<TrainingMultiValueGraph> self(this);
    auto* sheetButton = new KestrunIconButton(glyph::settings, [self] {
      if (!self || !self->settings_) return;
      const auto redraw = [self] { if (self) self->refresh(); };
      TrainingMultiValueGraphMobile::openVariableSelectionSheet(self, *self->settings_, redraw, self->yAxisSides_)
          .then(self, redraw);
    }, KestrunIconButton::Options{});
    sheetButton->setObjectName(QStringLiteral("graphVariableSheetButton"));
    column->insertWidget(0, sheetButton, 0, Qt::AlignRight);
  }
  auto* card = new TrainingSelectionStatsCard(*this, settings, selection, this);
  card->setMaximumHeight(220);
  column->insertWidget(1, card);
  if (!compact_) new TrainingSelectionActions(*this, selection, area_);
  connect(&settings, &GraphSettingsNotifier::changed, this, &TrainingMultiValueGraph::rebuildCharts);
  connect(&selection, &SessionSelectionNotifier::changed, this, &TrainingMultiValueGraph::rebuildCharts);
  if (in_.controller) {
    // Zone bands appear once the page controller has the athlete settings and the optimal zone.
    connect(in_.controller, &TrainingSessionDetailsController::athleteSettingsChanged, this,
            &TrainingMultiValueGraph::rebuildCharts);
    connect(in_.controller, &TrainingSessionDetailsController::optimalZoneChanged, this,
            &TrainingMultiValueGraph::rebuildCharts);
  }
  // After the first frame: the variables, the default selection and the explorer's time span.
  QTimer::singleShot(0, this, &TrainingMultiValueGraph::startUp);
}

TrainingMultiValueGraph::~TrainingMultiValueGraph() = default;

void TrainingMultiValueGraph::startUp() {
  if (startedUp_ || !settings_) return;
  startedUp_ = true;
  const auto& rows = *rows_;
  if (rows.empty()) {
    rebuildCharts();
    return;
  }
  try {
    if (auto explorer = ServiceContainer::instance().tryFind<SessionExplorerState>()) {
      explorer->setSessionStartTime(in_.graphId, rows.front().timestamp);
      explorer->setSessionEndTime(in_.graphId, rows.back().timestamp);
    }
  } catch (const std::exception&) {
    LogManager::logger().debug("SessionExplorerState not available for graph coordination");
  }
  const auto available = MultiValueGraphData::availableVariables(in_.session);
  const auto selection = SessionChartLogic::defaultSelection(available);
  if (selection.speedOnRight) yAxisSides_["speed"] = YAxisSide::right;
  // One drawing with the default selection, not one per step.
  applyingStartUp_ = true;
  settings_->setAvailableMetrics(available);
  settings_->setUnselectedMetrics(selection.unselected);
  applyingStartUp_ = false;
  rebuildCharts();
}

void TrainingMultiValueGraph::setSession(const TrainingSession& session) {
  in_.session = session;
  rows_ = std::make_shared<const std::vector<MultiValueGraphRow>>(MultiValueGraphData::prepareChartData(in_.session));
  rebuildCharts();
}

void TrainingMultiValueGraph::setLapColors(std::vector<Argb> colors) {
  in_.lapColors = std::move(colors);
  rebuildCharts();
}

int TrainingMultiValueGraph::mainGraphHeight() const {
  if (!settings_) return 400;
  return SessionChartLogic::mainGraphHeight(settings_->showMultipleGraphs(), settings_->visibleMetrics().size());
}

QString TrainingMultiValueGraph::formatTooltipValue(const std::string& variable, double value) {
  return QString::fromStdString(SessionChartLogic::formatTooltipValue(variable, value));
}

void TrainingMultiValueGraph::syncPlotXRange(const std::vector<MultiValueGraphRow>& rows) {
  if (rows.empty()) return;
  if (!plotXRange_) plotXRange_.emplace(rows.front().x, rows.back().x);
  else plotXRange_->updateDataBounds(rows.front().x, rows.back().x);
}

void TrainingMultiValueGraph::zoomIn() {
  if (rows_->empty()) return;
  syncPlotXRange(*rows_);
  plotXRange_->zoomIn();
  rebuildCharts();
}

void TrainingMultiValueGraph::zoomOut() {
  if (!plotXRange_) return;
  plotXRange_->zoomOut();
  rebuildCharts();
}

void TrainingMultiValueGraph::resetZoom() {
  if (plotXRange_) plotXRange_->reset();
  rebuildCharts();
}

SessionChartInputs TrainingMultiValueGraph::chartInputs(const std::string& idSuffix) {
  SessionChartInputs c;
  c.rows = rows_;
  c.startTime = rows_->front().timestamp;
  c.session = &in_.session;
  c.lapColors = in_.lapColors;
  c.visibleVariables = settings_->visibleMetrics();
  c.axisSides = yAxisSides_;
  c.selectionStart = selection_->selectionStart();
  c.selectionEnd = selection_->selectionEnd();
  c.trimStart = in_.trimStart;
  c.trimEnd = in_.trimEnd;
  c.onHover = in_.onCurrentTimeChanged;
  c.controller = in_.controller;
  c.settings = settings_;
  c.zoom = plotXRange_ ? &*plotXRange_ : nullptr;
  c.compact = compact_;
  c.sync = in_.syncService;
  if (in_.syncChartIdPrefix) c.chartId = *in_.syncChartIdPrefix + idSuffix;
  return c;
}

void TrainingMultiValueGraph::rebuildCharts() {
  try {
    if (!settings_ || !selection_ || !startedUp_ || applyingStartUp_) return;
    if (rows_->empty()) {
      delete single_;
      delete multi_;
      single_ = nullptr;
      multi_ = nullptr;
      noData_->setGeometry(area_->rect());
      noData_->show();
      emit chartsRebuilt();
      return;
    }
    noData_->hide();
    syncPlotXRange(*rows_);
    if (settings_->showMultipleGraphs()) {
      auto inputs = chartInputs("_multi");
      if (multi_) {
        multi_->setInputs(std::move(inputs));
      } else {
        QWidget* old = single_;
        single_ = nullptr;
        multi_ = new TrainingMultiValueMultiGraphPlot(std::move(inputs), area_);
        multi_->setGeometry(area_->rect());
        multi_->show();
        crossFadeFrom(old);
      }
    } else {
      auto inputs = chartInputs("_single");
      if (single_) {
        single_->setInputs(std::move(inputs));
      } else {
        QWidget* old = multi_;
        multi_ = nullptr;
        single_ = new TrainingMultiValueSingleGraphPlot(std::move(inputs), area_);
        single_->setGeometry(area_->rect());
        single_->show();
        crossFadeFrom(old);
      }
    }
    emit chartsRebuilt();
  } catch (const std::exception& e) {
    LogManager::logger().error("The session graph could not be drawn", std::string(e.what()));
  }
}

// The chart of the other mode fades out over 300 ms above the new one, then goes.
void TrainingMultiValueGraph::crossFadeFrom(QWidget* old) {
  if (!old) return;
  if (!isVisible()) {
    delete old;
    return;
  }
  auto* shot = new QLabel(area_);
  shot->setPixmap(old->grab());
  shot->setGeometry(old->geometry());
  delete old;
  auto* effect = new QGraphicsOpacityEffect(shot);
  shot->setGraphicsEffect(effect);
  shot->show();
  shot->raise();
  auto* fade = new QPropertyAnimation(effect, "opacity", shot);
  fade->setDuration(300);
  fade->setEasingCurve(QEasingCurve::Linear);
  fade->setStartValue(1.0);
  fade->setEndValue(0.0);
  connect(fade, &QPropertyAnimation::finished, shot, &QObject::deleteLater);
  fade->start();
}

const std::vector<Argb>& TrainingMultiValueGraphWithSettings::palette() {
  // Blue, green, orange, purple, red, yellow, teal, pink.
  static const std::vector<Argb> colors{0xFF2196F3u, 0xFF4CAF50u, 0xFFFF9800u, 0xFF9C27B0u,
                                        0xFFF44336u, 0xFFFFEB3Bu, 0xFF009688u, 0xFFE91E63u};
  return colors;
}

TrainingMultiValueGraphWithSettings::TrainingMultiValueGraphWithSettings(
    const TrainingSession& session, SessionHoverCallback onCurrentTimeChanged,
    std::function<void(const TrainingSession&, const DateTime&, const DateTime&)> onTrim,
    std::optional<DateTime> trimStart, std::optional<DateTime> trimEnd, TrainingSessionDetailsController& controller,
    GraphSettingsNotifier& settings, SessionSelectionNotifier& selection, QWidget* parent)
    : QWidget(parent) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* waiting = new KestrunBikeMotion(120);
  layout->addWidget(waiting, 1, Qt::AlignCenter);
  TrainingMultiValueGraphInputs inputs(session);
  inputs.lapColors = palette();
  inputs.onCurrentTimeChanged = std::move(onCurrentTimeChanged);
  inputs.onTrim = std::move(onTrim);
  inputs.trimStart = trimStart;
  inputs.trimEnd = trimEnd;
  inputs.controller = &controller;
  inputs.graphId = "training_graph";
  QPointer<TrainingSessionDetailsController> owner(&controller);
  QPointer<GraphSettingsNotifier> settingsRef(&settings);
  QPointer<SessionSelectionNotifier> selectionRef(&selection);
  auto repo = ServiceContainer::instance().tryFind<AbstractAthleteSettingsRepository>();
  runOffUiThread([repo] {
    if (!repo) throw std::runtime_error("no athlete settings repository");
    return repo->loadAthleteSettings();
  }).then(this, [this, layout, waiting, inputs, owner, settingsRef, selectionRef](QFuture<AthleteSettings> done) mutable {
    delete waiting;
    try {
      const AthleteSettings loaded = futureResult(done);
      if (!owner || !settingsRef || !selectionRef) return;
      owner->setAthleteSettings(loaded);
      graph_ = new TrainingMultiValueGraph(std::move(inputs), *settingsRef, *selectionRef);
      layout->addWidget(graph_, 1);
    } catch (const std::exception& e) {
      auto* error = new QLabel(QStringLiteral("Error loading settings: ") + QString::fromUtf8(e.what()));
      error->setAlignment(Qt::AlignCenter);
      layout->addWidget(error, 1);
    }
    emit loaded();
  });
}

}  // namespace kestrun
