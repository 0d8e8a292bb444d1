#pragma once
// Geometry of drawn lines: the per-pixel-column reduction a long series gets while it is painted, and the
// control points of a smooth line that never overshoots its data (a monotone cubic).
#include <cstddef>
#include <vector>

#include "core/graph/plot/models/chart_series_bundle.h"

namespace kestrun {

// More than two points per pixel column on average: painting reduces the line.
bool lineNeedsDecimation(size_t pointCount, double plotWidthPixels);

// Per pixel column (x mapped by originX + x × pixelsPerUnit) the first, lowest, highest and last point of
// each uninterrupted stretch, the extremes with their neighbours, in their order; gaps kept. Drawn with
// straight segments, the reduced line covers the same pixels as the whole one.
std::vector<PlotPoint> decimateLineForColumns(const std::vector<PlotPoint>& points, double originX,
                                              double pixelsPerUnit);

struct CubicSegment {
  PlotPoint control1, control2, end;
};

// Bezier segments through the points (in pixels, without gaps): tangents limited so that each segment
// stays between its end values, control points at `smoothness` of the segment's width (at most a third).
// A segment whose x does not increase is straight.
std::vector<CubicSegment> monotoneCubicSegments(const std::vector<PlotPoint>& points, double smoothness);

}  // namespace kestrun
