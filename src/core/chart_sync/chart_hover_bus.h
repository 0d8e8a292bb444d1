#pragma once
// Keeps the cursors of several charts in step. Charts subscribe their hover controllers under an id with the
// kind of x they share: a common clock (dateTime) or the time since each chart's own start (elapsed). Only
// the active chart's moves are forwarded, one event-loop turn later, to every other chart of the same kind;
// a cursor moved by the bus never echoes back. One bus per app, registered at start-up, closed at a soft
// restart. UI thread only.
#include <QObject>
#include <QPointer>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "core/common/enum_names.h"
#include "core/graph/plot/chart_hover_controller.h"
#include "core/kernel/date_time.h"
#include "core/kernel/service_container.h"

namespace kestrun {

enum class ChartAxisType { dateTime, elapsed };
KESTRUN_ENUM_NAMES(ChartAxisType, "dateTime", "elapsed");

struct ChartSubscription {
  std::string chartId;
  ChartAxisType axisType = ChartAxisType::dateTime;
  QPointer<ChartHoverController> hoverController;  // the chart's own; a destroyed one is skipped
  std::optional<DateTime> startTime{};             // origin of an elapsed axis
  std::optional<DateTime> endTime{};

  std::string toString() const;  // "ChartSubscription(chartId: a, axisType: ChartAxisType.dateTime)"
};

struct ChartHoverEvent {
  std::string source;
  ChartAxisType axisType = ChartAxisType::dateTime;
  std::variant<DateTime, Duration> x;  // an instant (dateTime) or an offset from the start (elapsed)
  double y = 0;                        // carried, never applied

  std::string toString() const;
};

// Moves one cursor: to the instant (dateTime), or to start + offset clamped to [start, end] when an end is
// known (elapsed). The wrong kind of x, or an elapsed event without a start, leaves the cursor alone.
void applyChartHoverEvent(ChartHoverController& controller, const ChartHoverEvent& event,
                          const std::optional<DateTime>& end, const std::optional<DateTime>& start);

class ChartHoverBus : public QObject, public Lifecycle {
  Q_OBJECT

 public:
  ChartHoverBus();

  // A new id goes last; an existing id keeps its place and drops its old controller.
  void subscribe(ChartSubscription subscription);
  void unsubscribe(const std::string& chartId);  // clears the active chart when it is that id; hides nothing
  void setActiveChart(const std::string& chartId);   // hides every other cursor
  void clearActiveChart(const std::string& chartId);  // hides every cursor
  // Forwarded only when published by the active chart and not from inside a sync (both checked now).
  void publishHover(ChartHoverEvent event);

  std::vector<ChartSubscription> subscribers() const { return subscriptions_; }  // a copy, in order
  const std::optional<std::string>& activeChartId() const { return activeChartId_; }

  void onClose() override;  // every subscription and the active chart go

 private:
  void syncSubscribers(const ChartHoverEvent& event);

  std::vector<ChartSubscription> subscriptions_;
  std::optional<std::string> activeChartId_;
  bool isSyncing_ = false;
};

}  // namespace kestrun
