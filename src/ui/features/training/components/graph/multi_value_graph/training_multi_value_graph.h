#pragma once
// The recorded sample series of one session against time: one combined chart on two value axes or one
// chart per metric, chosen by the page's graph settings. Owns the default metric selection, the axis side
// of every metric, the zoom window and the chart height; the charts draw. Its toolbar, statistics card and
// selection actions join it with the graph tools.
#include <QPointer>
#include <QWidget>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "core/features/training/components/graph/multi_value_graph/multi_value_graph_plot_x_range.h"
#include "core/features/training/model/training_session.h"
#include "ui/features/training/components/graph/multi_value_graph/session_chart_support.h"

class QLabel;
class QStackedLayout;

namespace kestrun {

class GraphSettingsNotifier;
class SessionSelectionNotifier;
class TrainingMultiValueSingleGraphPlot;
class TrainingMultiValueMultiGraphPlot;

struct TrainingMultiValueGraphInputs {
  explicit TrainingMultiValueGraphInputs(TrainingSession s) : session(std::move(s)) {}
  TrainingSession session;
  std::vector<Argb> lapColors;
  SessionHoverCallback onCurrentTimeChanged;
  std::function<void(const TrainingSession&, const DateTime&, const DateTime&)> onTrim;
  std::optional<DateTime> trimStart, trimEnd;
  bool showFullScreenButton = false;
  std::function<void()> onFullScreen;
  TrainingSessionDetailsController* controller = nullptr;
  std::string graphId;
  TrainingChartsSyncService* syncService = nullptr;
  std::optional<std::string> syncChartIdPrefix;
};

class TrainingMultiValueGraph : public QWidget {
  Q_OBJECT

 public:
  // Both notifiers are the host's and outlive the graph.
  TrainingMultiValueGraph(TrainingMultiValueGraphInputs inputs, GraphSettingsNotifier& settings,
                          SessionSelectionNotifier& selection, QWidget* parent = nullptr);
  ~TrainingMultiValueGraph() override;

  // A new session (a trimmed copy): start-up is not repeated; rows, bands and cursors follow it.
  void setSession(const TrainingSession& session);
  void setLapColors(std::vector<Argb> colors);
  const TrainingMultiValueGraphInputs& inputs() const { return in_; }
  const std::vector<MultiValueGraphRow>& rows() const { return *rows_; }

  void zoomIn();
  void zoomOut();
  void resetZoom();
  bool isZoomed() const { return plotXRange_ && plotXRange_->isZoomed(); }
  double currentZoomLevel() const { return plotXRange_ ? plotXRange_->zoomLevel() : 1; }
  const std::optional<MultiValueGraphPlotXRange>& plotXRange() const { return plotXRange_; }
  std::map<std::string, YAxisSide>& yAxisSides() { return yAxisSides_; }
  // The axis sides changed in place: draw again.
  void refresh() { rebuildCharts(); }

  // Unbounded height: 400 combined, 200 per visible metric stacked (200..800).
  int mainGraphHeight() const;
  QSize sizeHint() const override { return {600, mainGraphHeight()}; }
  bool startedUp() const { return startedUp_; }
  TrainingMultiValueSingleGraphPlot* singleChart() const { return single_; }
  TrainingMultiValueMultiGraphPlot* multiChart() const { return multi_; }
  static QString formatTooltipValue(const std::string& variable, double value);

 signals:
  void chartsRebuilt();

 private:
  void startUp();
  void rebuildCharts();
  void syncPlotXRange(const std::vector<MultiValueGraphRow>& rows);
  SessionChartInputs chartInputs(const std::string& idSuffix);
  void crossFadeFrom(QWidget* old);

  TrainingMultiValueGraphInputs in_;
  QPointer<GraphSettingsNotifier> settings_;
  QPointer<SessionSelectionNotifier> selection_;
  std::optional<MultiValueGraphPlotXRange> plotXRange_;
  std::map<std::string, YAxisSide> yAxisSides_;
  std::shared_ptr<const std::vector<MultiValueGraphRow>> rows_;
  QWidget* area_;
  QLabel* noData_;
  TrainingMultiValueSingleGraphPlot* single_ = nullptr;
  TrainingMultiValueMultiGraphPlot* multi_ = nullptr;
  bool startedUp_ = false;
  bool applyingStartUp_ = false;
  bool compact_ = false;
};

// The graph for a host without a page controller of its own loaded (the trim view): loads the athlete
// settings once, writes them into the given controller and then shows the graph with the fixed palette.
class TrainingMultiValueGraphWithSettings : public QWidget {
  Q_OBJECT

 public:
  TrainingMultiValueGraphWithSettings(const TrainingSession& session, SessionHoverCallback onCurrentTimeChanged,
                                      std::function<void(const TrainingSession&, const DateTime&, const DateTime&)> onTrim,
                                      std::optional<DateTime> trimStart, std::optional<DateTime> trimEnd,
                                      TrainingSessionDetailsController& controller, GraphSettingsNotifier& settings,
                                      SessionSelectionNotifier& selection, QWidget* parent = nullptr);
  TrainingMultiValueGraph* graph() const { return graph_; }
  static const std::vector<Argb>& palette();

 signals:
  void loaded();

 private:
  QPointer<TrainingMultiValueGraph> graph_;
};

}  // namespace kestrun
