#pragma once
// Runs heavy row processing on a worker of the pool when asked, and in place when there is no pool, when
// the caller already is one of the pool's threads (a second hop would only block it), or when the worker
// run fails for any reason (logged as a warning with the label, then run again in place). Like a message
// to another thread, the worker gets its own copy of the argument.
#include <exception>
#include <functional>
#include <optional>
#include <string_view>
#include <type_traits>
#include <utility>

#include "core/kernel/task_pool.h"

namespace kestrun {

namespace compute_detail {
// Runs `job` on one of the pool's threads and waits for it. Throws what the job threw, or StateError when the
// pool refuses the job or drops it unrun.
void runOnPoolAndWait(TaskPool& pool, std::function<void()> job);
void logOffloadFailure(std::string_view label, const std::exception_ptr& error);
}  // namespace compute_detail

template <class Arg, class Fn>
auto computeWithFallback(TaskPool* pool, std::string_view label, Arg argument, Fn&& function, bool offload)
    -> std::invoke_result_t<Fn&, Arg> {
  using Result = std::invoke_result_t<Fn&, Arg>;
  if (!offload || !pool || pool->isPoolThread()) return function(std::move(argument));
  try {
    std::optional<Result> result;
    compute_detail::runOnPoolAndWait(*pool, [&] { result.emplace(function(Arg(argument))); });
    return std::move(*result);
  } catch (...) {
    compute_detail::logOffloadFailure(label, std::current_exception());
  }
  return function(std::move(argument));
}

}  // namespace kestrun
