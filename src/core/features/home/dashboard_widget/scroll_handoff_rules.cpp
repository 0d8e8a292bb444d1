#include "core/features/home/dashboard_widget/scroll_handoff_rules.h"

#include <algorithm>
#include <cmath>

namespace kestrun {

namespace {
constexpr double kEdgeBand = 1;
constexpr double kMinMove = 0.01;

bool known(const ScrollMetrics& m) { return m.pixels && m.minExtent && m.maxExtent; }

std::optional<double> moveOuter(const std::optional<ScrollMetrics>& outer, double delta) {
  if (!outer || !canScrollInDirection(*outer, delta)) return std::nullopt;
  const double target = applyDeltaToParent(*outer, delta);
  if (std::abs(target - *outer->pixels) < kMinMove) return std::nullopt;
  return target;
}
}  // namespace

bool canScrollInDirection(const ScrollMetrics& p, double delta) {
  if (!known(p)) return false;
  if (delta < 0) return *p.pixels > *p.minExtent;
  if (delta > 0) return *p.pixels < *p.maxExtent;
  return false;
}

double applyDeltaToParent(const ScrollMetrics& p, double delta) {
  return std::clamp(p.pixels.value_or(0) + delta, p.minExtent.value_or(0), std::max(p.minExtent.value_or(0), p.maxExtent.value_or(0)));
}

bool isAtEdge(const std::optional<ScrollMetrics>& inner, double delta) {
  if (!inner || !known(*inner)) return false;
  if (*inner->pixels <= *inner->minExtent + kEdgeBand && delta < 0) return true;
  if (*inner->pixels >= *inner->maxExtent - kEdgeBand) return delta > 0;
  return false;
}

std::optional<double> handoffForInnerUpdate(const ScrollMetrics& inner, std::optional<double> delta,
                                            const std::optional<ScrollMetrics>& outer) {
  if (!delta || !known(inner)) return std::nullopt;
  const bool atStart = *inner.pixels <= *inner.minExtent + kEdgeBand && *delta < 0;
  const bool atEnd = *inner.pixels >= *inner.maxExtent - kEdgeBand && *delta > 0;
  if (!atStart && !atEnd) return std::nullopt;
  return moveOuter(outer, *delta);
}

std::optional<double> handoffForWheel(const std::optional<ScrollMetrics>& inner, double delta,
                                      const std::optional<ScrollMetrics>& outer) {
  if (delta == 0) return std::nullopt;
  if (inner && !isAtEdge(inner, delta)) return std::nullopt;
  return moveOuter(outer, delta);
}

std::pair<double, double> fullScreenWidgetBox(double windowWidth, double windowHeight, double topInset,
                                              double bottomInset) {
  return {std::max(0.0, windowWidth - 64), std::max(0.0, windowHeight - 64 - topInset - bottomInset)};
}

}  // namespace kestrun
