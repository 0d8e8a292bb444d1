#pragma once
// What the two AI chat boxes of the dashboard share about one request: waiting for the use case's future
// on the UI thread and turning its outcome (value, failure, thrown error, cancelled future) into exactly
// one of three calls.
#include <QCoreApplication>
#include <QFuture>
#include <exception>
#include <functional>
#include <string>

#include "core/features/home/usecases/widget_generation_use_cases.h"

namespace kestrun {

template <class Value>
struct WidgetRequestHandlers {
  std::function<void(const Value&)> onSuccess;
  std::function<void(const WidgetCreationFailure&)> onFailure;
  std::function<void(const std::string& error)> onUnexpectedError;
};

// Starts the request made by `start` (which may throw) and routes its outcome; never throws itself.
template <class Value>
void runWidgetRequest(const std::function<QFuture<Result<Value, WidgetCreationFailure>>()>& start,
                      WidgetRequestHandlers<Value> handlers) {
  using R = Result<Value, WidgetCreationFailure>;
  auto unexpected = [handlers](const std::string& error) {
    if (handlers.onUnexpectedError) handlers.onUnexpectedError(error);
  };
  QFuture<R> future;
  try {
    future = start();
  } catch (const std::exception& error) {
    unexpected(error.what());
    return;
  }
  future
      .then(QCoreApplication::instance(),
            [handlers, unexpected](QFuture<R> done) {
              try {
                const R result = done.result();
                if (result.isSuccess()) {
                  if (handlers.onSuccess) handlers.onSuccess(result.value());
                } else if (handlers.onFailure) {
                  handlers.onFailure(result.failure());
                }
              } catch (const std::exception& error) {
                unexpected(error.what());
              } catch (...) {
                unexpected("unknown error");
              }
            })
      .onCanceled(QCoreApplication::instance(), [unexpected] { unexpected("The request was cancelled"); });
}

}  // namespace kestrun
