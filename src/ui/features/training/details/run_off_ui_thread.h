#pragma once
// Runs `work` on the app's worker pool (the global pool when none runs); callers continue on their thread.
#include <QtConcurrent/QtConcurrent>

#include "core/kernel/service_container.h"
#include "core/kernel/worker_pool.h"

namespace kestrun {

template <class F>
auto runOffUiThread(F&& work) {
  if (auto pool = ServiceContainer::instance().tryFind<WorkerPool>(); pool && pool->isRunning())
    return pool->run(std::forward<F>(work));
  return QtConcurrent::run(std::forward<F>(work));
}

}  // namespace kestrun
