#pragma once
// Binds the charts of one session page to the app's chart hover bus on the elapsed-time axis: a cursor on
// one chart moves the others to the same moment of the session. Owned by the page; `dispose` unsubscribes
// every chart it subscribed. UI thread only.
#include <optional>
#include <string>
#include <vector>

#include "core/kernel/date_time.h"

namespace kestrun {

class ChartHoverController;

class TrainingChartsSyncService {
 public:
  TrainingChartsSyncService(DateTime startTime, std::optional<DateTime> endTime);

  const DateTime& startTime() const { return startTime_; }
  const std::optional<DateTime>& endTime() const { return endTime_; }
  const std::vector<std::string>& chartIds() const { return chartIds_; }

  // Subscribes the chart's cursor under its id (a second registration replaces the first on the bus).
  void addChartHoverController(const std::string& chartId, ChartHoverController& controller);
  // x: the hovered point's epoch milliseconds; published as the time since the session start, to the ms.
  void handleChartHover(const std::string& chartId, double x, double y);
  void handleChartTouchDown(const std::string& chartId);
  void handleChartTouchUp(const std::string& chartId);
  void dispose();

 private:
  DateTime startTime_;
  std::optional<DateTime> endTime_;
  std::vector<std::string> chartIds_;
};

}  // namespace kestrun
