#include "core/kernel/task_pool.h"

#include <QThread>
#include <QThreadPool>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>

namespace kestrun {
namespace {

class QThreadTaskPool final : public TaskPool {
 public:
  explicit QThreadTaskPool(QThreadPool* pool) : pool_(pool) {}
  bool tryStart(std::function<void()> task) override {
    pool_->start(std::move(task));
    return true;
  }
  bool isPoolThread() const override { return pool_->contains(QThread::currentThread()); }

 private:
  QThreadPool* pool_;
};

struct SharedRun {
  explicit SharedRun(std::vector<std::function<void()>> t) : tasks(std::move(t)), claimed(tasks.size()) {}
  std::vector<std::function<void()>> tasks;
  std::vector<std::atomic<bool>> claimed;
  std::mutex mutex;
  std::condition_variable allDone;
  size_t finished = 0;

  // Runs task `i` unless another thread has claimed it.
  void runIfUnclaimed(size_t i) {
    if (claimed[i].exchange(true)) return;
    tasks[i]();
    std::lock_guard lock(mutex);
    if (++finished == tasks.size()) allDone.notify_all();
  }
};

}  // namespace

TaskPool& globalTaskPool() {
  static QThreadTaskPool pool(QThreadPool::globalInstance());
  return pool;
}

void runConcurrently(TaskPool* pool, std::vector<std::function<void()>> tasks) {
  if (tasks.empty()) return;
  if (!pool || tasks.size() == 1) {
    for (auto& task : tasks) task();
    return;
  }
  auto run = std::make_shared<SharedRun>(std::move(tasks));
  const size_t n = run->tasks.size();
  // The caller runs the first task itself, so only the others are offered to the pool.
  for (size_t i = 1; i < n; ++i)
    if (!pool->tryStart([run, i] { run->runIfUnclaimed(i); })) break;
  for (size_t i = 0; i < n; ++i) run->runIfUnclaimed(i);
  std::unique_lock lock(run->mutex);
  run->allDone.wait(lock, [&] { return run->finished == n; });
}

}  // namespace kestrun
