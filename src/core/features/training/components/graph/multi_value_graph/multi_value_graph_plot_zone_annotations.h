#pragma once
// Zone bands of one channel of the session charts (heart-rate, optimal heart-rate, pace and power zones as
// the graph settings switch them on), their merge with the time bands, and the cut to a chart's window.
#include <optional>
#include <string>
#include <vector>

#include "core/athlete/athlete_settings.h"
#include "core/features/training/analytics/optimal_zone.h"
#include "core/features/training/components/graph/multi_value_graph/multi_value_graph_plot_bands.h"

namespace kestrun {

class GraphSettingsNotifier;

class MultiValueGraphPlotZoneAnnotations {
 public:
  // Bands in chart units: heart rate in bpm; pace in s/km (zone bounds are minutes per the athlete's
  // distance unit); power in watts (zone bounds are percent of FTP). Nothing while the settings are not
  // loaded.
  static std::vector<PlotRangeBand> forVariable(const std::optional<AthleteSettings>& athleteSettings,
                                                const std::optional<analytics::OptimalZoneResult>& optimalZone,
                                                const GraphSettingsNotifier& settings, const std::string& key);
  static std::optional<ChartRangeAnnotations> mergeVerticalAndHorizontal(
      const std::vector<PlotRangeBand>& zoneBands, const std::optional<ChartRangeAnnotations>& plotBands);
  // Bands cut to the window; bands wholly outside it, and markers outside it, are dropped.
  static std::optional<ChartRangeAnnotations> clampToWindow(const std::optional<ChartRangeAnnotations>& annotations,
                                                            double maxX, double maxY, double minX, double minY);

  static Argb heartRateZoneColor(size_t zoneIndex);  // opaque; grey beyond the fifth
  static Argb paceZoneColor(size_t zoneIndex);
};

}  // namespace kestrun
