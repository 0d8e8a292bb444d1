#pragma once
// Where the cursor layer puts its line and its card: the line at the cursor's share of the plot width,
// the card beside it (right, or left when it would run past the plot), kept between the insets.
#include <optional>

namespace kestrun {

struct TrackballInsets {
  double left = 0, right = 0, bottom = 0;
};

// The line's x in the area, or none when there is no span.
std::optional<double> trackballLineX(double highlightX, double minX, double maxX, double areaWidth,
                                     const TrackballInsets& insets);

struct TrackballCardPlacement {
  double x = 0, y = 0;
};
// At most this wide: the room between the insets, capped at 300.
double trackballCardMaxWidth(double areaWidth, const TrackballInsets& insets);
TrackballCardPlacement trackballCardPosition(double lineX, double areaWidth, double areaHeight, double cardWidth,
                                             double cardHeight, const TrackballInsets& insets);

}  // namespace kestrun
