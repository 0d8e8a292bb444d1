#pragma once
// The session-samples tile's data: which sessions it overlays, their per-second series turned into at most
// 240 chart points per session and variable in display units, and the steps, labels and layout the tile
// draws them with. Pure except for `loadSessionSamples`, which reads the stores and runs on a worker.
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/kernel/date_time.h"
#include "core/widget_spec/data_presentations.h"

namespace kestrun {

class Clock;
class KestrunDatabase;
class KestrunWidgetSpecV2;

inline constexpr size_t kSamplesMaxPoints = 240;
// SQLite's default limit of bound parameters in one statement is 999; id lists are read in chunks below it.
inline constexpr size_t kSamplesIdChunk = 900;

struct SamplesPoint {
  double x = 0;
  double y = 0;
  bool operator==(const SamplesPoint&) const = default;
};

struct SessionSamplesSeries {
  DateTime sessionStart;
  // Variable key -> points sorted by x, in the order of the presentation's variables.
  std::vector<std::pair<std::string, std::vector<SamplesPoint>>> spotsByVariable;
  const std::vector<SamplesPoint>* spots(const std::string& variable) const;
};

struct SessionSamplesLoadResult {
  std::vector<SessionSamplesSeries> series;  // oldest session first
  bool failed = false;
};

// The presentation of the specification, or the default one.
TrainingSessionSamplesPresentation samplesPresentationOf(const KestrunWidgetSpecV2& spec);

// The shown value of a raw sample, or none when it is dropped (not finite, out of the plausible range).
std::optional<double> samplesDisplayValue(const std::string& variable, double value);

// One variable's points of one session: display values, x in seconds from the start (or of the day), negative
// x dropped, sorted, reduced to 240 bucket means when longer.
std::vector<SamplesPoint> samplesToSpots(const std::vector<std::pair<DateTime, double>>& samples, const DateTime& sessionStart,
                                         const std::string& variable, TrainingSessionSamplesXAxisMode mode);
// Bucket means down to `target` points; shorter lists unchanged.
std::vector<SamplesPoint> reduceToBucketMeans(const std::vector<SamplesPoint>& points, size_t target = kSamplesMaxPoints);

// The stores behind the tile (a seam for tests and the benchmark).
using RawSamples = std::vector<std::pair<DateTime, double>>;

struct SessionSamplesSource {
  struct SessionRow {
    std::string id;
    std::optional<DateTime> start;
  };
  // The rows whose id is one of `ids`.
  std::function<std::vector<SessionRow>(const std::vector<std::string>& ids)> sessionsByIds;
  // The latest `limit` rows starting between the two instants (both included), newest first.
  std::function<std::vector<SessionRow>(const DateTime& from, const DateTime& to, int limit)> latestSessions;
  // Per session id, per variable, the raw samples in time order.
  std::function<std::map<std::string, std::map<std::string, RawSamples>>(const std::vector<std::string>& ids,
                                                                          const std::vector<std::string>& variables)>
      samples;

  // Over the relational store and the registered sample store.
  static SessionSamplesSource fromDatabase(KestrunDatabase& database);
};

// Chooses the sessions, reads their samples and builds the series; never throws (a failure is logged and
// gives the failed result). Without a source (no relational store) the result is empty and failed.
SessionSamplesLoadResult loadSessionSamples(const KestrunWidgetSpecV2& spec, const SessionSamplesSource* source,
                                            const Clock& clock);

// Whether a new specification needs a reload: the data section, presentation or time range changed.
bool samplesNeedReload(const KestrunWidgetSpecV2& before, const KestrunWidgetSpecV2& after);

// The variables of the presentation, in order, with at least one point in some session.
std::vector<std::string> availableSamplesVariables(const SessionSamplesLoadResult& result,
                                                   const std::vector<std::string>& variables);

struct SamplesLayout {
  bool multipleCharts = false;
  bool chips = false;
  bool legend = false;
};
SamplesLayout samplesLayoutFor(double height, size_t variableCount, bool showMultipleGraphs);

double samplesNiceStep(int targetCount, double span);
double samplesTimeStep(int targetCount, double span);
std::string samplesFormatClock(double x);
std::string samplesFormatValue(const std::string& variable, double y);
std::string samplesFormatAxisValue(const std::string& variable, double y);
// The variable's label; Finnish when `finnish`.
std::string samplesVariableLabel(const std::string& variable, bool finnish = false);

// The y range of a chart: extents widened by max(8 % of the span, 1), the lower end raised to 0 for power and
// speed. Nothing for no points.
std::optional<std::pair<double, double>> samplesYRange(const std::string& variable, const std::vector<double>& ys);

}  // namespace kestrun
