#pragma once
// A background runner whose jobs wait until the test completes them: the job runs then, on the test's
// thread, and its value or error reaches the controller's continuation when events are processed.
#include <QCoreApplication>
#include <QPromise>
#include <deque>
#include <exception>
#include <functional>
#include <memory>

#include "core/features/training/load/background_job_runner.h"

namespace kestrun::test {

template <class T>
class ManualJobRunner {
 public:
  BackgroundJobRunner<T> runner() {
    return [this](std::function<T()> job) {
      auto promise = std::make_shared<QPromise<T>>();
      promise->start();
      jobs_.push_back({std::move(job), promise});
      return promise->future();
    };
  }
  size_t pending() const { return jobs_.size(); }
  size_t completed() const { return completed_; }

  // Runs the oldest waiting job and delivers its outcome.
  void completeNext() {
    auto held = std::move(jobs_.front());
    jobs_.pop_front();
    ++completed_;
    try {
      held.promise->addResult(held.job());
    } catch (...) {
      held.promise->setException(std::current_exception());
    }
    held.promise->finish();
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
  }
  void completeAll() {
    while (!jobs_.empty()) completeNext();
  }

 private:
  struct Held {
    std::function<T()> job;
    std::shared_ptr<QPromise<T>> promise;
  };
  std::deque<Held> jobs_;
  size_t completed_ = 0;
};

}  // namespace kestrun::test
