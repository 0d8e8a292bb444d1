#include "core/graph/plot/chart_hover_controller.h"

#include <algorithm>
#include <cmath>

namespace kestrun {
namespace {

// The index of the point nearest to target (the first on a tie), or absent.
std::optional<size_t> nearestPoint(const ChartLineSeries& line, double target) {
  const auto& points = line.points;
  if (points.empty()) return std::nullopt;
  if (line.xAscending) {
    // Neighbours of the first x not below the target; a run of equal x values answers its first point.
    auto it = std::lower_bound(points.begin(), points.end(), target,
                               [](const PlotPoint& p, double t) { return p.x < t; });
    std::optional<size_t> best;
    double bestDistance = 0;
    auto consider = [&](size_t i) {
      const double d = std::fabs(points[i].x - target);
      if (!best || d < bestDistance) {
        best = i;
        bestDistance = d;
      }
    };
    if (it != points.begin()) {
      const double left = std::prev(it)->x;
      consider(static_cast<size_t>(std::lower_bound(points.begin(), it, left,
                                                    [](const PlotPoint& p, double t) { return p.x < t; }) -
                                   points.begin()));
    }
    if (it != points.end()) consider(static_cast<size_t>(it - points.begin()));
    return best;
  }
  size_t best = 0;
  double bestDistance = std::fabs(points[0].x - target);
  for (size_t i = 1; i < points.size(); ++i) {
    const double d = std::fabs(points[i].x - target);
    if (d < bestDistance) {
      best = i;
      bestDistance = d;
    }
  }
  return std::isnan(bestDistance) ? std::nullopt : std::optional(best);
}

}  // namespace

ChartHoverController::ChartHoverController(std::vector<double> xValues, QObject* parent)
    : QObject(parent), xValues_(std::move(xValues)) {}

void ChartHoverController::updateXValues(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  xValues_ = std::move(values);
}

void ChartHoverController::show(double x, bool clamped) {
  highlightX_ = x;
  isClamped_ = clamped;
  indicators_.clear();
  if (auto i = nearestSpotIndex(x)) indicators_[0] = static_cast<int>(*i);
  emit changed();
}

void ChartHoverController::showAtX(double x) { show(x, false); }

void ChartHoverController::showAtXClamped(bool clamped, double x) { show(x, clamped); }

void ChartHoverController::setDomainToX(std::function<double(double)> mapping) { domainToX_ = std::move(mapping); }

void ChartHoverController::showAtDomainValue(const DateTime& instant) {
  const auto millis = static_cast<double>(instant.millisecondsSinceEpoch());
  showAtX(domainToX_ ? domainToX_(millis) : millis);
}

void ChartHoverController::hide() {
  if (!highlightX_ && indicators_.empty()) return;
  highlightX_.reset();
  indicators_.clear();
  isClamped_ = false;
  emit changed();
}

void ChartHoverController::updateIndicatorsForBars(const std::vector<ChartLineSeries>& series) {
  indicators_ = highlightX_ ? resolveIndicatorsForBars(series) : std::map<int, int>{};
  emit changed();
}

std::map<int, int> ChartHoverController::resolveIndicatorsForBars(const std::vector<ChartLineSeries>& series) const {
  std::map<int, int> out;
  if (!highlightX_) return out;
  const auto index = nearestSpotIndex(*highlightX_);
  if (!index) return out;
  const double target = *index < xValues_.size() ? xValues_[*index] : *highlightX_;
  const double tolerance = std::fabs(target) * 0.000001 + 0.000001;
  for (size_t i = 0; i < series.size(); ++i) {
    const auto spot = nearestPoint(series[i], target);
    if (spot && std::fabs(series[i].points[*spot].x - target) <= tolerance)
      out[static_cast<int>(i)] = static_cast<int>(*spot);
  }
  return out;
}

std::optional<size_t> ChartHoverController::nearestSpotIndex(double x) const {
  const size_t n = xValues_.size();
  if (n == 0) return std::nullopt;
  if (n == 1) return 0;
  size_t low = 0, high = n - 1;
  while (low < high) {
    const size_t mid = (low + high) / 2;
    if (!(xValues_[mid] < x)) high = mid;  // at least x, or not comparable (NaN)
    else low = mid + 1;
  }
  if (low == 0) return 0;
  const double leftDistance = std::fabs(x - xValues_[low - 1]);
  const double distance = std::fabs(xValues_[low] - x);
  return leftDistance <= distance ? low - 1 : low;
}

std::optional<double> ChartHoverController::nearestXValue(double x) const {
  const auto i = nearestSpotIndex(x);
  return i ? std::optional(xValues_[*i]) : std::nullopt;
}

}  // namespace kestrun
