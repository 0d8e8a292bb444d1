#include "core/kernel/restartable_timer.h"

#include <QCoreApplication>
#include <QThread>
#include <QTimer>

namespace kestrun {
namespace {

// Everything queued to the UI thread touches only this object, which outlives every queued call: it is
// deleted by a deferred delete posted after them.
class CallbackTimer : public QTimer {
 public:
  std::function<void()> callback;
};

class UiThreadTimer final : public RestartableTimer {
 public:
  UiThreadTimer() {
    auto* app = QCoreApplication::instance();
    if (!app) return;
    timer_ = new CallbackTimer();
    timer_->setSingleShot(true);
    CallbackTimer* t = timer_;
    QObject::connect(t, &QTimer::timeout, t, [t] {
      if (t->callback) t->callback();
    });
    t->moveToThread(app->thread());
  }
  ~UiThreadTimer() override {
    onUiThread([](CallbackTimer* t) {
      t->stop();
      t->callback = nullptr;
      t->deleteLater();
    });
  }

  void start(std::chrono::milliseconds delay, std::function<void()> onFire) override {
    onUiThread([delay, onFire = std::move(onFire)](CallbackTimer* t) mutable {
      t->callback = std::move(onFire);
      t->start(delay);
    });
  }
  void cancel() override {
    onUiThread([](CallbackTimer* t) {
      t->stop();
      t->callback = nullptr;
    });
  }

 private:
  template <class F>
  void onUiThread(F f) {
    CallbackTimer* t = timer_;
    if (!t) return;
    if (t->thread() == QThread::currentThread())
      f(t);
    else
      QMetaObject::invokeMethod(t, [t, f = std::move(f)]() mutable { f(t); }, Qt::QueuedConnection);
  }

  CallbackTimer* timer_ = nullptr;
};

}  // namespace

std::unique_ptr<RestartableTimer> makeUiThreadTimer() { return std::make_unique<UiThreadTimer>(); }

}  // namespace kestrun
