#include "core/chart_sync/chart_hover_bus.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <algorithm>
#include <cstdio>
#include <nlohmann/json.hpp>

#include "core/logging/kestrun_logger.h"
#include "core/ui_rules/value_formatters.h"

namespace kestrun {
namespace {

// "0:45:00.000000", "-0:05:00.000000": hours, minutes, seconds and microseconds.
std::string durationText(Duration d) {
  const bool negative = d.count() < 0;
  const int64_t us = negative ? -d.count() : d.count();
  char buf[48];
  std::snprintf(buf, sizeof buf, "%s%lld:%02lld:%02lld.%06lld", negative ? "-" : "",
                static_cast<long long>(us / 3'600'000'000), static_cast<long long>(us / 60'000'000 % 60),
                static_cast<long long>(us / 1'000'000 % 60), static_cast<long long>(us % 1'000'000));
  return buf;
}

template <class F>
void guarded(F f) {
  try {
    f();
  } catch (...) {
    // One chart's failure never stops the others.
  }
}

}  // namespace

std::string ChartSubscription::toString() const {
  return "ChartSubscription(chartId: " + chartId + ", axisType: " + enumToString(axisType) + ")";
}

std::string ChartHoverEvent::toString() const {
  const std::string xText = std::holds_alternative<DateTime>(x) ? std::get<DateTime>(x).toString()
                                                                 : durationText(std::get<Duration>(x));
  return "ChartHoverEvent(source: " + source + ", axisType: " + enumToString(axisType) + ", x: " + xText +
         ", y: " + plainText(Json(y)) + ")";
}

void applyChartHoverEvent(ChartHoverController& controller, const ChartHoverEvent& event,
                          const std::optional<DateTime>& end, const std::optional<DateTime>& start) {
  if (event.axisType == ChartAxisType::dateTime) {
    if (const auto* instant = std::get_if<DateTime>(&event.x)) controller.showAtDomainValue(*instant);
    return;
  }
  const auto* offset = std::get_if<Duration>(&event.x);
  if (!offset || !start) return;
  DateTime target = start->add(*offset);
  bool clamped = false;
  if (end) {
    if (target.isAfter(*end)) {
      target = *end;
      clamped = true;
    }
    if (target.isBefore(*start)) {
      target = *start;
      clamped = true;
    }
  }
  controller.showAtXClamped(clamped, static_cast<double>(target.millisecondsSinceEpoch()));
}

ChartHoverBus::ChartHoverBus() {
  // Start-up registers it from its worker thread; the sync runs on the UI thread's event loop.
  if (auto* app = QCoreApplication::instance(); app && thread() != app->thread()) moveToThread(app->thread());
}

void ChartHoverBus::subscribe(ChartSubscription subscription) {
  auto it = std::find_if(subscriptions_.begin(), subscriptions_.end(),
                         [&](const ChartSubscription& s) { return s.chartId == subscription.chartId; });
  if (it != subscriptions_.end()) *it = std::move(subscription);
  else subscriptions_.push_back(std::move(subscription));
}

void ChartHoverBus::unsubscribe(const std::string& chartId) {
  std::erase_if(subscriptions_, [&](const ChartSubscription& s) { return s.chartId == chartId; });
  if (activeChartId_ == chartId) activeChartId_.reset();
}

void ChartHoverBus::setActiveChart(const std::string& chartId) {
  activeChartId_ = chartId;
  for (const auto& s : std::vector<ChartSubscription>(subscriptions_))
    if (s.chartId != chartId && s.hoverController) guarded([&] { s.hoverController->hide(); });
}

void ChartHoverBus::clearActiveChart(const std::string& chartId) {
  if (activeChartId_ == chartId) activeChartId_.reset();
  for (const auto& s : std::vector<ChartSubscription>(subscriptions_))
    if (s.hoverController) guarded([&] { s.hoverController->hide(); });
}

void ChartHoverBus::publishHover(ChartHoverEvent event) {
  if (activeChartId_ != event.source || isSyncing_) return;
  QMetaObject::invokeMethod(
      this,
      [this, event = std::move(event)] {
        isSyncing_ = true;
        try {
          syncSubscribers(event);
        } catch (const std::exception& e) {
          getLogger().error("Chart hover sync failed", e.what());
        }
        isSyncing_ = false;
      },
      Qt::QueuedConnection);
}

void ChartHoverBus::syncSubscribers(const ChartHoverEvent& event) {
  // A copy: a receiver may subscribe or unsubscribe while it is being moved.
  for (const auto& s : std::vector<ChartSubscription>(subscriptions_)) {
    if (s.chartId == event.source || s.axisType != event.axisType || !s.hoverController) continue;
    guarded([&] { applyChartHoverEvent(*s.hoverController, event, s.endTime, s.startTime); });
  }
}

void ChartHoverBus::onClose() {
  subscriptions_.clear();
  activeChartId_.reset();
}

}  // namespace kestrun
