#include "core/features/training/analytics/power_curve.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "core/features/training/analytics/sample_windows.h"

namespace kestrun::analytics {

namespace {
bool contains(std::string_view text, std::string_view word) { return text.find(word) != std::string_view::npos; }
}  // namespace

std::string normalizePowerCurveSportType(std::string_view sportType) {
  std::string text(sportType);
  const auto first = text.find_first_not_of(" \t\r\n");
  const auto last = text.find_last_not_of(" \t\r\n");
  text = first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  if (text.empty()) return "other";
  if (contains(text, "cycl") || contains(text, "bike") || contains(text, "mtb") || contains(text, "bicycle")) {
    return "cycling";
  }
  if (contains(text, "run") || contains(text, "trail_run") || contains(text, "jog")) return "running";
  if (contains(text, "row") || contains(text, "erg")) return "rowing";
  return "other";
}

std::vector<PowerCurvePoint> PowerCurveMmpCalculator::calculate(const TimedSeries& samples,
                                                                const std::string& sessionId,
                                                                const DateTime& sessionStartAt,
                                                                const std::string& sportType) {
  TimedSeries usable;
  usable.reserve(samples.size());
  for (const TimedValue& s : samples) {
    if (std::isfinite(s.value) && s.value >= 0) usable.push_back(s);
  }
  if (usable.size() < 2) return {};
  usable = sortedByTime(std::move(usable));
  const WindowSearch search(usable);
  std::vector<PowerCurvePoint> points;
  for (int duration : kPowerCurveDurations) {
    const auto best = search.best(duration, WindowPreference::highestMean);
    if (!best) continue;
    points.push_back({duration, best->mean, sportType, usable[best->startIndex].time, sessionId, sessionStartAt});
  }
  return points;
}

std::optional<PowerCurveCpModel> PowerCurveCpModelFitter::fit(const std::vector<PowerCurvePoint>& points) {
  std::vector<PowerCurvePoint> used;
  for (const PowerCurvePoint& p : points) {
    if (p.durationSeconds >= 180 && p.durationSeconds <= 1200 && std::isfinite(p.avgPowerW) && p.avgPowerW > 0) {
      used.push_back(p);
    }
  }
  if (used.size() < 3) return std::nullopt;
  std::sort(used.begin(), used.end(),
            [](const PowerCurvePoint& a, const PowerCurvePoint& b) { return a.durationSeconds < b.durationSeconds; });
  const double n = static_cast<double>(used.size());
  double sx = 0, sy = 0, sxx = 0, sxy = 0;
  for (const PowerCurvePoint& p : used) {
    const double x = 1.0 / p.durationSeconds;
    sx += x;
    sy += p.avgPowerW;
    sxx += x * x;
    sxy += x * p.avgPowerW;
  }
  const double d = n * sxx - sx * sx;
  if (std::fabs(d) < 1e-12) return std::nullopt;
  const double wPrime = (n * sxy - sx * sy) / d;
  const double cp = (sy - sx * wPrime) / n;
  if (!std::isfinite(cp) || !std::isfinite(wPrime) || cp <= 0 || wPrime <= 0) return std::nullopt;
  return PowerCurveCpModel{cp, wPrime};
}

std::optional<double> PowerCurveEftpEstimator::estimate(const std::optional<PowerCurveCpModel>& model,
                                                        const std::vector<PowerCurvePoint>& points) {
  for (const PowerCurvePoint& p : points) {
    if (p.durationSeconds == 1200 && std::isfinite(p.avgPowerW)) return 0.95 * p.avgPowerW;
  }
  if (model) {
    const double p20 = model->predict(1200);
    if (std::isfinite(p20) && p20 > 0) return 0.95 * p20;
  }
  return std::nullopt;
}

std::map<int, PowerCurvePoint> pickBestByDuration(const std::vector<PowerCurvePoint>& rows) {
  std::map<int, PowerCurvePoint> best;
  for (const PowerCurvePoint& row : rows) {
    auto it = best.find(row.durationSeconds);
    if (it == best.end()) {
      best.emplace(row.durationSeconds, row);
      continue;
    }
    const double diff = row.avgPowerW - it->second.avgPowerW;
    if (std::fabs(diff) <= 1e-9) {
      if (row.sessionStartAt > it->second.sessionStartAt) it->second = row;
    } else if (diff > 0) {
      it->second = row;
    }
  }
  return best;
}

PowerCurveSummary summarizePowerCurve(std::vector<PowerCurvePoint> points) {
  std::stable_sort(points.begin(), points.end(), [](const PowerCurvePoint& a, const PowerCurvePoint& b) {
    return a.durationSeconds < b.durationSeconds;
  });
  PowerCurveSummary summary;
  summary.cpModel = PowerCurveCpModelFitter::fit(points);
  summary.eftp = PowerCurveEftpEstimator::estimate(summary.cpModel, points);
  summary.points = std::move(points);
  return summary;
}

}  // namespace kestrun::analytics
