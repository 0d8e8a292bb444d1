#pragma once
// Where an axis is labelled and gridded: multiples of its interval, or on time axes the local calendar
// places the interval spaces out, so that a label names the day, week or month of the points under it
// whatever the time zone.
#include <vector>

#include "core/graph/plot/axis/chart_axis_label_adapter.h"

namespace kestrun {

// Ascending places within [min, max] (at most kMaxChartAxisPlaces); none for an unusable range or interval.
std::vector<double> chartAxisPlaces(double min, double max, double interval, ChartAxisPlaces kind);
inline constexpr size_t kMaxChartAxisPlaces = 2000;

// The spacing an axis without an interval of its own gets: the nice step (1, 2, 2.5 or 5 times a power of
// ten) nearest to one label per 40 pixels.
double defaultChartAxisInterval(double min, double max, double axisPixels);

}  // namespace kestrun
