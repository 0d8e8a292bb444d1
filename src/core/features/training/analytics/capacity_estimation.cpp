#include "core/features/training/analytics/capacity_estimation.h"

#include <algorithm>
#include <cmath>

#include "core/features/training/analytics/sample_windows.h"

namespace kestrun::analytics {

std::optional<int> FtpaEstimator::estimate(const TimedSeries& paceSamples) {
  TimedSeries usable;
  for (const TimedValue& s : paceSamples) {
    if (std::isfinite(s.value) && s.value > 0) usable.push_back(s);
  }
  if (usable.size() < 2) return std::nullopt;
  usable = sortedByTime(std::move(usable));
  const auto best = WindowSearch(usable).best(kWindowSeconds, WindowPreference::lowestMean);
  if (!best) return std::nullopt;
  return static_cast<int>(std::lround(best->mean * kFactor));
}

std::optional<int> LthrEstimator::estimateFromSession(const TimedSeries& hrSamples, Duration duration) {
  if (duration < kMinimumDuration || hrSamples.size() < kMinimumSamples) return std::nullopt;
  const TimedSeries sorted = sortedByTime(hrSamples);
  const int64_t firstMs = sorted.front().time.millisecondsSinceEpoch();
  const int64_t spanMs = sorted.back().time.millisecondsSinceEpoch() - firstMs;
  const DateTime midpoint = DateTime::fromMillisecondsSinceEpoch(firstMs + spanMs / 2);
  double sum = 0;
  int count = 0;
  for (const TimedValue& s : sorted) {
    if (s.time >= midpoint) {
      sum += s.value;
      ++count;
    }
  }
  if (count == 0) return std::nullopt;
  return static_cast<int>(std::lround(sum / count));
}

std::optional<double> Vo2MaxEstimator::estimateFromRecentSessions(const std::vector<double>& values) {
  if (values.empty()) return std::nullopt;
  std::vector<double> recent(values.size() > 10 ? values.end() - 10 : values.begin(), values.end());
  std::sort(recent.begin(), recent.end());
  const size_t mid = recent.size() / 2;
  return recent.size() % 2 == 1 ? recent[mid] : (recent[mid - 1] + recent[mid]) / 2;
}

std::optional<double> Vo2MaxEstimator::estimateFromFtpa(int ftpa) {
  if (ftpa < 1) return std::nullopt;
  const double v = 60000.0 / ftpa;  // metres per minute
  return -4.60 + 0.182258 * v + 0.000104 * v * v;
}

std::vector<ThresholdChange> ThresholdChangeDetector::detect(const CapacityThresholds& settings,
                                                             const CapacityEstimationResult& result) {
  std::vector<ThresholdChange> changes;
  auto check = [&](ThresholdKind kind, std::optional<double> newValue, std::optional<double> oldValue) {
    if (!newValue || !oldValue) return;
    double percent = 0;
    if (*oldValue != 0) {
      percent = (*newValue - *oldValue) / *oldValue * 100;
    } else if (*newValue != 0) {
      percent = 100;
    }
    if (std::fabs(percent) >= kChangePercent) changes.push_back({kind, *oldValue, *newValue, percent});
  };
  auto asDouble = [](std::optional<int> v) { return v ? std::optional<double>(*v) : std::nullopt; };
  check(ThresholdKind::ftpa, asDouble(result.ftpa), asDouble(settings.ftpa));
  check(ThresholdKind::lthr, asDouble(result.lthr), asDouble(settings.lthr));
  check(ThresholdKind::vo2max, result.vo2max, settings.vo2max);
  return changes;
}

void ThresholdChangeNotifier::addChanges(const std::vector<ThresholdChange>& changes) {
  if (changes.empty()) return;
  std::vector<std::pair<int, std::function<void()>>> listeners;
  {
    std::lock_guard lock(mutex_);
    changes_.insert(changes_.end(), changes.begin(), changes.end());
    listeners = listeners_;
  }
  for (const auto& [id, listener] : listeners) listener();
  emit changed();
}

std::vector<ThresholdChange> ThresholdChangeNotifier::changes() const {
  std::lock_guard lock(mutex_);
  return changes_;
}

int ThresholdChangeNotifier::addListener(std::function<void()> listener) {
  std::lock_guard lock(mutex_);
  listeners_.emplace_back(nextId_, std::move(listener));
  return nextId_++;
}

void ThresholdChangeNotifier::removeListener(int id) {
  std::lock_guard lock(mutex_);
  std::erase_if(listeners_, [id](const auto& entry) { return entry.first == id; });
}

}  // namespace kestrun::analytics
