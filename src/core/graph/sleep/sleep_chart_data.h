#pragma once
// What the sleep timeline charts take from the sleep pages: the stages of the hypnogram with their labels,
// the night's sample series, and the hooks through which a chart hands its cursor to the page; and the
// pure rules of the two charts (minute grid, rows and colours, label spacing, value texts).
#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/kernel/date_time.h"
#include "core/ui_rules/brightness.h"

namespace kestrun {

class ChartHoverController;

// The hypnogram's stages, rows 0 to 3 from the bottom.
enum class SleepStage { awake, rem, light, deep };

struct SleepStageLabels {
  std::string awake = "Awake";
  std::string rem = "REM";
  std::string light = "Light";
  std::string deep = "Deep";
};

// How a sleep chart hands out its cursor: the controller once when the chart starts, each touched x (epoch
// milliseconds) and y, and its end (before the controller goes).
struct SleepChartHoverHooks {
  std::function<void(ChartHoverController&)> onHoverControllerCreated{};
  std::function<void(double x, double y)> onHover{};
  std::function<void()> onDisposed{};
};

struct SleepSamplePoint {
  DateTime time;
  double value = 0;
};

struct SleepSampleSeries {
  std::string key;  // "hr", "hrv" and "breathing" choose the value texts
  std::string label;
  Argb color = 0xFF2196F3u;
  std::vector<SleepSamplePoint> points{};  // in time order
};

struct SleepHypnogramDataPoint {
  DateTime time;
  SleepStage stage = SleepStage::awake;
};

// One point per minute from the first change to the last, each with the stage of the latest change not
// after it.
std::vector<SleepHypnogramDataPoint> sleepHypnogramPointsFromTimeline(const std::map<DateTime, SleepStage>& timeline);

int sleepStageRow(SleepStage stage);
Argb sleepStageColor(SleepStage stage);
// The labels' text of the stage; REM is always "REM".
std::string sleepStageRowLabel(SleepStage stage, const SleepStageLabels& labels);
std::optional<SleepStage> sleepStageOfRow(int row);

// Every stride-th minute is labelled: most labels floor((width − 56) / 48) within 3..8.
int hypnogramBottomLabelStride(double chartWidth, size_t pointCount);

// "53 bpm", "48 ms", "14.3 /min", else one decimal.
std::string sleepSampleValueText(const std::string& key, double value);
// The night chart's bottom interval in milliseconds, raised to the next of 15 min … 12 h.
std::optional<double> nightChartBottomLabelInterval(double chartWidth, double maxX, double minX);
// The point nearest to x (epoch milliseconds), the earlier on a tie; none for no points.
std::optional<size_t> nearestSleepSampleIndex(const std::vector<SleepSamplePoint>& points, double x);

// "HH:mm" and "HH:mm:ss" of the local time of day.
std::string localClockText(const DateTime& time, bool withSeconds = false);

}  // namespace kestrun
