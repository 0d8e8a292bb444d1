#pragma once
// Runs an action on the UI thread after a delay, dropped when its context object is gone first. Tests
// replace the scheduler so that delays run when the test says.
#include <chrono>
#include <functional>

class QObject;

namespace kestrun {

using DelayedCallScheduler = std::function<void(std::chrono::milliseconds delay, std::function<void()> action)>;

void callAfter(std::chrono::milliseconds delay, QObject* context, std::function<void()> action);
// An empty scheduler restores the timer one.
void setDelayedCallSchedulerForTesting(DelayedCallScheduler scheduler);

}  // namespace kestrun
