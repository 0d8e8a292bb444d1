#pragma once
// One worker thread that runs its tasks one at a time in the order they were queued. File work that must
// not interleave (a file and the index that lists it) goes through one queue; callers continue on their own
// thread with the returned future (see future_callbacks.h).
#include <QFuture>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>
#include <utility>

namespace kestrun {

class SerialTaskQueue {
 public:
  SerialTaskQueue();
  ~SerialTaskQueue();  // runs what is queued, then ends the thread
  SerialTaskQueue(const SerialTaskQueue&) = delete;
  SerialTaskQueue& operator=(const SerialTaskQueue&) = delete;

  // Queues `f`; what it throws reaches the future's consumer.
  template <class F>
  auto run(F&& f) {
    return QtConcurrent::run(&pool_, std::forward<F>(f));
  }

  // Waits until every queued task has run; false when `msecs` passed first (-1: no limit).
  bool waitForIdle(int msecs = -1);
  // Whether the calling thread is the queue's worker.
  bool isWorkerThread() const;

 private:
  QThreadPool pool_;
};

}  // namespace kestrun
