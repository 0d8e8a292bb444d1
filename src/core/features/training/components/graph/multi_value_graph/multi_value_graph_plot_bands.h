#pragma once
// The vertical bands the session charts draw behind their lines: the selected range, the parts a trim
// would cut off and a marker at every lap start; and the range annotations they merge them into.
#include <optional>
#include <vector>

#include "core/graph/plot/models/plot_spec.h"
#include "core/kernel/date_time.h"

namespace kestrun {

struct TrainingSession;

// Horizontal (zone) and vertical (time) bands of a chart. A vertical band whose ends are equal is a
// marker line.
struct ChartRangeAnnotations {
  std::vector<PlotRangeBand> horizontal;
  std::vector<PlotRangeBand> vertical;
};

class MultiValueGraphPlotBands {
 public:
  // None when no band results. Lap colours repeat when there are more laps than colours.
  static std::optional<ChartRangeAnnotations> plotRangeAnnotations(
      Argb primary, const std::vector<Argb>& lapColors, const std::optional<DateTime>& selectionStart,
      const std::optional<DateTime>& selectionEnd, const TrainingSession& session,
      const std::optional<DateTime>& trimStart, const std::optional<DateTime>& trimEnd);
};

// The colour with the opacity replacing its own alpha.
Argb colorWithOpacity(Argb color, double opacity);
// Epoch milliseconds of an instant as the charts' x.
double chartX(const DateTime& time);

}  // namespace kestrun
