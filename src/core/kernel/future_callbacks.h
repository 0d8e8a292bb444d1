#pragma once
// Continues on a QObject's thread when a future finishes, with its value or with the error it carries. The
// continuation is dropped when the object is gone first. A future that was cancelled without a value ends
// with a StateError.
#include <QFuture>
#include <QObject>
#include <exception>
#include <functional>
#include <optional>
#include <type_traits>

#include "core/kernel/errors.h"

namespace kestrun {

template <class T, class OnValue, class OnError>
void whenFinished(QObject* context, QFuture<T> future, OnValue onValue, OnError onError) {
  future.then(context, [onValue = std::move(onValue), onError = std::move(onError)](QFuture<T> done) mutable {
    std::exception_ptr error;
    if constexpr (std::is_void_v<T>) {
      try {
        done.waitForFinished();
        if (done.isCanceled()) throw StateError("The operation was cancelled");
      } catch (...) {
        error = std::current_exception();
      }
      if (error) onError(error);
      else onValue();
    } else {
      std::optional<T> value;
      try {
        done.waitForFinished();
        if (done.resultCount() == 0) throw StateError("The operation was cancelled");
        value = done.result();
      } catch (...) {
        error = std::current_exception();
      }
      if (error) onError(error);
      else onValue(std::move(*value));
    }
  });
}

}  // namespace kestrun
