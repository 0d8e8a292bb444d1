#include "core/features/training/analytics/efficiency_calculator.h"

#include <algorithm>
#include <unordered_set>

#include "core/common/numeric_helpers.h"

namespace kestrun::analytics {

namespace {

// First half against second half of samples in time order.
std::optional<EfficiencyDecouplingResult> decouplingOf(const std::vector<EfficiencyRatioSample>& samples) {
  if (samples.size() < 4) return std::nullopt;
  const auto middle = samples.begin() + static_cast<std::ptrdiff_t>(samples.size() / 2);
  const auto first = EfficiencyCalculator::averageRatio({samples.begin(), middle});
  const auto second = EfficiencyCalculator::averageRatio({middle, samples.end()});
  if (!first || !second || *first == 0) return std::nullopt;
  return EfficiencyDecouplingResult{*first, *second, (*first - *second) / *first * 100};
}

// The factor and the decoupling percentage of one output, from a single matching of its samples.
struct OutputEfficiency {
  std::optional<double> factor;
  std::optional<double> decoupling;
};

OutputEfficiency measure(const TimedSeries& heartRate, const TimedSeries& output) {
  const std::vector<EfficiencyRatioSample> samples = EfficiencyCalculator::buildRatioSamples(heartRate, output);
  const auto d = decouplingOf(samples);
  return {EfficiencyCalculator::averageRatio(samples), d ? std::optional<double>(d->decouplingPercent) : std::nullopt};
}

}  // namespace

std::optional<size_t> EfficiencyCalculator::findNearestTime(const std::vector<DateTime>& sortedTimes,
                                                            const DateTime& t) {
  if (sortedTimes.empty()) return std::nullopt;
  int64_t low = 0;
  int64_t high = static_cast<int64_t>(sortedTimes.size()) - 1;
  while (low <= high) {
    const int64_t mid = (low + high) / 2;
    if (sortedTimes[mid] < t) {
      low = mid + 1;
    } else if (sortedTimes[mid] > t) {
      high = mid - 1;
    } else {
      return static_cast<size_t>(mid);
    }
  }
  std::optional<size_t> chosen;
  int64_t chosenDistance = 0;
  auto consider = [&](int64_t index) {
    if (index < 0 || index >= static_cast<int64_t>(sortedTimes.size())) return;
    int64_t distance = wholeSecondsBetween(t, sortedTimes[index]);
    if (distance < 0) distance = -distance;
    if (!chosen || distance < chosenDistance) {
      chosen = static_cast<size_t>(index);
      chosenDistance = distance;
    }
  };
  consider(low);      // first time after t
  consider(low - 1);  // last time before t; wins only when strictly closer
  if (!chosen || chosenDistance > kMaxMatchSeconds) return std::nullopt;
  return chosen;
}

std::vector<EfficiencyRatioSample> EfficiencyCalculator::buildRatioSamples(const TimedSeries& heartRate,
                                                                           const TimedSeries& output) {
  if (heartRate.empty() || output.empty()) return {};
  const TimedSeries hr = sortedByTime(heartRate);
  std::vector<DateTime> hrTimes;
  hrTimes.reserve(hr.size());
  for (const TimedValue& s : hr) hrTimes.push_back(s.time);
  std::vector<EfficiencyRatioSample> samples;
  for (const TimedValue& o : sortedByTime(output)) {
    if (o.value <= 0) continue;
    const auto index = findNearestTime(hrTimes, o.time);
    if (!index) continue;
    const double rate = hr[*index].value;
    if (rate > 0) samples.push_back({o.time, rate, o.value});
  }
  return samples;
}

std::optional<double> EfficiencyCalculator::averageRatio(const std::vector<EfficiencyRatioSample>& samples) {
  double sum = 0;
  int count = 0;
  for (const EfficiencyRatioSample& s : samples) {
    if (s.heartRate > 0 && s.output > 0) {
      sum += s.output / s.heartRate;
      ++count;
    }
  }
  if (count == 0) return std::nullopt;
  return sum / count;
}

std::optional<double> EfficiencyCalculator::calculateHrPaceFactor(const TimedSeries& heartRate,
                                                                  const TimedSeries& output) {
  return averageRatio(buildRatioSamples(heartRate, output));
}

std::optional<EfficiencyDecouplingResult> EfficiencyCalculator::calculateDecoupling(const TimedSeries& heartRate,
                                                                                    const TimedSeries& output) {
  return decouplingOf(buildRatioSamples(heartRate, output));
}

TimedSeries EfficiencyCalculator::buildPaceSamplesFromSpeed(const TimedSeries& speed) {
  TimedSeries pace;
  for (const TimedValue& s : speed) {
    if (s.value <= 0) continue;
    const double p = 1000.0 / s.value;
    if (p > 0) pace.push_back({s.time, p});
  }
  return pace;
}

std::vector<DrSeilerDataPoint> EfficiencyCalculator::applyMovingAverage(const std::vector<DrSeilerDataPoint>& points,
                                                                        int windowSeconds) {
  std::vector<DrSeilerDataPoint> out;
  out.reserve(points.size());
  size_t start = 0;
  double powerSum = 0, hrSum = 0;
  const Duration window = std::chrono::seconds(windowSeconds);
  for (size_t j = 0; j < points.size(); ++j) {
    powerSum += points[j].powerPercentFtp;
    hrSum += points[j].hrPercentMax;
    const DateTime edge = points[j].time.subtract(window);
    while (start < j && points[start].time < edge) {
      powerSum -= points[start].powerPercentFtp;
      hrSum -= points[start].hrPercentMax;
      ++start;
    }
    const double count = static_cast<double>(j - start + 1);
    out.push_back({points[j].time, points[j].elapsedSeconds, powerSum / count, hrSum / count});
  }
  return out;
}

std::optional<DrSeilerDecouplingResult> EfficiencyCalculator::calculateDrSeilerDecoupling(
    const TimedSeries& heartRate, int maxHeartRate, const TimedSeries& power, double ftp) {
  if (heartRate.empty() || power.empty() || ftp <= 0 || maxHeartRate <= 0) return std::nullopt;
  const std::vector<EfficiencyRatioSample> samples = buildRatioSamples(heartRate, power);
  if (samples.size() < 10) return std::nullopt;
  const DateTime t0 = samples.front().time;
  std::vector<DrSeilerDataPoint> points;
  for (const EfficiencyRatioSample& s : samples) {
    const double powerPercent = s.output / ftp * 100;
    const double hrPercent = s.heartRate / maxHeartRate * 100;
    if (powerPercent > 0 && powerPercent < 300 && hrPercent > 30 && hrPercent < 100) {
      points.push_back({s.time, static_cast<double>(wholeSecondsBetween(t0, s.time)), powerPercent, hrPercent});
    }
  }
  if (points.size() < 10) return std::nullopt;
  std::vector<DrSeilerDataPoint> smoothed = applyMovingAverage(points, kMovingAverageSeconds);
  if (smoothed.empty()) return std::nullopt;
  DrSeilerDecouplingResult result;
  result.finalPowerPercentFtp = smoothed.back().powerPercentFtp;
  result.finalHrPercentMax = smoothed.back().hrPercentMax;
  result.driftPoints = result.finalHrPercentMax - result.finalPowerPercentFtp;
  result.points = std::move(smoothed);
  return result;
}

void mergeFirstWins(TimedSeries& into, const TimedSeries& from) {
  std::unordered_set<int64_t> seen;
  seen.reserve(into.size() + from.size());
  for (const TimedValue& v : into) seen.insert(v.time.microsecondsSinceEpoch());
  for (const TimedValue& v : from) {
    if (seen.insert(v.time.microsecondsSinceEpoch()).second) into.push_back(v);
  }
}

std::optional<EfficiencyMetrics> computeEfficiencyMetrics(const EfficiencySessionSeries& series) {
  if (series.heartRate.empty()) return std::nullopt;
  const bool running = SportClassifier::isRunningType(series.type);
  const bool cycling = SportClassifier::isCyclingType(series.type);
  auto paceOutput = [&] {
    return series.pace.empty() ? EfficiencyCalculator::buildPaceSamplesFromSpeed(series.speed) : series.pace;
  };

  EfficiencyMetrics m;
  std::optional<double> paceDecoupling;
  if (running) {
    const TimedSeries output = paceOutput();
    if (!output.empty()) {
      const OutputEfficiency pace = measure(series.heartRate, output);
      m.hrPaceFactor = pace.factor;
      paceDecoupling = pace.decoupling;
    }
  }
  if (cycling && !series.power.empty()) {
    const OutputEfficiency power = measure(series.heartRate, series.power);
    m.hrPowerFactor = power.factor;
    m.decoupling = power.decoupling ? power.decoupling : paceDecoupling;
  } else if (running) {
    m.decoupling = paceDecoupling;
  } else if (!cycling) {
    if (!series.power.empty()) {
      const OutputEfficiency power = measure(series.heartRate, series.power);
      m.hrPowerFactor = power.factor;
      m.decoupling = power.decoupling;
    } else {
      const TimedSeries output = paceOutput();
      if (!output.empty()) {
        const OutputEfficiency pace = measure(series.heartRate, output);
        m.hrPaceFactor = pace.factor;
        m.decoupling = pace.decoupling;
      }
    }
  }
  m.runningEconomy = m.hrPaceFactor;
  if (!m.hrPaceFactor && !m.hrPowerFactor && !m.decoupling) return std::nullopt;
  return m;
}

}  // namespace kestrun::analytics
