#pragma once
// When a scroll that reaches the edge of a tile's inner list moves the dashboard instead, and how far; and the
// box of the full-screen widget page. Pure rules; the views feed them the scroll positions they see.
#include <optional>
#include <utility>

namespace kestrun {

// A scroll position: offset and extents in logical pixels; any may be unknown.
struct ScrollMetrics {
  std::optional<double> pixels;
  std::optional<double> minExtent;
  std::optional<double> maxExtent;
};

// Whether the position can move by `delta` (positive toward its end).
bool canScrollInDirection(const ScrollMetrics& position, double delta);
// pixels + delta clamped to the position's extents (needs all three values).
double applyDeltaToParent(const ScrollMetrics& position, double delta);
// Whether the inner list sits within 1 px of the edge the movement goes toward.
bool isAtEdge(const std::optional<ScrollMetrics>& inner, double delta);

// The outer offset a vertical inner scroll update moves the dashboard to, or none.
std::optional<double> handoffForInnerUpdate(const ScrollMetrics& inner, std::optional<double> delta,
                                            const std::optional<ScrollMetrics>& outer);
// The same for a wheel turn over the tile: without known inner metrics the dashboard takes it.
std::optional<double> handoffForWheel(const std::optional<ScrollMetrics>& inner, double delta,
                                      const std::optional<ScrollMetrics>& outer);

// The box of the full-screen widget page (32 of dialog inset on every side): the window less 64 in each
// direction, and in height also less the safe-area insets.
std::pair<double, double> fullScreenWidgetBox(double windowWidth, double windowHeight, double topInset = 0,
                                              double bottomInset = 0);

}  // namespace kestrun
