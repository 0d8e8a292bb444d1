#include "core/kernel/worker_pool.h"

#include <QThread>

namespace kestrun {

WorkerPool::WorkerPool(int workers) : pool_(std::make_unique<QThreadPool>()) {
  pool_->setMaxThreadCount(workers);
}

WorkerPool::~WorkerPool() { shutdown(); }

void WorkerPool::shutdown() {
  if (!running_.exchange(false)) return;
  pool_->clear();
  pool_->waitForDone();
}

bool WorkerPool::tryStart(std::function<void()> task) {
  if (!running_) return false;
  pool_->start(std::move(task));
  return true;
}

bool WorkerPool::isPoolThread() const { return pool_->contains(QThread::currentThread()); }

}  // namespace kestrun
