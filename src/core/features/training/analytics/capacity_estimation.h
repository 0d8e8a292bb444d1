#pragma once
// Capacity estimates from a session (threshold pace, LTHR, VO2max) and detection of changes of 5 % or
// more against the athlete's settings.
#include <QObject>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "core/features/training/analytics/sample_series.h"

namespace kestrun::analytics {

struct CapacityEstimationResult {
  std::optional<int> ftpa;  // s/km
  std::optional<int> lthr;  // bpm
  std::optional<double> vo2max;
  bool operator==(const CapacityEstimationResult&) const = default;
  bool isEmpty() const { return !ftpa && !lthr && !vo2max; }
};

class FtpaEstimator {
 public:
  static constexpr int kWindowSeconds = 1200;
  static constexpr double kFactor = 1.05;
  // 105 % of the fastest valid 20-minute mean pace, rounded.
  static std::optional<int> estimate(const TimedSeries& paceSamples);
};

class LthrEstimator {
 public:
  static constexpr int kMinimumSamples = 200;
  static constexpr Duration kMinimumDuration = std::chrono::minutes(30);
  // Mean of the samples at or after the time midpoint, rounded.
  static std::optional<int> estimateFromSession(const TimedSeries& hrSamples, Duration duration);
};

class Vo2MaxEstimator {
 public:
  // Median of the last ten values.
  static std::optional<double> estimateFromRecentSessions(const std::vector<double>& values);
  // Oxygen cost of running at the threshold pace.
  static std::optional<double> estimateFromFtpa(int ftpa);
};

enum class ThresholdKind { ftpa, lthr, vo2max };

struct ThresholdChange {
  ThresholdKind kind;
  double oldValue = 0;
  double newValue = 0;
  double changePercent = 0;
  bool operator==(const ThresholdChange&) const = default;
};

// The settings values the detector compares against.
struct CapacityThresholds {
  std::optional<int> ftpa;
  std::optional<int> lthr;
  std::optional<double> vo2max;
};

class ThresholdChangeDetector {
 public:
  static constexpr double kChangePercent = 5;
  static std::vector<ThresholdChange> detect(const CapacityThresholds& settings,
                                             const CapacityEstimationResult& result);
};

// Collects detected changes for the interface. Saves add from worker threads while views read: views
// connect to `changed`, which reaches them on their own thread; plain listeners are called on the adding
// thread.
class ThresholdChangeNotifier : public QObject {
  Q_OBJECT
 public:
  void addChanges(const std::vector<ThresholdChange>& changes);
  std::vector<ThresholdChange> changes() const;
  int addListener(std::function<void()> listener);
  void removeListener(int id);

 signals:
  void changed();

 private:
  mutable std::mutex mutex_;
  std::vector<ThresholdChange> changes_;
  std::vector<std::pair<int, std::function<void()>>> listeners_;
  int nextId_ = 1;
};

}  // namespace kestrun::analytics
