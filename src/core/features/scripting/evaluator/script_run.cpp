#include "core/features/scripting/evaluator/script_run.h"

#include <QMetaObject>
#include <QThread>
#include <QThreadPool>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <nlohmann/json.hpp>

#include "core/features/scripting/evaluator/script_value_conversion.h"
#include "core/features/scripting/language/program_cache.h"
#include "core/features/scripting/tools/script_tool_callback.h"
#include "core/features/scripting/tools/script_tool_host.h"

namespace kestrun {
namespace {

using script::BridgedFunction;
using script::Runtime;
using script::Value;

// Deep but legal script recursion must end in the runtime's own "Stack Overflow", not in a crash.
constexpr uint32_t kRunStackBytes = 16u << 20;
// The runtime ends a run at its deadline by itself; this is only the backstop after which the waiting
// caller cancels it.
constexpr std::chrono::seconds kCancelGrace{5};

// What the run's thread and the waiting caller share.
struct RunChannel {
  std::mutex mutex;
  std::condition_variable wake;
  std::deque<std::function<void()>> callerTasks;  // tool calls for the caller's thread
  bool finished = false;
  Runtime* runtime = nullptr;  // while the run's runtime lives
};

QThreadPool& runThreads() {
  static QThreadPool* pool = [] {
    auto* p = new QThreadPool;  // lives as long as the process: runs may be under way at exit
    p->setMaxThreadCount(4);
    p->setStackSize(kRunStackBytes);
    p->setExpiryTimeout(30'000);
    return p;
  }();
  return *pool;
}

ToolCallDispatch dispatchFor(const std::shared_ptr<RunChannel>& channel, std::shared_ptr<ScriptToolHost> host,
                             QThread* caller) {
  return [channel, host = std::move(host), caller](std::function<void()> task) {
    QObject* context = host ? host->executionContext() : nullptr;
    if (!context) {
      // A tool may itself run scripts that call tools: never queue behind the calls that wait for it.
      if (!QThreadPool::globalInstance()->tryStart(task)) std::thread(std::move(task)).detach();
    } else if (context->thread() == caller) {
      {
        std::lock_guard lock(channel->mutex);
        channel->callerTasks.push_back(std::move(task));
      }
      channel->wake.notify_all();
    } else {
      QMetaObject::invokeMethod(context, std::move(task), Qt::QueuedConnection);
    }
  };
}

void runOnThisThread(const ScriptRunRequest& request, RunChannel& channel, const ToolCallDispatch& dispatch,
                     ScriptRunOutcome& outcome) {
  auto compiled = script::ProgramCache::shared().compile({{kCustomScriptLibrary, request.source}});
  if (compiled.isFailure()) {
    outcome.status = ScriptRunOutcome::Status::failed;
    outcome.error = compiled.failure().what();
    return;
  }
  Runtime runtime(compiled.value(), request.limits);
  struct Published {
    RunChannel& channel;
    explicit Published(RunChannel& c, Runtime* r) : channel(c) {
      std::lock_guard lock(channel.mutex);
      channel.runtime = r;
    }
    ~Published() {
      std::lock_guard lock(channel.mutex);
      channel.runtime = nullptr;
    }
  } published(channel, &runtime);

  Value log = runtime.function("logCallback", BridgedFunction([&outcome](Runtime& rt, std::vector<Value> args) {
                                 if (!args.empty() && !args[0].isNull())
                                   outcome.logs.push_back(args[0].isString() ? args[0].asString().toStdString()
                                                                             : rt.toText(args[0]).toStdString());
                                 return Value();
                               }));
  Value tool = makeCustomScriptToolCallback(runtime, request.toolHost, dispatch);
  Value input = scriptInputToEval(runtime, request.input);
  Value result = runtime.call(kCustomScriptLibrary, request.entryFunction, {log, tool, input});
  outcome.value = scriptValueToApp(runtime, result, true);
  outcome.status = ScriptRunOutcome::Status::finished;
}

}  // namespace

ScriptRunOutcome runCustomScript(const ScriptRunRequest& request) {
  auto channel = std::make_shared<RunChannel>();
  const ToolCallDispatch dispatch = dispatchFor(channel, request.toolHost, QThread::currentThread());
  ScriptRunOutcome outcome;

  // The channel is held by value: the caller may return as soon as `finished` is set, before the notify.
  auto work = [&request, &dispatch, &outcome, channel] {
    try {
      runOnThisThread(request, *channel, dispatch, outcome);
    } catch (const script::ScriptError& error) {
      const bool late = error.kind() == script::ScriptErrorKind::timeout ||
                        error.kind() == script::ScriptErrorKind::cancelled;
      outcome.status = late ? ScriptRunOutcome::Status::timedOut : ScriptRunOutcome::Status::failed;
      outcome.error = error.what();
      outcome.stackTrace = error.stackTrace();
    } catch (const std::exception& error) {
      outcome.status = ScriptRunOutcome::Status::failed;
      outcome.error = error.what();
    } catch (...) {
      outcome.status = ScriptRunOutcome::Status::failed;
      outcome.error = "Unknown error";
    }
    {
      std::lock_guard lock(channel->mutex);
      channel->finished = true;
    }
    channel->wake.notify_all();
  };
  // A pooled thread when one is free; a run started from inside another run's tool call may find the pool
  // busy with the runs waiting for it, so it gets a thread of its own rather than a place in a queue.
  std::unique_ptr<QThread> ownThread;
  if (!runThreads().tryStart(work)) {
    ownThread.reset(QThread::create(work));
    ownThread->setStackSize(kRunStackBytes);
    ownThread->start();
  }

  auto giveUp = std::chrono::steady_clock::now() + request.limits.timeout + kCancelGrace;
  bool cancelled = false;
  std::unique_lock lock(channel->mutex);
  while (!channel->finished) {
    if (!channel->callerTasks.empty()) {
      auto task = std::move(channel->callerTasks.front());
      channel->callerTasks.pop_front();
      lock.unlock();
      task();
      lock.lock();
    } else if (cancelled) {
      channel->wake.wait(lock);
    } else if (channel->wake.wait_until(lock, giveUp) == std::cv_status::timeout && !channel->finished) {
      if (channel->runtime) {
        channel->runtime->cancel();
        cancelled = true;
      } else {
        giveUp += kCancelGrace;  // still compiling: the runtime is not there to cancel yet
      }
    }
  }
  channel->callerTasks.clear();  // calls the run no longer waits for
  lock.unlock();
  if (ownThread) ownThread->wait();
  return outcome;
}

}  // namespace kestrun
