#pragma once
// The pool of background workers (four by default). Values go in and come out; nothing is shared.
#include <QFuture>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>
#include <memory>

#include "core/kernel/guarded_zone.h"

namespace kestrun {

class WorkerPool {
 public:
  explicit WorkerPool(int workers = 4);
  ~WorkerPool();

  // Runs `f` on a worker; what it throws reaches the future's consumer.
  template <class F>
  auto run(F&& f) {
    return QtConcurrent::run(pool_.get(), std::forward<F>(f));
  }
  // Fire and forget: what `f` throws is reported as an uncaught error.
  template <class F>
  void post(F&& f) {
    pool_->start([f = std::forward<F>(f)]() mutable { runGuarded(f); });
  }

  // Waits for running work and refuses more ("turn off").
  void shutdown();
  bool isRunning() const { return running_; }
  QThreadPool* pool() { return pool_.get(); }

 private:
  std::unique_ptr<QThreadPool> pool_;
  bool running_ = true;
};

}  // namespace kestrun
