#include "core/kernel/worker_pool.h"

namespace kestrun {

WorkerPool::WorkerPool(int workers) : pool_(std::make_unique<QThreadPool>()) {
  pool_->setMaxThreadCount(workers);
}

WorkerPool::~WorkerPool() { shutdown(); }

void WorkerPool::shutdown() {
  if (!running_) return;
  running_ = false;
  pool_->clear();
  pool_->waitForDone();
}

}  // namespace kestrun
