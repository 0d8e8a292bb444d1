#pragma once
// One day's activity classes minute by minute for the activity-class chart: the minute grid from the day's
// timeline (instants to class numbers), the class labels and colours, and the elapsed-time text.
#include <cstddef>
#include <map>
#include <string>
#include <vector>

#include "core/kernel/date_time.h"
#include "core/ui_rules/brightness.h"

namespace kestrun {

struct ActivityClassDataPoint {
  DateTime time;
  int activityClass = 0;
};

// One point per minute from the first entry to the last; an entry off the first entry's minute grid is
// passed over.
std::vector<ActivityClassDataPoint> activityClassPointsFromTimeline(const std::map<DateTime, int>& timeline);

// "Non-wear", "Resting", "Sedentary", "Low", "Medium", "High"; "Unknown" for any other class.
std::string activityClassLabel(int activityClass);
Argb activityClassColor(int activityClass);

// Hours, minutes and seconds from start to end, two digits at least each: "01:02:05", "26:00:00".
std::string formatActivityClassDuration(const DateTime& start, const DateTime& end);

// n / 6 within 1 … n.
double activityClassBottomInterval(size_t pointCount);

}  // namespace kestrun
