#include "core/kernel/serial_task_queue.h"

#include <QThread>

namespace kestrun {

SerialTaskQueue::SerialTaskQueue() {
  // A single thread takes tasks first in, first out; it stays, so the work always runs on the same thread.
  pool_.setMaxThreadCount(1);
  pool_.setExpiryTimeout(-1);
}

SerialTaskQueue::~SerialTaskQueue() { pool_.waitForDone(); }

bool SerialTaskQueue::waitForIdle(int msecs) { return pool_.waitForDone(msecs); }

bool SerialTaskQueue::isWorkerThread() const {
  return pool_.contains(QThread::currentThread());
}

}  // namespace kestrun
