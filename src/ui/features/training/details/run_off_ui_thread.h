#pragma once
// Runs `work` on the app's worker pool (the global pool when none runs); callers continue on their thread
// and read the outcome with `futureResult`, which raises the work's own exception (Qt wraps exceptions that
// are not QException in QUnhandledException, whose text says nothing).
#include <QUnhandledException>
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

template <class T>
T futureResult(QFuture<T>& done) {
  try {
    if constexpr (std::is_void_v<T>)
      done.waitForFinished();
    else
      return done.result();
  } catch (const QUnhandledException& wrapped) {
    if (wrapped.exception()) std::rethrow_exception(wrapped.exception());
    throw;
  }
}

}  // namespace kestrun
