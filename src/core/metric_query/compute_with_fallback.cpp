#include "core/metric_query/compute_with_fallback.h"

#include <condition_variable>
#include <memory>
#include <mutex>

#include "core/kernel/errors.h"
#include "core/logging/kestrun_logger.h"

namespace kestrun::compute_detail {
namespace {

struct Completion {
  std::mutex mutex;
  std::condition_variable done;
  bool finished = false;
  std::exception_ptr error;

  void finish(std::exception_ptr e) {
    std::lock_guard lock(mutex);
    if (finished) return;
    finished = true;
    error = std::move(e);
    done.notify_all();
  }
};

// Reports a job that the pool destroys without running it.
struct PendingJob {
  std::function<void()> job;
  std::shared_ptr<Completion> completion;
  ~PendingJob() {
    if (completion) completion->finish(std::make_exception_ptr(StateError("The worker pool dropped the task")));
  }
  void run() {
    try {
      job();
      completion->finish(nullptr);
    } catch (...) {
      completion->finish(std::current_exception());
    }
  }
};

}  // namespace

void runOnPoolAndWait(TaskPool& pool, std::function<void()> job) {
  auto completion = std::make_shared<Completion>();
  auto pending = std::make_shared<PendingJob>();
  pending->job = std::move(job);
  pending->completion = completion;
  if (!pool.tryStart([pending] { pending->run(); })) throw StateError("The worker pool takes no more work");
  pending.reset();
  std::unique_lock lock(completion->mutex);
  completion->done.wait(lock, [&] { return completion->finished; });
  if (completion->error) std::rethrow_exception(completion->error);
}

void logOffloadFailure(std::string_view label, const std::exception_ptr& error) {
  getLogger().warning("Isolate offload failed for " + std::string(label) + ", falling back to sync path",
                      exceptionMessage(error));
}

}  // namespace kestrun::compute_detail

