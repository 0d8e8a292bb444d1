#pragma once
// Helpers of the metric query tests: rows, dates, and a pool whose behaviour a test chooses.
#include <atomic>
#include <functional>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "core/data/filter/row_date_time.h"
#include "core/kernel/date_time.h"
#include "core/kernel/json.h"
#include "core/kernel/task_pool.h"

namespace kestrun::testing {

inline Json localAt(int y, int m, int d, int h = 0, int mi = 0, int s = 0) {
  return rowDateTime(DateTime::local(y, m, d, h, mi, s));
}

// A pool that runs each task at once on the starting thread, refuses it, or drops it unrun.
class FakeTaskPool : public TaskPool {
 public:
  enum class Mode { runInline, refuse, drop };
  explicit FakeTaskPool(Mode mode = Mode::runInline) : mode_(mode) {}
  bool tryStart(std::function<void()> task) override {
    ++offered;
    if (mode_ == Mode::refuse) return false;
    if (mode_ == Mode::runInline) task();
    return true;
  }
  bool isPoolThread() const override { return false; }
  std::atomic<int> offered{0};

 private:
  Mode mode_;
};

}  // namespace kestrun::testing
