#pragma once
// Every "now" of the system comes from a clock that tests can replace.
#include <atomic>
#include <memory>

#include "core/kernel/date_time.h"

namespace kestrun {

class Clock {
 public:
  virtual ~Clock() = default;
  virtual DateTime now() const = 0;  // local
  DateTime nowUtc() const { return now().toUtc(); }
};

class SystemClock final : public Clock {
 public:
  DateTime now() const override;
};

class FakeClock final : public Clock {
 public:
  explicit FakeClock(DateTime start) : micros_(start.microsecondsSinceEpoch()) {}
  DateTime now() const override { return DateTime::fromMicrosecondsSinceEpoch(micros_.load()); }
  void set(DateTime t) { micros_ = t.microsecondsSinceEpoch(); }
  void advance(Duration d) { micros_ += d.count(); }

 private:
  std::atomic<int64_t> micros_;
};

// The process clock: the system clock unless a test installed another.
const Clock& clock();
void setClock(std::shared_ptr<const Clock> clock);  // nullptr restores the system clock

}  // namespace kestrun
