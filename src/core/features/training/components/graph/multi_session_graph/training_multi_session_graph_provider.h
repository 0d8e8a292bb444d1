#pragma once
// The series behind the explorer workbench's multi-session comparison graph: from the workbench's
// domain-prefixed session maps it builds line series on one common x axis, one per session and selected
// variable (a standard sample series or the output of a session script), plus optional averages across
// sessions, and keeps the graph's choices. Each change starts a generation off the UI thread; only the
// newest generation's series are applied. UI thread only.
#include <QFuture>
#include <QObject>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "core/features/training/components/graph/multi_value_graph/training_graph_axis_enums.h"
#include "core/features/training/sessions/custom_scripts.h"
#include "core/kernel/date_time.h"
#include "core/kernel/json.h"
#include "core/ui_rules/brightness.h"

namespace kestrun {

class CustomScriptsFeed;

struct TrainingMultiSessionPlotPoint {
  double x = 0;  // seconds from the session's start, or epoch milliseconds on the reference day
  double y = 0;
  std::optional<DateTime> originalTimestamp;  // absent on average points
  bool operator==(const TrainingMultiSessionPlotPoint&) const = default;
};

struct TrainingMultiSessionPlotSeries {
  std::string name;
  std::vector<TrainingMultiSessionPlotPoint> points;  // ascending x
  Argb color = 0xFF9E9E9E;
  TrainingGraphYAxisSide axisSide = TrainingGraphYAxisSide::left;
  double lineWidth = 2;
  double opacity = 1;
  bool isAverage = false;
};

// One point before it becomes a plot point: whole seconds from the start, or a time on the reference day.
struct TrainingMultiSessionChartRow {
  std::variant<int64_t, DateTime> xValue;
  double value = 0;
  std::optional<DateTime> originalTimestamp;
  std::string sessionId;
};

std::vector<TrainingMultiSessionPlotPoint> trainingMultiSessionPlotPointsFromChartData(
    const std::vector<TrainingMultiSessionChartRow>& rows);

// Everything one generation reads, copied when it starts.
struct TrainingMultiSessionGenerationInput {
  std::shared_ptr<const std::vector<Json>> sessions;  // shared with the provider: never changed once given
  std::vector<std::string> selectedVariables;
  std::vector<Argb> sessionColors;  // by position
  std::map<std::string, TrainingGraphYAxisSide> variableAxisSides;
  TrainingGraphXAxisDisplayMode xAxisMode = TrainingGraphXAxisDisplayMode::timeFromStart;
  bool showAverages = false;
  bool showMultipleGraphs = false;
  std::map<std::string, DateTime> earliestTimestamps;
  std::vector<CustomKestrunScript> sessionScripts;
  std::shared_ptr<CustomScriptEvaluator> evaluator;
};

struct TrainingMultiSessionGenerationOutput {
  std::vector<TrainingMultiSessionPlotSeries> chartSeries;
  std::vector<std::pair<std::string, std::vector<TrainingMultiSessionPlotSeries>>> seriesByVariable;
};

// The series of one generation; runs on any thread.
TrainingMultiSessionGenerationOutput generateTrainingMultiSessionSeries(const TrainingMultiSessionGenerationInput& input);

struct TrainingMultiSessionGraphDependencies {
  // From the service container when null (none registered: no scripts).
  std::shared_ptr<AbstractCustomScriptRepository> scriptRepository;
  std::shared_ptr<CustomScriptEvaluator> scriptEvaluator;
  CustomScriptsFeed* scriptsFeed = nullptr;
  // The worker pool by default.
  std::function<QFuture<void>(std::function<void()>)> runInBackground;
  // After the next rendered frame; the next event-loop turn by default. Requests no frame itself.
  std::function<void(std::function<void()>)> afterNextFrame;
};

class TrainingMultiSessionGraphProvider : public QObject {
  Q_OBJECT

 public:
  static const std::vector<std::string>& standardVariables();

  explicit TrainingMultiSessionGraphProvider(TrainingMultiSessionGraphDependencies dependencies = {},
                                             QObject* parent = nullptr);
  ~TrainingMultiSessionGraphProvider() override;

  // Called on every rebuild of the workbench; does nothing unless ids, colours or sample counts changed.
  void initialize(const std::vector<Json>& sessions, const std::optional<std::map<std::string, Argb>>& sessionColors);
  // The same with an immutable snapshot, which is kept as it is instead of being copied.
  void initialize(std::shared_ptr<const std::vector<Json>> sessions,
                  const std::optional<std::map<std::string, Argb>>& sessionColors);
  void toggleVariable(const std::string& variable);
  void setVariableAxisSide(const std::string& variable, TrainingGraphYAxisSide side);
  void setXAxisMode(TrainingGraphXAxisDisplayMode mode);
  void toggleShowAverages();
  void toggleMultipleGraphs();
  void dispose();

  const std::vector<Json>& sessions() const { return *sessions_; }
  const std::vector<std::string>& selectedVariables() const { return selectedVariables_; }
  const std::vector<std::string>& availableChipVariables() const { return availableChipVariables_; }
  const std::vector<std::string>& availableStandardVariables() const { return availableStandardVariables_; }
  const std::vector<CustomKestrunScript>& sessionScripts() const { return sessionScripts_; }
  const std::map<std::string, TrainingGraphYAxisSide>& variableAxisSides() const { return variableAxisSides_; }
  TrainingGraphXAxisDisplayMode xAxisMode() const { return xAxisMode_; }
  bool showAverages() const { return showAverages_; }
  bool showMultipleGraphs() const { return showMultipleGraphs_; }
  bool isLoading() const { return isLoading_; }
  const std::vector<TrainingMultiSessionPlotSeries>& chartSeries() const { return chartSeries_; }
  const std::vector<std::pair<std::string, std::vector<TrainingMultiSessionPlotSeries>>>& plotSeriesByVariable() const {
    return plotSeriesByVariable_;
  }
  const std::map<std::string, DateTime>& earliestTimestamps() const { return earliestTimestamps_; }
  const std::vector<Argb>& resolvedSessionColors() const { return resolvedColors_; }
  // How many generations were started.
  uint64_t generation() const { return generation_; }

 signals:
  void changed();

 private:
  void loadInitialCustomScriptsAndSubscribe();
  void setSessionScripts(const std::vector<CustomKestrunScript>& all);
  void processDataAfterScriptUpdate();
  void updateAvailableChipVariables();
  void calculateEarliestTimestamps();
  void initializeSelectedVariablesIfNeeded();
  void resolveSessionColors();
  void generateAndSetChartSeries();
  void endFailedGeneration(uint64_t generation, bool setLoading);
  void safeNotifyListeners();
  void schedulePostFrameNotify();
  bool isScriptName(const std::string& variable) const;

  TrainingMultiSessionGraphDependencies deps_;
  std::vector<std::string> selectedVariables_;
  std::vector<std::string> availableChipVariables_;
  std::vector<std::string> availableStandardVariables_;
  std::vector<Argb> resolvedColors_;
  std::optional<std::map<std::string, Argb>> sessionColors_;
  TrainingGraphXAxisDisplayMode xAxisMode_ = TrainingGraphXAxisDisplayMode::timeFromStart;
  std::map<std::string, TrainingGraphYAxisSide> variableAxisSides_;
  bool showAverages_ = false;
  bool showMultipleGraphs_ = false;
  std::map<std::string, DateTime> earliestTimestamps_;
  std::vector<std::pair<std::string, std::vector<TrainingMultiSessionPlotSeries>>> plotSeriesByVariable_;
  // Replaced whole, never changed in place, so a running generation can share it.
  std::shared_ptr<const std::vector<Json>> sessions_ = std::make_shared<const std::vector<Json>>();
  std::vector<CustomKestrunScript> sessionScripts_;
  QMetaObject::Connection scriptSubscription_[2];
  std::vector<TrainingMultiSessionPlotSeries> chartSeries_;
  bool isLoading_ = true;
  bool initialized_ = false;
  std::vector<std::string> lastSessionIds_;
  std::string lastFingerprint_;
  std::optional<std::map<std::string, Argb>> lastSessionColors_;
  bool disposed_ = false;
  uint64_t generation_ = 0;
};

// Change detection helpers, exposed for tests: ids equal ignoring order and repetition, and the
// fingerprint of ids and sample-list lengths.
bool multiSessionIdListsEqual(const std::vector<std::string>& a, const std::vector<std::string>& b);
std::string multiSessionDataFingerprint(const std::vector<Json>& sessions);

}  // namespace kestrun
