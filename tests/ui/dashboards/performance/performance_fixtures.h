#pragma once
// Realistic data for the performance widget's views: a year of training efforts with a weekly rhythm and
// a build, cycling power curves over three windows and a ranking, and fakes of the stores behind them.
#include <cmath>
#include <stdexcept>

#include "core/features/training/load/pmc_data.h"
#include "core/features/training/power_curve/power_curve_pane_data.h"
#include "core/features/training/power_curve/session_power_curve_controller.h"

namespace kestrun::test {

// Daily efforts of the 400 days up to `today` (local midnights): rest on Mondays and Fridays, a long
// Saturday, a slow build with a recovery week every fourth week, and two easy days before today.
inline DailyEfforts realisticEfforts(const DateTime& today) {
  DailyEfforts efforts;
  const double weekly[7] = {0, 85, 60, 95, 0, 140, 70};  // Monday first
  for (int n = 400; n >= 0; --n) {
    const DateTime day = today.toLocal().startOfDay().addDays(-n);
    const int week = n / 7;
    const double build = 0.75 + 0.35 * (1 - n / 400.0) + 0.08 * std::sin(n / 9.0);
    const double recovery = week % 4 == 0 ? 0.6 : 1.0;
    double effort = weekly[day.weekday() - 1] * build * recovery;
    if (n <= 2) effort *= 0.3;
    if (effort > 0) efforts[day] = std::round(effort);
  }
  // An easy start, so that the averages begin low rather than at a hard day's effort.
  efforts[today.toLocal().startOfDay().addDays(-420)] = 15;
  return efforts;
}

inline analytics::PowerCurvePoint powerPoint(int seconds, double watts, const DateTime& start, const std::string& id = "s") {
  analytics::PowerCurvePoint p;
  p.durationSeconds = seconds;
  p.avgPowerW = watts;
  p.sportType = "cycling";
  p.sessionStartAt = start;
  p.effortStartAt = start;
  p.sessionId = id;
  return p;
}

// Mean-maximal power of a strong amateur cyclist, scaled.
inline std::vector<analytics::PowerCurvePoint> cyclingCurve(double scale, const DateTime& start) {
  const std::pair<int, double> watts[] = {{5, 985}, {15, 840}, {30, 670}, {60, 505}, {120, 412},
                                          {300, 338}, {600, 312}, {1200, 291}, {1800, 279}, {3600, 258}};
  std::vector<analytics::PowerCurvePoint> points;
  int i = 0;
  for (const auto& [s, w] : watts) points.push_back(powerPoint(s, std::round(w * scale), start.addDays(-3 * i++)));
  return points;
}

struct GalleryPowerSource : PowerCurvePaneSource {
  DateTime now = DateTime::local(2025, 3, 14, 12);
  bool throws = false;
  bool empty = false;
  double weightKg() override { return 72; }
  std::vector<std::string> getSportsWithData() override {
    if (throws) throw std::runtime_error("database disk image is malformed");
    return empty ? std::vector<std::string>{} : std::vector<std::string>{"cycling", "running"};
  }
  std::optional<std::string> getPrimarySportWithData() override { return "cycling"; }
  analytics::PowerCurveComparisonResult getComparisonCurves(const std::string&) override {
    analytics::PowerCurveComparisonResult r;
    if (empty) return r;
    r.allTime.points = cyclingCurve(1.0, now.addDays(-200));
    r.last90Days.points = cyclingCurve(0.94, now.addDays(-20));
    r.previousSeason.points = cyclingCurve(0.9, DateTime::local(2024, 7, 20, 9));
    return r;
  }
  std::vector<analytics::PowerRankingEntry> getRankings(int duration, const std::string&, std::optional<DateTime>,
                                                        std::optional<DateTime>) override {
    std::vector<analytics::PowerRankingEntry> entries;
    if (empty) return entries;
    for (int i = 0; i < 8; ++i)
      entries.push_back({i + 1, 338.0 - i * 6.5 - (duration == 60 ? -160 : 0), "session-" + std::to_string(i),
                         now.addDays(-11 * i - 3)});
    return entries;
  }
  std::optional<int> backfillBestEfforts() override { return 0; }
};

struct GallerySessionSource : SessionPowerCurveSource {
  DateTime start = DateTime::local(2025, 3, 8, 9, 15);
  bool throws = false;
  analytics::PowerCurveSummary getSessionCurve(const std::string&, const std::string&) override {
    if (throws) throw std::runtime_error("no such table: power_best_efforts");
    auto points = cyclingCurve(0.92, start);
    points.resize(9);  // a 40-minute ride
    return summarizePowerCurve(points);
  }
  void upsertSessionBestEfforts(const TrainingSession&) override {}
  analytics::PowerCurveComparisonResult getComparisonCurves(const std::string&) override {
    analytics::PowerCurveComparisonResult r;
    r.allTime = summarizePowerCurve(cyclingCurve(1.0, start.addDays(-150)));
    r.last90Days = summarizePowerCurve(cyclingCurve(0.95, start.addDays(-12)));
    r.previousSeason = summarizePowerCurve(cyclingCurve(0.9, DateTime::local(2024, 8, 3, 10)));
    return r;
  }
};

}  // namespace kestrun::test
