#pragma once
// Store calls block their thread; UI code runs them here and continues on its own thread with
// QFuture::then(context, ...). The database outlives the future (it is closed only at restart).
#include <QFuture>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>
#include <utility>

namespace kestrun {

template <class Db, class F>
auto runOnDatabase(Db& db, F&& work, QThreadPool* pool = QThreadPool::globalInstance()) {
  return QtConcurrent::run(pool, [&db, work = std::forward<F>(work)]() mutable { return work(db); });
}

}  // namespace kestrun
