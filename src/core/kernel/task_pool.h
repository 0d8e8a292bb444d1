#pragma once
// Threads that take short tasks, seen only through what the metric query needs of them: queueing a task and
// knowing whether the calling thread is one of the pool's own.
#include <functional>
#include <vector>

namespace kestrun {

class TaskPool {
 public:
  virtual ~TaskPool() = default;
  // Queues `task` for one of the pool's threads; false when the pool takes no more work. A pool may drop a
  // queued task unrun when it shuts down (the task object is then destroyed without being called).
  virtual bool tryStart(std::function<void()> task) = 0;
  // Whether the calling thread is one of the pool's threads.
  virtual bool isPoolThread() const = 0;
};

// The process's shared thread pool.
TaskPool& globalTaskPool();

// Runs every task once and returns when all have finished. The pool's threads and the calling thread share
// the work: the caller takes over every task no pool thread has started yet, so a caller that is itself a
// pool thread never waits on work queued behind it. Tasks must not throw. Without a pool the caller runs
// them all in order.
void runConcurrently(TaskPool* pool, std::vector<std::function<void()>> tasks);

}  // namespace kestrun
