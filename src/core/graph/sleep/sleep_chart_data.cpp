#include "core/graph/sleep/sleep_chart_data.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/graph/plot/axis/chart_axis_label_adapter.h"
#include "core/ui_rules/value_formatters.h"

namespace kestrun {
namespace {
constexpr int64_t kMinuteMicros = 60'000'000;
}

std::vector<SleepHypnogramDataPoint> sleepHypnogramPointsFromTimeline(const std::map<DateTime, SleepStage>& timeline) {
  std::vector<SleepHypnogramDataPoint> out;
  if (timeline.empty()) return out;
  const int64_t first = timeline.begin()->first.microsecondsSinceEpoch();
  const int64_t last = timeline.rbegin()->first.microsecondsSinceEpoch();
  out.reserve(static_cast<size_t>((last - first) / kMinuteMicros + 1));
  auto next = timeline.begin();
  SleepStage stage = next->second;
  for (int64_t t = first; t <= last; t += kMinuteMicros) {
    while (next != timeline.end() && next->first.microsecondsSinceEpoch() <= t) {
      stage = next->second;
      ++next;
    }
    out.push_back({DateTime::fromMicrosecondsSinceEpoch(t), stage});
  }
  return out;
}

int sleepStageRow(SleepStage stage) { return static_cast<int>(stage); }

std::optional<SleepStage> sleepStageOfRow(int row) {
  if (row < 0 || row > 3) return std::nullopt;
  return static_cast<SleepStage>(row);
}

Argb sleepStageColor(SleepStage stage) {
  switch (stage) {
    case SleepStage::awake: return 0xFF64748Bu;
    case SleepStage::rem: return 0xFF7E22CEu;
    case SleepStage::light: return 0xFF0284C7u;
    case SleepStage::deep: return 0xFF3730A3u;
  }
  return 0xFF64748Bu;
}

std::string sleepStageRowLabel(SleepStage stage, const SleepStageLabels& labels) {
  switch (stage) {
    case SleepStage::awake: return labels.awake;
    case SleepStage::rem: return "REM";
    case SleepStage::light: return labels.light;
    case SleepStage::deep: return labels.deep;
  }
  return {};
}

int hypnogramBottomLabelStride(double chartWidth, size_t pointCount) {
  const int most = static_cast<int>(std::clamp(std::floor((chartWidth - 56) / 48), 3.0, 8.0));
  const auto n = static_cast<int64_t>(pointCount);
  return static_cast<int>(std::max<int64_t>(1, (n + most - 1) / most));
}

std::string sleepSampleValueText(const std::string& key, double value) {
  if (key == "hr") return std::to_string(std::llround(value)) + " bpm";
  if (key == "hrv") return std::to_string(std::llround(value)) + " ms";
  if (key == "breathing") return fixedDecimals(value, 1) + " /min";
  return fixedDecimals(value, 1);
}

std::optional<double> nightChartBottomLabelInterval(double chartWidth, double maxX, double minX) {
  const auto computed = ChartAxisLabelAdapter::bottomLabelInterval(56, chartWidth, maxX, minX, 40);
  if (!computed) return std::nullopt;
  static constexpr double kSteps[] = {900000, 1800000, 3600000, 7200000, 10800000, 14400000, 21600000, 43200000};
  for (double step : kSteps)
    if (step >= *computed) return step;
  return computed;
}

std::optional<size_t> nearestSleepSampleIndex(const std::vector<SleepSamplePoint>& points, double x) {
  std::optional<size_t> best;
  double bestDistance = 0;
  for (size_t i = 0; i < points.size(); ++i) {
    const double d = std::fabs(static_cast<double>(points[i].time.millisecondsSinceEpoch()) - x);
    if (!best || d < bestDistance) {
      best = i;
      bestDistance = d;
    }
  }
  return best;
}

std::string localClockText(const DateTime& time, bool withSeconds) {
  const auto f = time.toLocal().fields();
  char buf[16];
  if (withSeconds) std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", f.hour, f.minute, f.second);
  else std::snprintf(buf, sizeof buf, "%02d:%02d", f.hour, f.minute);
  return buf;
}

}  // namespace kestrun
