#pragma once
// What the session sample charts share on screen: their inputs, the cursor-sync hooks of one chart, the
// axis titles (elapsed-time labels, value labels) and the line layer of one set of series.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/athlete/athlete_settings.h"
#include "core/features/training/analytics/optimal_zone.h"
#include "core/features/training/components/graph/multi_value_graph/multi_value_graph_data.h"
#include "core/features/training/components/graph/multi_value_graph/multi_value_graph_plot_bands.h"
#include "core/features/training/components/graph/multi_value_graph/session_chart_logic.h"
#include "core/graph/plot/models/chart_tooltip_data.h"
#include "core/graph/plot/models/plot_spec.h"
#include "core/widget_spec/widget_enums.h"

namespace kestrun {

class ChartHoverController;
class GraphSettingsNotifier;
class MultiValueGraphPlotXRange;
class TrainingChartsSyncService;
class TrainingSessionDetailsController;
struct TrainingSession;

using SessionHoverCallback = std::function<void(std::optional<DateTime>)>;

// What the multi-value graph hands its renderers; everything is the graph's and only read.
struct SessionChartInputs {
  std::shared_ptr<const std::vector<MultiValueGraphRow>> rows;
  DateTime startTime;  // the first row's time: elapsed times count from it
  const TrainingSession* session = nullptr;
  std::vector<Argb> lapColors;
  std::vector<std::string> visibleVariables;
  std::map<std::string, YAxisSide> axisSides;
  std::optional<DateTime> selectionStart, selectionEnd;
  std::optional<DateTime> trimStart, trimEnd;
  SessionHoverCallback onHover;
  TrainingSessionDetailsController* controller = nullptr;
  const GraphSettingsNotifier* settings = nullptr;
  const MultiValueGraphPlotXRange* zoom = nullptr;
  bool compact = false;
  TrainingChartsSyncService* sync = nullptr;
  std::optional<std::string> chartId;
};

// One drawn channel of a session chart: its colour, key, axis side and points.
struct SessionSeriesConfig {
  Argb color = 0;
  std::string name;
  YAxisSide side = YAxisSide::left;
  std::vector<PlotPoint> spots;
};

// A layer's value axis: its series' points with the combined chart's margin.
ChartYRange sessionSeriesYRange(const std::vector<const SessionSeriesConfig*>& series);
// The card at x: elapsed and wall-clock title, then each series' nearest value as `format` writes it.
ChartTooltipData sessionSeriesTooltip(const std::vector<SessionSeriesConfig>& series, double x, const DateTime& start,
                                      const std::function<std::string(const std::string&, double)>& format);

// The zone and time bands of a chart come from the page controller's athlete settings and optimal zone.
std::optional<AthleteSettings> chartAthleteSettings(const SessionChartInputs& in);
std::optional<analytics::OptimalZoneResult> chartOptimalZone(const SessionChartInputs& in);

// One chart's part in the page's cursor sync: entering makes it the active publisher, leaving ends that,
// a hovered point is published and reported to the host.
class SessionChartSyncHooks {
 public:
  void configure(TrainingChartsSyncService* sync, std::optional<std::string> chartId, SessionHoverCallback onHover,
                 DateTime reference);
  void subscribe(ChartHoverController& controller) const;
  void enter();
  void leave();
  // A hovered point at x (epoch ms) with value y.
  void hovered(double x, double y);
  bool entered() const { return entered_; }
  const std::optional<std::string>& chartId() const { return chartId_; }

 private:
  TrainingChartsSyncService* sync_ = nullptr;
  std::optional<std::string> chartId_;
  SessionHoverCallback onHover_;
  DateTime reference_;
  bool entered_ = false;
};

// Removes a chart's subscription from the app's hover bus (a chart going away).
void unsubscribeChartFromBus(const std::optional<std::string>& chartId);

// The rows' x values (epoch milliseconds) in row order: a session chart's cursor snaps to them.
std::vector<double> sessionRowXs(const std::vector<MultiValueGraphRow>& rows);
std::vector<double> sessionRowXs(const SessionChartInputs& in);

// The x window: the zoom window's shown range, else the points' own extent.
std::pair<double, double> sessionChartXWindow(const MultiValueGraphPlotXRange* zoom, double pointsMin, double pointsMax);
// The points of a key in row order.
std::vector<PlotPoint> sessionChartPoints(const std::vector<MultiValueGraphRow>& rows, const std::string& key);
// Points inside [minX, maxX] with one neighbour on each side (the rest lies outside the clip).
std::vector<PlotPoint> pointsNearWindow(const std::vector<PlotPoint>& points, double minX, double maxX);

// Elapsed-time labels at both ends and at whole multiples of the step, kept inside at the edges.
ChartAxisTitle elapsedTimeTitle(const DateTime& start, bool compact, double reserved, double fontSize,
                                std::optional<double> interval);
// Value labels by `SessionChartLogic::formatYLabel`; `labels` off keeps only the reserved room.
ChartAxisTitle valueTitle(double reserved, double fontSize, std::optional<double> interval, bool labels = true);
// Dashed 5/5 grid lines in the divider colour at 20 %.
ChartGridStyle sessionChartGrid();
// Bands onto a plot: ranges as bands, markers (equal ends) as thin vertical lines under the series.
void addSessionChartBands(PlotSpec& spec, const std::vector<PlotRangeBand>& bands);
// A curved line 2 wide; straight where it holds more than two points per pixel column, as a curve's bends
// are finer than a pixel there and stroking thousands of them costs a frame.
ChartLineSeries sessionChartLine(std::vector<PlotPoint> points, Argb color, double plotWidth);

}  // namespace kestrun
