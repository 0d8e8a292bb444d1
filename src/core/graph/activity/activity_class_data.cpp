#include "core/graph/activity/activity_class_data.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace kestrun {

std::vector<ActivityClassDataPoint> activityClassPointsFromTimeline(const std::map<DateTime, int>& timeline) {
  std::vector<ActivityClassDataPoint> out;
  if (timeline.empty()) return out;
  constexpr int64_t minute = 60'000'000;
  const int64_t first = timeline.begin()->first.microsecondsSinceEpoch();
  const int64_t last = timeline.rbegin()->first.microsecondsSinceEpoch();
  out.reserve(static_cast<size_t>((last - first) / minute + 1));
  int current = timeline.begin()->second;
  auto next = timeline.begin();
  for (int64_t t = first; t <= last; t += minute) {
    // Entries between grid minutes are passed over; one exactly on the minute sets the class.
    while (next != timeline.end() && next->first.microsecondsSinceEpoch() < t) ++next;
    if (next != timeline.end() && next->first.microsecondsSinceEpoch() == t) current = next->second;
    out.push_back({DateTime::fromMicrosecondsSinceEpoch(t), current});
  }
  return out;
}

std::string activityClassLabel(int c) {
  static const char* const kLabels[] = {"Non-wear", "Resting", "Sedentary", "Low", "Medium", "High"};
  return c >= 0 && c <= 5 ? kLabels[c] : "Unknown";
}

Argb activityClassColor(int c) {
  static constexpr Argb kColors[] = {0xFF475569u, 0xFF64748Bu, 0xFF0284C7u, 0xFFB45309u, 0xFFC2410Cu, 0xFFDC2626u};
  return c >= 0 && c <= 5 ? kColors[c] : 0xFF64748Bu;
}

std::string formatActivityClassDuration(const DateTime& start, const DateTime& end) {
  const int64_t seconds = end.difference(start).count() / 1'000'000;
  const int64_t s = std::llabs(seconds);
  char buf[40];
  std::snprintf(buf, sizeof buf, "%s%02lld:%02lld:%02lld", seconds < 0 ? "-" : "", static_cast<long long>(s / 3600),
                static_cast<long long>(s / 60 % 60), static_cast<long long>(s % 60));
  return buf;
}

double activityClassBottomInterval(size_t pointCount) {
  const double n = static_cast<double>(pointCount);
  return std::clamp(n / 6, 1.0, std::max(n, 1.0));
}

}  // namespace kestrun
