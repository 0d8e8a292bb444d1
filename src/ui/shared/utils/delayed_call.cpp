#include "ui/shared/utils/delayed_call.h"

#include <QCoreApplication>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include "core/kernel/guarded_zone.h"

namespace kestrun {
namespace {
DelayedCallScheduler& scheduler() {
  static DelayedCallScheduler s;
  return s;
}
}  // namespace

void callAfter(std::chrono::milliseconds delay, QObject* context, std::function<void()> action) {
  QPointer<QObject> guard(context);
  auto run = [guard, hasContext = context != nullptr, action = std::move(action)] {
    if (hasContext && !guard) return;
    runGuarded(action);
  };
  if (scheduler()) {
    scheduler()(delay, std::move(run));
    return;
  }
  QTimer::singleShot(delay, context ? context : QCoreApplication::instance(), std::move(run));
}

void setDelayedCallSchedulerForTesting(DelayedCallScheduler s) { scheduler() = std::move(s); }

}  // namespace kestrun
