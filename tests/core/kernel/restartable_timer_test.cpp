#include "core/kernel/restartable_timer.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>
#include <thread>

namespace kestrun {
namespace {

using std::chrono::milliseconds;

TEST(UiThreadTimer, ARestartReplacesThePendingRunWhichFiresOnTheUiThread) {
  auto timer = makeUiThreadTimer();
  QEventLoop loop;
  int firstFired = 0, secondFired = 0;
  QThread* firedOn = nullptr;
  std::thread worker([&] {
    timer->start(milliseconds(0), [&] { ++firstFired; });
    timer->start(milliseconds(0), [&] {
      ++secondFired;
      firedOn = QThread::currentThread();
      loop.quit();
    });
  });
  worker.join();
  loop.exec();
  EXPECT_EQ(firstFired, 0);
  EXPECT_EQ(secondFired, 1);
  EXPECT_EQ(firedOn, QCoreApplication::instance()->thread());
}

}  // namespace
}  // namespace kestrun
