#pragma once
// The pool of background workers (four by default). Values go in and come out; nothing is shared.
#include <QFuture>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>
#include <atomic>
#include <memory>

#include "core/kernel/guarded_zone.h"
#include "core/kernel/task_pool.h"

namespace kestrun {

class WorkerPool : public TaskPool {
 public:
  explicit WorkerPool(int workers = 4);
  ~WorkerPool() override;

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

  // Refused once the pool is shut down.
  bool tryStart(std::function<void()> task) override;
  bool isPoolThread() const override;

 private:
  std::unique_ptr<QThreadPool> pool_;
  std::atomic<bool> running_ = true;
};

}  // namespace kestrun
