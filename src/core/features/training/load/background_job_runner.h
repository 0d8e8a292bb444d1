#pragma once
// How the performance widget's controllers take a load off the UI thread: a function that starts a job and
// hands back its future. The views pass the worker pool; tests pass a runner that holds each job until the
// test completes it.
#include <QFuture>
#include <functional>

namespace kestrun {

template <class T>
using BackgroundJobRunner = std::function<QFuture<T>(std::function<T()> job)>;

}  // namespace kestrun
