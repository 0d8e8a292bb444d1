#pragma once
// Widget generation and copy use cases whose answers the test gives: each call waits until the test
// completes it with a widget, a failure or an error. Registered in the app's container while alive.
#include <QCoreApplication>
#include <QPromise>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/features/home/usecases/widget_generation_use_cases.h"
#include "core/kernel/service_container.h"

namespace kestrun::test {

template <class Interface, class Params, class Value>
class FakeWidgetUseCase : public Interface {
 public:
  using R = Result<Value, WidgetCreationFailure>;
  std::vector<Params> calls;

  QFuture<R> call(const Params& params) override {
    calls.push_back(params);
    auto promise = std::make_shared<QPromise<R>>();
    promise->start();
    pending_.push_back(promise);
    return promise->future();
  }
  size_t pendingCount() const { return pending_.size(); }
  void succeed(const KestrunWidgetSpecV2& widget) { finish(R::success(Value{widget})); }
  void fail(const std::string& message) {
    finish(R::failure(WidgetCreationFailure{WidgetCreationFailure::Kind::apiError, message}));
  }
  void throwError(const std::string& message) {
    auto p = take();
    p->setException(std::make_exception_ptr(std::runtime_error(message)));
    p->finish();
    settle();
  }

 private:
  std::shared_ptr<QPromise<R>> take() {
    if (pending_.empty()) throw std::logic_error("no request is waiting");
    auto p = pending_.front();
    pending_.erase(pending_.begin());
    return p;
  }
  void finish(R result) {
    auto p = take();
    p->addResult(std::move(result));
    p->finish();
    settle();
  }
  // Continuations run on the event loop.
  static void settle() {
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
  }
  std::vector<std::shared_ptr<QPromise<R>>> pending_;
};

using FakeGenerateWidgetUseCase = FakeWidgetUseCase<GenerateWidgetUseCase, GenerateWidgetParams, GeneratedWidget>;
using FakeCopyWidgetUseCase = FakeWidgetUseCase<CopyWidgetWithAdditionsUseCase, CopyWidgetParams, CreatedWidget>;

// Registers `service` under its interface (and tag) for the lifetime of this object.
template <class Interface>
class ScopedRegistration {
 public:
  explicit ScopedRegistration(std::shared_ptr<Interface> service, std::string tag = {}) : tag_(std::move(tag)) {
    ServiceContainer::instance().put<Interface>(std::move(service), tag_);
  }
  ~ScopedRegistration() { ServiceContainer::instance().remove<Interface>(tag_); }
  ScopedRegistration(const ScopedRegistration&) = delete;
  ScopedRegistration& operator=(const ScopedRegistration&) = delete;

 private:
  std::string tag_;
};

}  // namespace kestrun::test
