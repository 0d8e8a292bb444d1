#include "core/features/training/analytics/daily_effort_aggregator.h"

#include <cmath>
#include <cstdio>
#include <map>
#include <optional>

#include <nlohmann/json.hpp>

#include "core/common/text.h"
#include "core/kernel/clock.h"

namespace kestrun::analytics {

namespace {

int64_t dayNumber(const DateTime& t) {
  const DateTime::Fields f = t.fields();
  return daysFromCivil(f.year, static_cast<unsigned>(f.month), static_cast<unsigned>(f.day));
}

DateTime localMidnight(int64_t day) {
  int64_t y = 0;
  unsigned m = 0, d = 0;
  civilFromDays(day, y, m, d);
  return DateTime::local(static_cast<int>(y), static_cast<int>(m), static_cast<int>(d));
}

// Day maps share their keys; a lookup walks both in step, falling back to a search on a mismatch.
std::optional<double> valueAt(const TimedSeries& series, size_t hint, const DateTime& day) {
  if (hint < series.size() && series[hint].time == day) return series[hint].value;
  for (const TimedValue& v : series) {
    if (v.time == day) return v.value;
  }
  return std::nullopt;
}

}  // namespace

TimedSeries DailyEffortAggregator::calculateEMA(const TimedSeries& dailyEfforts, int days) {
  if (dailyEfforts.empty()) return {};
  std::map<int64_t, double> buckets;
  for (const TimedValue& e : dailyEfforts) buckets[dayNumber(e.time)] += e.value;
  const int64_t first = buckets.begin()->first;
  const int64_t last = buckets.rbegin()->first;
  const double alpha = 2.0 / (days + 1);
  TimedSeries out;
  out.reserve(static_cast<size_t>(last - first + 1));
  auto bucket = buckets.begin();
  double average = 0;
  for (int64_t day = first; day <= last; ++day) {
    double effort = 0;
    if (bucket != buckets.end() && bucket->first == day) effort = (bucket++)->second;
    average = day == first ? effort : effort * alpha + average * (1 - alpha);
    out.push_back({localMidnight(day), average});
  }
  return out;
}

TimedSeries DailyEffortAggregator::calculateTSB(const TimedSeries& atl, const TimedSeries& ctl) {
  TimedSeries out;
  out.reserve(ctl.size());
  for (size_t i = 0; i < ctl.size(); ++i) {
    out.push_back({ctl[i].time, ctl[i].value - valueAt(atl, i, ctl[i].time).value_or(0)});
  }
  return out;
}

TimedSeries DailyEffortAggregator::calculateACWR(const TimedSeries& atl, const TimedSeries& ctl) {
  TimedSeries out;
  out.reserve(atl.size());
  for (size_t i = 0; i < atl.size(); ++i) {
    const double chronic = valueAt(ctl, i, atl[i].time).value_or(0);
    out.push_back({atl[i].time, chronic > 0 ? atl[i].value / chronic : 0});
  }
  return out;
}

TrainingLoadData DailyEffortAggregator::calculateTrainingLoad(const TimedSeries& dailyEfforts) {
  TrainingLoadData data;
  data.dailyEfforts = dailyEfforts;
  data.atl = calculateATL(dailyEfforts);
  data.ctl = calculateCTL(dailyEfforts);
  data.tsb = calculateTSB(data.atl, data.ctl);
  data.acwr = calculateACWR(data.atl, data.ctl);
  return data;
}

std::vector<double> DailyEffortAggregator::predictTSB(const std::vector<double>& plannedEfforts, double atl,
                                                      double ctl) {
  std::vector<double> out;
  out.reserve(plannedEfforts.size());
  for (double e : plannedEfforts) {
    ctl = e * 2.0 / 43.0 + ctl * 41.0 / 43.0;
    atl = e * 0.25 + atl * 0.75;
    out.push_back(ctl - atl);
  }
  return out;
}

TrainingLoadSnapshot TrainingLoadData::getLatest(const Clock& clock) const {
  if (ctl.empty()) return TrainingLoadSnapshot{clock.now()};
  size_t latest = 0;
  for (size_t i = 1; i < ctl.size(); ++i) {
    if (ctl[latest].time < ctl[i].time) latest = i;
  }
  const DateTime day = ctl[latest].time;
  TrainingLoadSnapshot s;
  s.date = day;
  s.dailyEffort = valueAt(dailyEfforts, dailyEfforts.size(), day).value_or(0);
  s.atl = valueAt(atl, latest, day).value_or(0);
  s.ctl = ctl[latest].value;
  s.tsb = valueAt(tsb, latest, day).value_or(0);
  s.acwr = valueAt(acwr, latest, day).value_or(0);
  return s;
}

TrainingLoadSnapshot TrainingLoadData::getLatest() const { return getLatest(kestrun::clock()); }

Json TrainingLoadSnapshot::toJson() const {
  Json j = Json::object();
  j["date"] = date.toIso8601String();
  j["dailyEffort"] = dailyEffort;
  j["atl"] = atl;
  j["ctl"] = ctl;
  j["tsb"] = tsb;
  j["acwr"] = acwr;
  return j;
}

std::string TrainingLoadSnapshot::toString() const {
  return "TrainingLoadSnapshot(date: " + date.toString() + ", ATL: " + oneDecimal(atl) + ", CTL: " + oneDecimal(ctl) +
         ", TSB: " + oneDecimal(tsb) + ")";
}

FormCategory formCategoryFromTsb(double tsb) {
  if (tsb > 15) return FormCategory::veryFresh;
  if (tsb > 5) return FormCategory::fresh;
  if (tsb > -5) return FormCategory::neutral;
  if (tsb > -15) return FormCategory::fatigued;
  if (tsb > -30) return FormCategory::veryFatigued;
  return FormCategory::overreached;  // also NaN: every comparison above is false
}

uint32_t formCategoryColor(FormCategory category) {
  switch (category) {
    case FormCategory::veryFresh: return 0xFF4CAF50;
    case FormCategory::fresh: return 0xFF8BC34A;
    case FormCategory::neutral: return 0xFF2196F3;
    case FormCategory::fatigued: return 0xFFFF9800;
    case FormCategory::veryFatigued: return 0xFFF44336;
    case FormCategory::overreached: return 0xFFD32F2F;
  }
  return 0xFFD32F2F;
}

std::string_view formCategoryName(FormCategory category) {
  static constexpr std::string_view kNames[] = {"overreached", "veryFatigued", "fatigued",
                                                "neutral",     "fresh",        "veryFresh"};
  return kNames[static_cast<int>(category)];
}

}  // namespace kestrun::analytics
